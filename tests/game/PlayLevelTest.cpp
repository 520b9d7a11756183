// Level 1 of the shipped game scene, played from start to finish by fingers
// alone, as a player would: a tap starts the run; in every dodge the control
// point nearest a red bullet's path is dragged sideways until the line turns
// green; in every shooting phase the marker is dragged onto each living enemy's
// head and held there until the enemy falls. The script reads the screen's
// state (where things are, which lines are red) and acts only through injected
// touches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/input/Touch.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/Target.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/ControlPoint.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteSettings.h"
#include "game/ui/ScriptedAds.h"
#include "game/ui/UIManager.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/View.h"

namespace LevelTesting {
namespace {

class PlayLevelTest : public LevelFlowTest {
protected:
    static glm::vec2 ScreenOf(const glm::vec3& world) {
        const glm::vec3 s = Engine::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    static float DistanceToPath(const Bullet* b, const glm::vec3& p) {
        const glm::vec3 a = b->transform()->position();
        const glm::vec3 d = glm::normalize(b->targetPosition - a);
        const glm::vec3 ap = p - a;
        return glm::length(ap - d * glm::dot(ap, d));
    }
    std::vector<Bullet*> RedBullets() const {
        std::vector<Bullet*> red;
        const Checkpoint* cp = GameManager::Instance()->CurrentCheckpoint.Get();
        const TriggerShooter* trigger = cp ? cp->ShooterTrigger.Get() : nullptr;
        if (!trigger) return red;
        for (const auto& ref : trigger->AllBullets)
            if (Bullet* b = ref.Get(); b && b->gameObject()->activeInHierarchy() && b->IsBulletActive &&
                                       b->isBulletTouchingPlayer())
                red.push_back(b);
        return red;
    }
    bool Dodging() const { return player_->CurrPlayerState.Value() == PlayerState::Dodging; }
    bool Shooting() const { return player_->CurrPlayerState.Value() == PlayerState::Shooting; }

    /// One dodge: grab the point nearest the first red bullet's path and drag it
    /// sideways, one way and then the other, until that line is green.
    void Dodge() {
        std::vector<Bullet*> red = RedBullets();
        if (red.empty()) {
            Frames(1);
            return;
        }
        Bullet* bullet = red.front();
        ControlPoint* grab = nullptr;
        float best = std::numeric_limits<float>::max();
        for (const auto& ref : BodyController::Instance()->_controlPoints)
            if (ControlPoint* cp = ref.Get()) {
                const float d = DistanceToPath(bullet, cp->transform()->position());
                if (d < best) best = d, grab = cp;
            }
        ASSERT_NE(grab, nullptr);
        Engine::Touch& touch = Engine::Touch::Get();
        for (const float way : {1.0f, -1.0f}) {
            const glm::vec3 start = grab->transform()->position();
            const glm::vec3 side = Engine::Camera::main()->transform()->right() * way;
            touch.InjectDown(0, ScreenOf(start));
            Frames(1);
            for (int step = 1; step <= 12 && Dodging() && bullet->isBulletTouchingPlayer(); ++step) {
                touch.InjectMove(0, ScreenOf(start + side * (0.05f * static_cast<float>(step))));
                Frames(1);
            }
            touch.InjectUp(0);
            Frames(1);
            ++drags_;
            if (!Dodging() || !bullet->isBulletTouchingPlayer()) return;
        }
    }

    /// One shooting phase: the marker onto each living enemy's head, held until it falls.
    void Shoot() {
        const Checkpoint* cp = GameManager::Instance()->CurrentCheckpoint.Get();
        Target* marker = Engine::World::Get().FindObjectOfType<Target>();
        ASSERT_TRUE(cp && marker);
        for (Enemy* enemy : cp->Enemies()) {
            if (!enemy->IsEnemyAlive()) continue;
            Engine::Collider* head = HeadOf(enemy->gameObject());
            ASSERT_NE(head, nullptr);
            // From below the marker, clear of the buttons at the screen's foot.
            HoldMarkerOn(head, [enemy] { return !enemy->IsEnemyAlive(); });
            if (HasFatalFailure()) return;
            if (!enemy->IsEnemyAlive()) ++kills_;
            if (!Shooting()) return;
        }
        Frames(1);   // every enemy down: the run on to the checkpoint comes
    }

    /// The marker dragged onto `head` and held there (the finger down fires) until
    /// `done` holds or the player stops shooting.
    template <class Done>
    void HoldMarkerOn(const Engine::Collider* head, Done done) {
        Target* marker = Engine::World::Get().FindObjectOfType<Target>();
        ASSERT_TRUE(marker && head);
        Engine::Touch& touch = Engine::Touch::Get();
        glm::vec2 finger = ScreenOf(marker->transform()->position()) + glm::vec2(0, -120);
        touch.InjectDown(0, finger);
        Frames(1);
        for (int frame = 0; frame < 300 && !done() && Shooting(); ++frame) {
            const glm::vec2 gap = ScreenOf(head->bounds().center) - ScreenOf(marker->transform()->position());
            const float len = glm::length(gap);
            finger += len > 30.0f ? gap * (30.0f / len) : gap;
            touch.InjectMove(0, finger);
            Frames(1);
        }
        touch.InjectUp(0);
        Frames(1);
    }
    static Engine::Collider* HeadOf(Engine::GameObject* body) {
        for (Engine::Collider* c : body->GetComponentsInChildren<Engine::Collider>(true))
            if (c->gameObject()->name() == "Head") return c;
        return nullptr;
    }

    PlayerController* player_ = nullptr;
    int drags_ = 0, kills_ = 0, dodges_ = 0, shootings_ = 0;
};

TEST_F(PlayLevelTest, LevelOneIsWonByTouchesAlone) {
    const int levelNo = 1;
    Tolvar::Utils::UserPrefs::SetLevelNo(levelNo, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    player_ = PlayerController::Instance();
    GameManager* gm = GameManager::Instance();
    ASSERT_TRUE(player_ && gm && BodyController::Instance());
    Tap();
    ASSERT_EQ(gm->GetGameState(), GameState::GameRunning);

    PlayerState last = player_->CurrPlayerState.Value();
    for (int frame = 0; frame < 60 * 120 && gm->GetGameState() == GameState::GameRunning; ++frame) {
        const PlayerState now = player_->CurrPlayerState.Value();
        if (now != last && now == PlayerState::Dodging) ++dodges_;
        if (now != last && now == PlayerState::Shooting) ++shootings_;
        last = now;
        if (now == PlayerState::Dodging) Dodge();
        else if (now == PlayerState::Shooting) Shoot();
        else Frames(1);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(gm->GetGameState(), GameState::GameSuccess);
    EXPECT_FALSE(gm->IsHostageKilled);
    EXPECT_GE(dodges_, 1);
    EXPECT_GE(drags_, 1);
    EXPECT_GE(shootings_, 1);
    EXPECT_GE(kills_, 1);
    EXPECT_EQ(Tolvar::Utils::UserPrefs::GetLevelNo(), levelNo + 1) << "the stored level moved on";
}

// Level 3 with hostages on kneels one beside its first guards. Played by touches:
// the marker held on the hostage's head fails the level with the hostage's view;
// its rewind (the video watched) gives the hostage back and the player shoots
// again, and the level is then won without touching the hostage a second time.
TEST_F(PlayLevelTest, AHostageShotOnPurposeIsRewoundAndTheLevelIsThenWon) {
    auto ads = std::make_shared<ScriptedAds>();
    InstallScriptedAds(ads);
    Tolvar::Utils::UserPrefs::SetRemote(Remote::hostage_mod, 1);
    Tolvar::Utils::UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    player_ = PlayerController::Instance();
    GameManager* gm = GameManager::Instance();
    UIManager* ui = Engine::World::Get().FindObjectOfType<UIManager>();
    Hostage* hostage = Engine::World::Get().FindObjectOfType<Hostage>();
    ASSERT_TRUE(player_ && gm && ui && hostage);
    Tap();
    ASSERT_EQ(gm->GetGameState(), GameState::GameRunning);

    bool shotOnPurpose = false, rewound = false;
    for (int frame = 0; frame < 60 * 150 && gm->GetGameState() != GameState::GameSuccess; ++frame) {
        const PlayerState now = player_->CurrPlayerState.Value();
        if (gm->GetGameState() == GameState::GameFailed) {
            ASSERT_TRUE(shotOnPurpose && !rewound) << "lost other than to the hostage shot";
            ASSERT_TRUE(gm->IsHostageKilled && hostage->IsHostageKilled);
            ASSERT_TRUE(FramesUntil([&] { return ui->View_GameOverHostage && ui->View_GameOverHostage->IsVisible(); }, 300));
            Engine::Button* rewind = nullptr;
            for (Engine::Button* b : ui->View_GameOverHostage->gameObject()->GetComponentsInChildren<Engine::Button>())
                if (b->gameObject()->name() == "Rewind") rewind = b;
            ASSERT_NE(rewind, nullptr);
            ASSERT_TRUE(FramesUntil([&] { return rewind->IsInteractable(); }, 300));
            ASSERT_TRUE(rewind->Press());
            ASSERT_EQ(ads->rewardedShown, 1);
            ads->Answer(RewardedAdResult::Finished);
            rewound = true;
            Frames(2);
            EXPECT_EQ(gm->GetGameState(), GameState::GameRunning);
            EXPECT_FALSE(hostage->IsHostageKilled || gm->IsHostageKilled) << "the hostage is back";
            continue;
        }
        if (now == PlayerState::Dodging) {
            Dodge();
        } else if (now == PlayerState::Shooting && !shotOnPurpose) {
            shotOnPurpose = true;
            HoldMarkerOn(HeadOf(hostage->gameObject()), [&] { return hostage->IsHostageKilled; });
        } else if (now == PlayerState::Shooting) {
            Shoot();
        } else {
            Frames(1);
        }
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(rewound);
    EXPECT_EQ(gm->GetGameState(), GameState::GameSuccess);
    EXPECT_TRUE(hostage->IsHostageSaved) << "freed with the last guard";
    EXPECT_EQ(EventsNamed("hostage_killed").size(), 1u);
    UninstallScriptedAds();
}

} // namespace
} // namespace LevelTesting

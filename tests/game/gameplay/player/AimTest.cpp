#include "game/gameplay/enemies/Target.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/pool/ObjectPools.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/gameplay/enemies/Hostage.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerShooter.h"
#include "game/gameplay/player/PlayerTestSupport.h"
#include "game/gameplay/player/UICrossair.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteSettings.h"
#include "game/ui/ScreensProbe.h"

namespace {

// The shipped player, cameras and crosshair at a checkpoint of two enemies, in
// the shooting state: the aim marker is live and fingers drag it.
class AimTest : public PlayerRunTest {
protected:
    void TearDown() override {
        Engine::UISystem::Get().Reset();
        PlayerRunTest::TearDown();
    }

    Run ShootingRun() {
        Run run = MakeRunningRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 2)});
        Engine::GameObject* canvas = Engine::GameObject::Create("Canvas");
        canvas->AddComponent<Engine::RectTransform>();
        canvas->AddComponent<Engine::Canvas>();
        auto crosshair = Engine::Resources::Load("UI/Crosshair");
        EXPECT_TRUE(crosshair) << "the crosshair template loads";
        if (crosshair) Engine::Instantiate(*crosshair, canvas->transform());
        crossair_ = UICrossair::Instance();
        EXPECT_NE(crossair_, nullptr);
        run.player->SetPlayerShooting();
        Seconds(0.3);
        EXPECT_EQ(run.player->CurrPlayerState.Value(), PlayerState::Shooting);
        target_ = Engine::World::Get().FindObjectOfType<Target>();
        EXPECT_NE(target_, nullptr);
        return run;
    }

    static float ViewportY(const glm::vec3& p) { return Engine::Camera::main()->WorldToViewportPoint(p).y; }
    /// Drags finger 0 by `dy` pixels in steps of at most 40, a frame each.
    void DragBy(float dy, glm::vec2& at) {
        const int steps = static_cast<int>(std::ceil(std::abs(dy) / 40.0f));
        for (int i = 0; i < steps; ++i) {
            at.y += dy / static_cast<float>(steps);
            Engine::Touch::Get().InjectMove(0, at);
            Frames(1);
        }
    }
    static float ShootingPose(const PlayerController* p) { return p->_animator->GetLayerWeight(1); }

    UICrossair* crossair_ = nullptr;
    Target* target_ = nullptr;
};

TEST_F(AimTest, TheMarkerStopsAtATenthOfTheScreenWhileItsStoredPositionGoesOn) {
    Run run = ShootingRun();
    ASSERT_NE(target_, nullptr);
    ASSERT_TRUE(target_->startTargeting);
    const float startY = ViewportY(target_->transform()->position());
    ASSERT_GT(startY, 0.2f) << "the marker starts on screen, above the enemies";

    glm::vec2 at(540, 1200);
    Engine::Touch::Get().InjectDown(0, at);
    Frames(1);
    const float screenH = static_cast<float>(Engine::Screen::height());
    // Down by the marker's height on screen and as much again.
    const float overshoot = startY * screenH;
    DragBy(-2.0f * overshoot, at);
    EXPECT_NEAR(ViewportY(target_->transform()->position()), 0.1f, 1e-3f);
    const float storedY = ViewportY(target_->startWorldPosition);
    EXPECT_LT(storedY, 0.0f) << "the stored position went on below the screen";

    // Back up by less than the overshoot below the line: the marker stays on it.
    DragBy(0.5f * overshoot, at);
    EXPECT_NEAR(ViewportY(target_->transform()->position()), 0.1f, 1e-3f);
    EXPECT_GT(ViewportY(target_->startWorldPosition), storedY);
    // The rest of the way: the marker is on screen again, where it is kept.
    DragBy(1.5f * overshoot, at);
    EXPECT_GT(ViewportY(target_->transform()->position()), 0.2f);
    EXPECT_LT(glm::distance(target_->transform()->position(), target_->startWorldPosition), 1e-3f);

    // The crosshair sits on the marker, and the shots go through it.
    const glm::vec3 v = Engine::Camera::main()->WorldToViewportPoint(target_->transform()->position());
    Frames(1);
    const glm::vec2 anchor = crossair_->Crossair->anchorMin();
    EXPECT_NEAR(anchor.x, v.x, 1e-3f);
    EXPECT_NEAR(anchor.y, v.y, 1e-3f);
    const Engine::Ray ray = crossair_->ShootRay();
    const glm::vec3 toMarker = glm::normalize(target_->transform()->position() - ray.origin);
    EXPECT_GT(glm::dot(toMarker, ray.direction), 0.9999f);
    Engine::Touch::Get().InjectUp(0);
    Frames(1);
}

TEST_F(AimTest, AFingerOnTheInterfaceNeitherTakesTheMarkerNorFiresAndAnEmptyGunOnlyAims) {
    Run run = ShootingRun();
    ASSERT_NE(target_, nullptr);
    // A button strip along the bottom of the screen.
    Engine::GameObject* ui = Engine::GameObject::Create("Buttons");
    ui->AddComponent<Engine::RectTransform>();
    ui->AddComponent<Engine::Canvas>()->sortingOrder = 5;
    Engine::GameObject* strip = Engine::GameObject::Create("Strip", ui->transform());
    auto* rect = strip->AddComponent<Engine::RectTransform>();
    rect->SetAnchors({0, 0}, {1, 0});
    rect->SetPivot({0.5f, 0});
    rect->SetSizeDelta({0, 300});
    strip->AddComponent<Engine::Image>();
    Engine::UISystem::Get().ConnectTouch();   // the fixture's fresh touch input asks the interface again
    Frames(1);
    ASSERT_TRUE(Engine::Touch::Get().IsOverInterface({540, 100}));
    ASSERT_FALSE(Engine::Touch::Get().IsOverInterface({540, 1000})) << "the crosshair lets fingers through";

    Engine::Touch::Get().InjectDown(0, {540, 100});
    Frames(2);
    EXPECT_FALSE(target_->myFinger.has_value()) << "over the interface";
    EXPECT_FLOAT_EQ(ShootingPose(run.player), 0.0f);
    Engine::Touch::Get().InjectUp(0);
    Frames(1);

    Engine::Touch::Get().InjectDown(0, {540, 1000});
    Frames(1);
    EXPECT_TRUE(target_->myFinger.has_value());
    EXPECT_FLOAT_EQ(ShootingPose(run.player), 1.0f) << "the shooting pose while the finger is down";
    Engine::Touch::Get().InjectUp(0);
    Frames(1);
    EXPECT_FALSE(target_->myFinger.has_value());
    EXPECT_FLOAT_EQ(ShootingPose(run.player), 0.0f);

    // An empty magazine: the finger takes the marker, the pose stays off, and as no
    // refill is on its way the pull of the trigger asks for one.
    PlayerShooter* shooter = run.player->Shooter();
    ASSERT_NE(shooter, nullptr);
    shooter->CurrentGun->CurrentAmmoCount = 0;
    shooter->playerShotAgain = false;
    Engine::Touch::Get().InjectDown(0, {540, 1000});
    Frames(1);
    EXPECT_TRUE(target_->myFinger.has_value());
    EXPECT_FLOAT_EQ(ShootingPose(run.player), 0.0f);
    EXPECT_TRUE(shooter->IsRefillPending());
    Engine::Touch::Get().InjectUp(0);
    Frames(1);
}

TEST_F(AimTest, HoldingAFingerFiresTheGunThroughTheShootingAnimation) {
    Run run = ShootingRun();
    Gun* gun = run.player->CurrentGun();
    ASSERT_NE(gun, nullptr);
    const int full = gun->CurrentAmmoCount;
    Engine::Touch::Get().InjectDown(0, {540, 1000});
    Seconds(1.0);
    const int fired = full - gun->CurrentAmmoCount;
    EXPECT_GE(fired, 1) << "the pose's animation fires";
    Engine::Touch::Get().InjectUp(0);
    Frames(1);
    Seconds(1.0);
    EXPECT_EQ(full - gun->CurrentAmmoCount, fired) << "no shot once the finger is up";
    EXPECT_TRUE(run.player->Shooter()->IsGunShot);
}

// The three looks of the crosshair by what is under it and by "hostage_mod".
TEST_F(AimTest, TheCrosshairsLookFollowsWhatIsUnderItAndTheHostageMode) {
    Run run = ShootingRun();
    ASSERT_NE(crossair_, nullptr);
    const ScreensProbe screens = ScreensProbe::Make();
    auto shown = [](const Engine::Ref<Engine::GameObject>& g) { return g && g->activeSelf(); };
    struct Case {
        int mod;
        bool onTarget, onHostage;
        bool on, off, hostage;
        bool warning;   // the last warning call, when there is one
    };
    const std::vector<Case> cases = {
        {0, true, false, true, false, false, false},  {0, false, false, false, true, false, false},
        {0, true, true, true, false, false, false},   {4, true, true, false, false, true, false},
        {4, false, true, false, true, false, false},  {3, true, true, true, false, false, true},
        {3, false, false, false, true, false, false}, {3, true, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mod " + std::to_string(c.mod) + (c.onTarget ? " on" : " off") + (c.onHostage ? " hostage" : ""));
        crossair_->hostage_mod = c.mod;
        crossair_->CrossairHostageTarget->SetActive(false);
        // The warning starts the other way round, so that each case shows whether it was set.
        const bool before = !c.warning;
        screens.ui->View_DontKillHostage->SetActive(before);
        crossair_->ToggleCrossairOnTarget(c.onTarget, c.onHostage);
        EXPECT_EQ(shown(crossair_->CrossairOnTarget), c.on);
        EXPECT_EQ(shown(crossair_->CrossairOffTarget), c.off);
        EXPECT_EQ(shown(crossair_->CrossairHostageTarget), c.hostage);
        if (c.mod == 3) {
            EXPECT_EQ(screens.HostageWarning(), c.warning);
        } else {
            EXPECT_EQ(screens.HostageWarning(), before) << "the warning belongs to mode 3";
        }
    }

    // Leaving the shooting state hides every look and the warning.
    screens.ui->View_DontKillHostage->SetActive(true);
    run.player->SetPlayerIdle();
    EXPECT_FALSE(shown(crossair_->CrossairOnTarget));
    EXPECT_FALSE(shown(crossair_->CrossairOffTarget));
    EXPECT_FALSE(shown(crossair_->CrossairHostageTarget));
    EXPECT_FALSE(screens.HostageWarning());
}

// Each frame the crosshair asks what its ray meets: a living enemy, a dead one, a hostage.
TEST_F(AimTest, TheCrosshairTurnsRedOverALivingEnemyAndShowsAHostageUnderIt) {
    Tolvar::Utils::UserPrefs::SetRemote(Remote::hostage_mod, 4);
    Run run = ShootingRun();
    ASSERT_NE(crossair_, nullptr);
    ASSERT_EQ(crossair_->hostage_mod, 4);
    Enemy* enemy = run.checkpoints[0].enemies[0];
    auto* capsule = enemy->gameObject()->AddComponent<Engine::CapsuleCollider>();
    capsule->SetCenter({0, 0.9f, 0});
    capsule->SetRadius(0.4f);
    enemy->gameObject()->SetTag("RagdollEnemy");
    enemy->gameObject()->SetLayer(Engine::LayerMask::NameToLayer("Enemy"));
    run.gm->EnemyLayerMask = Engine::LayerMask::GetMask({"Enemy", "EnemyRagdoll", "Hostage"});
    auto shown = [](const Engine::Ref<Engine::GameObject>& g) { return g && g->activeSelf(); };

    // The marker off in the sky: off target.
    target_->transform()->SetPosition(enemy->transform()->position() + glm::vec3(0, 6, 0));
    Frames(1);
    EXPECT_TRUE(shown(crossair_->CrossairOffTarget));
    EXPECT_FALSE(shown(crossair_->CrossairOnTarget));
    target_->transform()->SetPosition(enemy->transform()->position() + glm::vec3(0, 1.0f, 0));
    Frames(2);
    EXPECT_TRUE(shown(crossair_->CrossairOnTarget)) << "a living enemy under the crosshair";

    Engine::GameObject* hostage = Engine::GameObject::Create("Hostage");
    hostage->AddComponent<Hostage>();
    hostage->SetTag("RagdollHostage");
    hostage->SetLayer(Engine::LayerMask::NameToLayer("Hostage"));
    hostage->transform()->SetPosition(enemy->transform()->position() + glm::vec3(0, 1.0f, -1.5f));
    hostage->AddComponent<Engine::BoxCollider>()->SetSize({0.6f, 0.6f, 0.3f});
    Frames(2);
    EXPECT_TRUE(shown(crossair_->CrossairHostageTarget)) << "hostage mode 4 shows the hostage look";
    EXPECT_FALSE(shown(crossair_->CrossairOnTarget));
}

} // namespace

namespace {

using GunRunTest = PlayerRunTest;

// Running on to the next checkpoint hides the level progress; the bullets left
// carry over with checkpoint mode on, and the magazine is refilled without it.
TEST_F(GunRunTest, RunningOnRefillsTheMagazineOnlyWithoutCheckpointMode) {
    for (const bool checkpointMode : {true, false}) {
        SCOPED_TRACE(checkpointMode ? "checkpoint mode" : "no checkpoint mode");
        ResetRun();
        Run run = MakeRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
        Gun* gun = run.player->CurrentGun();
        ASSERT_NE(gun, nullptr);
        run.gm->IsCheckpointModeOn = checkpointMode;
        const ScreensProbe screens = ScreensProbe::Make();
        screens.magazine->UpdateUIWithBulletCount(1, 0);
        gun->CurrentAmmoCount = 3;
        run.gm->TappedToStart();
        ASSERT_EQ(run.player->CurrPlayerState.Value(), PlayerState::Running);
        EXPECT_TRUE(screens.ProgressHidden());
        EXPECT_TRUE(screens.ui->deactivatedLevelProgress);
        if (checkpointMode) {
            EXPECT_EQ(gun->CurrentAmmoCount, 3) << "the bullets left carry over";
            EXPECT_EQ(screens.Icons(), 1) << "the magazine display is left alone";
        } else {
            EXPECT_EQ(gun->CurrentAmmoCount, gun->TotalAmmoCount);
            EXPECT_EQ(gun->LastAmmoCount, 3);
            EXPECT_EQ(screens.Icons(), gun->TotalAmmoCount);
            EXPECT_EQ(screens.Spent(), 0);
        }
    }
}

} // namespace

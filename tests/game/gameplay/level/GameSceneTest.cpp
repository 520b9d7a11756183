// The game scene and the shipped level templates, as the game loads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/scene/Instantiate.h"
#include "engine/time/Time.h"
#include "engine/ui/UISystem.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/level/LevelInitializer.h"
#include "game/gameplay/level/SceneLoading.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/AdServices.h"
#include "game/services/ControllerFirebase.h"
#include "game/services/DebugPanel.h"
#include "game/services/RevenueAnalytics.h"

using Tolvar::Utils::UserPrefs;

namespace LevelTesting {
namespace {

using GameSceneTest = LevelFlowTest;

// Goes through three starts: the first of the launch, one after a restart and one after NextLevel.
// The first and last send LevelStarted, the restart does not, so the recorded events are cleared
// in between to count each part by itself.
TEST_F(GameSceneTest, NextLevelThenATapSendsExactlyOneLevelStart) {
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    // A tap that lands before the manager's first update does not start the run, so the scene gets
    // some frames first.
    Frames(2);
    Tap();
    ASSERT_EQ(GameManager::Instance()->GetGameState(), GameState::GameRunning);
    ASSERT_EQ(EventsNamed("LevelStarted").size(), 1u) << "the first run of a launch";
    Quillon::ClearRecorded();

    // The first tap of a plain restart sends none.
    LevelManager::Instance()->RestartLevel();
    LevelManager::Instance()->RestartLevel();   // one level failure per scene
    Frames(3);
    Tap();
    EXPECT_EQ(GameManager::Instance()->GetGameState(), GameState::GameRunning);
    EXPECT_TRUE(EventsNamed("LevelStarted").empty());
    EXPECT_EQ(EventsNamed("LevelFailed").size(), 1u);

    // A Ref turns false when its object is destroyed, so it can be tested after the reload, where
    // a raw pointer would dangle.
    Engine::Ref<GameManager> before(GameManager::Instance());
    std::vector<GameState> states;
    before->CurrentGameState.OnValueChange.Subscribe([&] { states.push_back(before->GetGameState()); });
    LevelManager::Instance()->NextLevel();
    Frames(3);
    // The old manager goes from running straight to restarting. No success state appears, since
    // NextLevel was called without a win.
    EXPECT_EQ(states, std::vector<GameState>{GameState::GameRestarting});
    EXPECT_FALSE(before) << "the scene was loaded afresh";
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance()->GetGameState(), GameState::GameWaitingForInput);
    Tap();
    // The second tap lands in a running game and must not send another event.
    Tap();
    const auto started = EventsNamed("LevelStarted");
    ASSERT_EQ(started.size(), 1u);
    // The run was never won, so the stored level has not moved and the event still carries 1.
    EXPECT_EQ(started[0].level, 1);
}

// Follows the opening of a level with the real player and enemies: placement on the placeholder,
// the run up to the first trigger, then the stop while the bullets fly.
TEST_F(GameSceneTest, ThePlayerRunsFromThePlaceholderIntoTheFirstTriggerAndAShootingSceneStarts) {
    UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    PlayerController* player = PlayerController::Instance();
    ASSERT_NE(player, nullptr) << "the scene's player";
    Engine::GameObject* playerObject = player->gameObject();
    ASSERT_TRUE(playerObject->CompareTag("Player"));

    Frames(2);
    const Engine::GameObject* placeholder = Engine::World::Get().FindWithTag("Player_Dull");
    EXPECT_EQ(placeholder, nullptr) << "hidden once the player stands on it";
    EXPECT_NEAR(glm::length(playerObject->transform()->position()), 0.0f, 1e-4f);

    GameManager* gm = GameManager::Instance();
    Checkpoint* first = gm->CurrentCheckpoint.Get();
    ASSERT_NE(first, nullptr);
    TriggerShooter* shooter = first->ShooterTrigger.Get();
    ASSERT_NE(shooter, nullptr);
    const std::vector<Enemy*> enemies = first->Enemies();
    // Without enemies the awareness loop further down would pass without checking anything.
    ASSERT_FALSE(enemies.empty());

    Engine::LogCapture log;
    Tap();
    ASSERT_EQ(player->CurrPlayerState.Value(), PlayerState::Running);
    // Frame by frame: the enemies fire at once, and their bullets are soon close enough to dodge.
    for (int frame = 0; frame < 600 && !shooter->isTriggered; ++frame) Frames(1);
    // The loop above gives up after 600 frames, about ten seconds of play, so a player who never
    // arrives fails here instead of hanging the test.
    ASSERT_TRUE(shooter->isTriggered) << "the player never reached the trigger";
    EXPECT_TRUE(shooter->ShotFired);
    EXPECT_EQ(player->CurrPlayerState.Value(), PlayerState::Idle) << "the player waits for the bullets (DodgeFirst)";
    for (const Enemy* e : enemies) EXPECT_EQ(e->EnemyAwareness, EnemyAwareness::Aware);
    EXPECT_EQ(log.Count("<b>SHOOTING SCENE IS RE-CREATED!</b>"), 1u);
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));
    // The player runs towards larger z, so a smaller z than the checkpoint's means it has not got
    // there yet.
    const float z = playerObject->transform()->position().z;
    EXPECT_LT(z, first->transform()->position().z) << "stopped short of the checkpoint";
}

// A character put beside the track while it runs falls, and the level fails once,
// as from any other death; running on the track never counts as a fall.
TEST_F(GameSceneTest, ACharacterPutBesideTheTrackFallsAndTheLevelFailsOnce) {
    UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    PlayerController* player = PlayerController::Instance();
    ASSERT_NE(player, nullptr);
    GameManager* gm = GameManager::Instance();
    Engine::LogCapture log;
    Tap();
    ASSERT_EQ(player->CurrPlayerState.Value(), PlayerState::Running);
    // A stretch of ordinary running comes first, so a fall reported on the track itself would be
    // caught before the character is moved.
    Frames(60);
    EXPECT_EQ(player->CurrPlayerState.Value(), PlayerState::Running) << "a second along the track";
    EXPECT_EQ(gm->GetGameState(), GameState::GameRunning);

    Engine::Transform* body = player->transform();
    // The shift follows the body's own right axis, so it leaves the track sideways without being
    // moved ahead.
    body->SetPosition(body->position() + body->right() * 12.0f);   // well clear of the track's side
    // Stops at the first frame in which the run is over, or after 240 frames, about four seconds,
    // if the fall is never noticed.
    for (int frame = 0; frame < 240 && gm->GetGameState() == GameState::GameRunning; ++frame) Frames(1);
    EXPECT_EQ(player->CurrPlayerState.Value(), PlayerState::Dead);
    EXPECT_EQ(gm->GetGameState(), GameState::GameFailed);
    // Two more seconds of falling give a repeated death the chance to show up as a second log
    // line.
    Frames(120);   // the body falls on
    EXPECT_EQ(log.Count("Fell off the track"), 1u);
    EXPECT_EQ(log.Count("Game State Changed : GameFailed"), 1u);
}

// Every shipped template loads, places, and has what the level flow relies on.
TEST_F(GameSceneTest, EveryShippedTemplateIsAPlayableLevel) {
    std::vector<std::string> paths;
    // Has no upper limit and stops at the first missing number. A gap at Level8, say, would end
    // the list at seven, which the minimum of 25 below would catch.
    for (int n = 1;; ++n) {
        if (!Engine::Resources::Exists("Levels/Level" + std::to_string(n))) break;
        paths.push_back("Levels/Level" + std::to_string(n));
    }
    ASSERT_GE(paths.size(), 25u);
    // These are listed without asking whether they exist, so a missing one fails when it is
    // loaded.
    for (int n = 1; n <= 5; ++n) paths.push_back("Levels/Matrix" + std::to_string(n));

    // Set before any template is copied, because the last check in the loop expects the hostage
    // slots to be emptied.
    UserPrefs::SetRemote(Remote::hostage_mod, 0);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // Clears the previous template's copy, so each level is checked in a world of its own.
        ResetRun();
        Engine::LogCapture log;
        auto tmpl = Engine::Resources::Load(path);
        ASSERT_NE(tmpl, nullptr);
        // glm::quat takes w first, so 1, 0, 0, 0 is no rotation and the level stands as authored
        // at the origin.
        Engine::GameObject* copy = Engine::Instantiate(*tmpl, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        ASSERT_NE(copy, nullptr);
        Level* level = copy->GetComponent<Level>();
        ASSERT_NE(level, nullptr);
        Frames(1);
        EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));

        const std::vector<Checkpoint*> cps = level->CheckpointList();
        ASSERT_FALSE(cps.empty());
        const auto children = copy->transform()->children();
        // Looks at direct children only: the placeholder must sit right under the level's root,
        // and there must be exactly one.
        EXPECT_EQ(std::count_if(children.begin(), children.end(),
                                [](const Engine::Transform* t) { return t->gameObject()->CompareTag("Player_Dull"); }),
                  1);
        std::vector<std::string> parents;
        for (size_t i = 0; i < cps.size(); ++i) {
            parents.push_back(cps[i]->gameObject()->ParentObject()->name());
            // Just the last checkpoint may be marked final: with three of them, index 2 gives 2 +
            // 1 == 3 and the others must be false.
            EXPECT_EQ(cps[i]->IsFinalCheckPoint, i + 1 == cps.size());
            ASSERT_NE(cps[i]->ShooterTrigger.Get(), nullptr);
            EXPECT_FALSE(cps[i]->Enemies().empty());
            EXPECT_NE(cps[i]->GetComponent<Engine::Collider>(), nullptr);
            // Both colliders must be triggers, because a solid one would block the runner instead
            // of reporting the contact.
            EXPECT_TRUE(cps[i]->GetComponent<Engine::Collider>()->isTrigger());
            EXPECT_TRUE(cps[i]->ShooterTrigger->GetComponent<Engine::Collider>()->isTrigger());
            // The run goes forward: each checkpoint lies beyond its shooter trigger.
            const glm::vec3 into = cps[i]->transform()->position() - cps[i]->ShooterTrigger->transform()->position();
            // The shooter trigger and its checkpoint are a fixed 5 units apart, within a
            // thousandth.
            EXPECT_NEAR(glm::length(into), 5.0f, 1e-3f);
        }
        // Names compare as text, so a 10 would sort before a 2; numbers in these parent names need
        // equal width once there are ten or more.
        EXPECT_TRUE(std::is_sorted(parents.begin(), parents.end())) << "string order is play order";
        // Equal names are neighbours in a sorted list, so finding no equal pair side by side
        // proves that every checkpoint has its own parent name.
        EXPECT_EQ(std::adjacent_find(parents.begin(), parents.end()), parents.end());
        EXPECT_TRUE(cps.front()->Hostages.empty()) << "hostage mode off: every slot emptied";
    }
}

TEST_F(GameSceneTest, TheGameSceneCarriesTheManagersAndThePlayersSlot) {
    UserPrefs::SetLevelNo(11, false);   // a level that lets the player shoot first
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance()->PlayerDodgeType, PlayerDodge::ShootFirst)
        << "the level is built after the game flow, so its first-checkpoint settings stand";
    ASSERT_NE(LevelManager::Instance(), nullptr);
    // The level is already built when LoadSceneNow returns; no frame has run yet.
    EXPECT_NE(LevelManager::Instance()->CurrentLevel.Get(), nullptr);
    EXPECT_GE(LevelManager::Instance()->_ColorFiveScriptable.Colors.size(), 12u) << "the colour lists are read";
    const Engine::GameObject* player = Engine::World::Get().FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->ParentObject(), nullptr) << "the level moves the player's parent";
}

// The scene's own ad objects: the manager, the revenue forwarder and the banner's frame.
TEST_F(GameSceneTest, ARunShowsTheBannerOverTheScenesFrameAndItsImpressionReachesTheRevenueService) {
    Engine::UISystem::Get().Reset();
    {
        // The ad services stand before the scene loads, so the scene's manager finds them when it
        // starts, and they go when this block ends.
        AdServicesScope ads;
        ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
        ASSERT_TRUE(ADManager::instance) << "the scene's manager is the one";
        Seconds(2.0);   // the service is up and the banner has loaded
        Engine::GameObject* frames = Engine::World::Get().Find(ADManager::BannerFrameName);
        ASSERT_NE(frames, nullptr);
        // The strip that is switched on and off is the first child; the object found by name is
        // its holder.
        Engine::GameObject* frame = frames->transform()->GetChild(0)->gameObject();
        EXPECT_FALSE(frame->activeSelf()) << "the new store keeps the banner off the start screen";
        EXPECT_FALSE(ads.Network().IsBannerVisible());

        Tap();
        ASSERT_EQ(GameManager::Instance()->GetGameState(), GameState::GameRunning);
        // The start of the run is what brings up the banner, and the network's state and the
        // scene's frame have to change together.
        EXPECT_TRUE(ads.Network().IsBannerVisible());
        EXPECT_TRUE(frame->activeSelf());
        AdOverlay* overlay = ads.Overlay().Overlay();
        // The pointer is tested inside the ASSERT, so a missing overlay ends the test before the
        // next line uses it.
        ASSERT_TRUE(overlay && overlay->IsBannerShown());
        EXPECT_EQ(overlay->banner->GetComponent<Engine::RectTransform>()->ScreenBounds(),
                  frame->GetComponent<Engine::RectTransform>()->ScreenBounds())
            << "the banner fills the strip its frame keeps free";

        // Impressions are held back until they are flushed, so the recorded events are read after
        // this call.
        ads.Network().FlushImpressions();
        std::vector<std::string> revenue;
        // Other services record into the same list, so it is filtered by service, and each event
        // is reduced to its name and ad format for the comparison.
        for (const AnalyticsEvent& e : Quillon::Recorded())
            if (e.service == RevenueAnalytics::ServiceName) revenue.push_back(e.name + " " + e.params.value("ad_format", ""));
        // One impression is forwarded as two events, and the comparison fixes their order as well
        // as their number.
        EXPECT_EQ(revenue, (std::vector<std::string>{"ad_impression Banner", "custom_ad_impression Banner"}));
        ResetRun();   // the manager goes while the network still lives
    }
    // These services keep static state that outlives the scene, so it is cleared here or the next
    // test would inherit it.
    ADManager::ResetForTests();
    ControllerFirebase::ResetForTests();
    RevenueAnalytics::Reset();
    Engine::UISystem::Get().Reset();
}

// After a win the stored level is already the next one; the ads and the level's
// money must still see the level that was played.
TEST_F(GameSceneTest, AfterAWinTheInterstitialRuleAndTheAdEventsSeeTheLevelPlayed) {
    Engine::UISystem::Get().Reset();
    // The two levels lie on either side of the minimum of 2. After winning level 1 the stored
    // level is already 2, so a rule that read the stored number would wrongly show an ad.
    for (const int level : {1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        ADManager::ResetForTests();
        Quillon::ClearRecorded();
        UserPrefs::SetInterstitialMinLevel(2);
        UserPrefs::SetLevelNo(level, false);
        {
            AdServicesScope ads;
            ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
            Seconds(2.0);   // the service is up and its full-screen ad has loaded
            ASSERT_TRUE(ads.Network().IsInterstitialReady());
            // Taken before the win, as the figure that must still come out once the stored level
            // has moved on.
            const int money = UserPrefs::CalculateMoneyEarned();
            Tap();
            GameManager* gm = GameManager::Instance();
            ASSERT_EQ(gm->GetGameState(), GameState::GameRunning);
            gm->SetGameEnd(true);   // what the last checkpoint does when it is cleared
            ASSERT_EQ(UserPrefs::GetLevelNo(), level + 1);
            // GetLevelNo has moved to the next level while CurrentLevelNumber stays with the one
            // played: after level 2 they are 3 and 2.
            EXPECT_EQ(UserPrefs::CurrentLevelNumber(), level);
            EXPECT_EQ(UserPrefs::CalculateMoneyEarned(), money);

            LevelManager::Instance()->NextLevel();   // the end screen's way on
            const auto shown = EventsNamed("int_ad_impression");
            if (level < 2) {
                EXPECT_TRUE(shown.empty()) << "below the minimum level";
            } else {
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].level, level);
            }
            // Lets the reload asked for by NextLevel finish before the world is cleared.
            Frames(3);
            ResetRun();   // the manager goes while the network still lives
        }
        ADManager::ResetForTests();
        ControllerFirebase::ResetForTests();
        RevenueAnalytics::Reset();
        Engine::UISystem::Get().Reset();
    }
}

} // namespace
} // namespace LevelTesting

namespace LevelTesting {
namespace {

TEST_F(GameSceneTest, SceneLoadersStartTheirLoadsAfterTheirWaits) {
    Engine::GameObject* first = Engine::GameObject::Create("Loader");
    // The object is inactive while the component is added and filled in, so the wait begins with
    // these settings once it is switched on.
    first->SetActive(false);
    SceneLoaderObject* loader = first->AddComponent<SceneLoaderObject>();
    loader->loadAsync = true;
    loader->waitFor = 1.0f;
    loader->SceneName = "Game";
    first->SetActive(true);
    // After 0.9 of the 1.0 second wait no load may have begun. The further 0.2 seconds below pass
    // the mark at 1.1.
    Seconds(0.9);
    EXPECT_EQ(loader->Operation(), nullptr);
    // The loader belongs to the scene it replaces, so from here on it is watched through a Ref.
    Engine::Ref<SceneLoaderObject> held(loader);
    Seconds(0.2);
    EXPECT_FALSE(held) << "the first scene is gone";
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), "Game");
    ASSERT_NE(GameManager::Instance(), nullptr);

    SceneChanger* changer = Engine::World::Get().FindObjectOfType<SceneChanger>();
    ASSERT_NE(changer, nullptr) << "the game scene carries one";
    Engine::Ref<GameManager> before(GameManager::Instance());
    changer->StartChangingScene("Game");
    // The delay is bracketed: the old manager must survive 0.4 seconds and be gone by 0.6.
    Seconds(0.4);
    EXPECT_TRUE(before);
    Seconds(0.2);
    EXPECT_FALSE(before) << "reloaded half a second after the call";
}

TEST_F(GameSceneTest, TheInitializerOpensTheDebugPanelAfterFourPressesAndClosesItAfterTwo) {
    struct Panel final : IDebugPanel {
        bool open = false;
        // Counts every SetOpen call, including one that would not change the state.
        int switches = 0;
        bool IsOpen() const override { return open; }
        void SetOpen(bool v) override {
            open = v;
            ++switches;
        }
    } panel;
    // Declared after the panel, so the scope ends first and the panel outlives its installation.
    DebugPanel::Scope installed(panel);
    const bool& open = panel.open;
    LevelInitializer* spot = Engine::GameObject::Create("Initializer")->AddComponent<LevelInitializer>();
    Frames(1);
    // OnMouseDown is called directly, so no touch or hit test is involved. Press 4 opens the
    // panel, press 6 closes it and press 10 opens it again.
    for (int i = 0; i < 3; ++i) spot->OnMouseDown();
    EXPECT_FALSE(open);
    spot->OnMouseDown();
    EXPECT_TRUE(open);
    spot->OnMouseDown();
    EXPECT_TRUE(open);
    spot->OnMouseDown();
    EXPECT_FALSE(open);
    for (int i = 0; i < 4; ++i) spot->OnMouseDown();
    EXPECT_TRUE(open) << "the count starts again";
    // Ten presses make three switches; a press that merely counts must not call SetOpen.
    EXPECT_EQ(panel.switches, 3);
}

} // namespace
} // namespace LevelTesting

#include "game/gameplay/level/GameManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/Globals.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/level/LevelTestSupport.h"
#include "game/GameRunFixture.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteConfig.h"
#include "game/ui/HudWidgets.h"

using Engine::Time;
using Tolvar::Utils::UserPrefs;

namespace {

// A fresh launch for every test: an empty profile, an empty world at the start
// of time, no touches, no analytics, and no level; a test that needs the player
// installs the stand-in.
class GameFlowTest : public GameRunTest {
protected:
    LevelTesting::PlayerDouble player_;

    static GameManager* MakeManager() {
        return Engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    }
    /// A manager past its first frame with the run started.
    GameManager* RunningManager() {
        GameManager* gm = MakeManager();
        Frames(1);
        gm->TappedToStart();
        // EXPECT is used because ASSERT contains a plain return and would not compile in a
        // function that returns a pointer; the test goes on with the manager even if this fails.
        EXPECT_EQ(gm->GetGameState(), GameState::GameRunning);
        return gm;
    }
};

TEST_F(GameFlowTest, SlowMotionSetsTheTimeScaleAndThePhysicsStepTogether) {
    struct Case {
        bool startSlow;      // slow motion already on at 0.05
        bool isOn;
        float timeScale;     // 0: the manager's SlowMoTimeScale
        double scale;        // expected afterwards
        double step;
        // The time scale read inside the event callback, which shows whether the event came before
        // or after the switch.
        double scaleSeenByListener;
    };
    // Every expected step is 0.02 times the expected scale: 0.2 gives 0.004 and 0.05 gives 0.001.
    // In the third case slow motion is already on, so the listener still sees the old 0.05.
    const Case cases[] = {
        {false, true, 0.0f, 0.05, 0.001, 1.0},      // listeners hear it before the switch
        {false, true, 0.2f, 0.2, 0.004, 1.0},       // the bullet camera
        {true, true, 0.0001f, 0.0001, 0.000002, 0.05},
        {true, false, 0.0f, 1.0, 0.02, 1.0},        // ... and after switching off
        {false, false, 0.0f, 1.0, 0.02, 1.0},
    };
    GameManager* gm = MakeManager();
    std::vector<std::pair<bool, double>> heard;
    gm->Event_SlowMoToggled.Subscribe([&](bool on) { heard.emplace_back(on, Time::timeScale()); });

    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        // The time scale is global and survives from case to case, so each one starts from normal
        // speed.
        gm->ToggleSlowMotion(false);
        if (c.startSlow) gm->ToggleSlowMotion(true);
        // Drops the events raised by the setup calls, leaving just the one from the call under
        // test.
        heard.clear();

        gm->ToggleSlowMotion(c.isOn, c.timeScale);
        EXPECT_NEAR(Time::timeScale(), c.scale, 1e-7);
        EXPECT_NEAR(Time::fixedDeltaTime(), c.step, 1e-10);
        // Exactly one event is due even when the call changes nothing, as in the last case, where
        // slow motion is already off. It is an ASSERT because the next lines index heard[0].
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].first, c.isOn);
        EXPECT_NEAR(heard[0].second, c.scaleSeenByListener, 1e-7);
    }
}

TEST_F(GameFlowTest, ThreeCheckpointsMoveTheProgressByThirdsThenWinTheLevel) {
    std::vector<Checkpoint*> checkpoints;
    for (int i = 0; i < 3; ++i)
        checkpoints.push_back(Engine::GameObject::Create("Checkpoint" + std::to_string(i))->AddComponent<Checkpoint>());
    // The HUD's progress bar, filled by the flow as the checkpoints are reached.
    Engine::GameObject* hud = Engine::GameObject::Create("LevelProgress");
    SimpleSlider* slider = hud->AddComponent<SimpleSlider>();
    slider->SetValue(0.5f);   // the flow's first write shows
    hud->AddComponent<ProgressUpdater>()->Slider.Reset(slider);
    LevelTesting::StandInLevel(checkpoints);
    player_.Install();
    player_.lastAmmo = 7;

    GameManager* gm = RunningManager();
    // Starting the run writes zero over the 0.5 set above. Each cleared checkpoint then adds
    // checkPart, which is one third for three checkpoints.
    EXPECT_EQ(slider->value(), 0.0f);
    EXPECT_FLOAT_EQ(gm->checkPart, 1.0f / 3.0f);
    EXPECT_EQ(gm->CurrentCheckpoint.Get(), checkpoints[0]);

    // These values differ from what the next checkpoint should get, so the checks below prove that
    // SetNextCheckpoint overwrites them.
    gm->PlayerDodgeType = PlayerDodge::ShootFirst;   // the level's settings for the first checkpoint
    gm->PlayerStartType = PlayerStart::Twerk;
    gm->SetNextCheckpoint();
    EXPECT_EQ(gm->CurrentCheckpoint.Get(), checkpoints[1]);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f / 3.0f);
    EXPECT_EQ(gm->PlayerDodgeType, PlayerDodge::DodgeFirst);
    EXPECT_EQ(gm->PlayerStartType, PlayerStart::None);
    EXPECT_EQ(gm->EnemyStartType, EnemyAwareness::Aware);

    gm->SetNextCheckpoint();
    EXPECT_EQ(gm->CurrentCheckpoint.Get(), checkpoints[2]);
    EXPECT_EQ(gm->GetGameState(), GameState::GameRunning);
    EXPECT_FLOAT_EQ(slider->value(), 2.0f / 3.0f);

    // No checkpoint follows the third, so this call ends the run as a success instead of moving
    // on.
    gm->SetNextCheckpoint();
    EXPECT_EQ(gm->GetGameState(), GameState::GameSuccess);
    EXPECT_EQ(slider->value(), 1.0f);
    // Winning stores the next level number at once, which is why the event below has to carry the
    // level that was played.
    EXPECT_EQ(UserPrefs::GetLevelNo(), 2);
    EXPECT_EQ(player_.dances, 1);
    const auto remaining = EventsNamed("remaining_ammo");
    ASSERT_EQ(remaining.size(), 1u);
    EXPECT_EQ(remaining[0].level, 1) << "the level just won, not the next one";
    EXPECT_EQ(remaining[0].params["count"], 7);
}

TEST_F(GameFlowTest, TheRunStartsWithTheFirstTapAfterTheFirstFrameNotOverTheInterface) {
    player_.Install();
    player_.totalAmmo = 12;
    const int& runs = player_.runs;
    bool overInterface = false;
    // The query reads overInterface by reference, so flipping the variable is enough to change the
    // answer for the next tap.
    Engine::Touch::Get().SetOverInterfaceQuery([&](glm::vec2) { return overInterface; });
    // Capturing begins before the manager exists, so the messages logged at the start of the run
    // are all counted below.
    Engine::LogCapture log;

    GameManager* gm = MakeManager();
    Tap();   // its finger comes down in the first frame, before the manager's first update
    EXPECT_EQ(gm->GetGameState(), GameState::GameWaitingForInput);

    overInterface = true;
    Tap();
    EXPECT_EQ(gm->GetGameState(), GameState::GameWaitingForInput);

    overInterface = false;
    Tap();
    EXPECT_EQ(gm->GetGameState(), GameState::GameRunning);
    EXPECT_EQ(runs, 1);
    Tap();
    EXPECT_EQ(runs, 1) << "a running game ignores further taps";

    const auto started = EventsNamed("LevelStarted");
    // Four taps were made and one started the run, so one event is expected, not one per tap.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].level, 1);
    EXPECT_FALSE(UserPrefs::GetNextLevelButtonClicked());
    const auto ammo = EventsNamed("initial_ammo");
    ASSERT_EQ(ammo.size(), 1u);
    EXPECT_EQ(ammo[0].params["count"], 12);
    EXPECT_EQ(log.Count("<b>LevelStart Event Sent! - Quillon</b>"), 1u);
    EXPECT_EQ(log.Count("<b>Game State Changed : GameRunning</b>"), 1u);
}

TEST_F(GameFlowTest, OnlyARunningGameEnds) {
    struct Case {
        const char* name;
        std::vector<int> calls;   // +1: SetGameEnd(true), -1: SetGameEnd(false), 0: revival (SetGameRunning(false))
        GameState state;
        // The stored level afterwards: each case starts at 1, and a win moves it to 2 once.
        int levelNo;
    };
    const Case cases[] = {
        {"a failed run stays failed", {-1, +1}, GameState::GameFailed, 1},
        {"a won run stays won", {+1, -1}, GameState::GameSuccess, 2},
        {"a revived run can still be won", {-1, 0, +1}, GameState::GameSuccess, 2},
        {"a run that is over is not won twice", {+1, +1}, GameState::GameSuccess, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRun();
        UserPrefs::SetLevelNo(1, false);
        Quillon::ClearRecorded();
        player_ = LevelTesting::PlayerDouble();
        player_.Install();
        player_.lastAmmo = 3;
        const int& dances = player_.dances;

        GameManager* gm = RunningManager();
        // For the revived run, -1 fails it, 0 sets it running again and +1 wins it, so the level
        // goes from 1 to 2.
        for (int call : c.calls) {
            if (call == 0) gm->SetGameRunning(false);
            else gm->SetGameEnd(call > 0, false);
        }
        EXPECT_EQ(gm->GetGameState(), c.state);
        EXPECT_EQ(UserPrefs::GetLevelNo(), c.levelNo);
        // The dance and the ammo event must each happen once per win. A second SetGameEnd(true)
        // that got through would make both counts 2.
        const size_t wins = c.state == GameState::GameSuccess ? 1u : 0u;
        EXPECT_EQ(dances, static_cast<int>(wins));
        EXPECT_EQ(EventsNamed("remaining_ammo").size(), wins);
    }

    // Before the run starts there is nothing to end either.
    ResetRun();
    GameManager* waiting = MakeManager();
    Frames(1);
    waiting->SetGameEnd(true);
    EXPECT_EQ(waiting->GetGameState(), GameState::GameWaitingForInput);
}

TEST_F(GameFlowTest, AfterAReloadTheManagerIsTheNewScenesAndWaitsForInput) {
    const std::string content = data_.File("content");
    std::filesystem::create_directories(content + "/scenes");
    std::ofstream(content + "/scenes/Game.json")
        << R"({"name": "Game", "objects": [{"name": "GameManager", "components": [{"type": "GameManager"}]}]})";
    const std::string previousContent = Engine::ContentFolder();
    // The scene loader finds scenes under the content folder, so the folder is switched to the one
    // just written and put back at the end.
    Engine::SetContentFolder(content);

    EXPECT_EQ(GameManager::Instance(), nullptr) << "no manager before the game scene";
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    GameManager* first = GameManager::Instance();
    ASSERT_NE(first, nullptr) << "the empty answer before the load was not kept";
    // The id is copied now because the first manager is destroyed by the reload and can't be asked
    // later.
    const uint64_t firstId = first->GetInstanceID();
    Engine::Ref<GameManager> firstRef(first);

    std::vector<GameState> states;
    first->CurrentGameState.OnValueChange.Subscribe([&] { states.push_back(firstRef->GetGameState()); });
    Frames(1);
    first->TappedToStart();
    first->SetGameRestarting();   // the level manager, just before it reloads the scene
    // Unlike LoadSceneNow, this load takes effect during the next frame, hence the Frames call
    // before the checks.
    Engine::SceneManager::LoadScene("Game");
    Frames(1);

    // The listener hangs on the old manager alone, so the new manager's states do not show up in
    // this list.
    EXPECT_EQ(states, (std::vector<GameState>{GameState::GameRunning, GameState::GameRestarting}));
    EXPECT_FALSE(firstRef) << "the old scene's manager is gone";
    GameManager* second = GameManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetInstanceID(), firstId);
    EXPECT_EQ(second->GetGameState(), GameState::GameWaitingForInput);

    Engine::SetContentFolder(previousContent);
}

} // namespace

// The dodge replayed, in this process: the skilled bot clears level 1's first
// dodge, the replay shows exactly the recorded bullets at normal speed, and the
// game after it is the game before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "EvadeRunner.h"
#include "app/Autoplay.h"
#include "app/GameServices.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Selectable.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteConfig.h"
#include "game/ui/DodgeReplay.h"

using namespace EvadeRunner;

namespace {

// Each test drives the whole game in this process, one frame at a time, on a hand-driven clock.
// The fixture clears the engine's and services' global state before and after a test, and Play
// then builds the services, level 1 and the bot on it. From there a test runs frames until the
// first dodge is cleared, then watches the replay through the DodgeReplay instance. State turns
// the world into numbers, so the game before and after the replay can be compared.
class DodgeReplayInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir();
        ASSERT_FALSE(dir_.empty());
        // Clears what an earlier test in the same process may have left in the singletons.
        Reset();
    }
    void TearDown() override {
        session_.reset();   // the bot and the services go before the world they watch
        services_.reset();
        Reset();
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Everything reset here is global, so it outlives the fixture. A null real clock and the
    // default data folder undo what Play set.
    static void Reset() {
        Engine::Application::ResetForTests();
        Engine::World::Get().Reset();
        Engine::Loop::Reset();
        Engine::SetRealClock(nullptr);
        Engine::ResetDataFolder();
        RemoteConfig::GetInstance().Reset();
        Quillon::Reset();
    }
    /// Every transform's world placement, and the clocks: what "the game as it stands" is here.
    static std::vector<float> State() {
        // The clocks come first, at indices 0 and 1, where the test checks them exactly. Seven
        // floats per transform follow, three of position and four of rotation.
        std::vector<float> s{static_cast<float>(Engine::Time::time()), static_cast<float>(Engine::Time::unscaledTime())};
        for (const Engine::Transform* t : Engine::World::Get().FindObjectsOfType<Engine::Transform>(true)) {
            const glm::vec3 p = t->position();
            const glm::quat q = t->rotation();
            s.insert(s.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return s;
    }
    /// Level 1 loaded, the skilled bot at it.
    void Play() {
        // Comes before the services and the level number, so that the profile is kept in the
        // temporary folder.
        Engine::SetDataFolder(dir_);
        services_ = std::make_unique<Evade::Detail::GameServices>();
        Engine::SetRealClock(std::make_shared<Engine::ManualRealClock>());
        Engine::Loop::Reset();
        // Fixed pacing makes the length of a run a matter of frames: the tests count 60 to a
        // second, however fast the machine is.
        Engine::Loop::SetPacing(Engine::Pacing::Fixed);
        // An ASSERT in a helper only leaves the helper, so the callers wrap Play in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(Engine::PhysicsSettings::LoadProjectTable());
        // Set before the scene is loaded, so the level is already chosen when the scene starts.
        Tolvar::Utils::UserPrefs::SetLevelNo(1, false);
        ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
        Evade::AutoplayOptions options;
        options.seed = 11;
        // The session is handed out_, which is declared before it and so is destroyed after it.
        session_ = std::make_unique<Evade::AutoplaySession>(options, out_);
    }
    std::string dir_;
    std::ostringstream out_;
    std::unique_ptr<Evade::Detail::GameServices> services_;
    std::unique_ptr<Evade::AutoplaySession> session_;
};

TEST_F(DodgeReplayInProcess, ShowsTheRecordedBulletsAtNormalSpeedAndLeavesTheGameAsItWas) {
    ASSERT_NO_FATAL_FAILURE(Play());
    std::ostringstream& out = out_;
    Evade::AutoplaySession& session = *session_;

    // Looked up again after every frame, and null until the first one has run. The wait ends after
    // 3600 frames, a minute of play, if no dodge is cleared.
    DodgeReplay* replay = nullptr;
    for (int frame = 0; frame < 60 * 60 && !(replay && replay->ReplayButton->activeSelf()); ++frame) {
        Engine::Loop::RunFrames(1);
        replay = DodgeReplay::Instance();
    }
    ASSERT_TRUE(replay && replay->ReplayButton->activeSelf()) << "the replay is offered after the cleared dodge\n"
                                                             << out.str();
    const ReplayBuffer& record = replay->Record();
    ASSERT_GT(record.size(), 10u);
    // Newest time less oldest, taken before the replay starts. The size check above keeps size() -
    // 1 from wrapping around on an empty record.
    const double span = record.TimeOf(record.size() - 1) - record.TimeOf(0);
    // No frame may run between this snapshot and Play, or the game's own movement would count as a
    // change made by the replay.
    const std::vector<float> before = State();

    ASSERT_TRUE(replay->Play());
    EXPECT_FALSE(replay->ReplayButton->activeSelf());
    int frames = 0, withBullets = 0;
    while (replay->IsPlaying() && frames < 60 * 30) {
        // The replay time and the shown bullets are both read before the next frame runs, so they
        // belong to the same moment. Positions must match exactly, which also rules out blending
        // between recorded frames.
        const size_t shown = record.FrameAt(replay->ReplayTime());
        const std::vector<glm::vec3> ghosts = replay->ShownBullets();
        ASSERT_EQ(ghosts.size(), record.BulletCountOf(shown)) << "frame " << frames;
        for (size_t i = 0; i < ghosts.size(); ++i) EXPECT_EQ(ghosts[i], record.BulletsOf(shown)[i].position);
        // Adds one for a frame with bullets. Without this count, a replay of empty frames would
        // pass the comparisons above.
        withBullets += !ghosts.empty();
        Engine::Loop::RunFrames(1);
        ++frames;
    }
    EXPECT_FALSE(replay->IsPlaying());
    EXPECT_GT(withBullets, 5) << "the bullets are seen passing";
    // Normal speed: the record's game seconds take as many real seconds.
    EXPECT_NEAR(frames / 60.0, span, 2.0 / 60.0);
    const std::vector<float> after = State();
    // Fatal, because the loop below indexes both snapshots by the size of one.
    ASSERT_EQ(after.size(), before.size()) << "the replay leaves nothing of its own behind";
    // The transforms renormalise the rotations they are given back: a bone may move in its last bits.
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_NEAR(after[i], before[i], 1e-6f) << "the game after the replay is the game before it, at " << i;
    // Exact even as floats: a single frame of 1/60 s is far larger than the rounding at these
    // times.
    EXPECT_EQ(after[0], before[0]) << "not a moment of game time passed";
    EXPECT_EQ(after[1], before[1]) << "nor of the game's real time";
    EXPECT_FALSE(Engine::Loop::paused());

    // Play goes on where it stopped, to the end of the level.
    for (int frame = 0; frame < 60 * 120 && !session.Finished(); ++frame) Engine::Loop::RunFrames(1);
    // Fatal, since the next line reads the first record.
    ASSERT_EQ(session.Records().size(), 1u) << out.str();
    EXPECT_EQ(session.Records()[0].result, Evade::LevelResult::won) << out.str();
}

TEST_F(DodgeReplayInProcess, TheAutoReplaySwitchIsKeptAndPlaysTheClearedDodgeWithoutItsButton) {
    ASSERT_NO_FATAL_FAILURE(Play());
    Engine::Toggle* toggle = nullptr;
    // The toggle is recognised by its parent object's name; objects without a parent are passed
    // over.
    for (Engine::Toggle* t : Engine::World::Get().FindObjectsOfType<Engine::Toggle>(true))
        if (t->gameObject()->ParentObject() && t->gameObject()->ParentObject()->name() == "AutoReplayButton") toggle = t;
    ASSERT_NE(toggle, nullptr) << "the settings panel has the switch";
    EXPECT_FALSE(toggle->isOn()) << "off for a new player";
    // Pressed as a player would, so the check below covers the path from the switch to the stored
    // preference.
    ASSERT_TRUE(toggle->Press());
    EXPECT_TRUE(Tolvar::Utils::UserPrefs::GetAutoReplay()) << "kept in the profile";

    DodgeReplay* replay = DodgeReplay::Instance();
    ASSERT_NE(replay, nullptr);
    bool offered = false;
    for (int frame = 0; frame < 60 * 60 && !replay->IsPlaying(); ++frame) {
        Engine::Loop::RunFrames(1);
        // Sampled after every frame, so a button shown for just one frame before the replay starts
        // is still caught.
        offered |= replay->ReplayButton->activeSelf();
    }
    EXPECT_TRUE(replay->IsPlaying()) << "the cleared dodge replays by itself\n" << out_.str();
    EXPECT_FALSE(offered) << "no button to press";
}

} // namespace

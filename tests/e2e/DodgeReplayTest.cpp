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
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteConfig.h"
#include "game/ui/DodgeReplay.h"

using namespace EvadeRunner;

namespace {

class DodgeReplayInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir();
        ASSERT_FALSE(dir_.empty());
        Reset();
    }
    void TearDown() override {
        Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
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
        std::vector<float> s{static_cast<float>(Engine::Time::time()), static_cast<float>(Engine::Time::unscaledTime())};
        for (const Engine::Transform* t : Engine::World::Get().FindObjectsOfType<Engine::Transform>(true)) {
            const glm::vec3 p = t->position();
            const glm::quat q = t->rotation();
            s.insert(s.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return s;
    }
    std::string dir_;
};

TEST_F(DodgeReplayInProcess, ShowsTheRecordedBulletsAtNormalSpeedAndLeavesTheGameAsItWas) {
    Engine::SetDataFolder(dir_);
    Evade::Detail::GameServices services;
    Engine::SetRealClock(std::make_shared<Engine::ManualRealClock>());
    Engine::Loop::Reset();
    Engine::Loop::SetPacing(Engine::Pacing::Fixed);
    ASSERT_TRUE(Engine::PhysicsSettings::LoadProjectTable());
    Tolvar::Utils::UserPrefs::SetLevelNo(1, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    std::ostringstream out;
    Evade::AutoplayOptions options;
    options.seed = 11;
    Evade::AutoplaySession session(options, out);

    DodgeReplay* replay = nullptr;
    for (int frame = 0; frame < 60 * 60 && !(replay && replay->ReplayButton->activeSelf()); ++frame) {
        Engine::Loop::RunFrames(1);
        replay = DodgeReplay::Instance();
    }
    ASSERT_TRUE(replay && replay->ReplayButton->activeSelf()) << "the replay is offered after the cleared dodge\n"
                                                             << out.str();
    const ReplayBuffer& record = replay->Record();
    ASSERT_GT(record.size(), 10u);
    const double span = record.TimeOf(record.size() - 1) - record.TimeOf(0);
    const std::vector<float> before = State();

    ASSERT_TRUE(replay->Play());
    EXPECT_FALSE(replay->ReplayButton->activeSelf());
    int frames = 0, withBullets = 0;
    while (replay->IsPlaying() && frames < 60 * 30) {
        const size_t shown = record.FrameAt(replay->ReplayTime());
        const std::vector<glm::vec3> ghosts = replay->ShownBullets();
        ASSERT_EQ(ghosts.size(), record.BulletCountOf(shown)) << "frame " << frames;
        for (size_t i = 0; i < ghosts.size(); ++i) EXPECT_EQ(ghosts[i], record.BulletsOf(shown)[i].position);
        withBullets += !ghosts.empty();
        Engine::Loop::RunFrames(1);
        ++frames;
    }
    EXPECT_FALSE(replay->IsPlaying());
    EXPECT_GT(withBullets, 5) << "the bullets are seen passing";
    // Normal speed: the record's game seconds take as many real seconds.
    EXPECT_NEAR(frames / 60.0, span, 2.0 / 60.0);
    EXPECT_EQ(State(), before) << "the game after the replay is the game before it";
    EXPECT_FALSE(Engine::Loop::paused());

    // Play goes on where it stopped, to the end of the level.
    for (int frame = 0; frame < 60 * 120 && !session.Finished(); ++frame) Engine::Loop::RunFrames(1);
    ASSERT_EQ(session.Records().size(), 1u) << out.str();
    EXPECT_EQ(session.Records()[0].result, Evade::LevelResult::won) << out.str();
}

} // namespace

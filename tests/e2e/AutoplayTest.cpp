// evade --headless --autoplay: the bot plays whole levels through injected
// touches. Each level runs in its own test case so that they run side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "EvadeRunner.h"
#include "../engine/anim/ArmsLevel.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/ragdoll/Ragdoll.h"
#include "app/Autoplay.h"
#include "app/Program.h"
#include "engine/loop/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/physics/PhysicsSettings.h"
#include "game/persistence/UserPrefs.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteConfig.h"
#include "game/services/RemoteSettings.h"

using namespace EvadeRunner;

namespace {

/// The seeds the skilled bot plays every level with.
constexpr int kSeed = 11;
constexpr int kSecondSeed = 23;

struct Line {
    int level = 0;
    std::string templ, result;
    double seconds = 0;
    int dodges = 0, headshots = 0, money = 0;
    long long claimed = 0;
    std::string bought;
};

/// The level lines of a run's output; fails the test on a line of another form.
std::vector<Line> LevelLines(const std::string& out) {
    std::vector<Line> lines;
    for (const std::string& text : SplitLines(out)) {
        if (text.rfind("autoplay: ", 0) == 0) continue;
        Line l;
        char templ[64] = {0}, result[16] = {0}, closest[16] = {0}, widget[32] = {0};
        int used = 0;
        const int got = std::sscanf(text.c_str(),
                                    "level=%d template=%63s result=%15s seconds=%lf dodges=%d headshots=%d closest=%15s "
                                    "money=%d claimed=%lld widget=%31s bought=%n",
                                    &l.level, templ, result, &l.seconds, &l.dodges, &l.headshots, closest, &l.money,
                                    &l.claimed, widget, &used);
        // What was bought after the level: empty, or "kind+n" entries joined by commas.
        const std::string bought = used > 0 ? text.substr(static_cast<size_t>(used)) : std::string();
        const bool boughtForm =
            bought.empty() || bought.find_first_not_of("abcdefghijklmnopqrstuvwxyz+,0123456789") == std::string::npos;
        const bool whole = got == 10 && used > 0 && boughtForm;
        l.bought = bought;
        // The nearest miss of the level's dodges, two decimals, or "-" when none was survived.
        const std::string near = closest;
        EXPECT_TRUE(l.dodges == 0 ? near == "-" : near.size() >= 4 && near[near.size() - 3] == '.') << text;
        l.templ = templ;
        l.result = result;
        const bool known = l.result == "won" || l.result == "lost" || l.result == "timeout";
        // Two decimals of seconds, as the run writes them.
        const size_t dot = text.find("seconds=");
        const size_t end = text.find(' ', dot);
        const bool twoDecimals = dot != std::string::npos && end != std::string::npos && end >= 3 &&
                                 text[end - 3] == '.';
        EXPECT_TRUE(whole && known && twoDecimals) << "not a level line: " << text;
        if (whole && known) lines.push_back(l);
    }
    return lines;
}

std::string LastLine(const std::string& out) {
    const auto lines = SplitLines(out);
    return lines.empty() ? "" : lines.back();
}

// Every level template is won by the skilled bot with two seeds (the seed moves
// the enemies' aim at random body parts and the bot's own random tries).
class SkilledBot : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(SkilledBot, WinsTheLevel) {
    const auto [level, seed] = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers the first seed covers every level; the second one is
    // the content's check, played by the plain builds.
    if (seed != kSeed) GTEST_SKIP() << "the second seed is played by the builds without sanitizers";
#endif
    Result r = RunEvade("--headless --quiet --autoplay --levels 1 --level " + std::to_string(level) + " --seed " +
                        std::to_string(seed) + " --ads watch");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = LevelLines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0].level, level);
    EXPECT_EQ(lines[0].result, "won") << r.out << r.err;
    EXPECT_GT(lines[0].dodges, 0) << "every level has enemies that fire";
    EXPECT_GT(lines[0].money, 0) << "a won level pays";
    EXPECT_EQ(LastLine(r.out), "autoplay: 1 played, 1 won, 0 lost");
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Levels1To25, SkilledBot,
                         ::testing::Combine(::testing::Range(1, 26), ::testing::Values(kSeed, kSecondSeed)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) + "Seed" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(IdleBot, LosesLevelTwoToABulletAndTheRunStillSucceeds) {
    Result r = RunEvade("--headless --verbose --autoplay=idle --level 2 --levels 1 --seed 5");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = LevelLines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_EQ(lines[0].templ, "Level2");
    EXPECT_EQ(lines[0].result, "lost");
    EXPECT_EQ(lines[0].dodges, 0);
    EXPECT_EQ(lines[0].headshots, 0);
    EXPECT_EQ(lines[0].money, 0) << "a lost level pays nothing";
    EXPECT_LT(lines[0].seconds, 120.0) << "killed at the first checkpoint, long before a timeout";
    EXPECT_EQ(LastLine(r.out), "autoplay: 1 played, 0 won, 1 lost");
    // The run was failed by a hit, not a shot hostage or a fall.
    EXPECT_NE(r.err.find("Game State Changed : GameFailed"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
}

// The random bot's soak: levels in fresh scenes one after another, whatever it
// does, with no error in the log (and under the sanitizers no report: a report
// ends the process with a failure status).
class RandomBot : public ::testing::TestWithParam<int> {};

TEST_P(RandomBot, SurvivesFiveLevelsInARow) {
    const int seed = GetParam();
    Result r = RunEvade("--headless --autoplay=random --levels 5 --level " + std::to_string(1 + 5 * seed) +
                        " --seed " + std::to_string(seed) + " --ads skip");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = LevelLines(r.out);
    EXPECT_EQ(lines.size(), 5u) << r.out;
    EXPECT_EQ(LastLine(r.out).rfind("autoplay: 5 played, ", 0), 0u) << r.out;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(TwentyLevels, RandomBot, ::testing::Range(0, 4));

TEST(Autoplay, ALostLevelIsPlayedAgainAndEveryLevelGetsAFreshScene) {
    Result r = RunEvade("--headless --quiet --autoplay=idle --level 4 --levels 2 --seed 2");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = LevelLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    for (const Line& l : lines) {
        EXPECT_EQ(l.level, 4);
        EXPECT_EQ(l.result, "lost");
    }
    // The same level from the same fresh start: the same death at the same moment.
    EXPECT_EQ(lines[0].seconds, lines[1].seconds);
    EXPECT_EQ(LastLine(r.out), "autoplay: 2 played, 0 won, 2 lost");
}

TEST(Autoplay, BadOptionsAreUsageErrors) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"--headless --autoplay=clever", "--autoplay: expected skilled, idle or random, got 'clever'"},
        {"--headless --autoplay=", "--autoplay: expected skilled, idle or random, got ''"},
        {"--headless --levels 3", "--levels is for --autoplay"},
        {"--headless --autoplay --levels 0", "--levels: expected a number of levels from 1 to 100000, got '0'"},
        {"--headless --autoplay --levels many", "--levels: expected a number of levels from 1 to 100000"},
        {"--headless --autoplay --frames 10", "it does not take --frames"},
        {"--headless --autoplay --scene DodgePose", "it does not take --scene"},
        {"--headless --autoplay --screenshot-when dodge", "--screenshot-when needs --autoplay and --screenshot FILE"},
        {"--autoplay profile show", "--autoplay is for playing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = RunEvade(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("autoplay:"), std::string::npos) << r.out;
    }
}

TEST(Autoplay, AGameSceneWithoutAGameFlowIsAnError) {
    const std::string content = (std::filesystem::path(__FILE__).parent_path() / "fixtures/render-scene").string();
    Result r = RunEvade("--headless --autoplay --levels 2", "EVADE_CONTENT_DIR='" + content + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("evade: --autoplay: the scene has no game flow to play"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("autoplay: 2 played"), std::string::npos) << r.out;
}

// Every character of the scene watched frame by frame: none holds both arms out
// level with its shoulders (the rig's rest, a T) for more than a real second,
// but in the moves that throw the arms out on purpose, in the player's own dodge
// pose (the fingers make it) and dead, when physics has the body.
class ArmsWatch {
public:
    void Frame() {
        const double dt = Engine::Time::unscaledDeltaTime();
        const PlayerController* player = PlayerController::Instance();
        for (Engine::HumanoidRig* rig : Engine::World::Get().FindObjectsOfType<Engine::HumanoidRig>()) {
            double& held = held_[rig->GetInstanceID()];
            if (!Watched(*rig, player)) {
                held = 0;
                continue;
            }
            held = PoseTesting::BothArmsOutLevel(*rig) ? held + dt : 0;
            if (held > longest_) {
                longest_ = held;
                const Engine::Animator* a = rig->GetComponent<Engine::Animator>();
                who_ = rig->gameObject()->name() + (a ? " in " + a->GetCurrentAnimatorStateInfo(0).name : "");
            }
        }
    }
    double longest() const { return longest_; }
    const std::string& who() const { return who_; }
    /// How many characters were seen.
    size_t characters() const { return held_.size(); }

private:
    static bool Watched(const Engine::HumanoidRig& rig, const PlayerController* player) {
        static const std::vector<std::string> deliberate = {"Tornado", "Walk_Beam", "BreakDance_Flair", "BD_Flair",
                                                            "ChickenDance", "Parkour_WallRun", "Parkour_DiagonalWallRun"};
        if (const auto* r = rig.GetComponent<Engine::Ragdoll>(); r && r->state() == Engine::RagdollState::Dead)
            return false;
        if (const auto* a = rig.GetComponent<Engine::Animator>())
            for (int l = 0; l < a->layerCount(); ++l)
                if (std::find(deliberate.begin(), deliberate.end(), a->GetCurrentAnimatorStateInfo(l).name) !=
                    deliberate.end())
                    return false;
        if (player && rig.GetComponentInParent<PlayerController>(true) == player) {
            const PlayerState s = player->CurrPlayerState.Value();
            if (s == PlayerState::Dodging || s == PlayerState::BulletCamera || s == PlayerState::Dead) return false;
        }
        return true;
    }
    std::map<uint64_t, double> held_;
    double longest_ = 0;
    std::string who_;
};

// In this process: a level that outlasts its time is lost with `timeout`, and
// the run goes on to the next one in a fresh scene.
class AutoplayInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir();
        ASSERT_FALSE(dir_.empty());
        Reset();
    }
    void TearDown() override {
        services_.reset();
        Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // The game's services on this test's data folder, a hand-wound clock and fixed steps,
    // as the program sets them up for a headless run.
    void StartGame() {
        Engine::SetDataFolder(dir_);
        services_.emplace();
        Engine::SetRealClock(std::make_shared<Engine::ManualRealClock>());
        Engine::Loop::Reset();
        Engine::Loop::SetPacing(Engine::Pacing::Fixed);
    }
    static void Reset() {
        Engine::Application::ResetForTests();
        Engine::World::Get().Reset();
        Engine::SetRealClock(nullptr);
        Engine::ResetDataFolder();
        RemoteConfig::GetInstance().Reset();
        Quillon::Reset();
    }
    std::string dir_;
    std::optional<Evade::Detail::GameServices> services_;
};

TEST_F(AutoplayInProcess, ALevelThatDoesNotEndInTimeIsATimeout) {
    StartGame();
    ASSERT_TRUE(Engine::PhysicsSettings::LoadProjectTable());
    Tolvar::Utils::UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    std::ostringstream out;
    Evade::AutoplayOptions options;
    options.policy = Evade::AutoplayPolicy::idle;
    options.levels = 2;
    options.timeoutSeconds = 1.0;   // the run towards the first checkpoint takes longer
    uint64_t frames = 0;
    {
        Evade::AutoplaySession session(options, out);
        frames = Engine::Loop::RunFrames(60 * 10);
        EXPECT_TRUE(session.Finished());
        EXPECT_TRUE(session.Error().empty()) << session.Error();
        session.PrintTotals();
    }
    EXPECT_LT(frames, 60u * 4) << "two levels of about a second each";
    const auto lines = LevelLines(out.str());
    ASSERT_EQ(lines.size(), 2u) << out.str();
    for (const Line& l : lines) {
        EXPECT_EQ(l.result, "timeout");
        EXPECT_EQ(l.level, 3);
        EXPECT_NEAR(l.seconds, 1.0, 2.0 / 60.0);   // the frame it was seen in
    }
    EXPECT_EQ(LastLine(out.str()), "autoplay: 2 played, 0 won, 2 lost");
    const GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->GetGameState(), GameState::GameRunning) << "the idle bot's start tap was taken";
}

// With hostages on, level 3 kneels one among its first guards: the bot wins it
// by shooting past the hostage, never through it.
TEST_F(AutoplayInProcess, TheBotWinsAHostageLevelWithoutHittingTheHostage) {
    StartGame();
    ASSERT_TRUE(Engine::PhysicsSettings::LoadProjectTable());
    Tolvar::Utils::UserPrefs::SetRemote(Remote::hostage_mod, 1);
    Tolvar::Utils::UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    std::ostringstream out;
    Evade::AutoplayOptions options;
    options.policy = Evade::AutoplayPolicy::skilled;
    options.levels = 1;
    options.seed = kSeed;
    ArmsWatch arms;
    {
        Evade::AutoplaySession session(options, out);
        for (int f = 0; f < 60 * 120 && !session.Finished(); ++f) {
            Engine::Loop::RunFrames(1);
            arms.Frame();
        }
        EXPECT_TRUE(session.Finished());
        EXPECT_TRUE(session.Error().empty()) << session.Error();
    }
    const auto lines = LevelLines(out.str());
    ASSERT_EQ(lines.size(), 1u) << out.str();
    EXPECT_EQ(lines[0].result, "won");
    for (const AnalyticsEvent& e : Quillon::Recorded()) EXPECT_NE(e.name, "hostage_killed");
    EXPECT_LE(arms.longest(), 1.0) << arms.who() << " held its arms out level for " << arms.longest() << " s";
    EXPECT_GE(arms.characters(), 6u) << "the player, the hostage and the four enemies are watched";
}

// The idle bot loses level 14 to its first volley: the enemies that shot the
// player stand on over the failure screen, and none of them in the rig's T.
TEST_F(AutoplayInProcess, NoCharacterStandsInATOverTheFailureScreen) {
    StartGame();
    ASSERT_TRUE(Engine::PhysicsSettings::LoadProjectTable());
    Tolvar::Utils::UserPrefs::SetLevelNo(14, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    std::ostringstream out;
    Evade::AutoplayOptions options;
    options.policy = Evade::AutoplayPolicy::idle;
    options.levels = 1;
    options.seed = kSeed;
    ArmsWatch arms;
    {
        Evade::AutoplaySession session(options, out);
        for (int f = 0; f < 60 * 60 && !session.Finished(); ++f) {
            Engine::Loop::RunFrames(1);
            arms.Frame();
        }
        EXPECT_TRUE(session.Finished());
    }
    // The failure screen waits for a tap: three seconds of it.
    for (int f = 0; f < 60 * 3; ++f) {
        Engine::Loop::RunFrames(1);
        arms.Frame();
    }
    const auto lines = LevelLines(out.str());
    ASSERT_EQ(lines.size(), 1u) << out.str();
    EXPECT_EQ(lines[0].result, "lost");
    EXPECT_LE(arms.longest(), 1.0) << arms.who() << " held its arms out level for " << arms.longest() << " s";
    EXPECT_GE(arms.characters(), 5u);
}

// Level 21 with the shotgun, its enemies taking cover: a shotgun blast sends them
// rolling, and one shot dead mid-roll fell in front of the last one standing. The
// dead body's capsule then took every shot, the bot found no shot that reached the
// last enemy and the level never ended. Now the bot wins it.
TEST_F(AutoplayInProcess, TheBotWinsLevel21WithTheShotgunWhileItsEnemiesTakeCover) {
    StartGame();
    ASSERT_TRUE(Engine::PhysicsSettings::LoadProjectTable());
    Tolvar::Utils::UserPrefs::AddTo_Inventory_Weapon(PlayerGunType::Shotgun);
    Tolvar::Utils::UserPrefs::SetCurrentWeapon(PlayerGunType::Shotgun);
    Tolvar::Utils::UserPrefs::SetLevelNo(21, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    const GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->EnemiesCover) << "the game scene has its enemies take cover";
    std::ostringstream out;
    Evade::AutoplayOptions options;
    options.policy = Evade::AutoplayPolicy::skilled;
    options.levels = 1;
    options.seed = kSeed;
    options.timeoutSeconds = 120.0;   // the bot wins it in under a minute
    ArmsWatch arms;
    {
        Evade::AutoplaySession session(options, out);
        for (int f = 0; f < 60 * 150 && !session.Finished(); ++f) {
            Engine::Loop::RunFrames(1);
            arms.Frame();
        }
        EXPECT_TRUE(session.Finished());
        EXPECT_TRUE(session.Error().empty()) << session.Error();
    }
    const auto lines = LevelLines(out.str());
    ASSERT_EQ(lines.size(), 1u) << out.str();
    EXPECT_EQ(lines[0].level, 21);
    EXPECT_EQ(lines[0].result, "won") << out.str();
    EXPECT_LE(arms.longest(), 1.0) << arms.who() << " held its arms out level for " << arms.longest() << " s";
    EXPECT_GE(arms.characters(), 15u) << "the player and the fourteen enemies are watched";
}

} // namespace

namespace {

// --screenshot-when: the picture of the first frame that shows the moment, offscreen.
TEST(AutoplayScreenshot, IsTakenAtTheMomentAskedForOrTheRunFails) {
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    if (RunEvade("--screenshot '" + dir + "/probe.png' --frames 0 --headless").err.find("no renderer") !=
        std::string::npos)
        GTEST_SKIP() << "this build has no renderer";
    const std::string png = dir + "/dodge.png";
    Result r = RunEvade("--headless --quiet --autoplay --level 1 --levels 1 --seed 11 --screenshot '" + png +
                        "' --screenshot-when dodge");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(LastLine(r.out), "autoplay: 1 played, 1 won, 0 lost") << "the run goes on to its end";
    const std::string bytes = Slurp(png);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");

    // A moment the run never reaches is an error, with no picture of another one.
    const std::string never = dir + "/never.png";
    Result idle = RunEvade("--headless --quiet --autoplay=idle --level 2 --levels 1 --screenshot '" + never +
                           "' --screenshot-when success");
    EXPECT_EQ(idle.status, 1);
    EXPECT_NE(idle.err.find("the run ended before the moment it was asked for"), std::string::npos) << idle.err;
    EXPECT_FALSE(std::filesystem::exists(never));
    std::filesystem::remove_all(dir);
}

} // namespace

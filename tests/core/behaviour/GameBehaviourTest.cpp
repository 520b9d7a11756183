#include "core/behaviour/GameBehaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FrameFixture.h"
#include "engine/time/Time.h"

namespace {

class Timed : public GameBehaviour {};

class TimedCallsTest : public Engine::Testing::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        host = Engine::GameObject::Create("host")->AddComponent<Timed>();
    }
    Timed* host = nullptr;
    std::vector<std::string> log;
};

struct PeriodicCase {
    float total;
    float period;
    int calls;
};

TEST_F(TimedCallsTest, PeriodicCallsRunCeilTotalOverPeriodTimesThenComplete) {
    const PeriodicCase cases[] = {
        {1.0f, 0.3f, 4},    // 3.33 loops: the last call comes after 1.2 s
        {3.0f, 0.3f, 10},   // the dice roll: ten faces, then the revealed one
        {0.0f, 0.3f, 0},    // nothing to repeat: completion only
        {-1.0f, 0.3f, 0},
        {1.0f, 0.0f, 0},    // a period of 0 would never end
        {1.0f, -0.5f, 0},
        {-1.0f, -0.3f, 0},  // a positive ratio of two negatives still has no period
    };
    for (const PeriodicCase& c : cases) {
        SCOPED_TRACE("total " + std::to_string(c.total) + ", period " + std::to_string(c.period));
        log.clear();
        host->CallMethodPeriodically([&] { log.push_back("call"); }, c.total, c.period,
                                     [&] { log.push_back("done"); });
        if (c.calls == 0) {
            // Completion runs at once, inside the call that started it.
            EXPECT_EQ(log, std::vector<std::string>{"done"});
        }
        Frames(60 * 4);
        std::vector<std::string> expected(c.calls, "call");
        expected.push_back("done");
        EXPECT_EQ(log, expected);
    }
}

TEST_F(TimedCallsTest, PeriodicCallsAreOnePeriodOfGameTimeApart) {
    std::vector<double> at{0.0};
    Engine::Time::SetTimeScale(0.5);   // 0.3 s of game time is 0.6 s of real time
    host->CallMethodPeriodically([&] { at.push_back(Engine::Time::unscaledTime()); }, 1.0f, 0.3f);
    Frames(300, 0.01);
    ASSERT_EQ(at.size(), 5u);
    for (size_t i = 1; i < at.size(); ++i) {
        // Within a frame: a wait ends on the first frame that reaches it.
        EXPECT_GE(at[i] - at[i - 1], 0.6 - 1e-9) << "call " << i;
        EXPECT_LE(at[i] - at[i - 1], 0.62) << "call " << i;
    }
}

TEST_F(TimedCallsTest, IntegerCountdownTicksEachRemainderThenFinishes) {
    struct Case {
        int seconds, period;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {10, 3, {"7", "4", "1", "-2", "done"}},
        {4, 2, {"2", "0", "done"}},
        {0, 1, {"done"}},
        {-5, 1, {"done"}},
        {10, 0, {"done"}},    // would count for ever
        {10, -3, {"done"}},   // would count away from 0 for ever
    };
    // Real time: a paused game does not hold a countdown up.
    Engine::Time::SetTimeScale(0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE("seconds " + std::to_string(c.seconds) + ", period " + std::to_string(c.period));
        log.clear();
        host->CountdownRealtime(c.seconds, c.period, [&](int left) { log.push_back(std::to_string(left)); },
                                [&] { log.push_back("done"); });
        Frames(60 * 12);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(TimedCallsTest, RealCountdownTicksArePeriodsOfRealTimeApart) {
    std::vector<std::pair<float, double>> ticks;
    Engine::Time::SetTimeScale(0.05);   // slow motion does not slow a countdown shown to the player
    host->CountdownRealtime(2.5f, 1.0f, [&](float left) { ticks.emplace_back(left, Engine::Time::unscaledTime()); },
                            [&] { ticks.emplace_back(99.0f, Engine::Time::unscaledTime()); });
    Frames(60 * 5, 0.01);
    ASSERT_EQ(ticks.size(), 4u);
    const float left[] = {1.5f, 0.5f, -0.5f, 99.0f};
    double previous = 0.0;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(ticks[i].first, left[i]) << "tick " << i;
        EXPECT_GE(ticks[i].second - previous, 1.0 - 1e-9) << "tick " << i;
        EXPECT_LE(ticks[i].second - previous, 1.02) << "tick " << i;
        previous = ticks[i].second;
    }
    EXPECT_EQ(ticks[3].first, 99.0f);
    EXPECT_EQ(ticks[3].second, ticks[2].second) << "the finish follows the last tick at once";

    ticks.clear();
    host->CountdownRealtime(3.0f, 0.0f, [&](float left) { ticks.emplace_back(left, 0.0); },
                            [&] { ticks.emplace_back(99.0f, 0.0); });
    ASSERT_EQ(ticks.size(), 1u) << "a period of 0 finishes at once";
    EXPECT_EQ(ticks[0].first, 99.0f);
}

TEST_F(TimedCallsTest, RoutinesStopSilentlyWithTheirBehaviour) {
    host->CallMethodPeriodically([&] { log.push_back("call"); }, 1.0f, 0.3f, [&] { log.push_back("done"); });
    host->CountdownRealtime(10, 1, [&](int) { log.push_back("tick"); }, [&] { log.push_back("finish"); });
    Frames(20);   // a third of a second: one periodic call, no tick yet
    EXPECT_EQ(log, std::vector<std::string>{"call"});
    host->SetEnabled(false);
    Frames(60 * 12);
    host->SetEnabled(true);
    Frames(60 * 2);
    EXPECT_EQ(log, std::vector<std::string>{"call"});
}

} // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/FrameFixture.h"
#include "engine/TestDataDir.h"
#include "engine/core/Systems.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

using namespace Engine;

namespace {

std::vector<std::string> g_order;

class OrderProbe : public Behaviour {
public:
    void Start() override { g_order.push_back("Start"); }
    void FixedUpdate() override { g_order.push_back("FixedUpdate"); }
    void Update() override { g_order.push_back("Update"); }
    void LateUpdate() override { g_order.push_back("LateUpdate"); }
    void OnDestroy() override { g_order.push_back("OnDestroy"); }
};

class OrderSystem : public ISystem {
public:
    const char* SystemName() const override { return "OrderSystem"; }
    void OnFixedStep(double dt) override {
        g_order.push_back("OnFixedStep");
        fixedDt = dt;
    }
    void OnAfterFixedStep() override { g_order.push_back("OnAfterFixedStep"); }
    void OnInput() override { g_order.push_back("OnInput"); }
    void OnAfterUpdate(double) override { g_order.push_back("OnAfterUpdate"); }
    void OnLateUpdate(double) override { g_order.push_back("OnLateUpdate"); }
    void OnTweens(double dt, double unscaled) override {
        g_order.push_back("OnTweens");
        tweenDt = dt;
        tweenUnscaled = unscaled;
    }
    void OnEndOfFrame() override { g_order.push_back("OnEndOfFrame"); }
    double fixedDt = 0, tweenDt = 0, tweenUnscaled = 0;
};

class Host : public Behaviour {};

template <class Wait> Routine LogAfter(Wait wait, std::string what) {
    co_await wait;
    g_order.push_back(what);
}

class LoopTest : public Testing::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        g_order.clear();
    }
};

} // namespace

TEST_F(LoopTest, OneTickRunsEveryPhaseInFrameOrder) {
    OrderSystem system;
    Systems::Register(&system, 10);
    GameObject* go = GameObject::Create("probe");
    go->AddComponent<OrderProbe>();
    Scheduler& s = Scheduler::Get();
    s.CallAfter(0, [] { g_order.push_back("call Fixed"); }, {.segment = UpdateSegment::FixedUpdate});
    s.CallAfter(0, [] { g_order.push_back("call Update"); });
    s.CallAfter(0, [] { g_order.push_back("call Late"); }, {.segment = UpdateSegment::LateUpdate});
    auto* host = GameObject::Create("host")->AddComponent<Host>();
    StartRoutine(host, LogAfter(WaitForFixedUpdate(), "routine FixedStep"));
    StartRoutine(host, LogAfter(WaitForNextFrame(), "routine NextFrame"));
    StartRoutine(host, LogAfter(WaitForEndOfFrame(), "routine EndOfFrame"));
    // Destroyed during the frame, freed after the end-of-frame callbacks.
    s.CallAfter(0, [go] { Destroy(go); }, {.segment = UpdateSegment::LateUpdate});

    Time::SetTimeScale(0.5);
    Loop::Tick(0.04);   // 0.02 game seconds: exactly one fixed step

    const std::vector<std::string> expected = {
        "Start",            "call Fixed",   "routine FixedStep", "FixedUpdate",  "OnFixedStep",
        "OnAfterFixedStep", "OnInput",      "Update",            "call Update",  "routine NextFrame",
        "OnAfterUpdate",    "LateUpdate",   "call Late",         "OnLateUpdate", "OnTweens",
        "routine EndOfFrame", "OnEndOfFrame", "OnDestroy"};
    EXPECT_EQ(g_order, expected);
    EXPECT_DOUBLE_EQ(system.fixedDt, 0.02);
    EXPECT_DOUBLE_EQ(system.tweenDt, 0.02);
    EXPECT_DOUBLE_EQ(system.tweenUnscaled, 0.04);
    Systems::Unregister(&system);
}

TEST_F(LoopTest, FixedStepsFollowTheTimeScaleExactly) {
    // The game's slow motion: fixed step = 0.02 x scale. One real second must be
    // exactly 50 steps, and every sixth frame lands exactly on a step boundary,
    // so frame k must have run floor(5k/6) steps, never one more or one less.
    struct Case {
        double scale;
        double seconds;
    };
    for (Case c : {Case{1.0, 1}, Case{1.0 / 150, 1}, Case{1.0 / 3000, 1}, Case{1.0 / 10000, 1},
                   Case{1.0 / 150, 600}}) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + ", " + std::to_string(c.seconds) + " s");
        Loop::Reset();
        Time::SetTimeScale(c.scale);
        Time::SetFixedDeltaTime(0.02 * c.scale);
        const int frames = static_cast<int>(std::lround(c.seconds * 60));
        bool inStep = true;
        for (int k = 1; k <= frames; ++k) {
            Frames(1);
            const uint64_t expected = static_cast<uint64_t>(5 * k / 6);
            if (Time::fixedStepCount() != expected) {
                ADD_FAILURE() << "frame " << k << ": " << Time::fixedStepCount() << " steps, expected " << expected;
                inStep = false;
                break;
            }
        }
        if (!inStep) continue;
        EXPECT_EQ(Time::fixedStepCount(), static_cast<uint64_t>(50 * c.seconds));
        EXPECT_NEAR(Time::time(), c.scale * c.seconds, 1e-12 * c.scale * c.seconds);
        EXPECT_NEAR(Time::fixedTime(), Time::time(), 1e-9 * Time::fixedDeltaTime());
    }
}

TEST_F(LoopTest, RunForOneSecondIsSixtyFramesOfOneSixtieth) {
    Time::SetTimeScale(1.0 / 150);
    Time::SetFixedDeltaTime(0.02 / 150);
    EXPECT_EQ(Loop::RunFor(1.0), 60u);
    EXPECT_EQ(Time::fixedStepCount(), 50u);
    EXPECT_NEAR(clock_->Now(), 1.0, 1e-12);   // the manual clock kept in step
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-12);
}

TEST_F(LoopTest, CatchUpIsBounded) {
    // A five-second stall counts as a third of a second: 16 steps of 0.02.
    Loop::Tick(5.0);
    EXPECT_DOUBLE_EQ(Time::unscaledDeltaTime(), 1.0 / 3.0);
    EXPECT_EQ(Time::fixedStepCount(), 16u);

    // A step too small for the frame: the cap holds and the rest is dropped,
    // not carried into the next frames.
    Loop::Reset();
    Time::SetFixedDeltaTime(0.001);
    Loop::Tick(1.0 / 3.0);
    EXPECT_EQ(Time::fixedStepCount(), static_cast<uint64_t>(Time::maximumFixedStepsPerFrame()));
    Loop::Tick(0.0005);
    EXPECT_EQ(Time::fixedStepCount(), static_cast<uint64_t>(Time::maximumFixedStepsPerFrame()));
    Loop::Tick(0.0005);
    EXPECT_EQ(Time::fixedStepCount(), static_cast<uint64_t>(Time::maximumFixedStepsPerFrame()) + 1);
}

TEST_F(LoopTest, EnteringSlowMotionKeepsTheStepPhaseNotTheSeconds) {
    Loop::Tick(0.01);   // half a step gathered at normal speed
    EXPECT_EQ(Time::fixedStepCount(), 0u);
    Time::SetTimeScale(0.01);
    Time::SetFixedDeltaTime(0.02 * 0.01);
    // Half a new step is owed, not 0.01 s of them (fifty): the next half completes one.
    Loop::Tick(0.01);
    EXPECT_EQ(Time::fixedStepCount(), 1u);
}

TEST_F(LoopTest, RealTimePacingSleepsToTheFrameLength) {
    std::vector<double> sleeps;
    Loop::SetPacing(Pacing::RealTime);
    Loop::SetSleeper([&](double s) {
        sleeps.push_back(s);
        clock_->Advance(s);
    });
    // A frame that takes 4 ms of work sleeps the rest of its sixtieth.
    struct Work : ISystem {
        ManualRealClock* clock;
        const char* SystemName() const override { return "Work"; }
        void OnInput() override { clock->Advance(0.004); }
    } work;
    work.clock = clock_.get();
    Systems::Register(&work);
    EXPECT_EQ(Loop::RunFrames(3), 3u);
    Systems::Unregister(&work);
    ASSERT_EQ(sleeps.size(), 2u);   // the first frame starts at once
    EXPECT_NEAR(sleeps[0], 1.0 / 60 - 0.004, 1e-12);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 60, 1e-12);
    EXPECT_NEAR(Time::unscaledTime(), 3.0 / 60, 1e-12);
}

TEST_F(LoopTest, RunStopsAfterTheFrameThatAskedToQuit) {
    Scheduler::Get().CallAfter(0.1, [] { Application::Quit(); });
    EXPECT_EQ(Loop::RunFrames(1000), 6u);   // 0.1 s is reached on the sixth frame
    EXPECT_FALSE(Application::IsQuitting());   // the hooks are the caller's to run
}

TEST_F(LoopTest, TickInsideAFrameIsRefused) {
    bool threw = false;
    Scheduler::Get().CallAfter(0, [&] {
        try {
            Loop::Tick(0.01);
        } catch (const std::logic_error& e) {
            threw = std::string(e.what()) == "Loop: Tick cannot run inside a frame";
        }
    });
    Loop::Tick(0.01);
    EXPECT_TRUE(threw);
    EXPECT_EQ(Time::frameCount(), 1u);
    Loop::Tick(0.01);   // the loop is usable afterwards
    EXPECT_EQ(Time::frameCount(), 2u);
}

TEST_F(LoopTest, ASceneLoadAskedForInAFrameHappensAtItsEnd) {
    // A scene of this test's own: the shipped one holds game components, which
    // the engine alone does not know.
    Testing::TestDataDir content;
    std::filesystem::create_directories(content.File("scenes"));
    std::ofstream(content.File("scenes/Game.json")) << R"({"name": "Game", "objects": [{"name": "New"}]})";
    const std::string previousContent = ContentFolder();
    SetContentFolder(content.Path());
    struct RestoreContent {
        std::string path;
        ~RestoreContent() { SetContentFolder(path); }
    } restore{previousContent};

    GameObject::Create("old")->AddComponent<OrderProbe>();
    Scheduler::Get().CallAfter(0, [] { SceneManager::LoadScene("Game"); });
    struct EndProbe : ISystem {
        bool oldAliveAtEnd = false;
        const char* SystemName() const override { return "EndProbe"; }
        void OnEndOfFrame() override { oldAliveAtEnd = World::Get().Find("old") != nullptr; }
    } probe;
    Systems::Register(&probe);
    Loop::Tick(0.01);
    Systems::Unregister(&probe);
    EXPECT_TRUE(probe.oldAliveAtEnd);   // the frame finished in the old scene
    EXPECT_EQ(World::Get().Find("old"), nullptr);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Game");
    EXPECT_EQ(g_order.back(), "OnDestroy");

    // A load that fails is logged and kept for the caller; the frame loop goes on.
    LogCapture capture;
    SceneManager::LoadScene("NoSuchScene");
    Loop::Tick(0.01);
    EXPECT_NE(Loop::lastSceneLoadError().find("NoSuchScene"), std::string::npos);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Loop: the scene load failed"));
    EXPECT_EQ(capture.Count("NoSuchScene"), 1u);   // once, not by the loop and the loader both
    Loop::Tick(0.01);
    EXPECT_EQ(Time::frameCount(), 3u);
}

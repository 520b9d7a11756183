// The window runs the engine's own frame loop: real-time pacing on the injected
// real clock, as a headless run's, not a clock of the window's own.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
#include "engine/time/Time.h"
#include "engine/ui/UISystem.h"
#include "render/DesktopApp.h"

using namespace Engine;

TEST(DesktopLoop, TheWindowsFramesArePacedByTheLoopOnTheInjectedClock) {
    World::Get().Reset();
    Loop::Reset();
    auto clock = std::make_shared<ManualRealClock>();
    SetRealClock(clock);
    Loop::SetPacing(Pacing::RealTime);
    // The loop's wait for the next frame moves the manual clock: time passes only through it.
    int sleeps = 0;
    Loop::SetSleeper([&](double seconds) {
        ++sleeps;
        clock->Advance(seconds);
    });

    Render::DesktopOptions d;
    d.frames = 5;
    d.offscreen = true;
    std::ostringstream err;
    uint64_t frames = 0;
    const int status = Render::RunDesktop(d, err, &frames);
    const double gameSeconds = Time::unscaledTime();
    const double clockSeconds = clock->Now();
    Loop::Reset();
    SetRealClock(nullptr);
    World::Get().Reset();
    UISystem::Get().Reset();
    if (status != 0) GTEST_SKIP() << "no offscreen window here: " << err.str();

    EXPECT_EQ(frames, 5u);
    // The first frame starts at once; each later one waits out its 1/60 s on the clock.
    EXPECT_EQ(sleeps, 4);
    EXPECT_NEAR(clockSeconds, 4.0 / 60.0, 1e-9);
    EXPECT_NEAR(gameSeconds, 5.0 / 60.0, 1e-9);
}

// Screenshot runs step 1/60 s a frame; a headless run's manual real clock must
// step with them, or whatever counts real seconds (ads, real-time waits) stands still.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
#include "engine/ui/UISystem.h"
#include "render/DesktopApp.h"

using namespace Engine;

TEST(DesktopScreenshot, AManualRealClockMovesWithTheScreenshotsFrames) {
    World::Get().Reset();
    Loop::Reset();
    auto clock = std::make_shared<ManualRealClock>();
    SetRealClock(clock);

    Render::DesktopOptions d;
    d.screenshot = (std::filesystem::temp_directory_path() / "evade_clock_shot.png").string();
    d.frames = 30;
    d.offscreen = true;
    std::ostringstream err;
    uint64_t frames = 0;
    const int status = Render::RunDesktop(d, err, &frames);
    SetRealClock(nullptr);
    std::filesystem::remove(*d.screenshot);
    World::Get().Reset();
    UISystem::Get().Reset();
    if (status != 0) GTEST_SKIP() << "no offscreen window here: " << err.str();

    EXPECT_EQ(frames, 30u);
    EXPECT_NEAR(clock->Now(), 30.0 / 60.0, 1e-9);
}

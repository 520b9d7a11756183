// The failure screen, as drawn: the idle bot is hit in its first dodge, while the
// six control-point markers are up; once FAILED shows, none of the markers' gold
// is left inside its panel (they used to stay over it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <stb/stb_image.h>

#include "EvadeRunner.h"

using namespace EvadeRunner;

namespace {

// The markers' fill (ControlPointMarkers), and the failure panel at 540x960: a
// 920x860 card 60 units above the middle of the 1080x1920 canvas. The panel's own
// second-chance ring and video badge are the interface's gold, #FFC83D, ten steps of
// green away: the match is kept narrower than that.
constexpr int kGold[3] = {0xFF, 0xD2, 0x3F};
constexpr int kTolerance = 6;
constexpr int kLeft = 40, kRight = 500, kTop = 235, kBottom = 665;

/// Pixels of the markers' gold inside the panel's rectangle; -1 without a picture.
int GoldInThePanel(const std::string& png) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    if (!px) return -1;
    int gold = 0;
    for (int y = kTop; y < kBottom && y < h; ++y)
        for (int x = kLeft; x < kRight && x < w; ++x) {
            const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
            bool near = true;
            for (int k = 0; k < 3; ++k) near = near && std::abs(p[k] - kGold[k]) <= kTolerance;
            gold += near;
        }
    stbi_image_free(px);
    return gold;
}

TEST(FailureScreenPixels, NoMarkerIsLeftInsideTheFailedPanel) {
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    if (RunEvade("--screenshot '" + dir + "/probe.png' --frames 0 --headless").err.find("no renderer") !=
        std::string::npos)
        GTEST_SKIP() << "this build has no renderer";
    const std::string run = "--headless --autoplay=idle --levels 1 --level 2 --seed 11 --screenshot '" + dir;
    Result dodge = RunEvade(run + "/dodge.png' --screenshot-when dodge");
    ASSERT_EQ(dodge.status, 0) << dodge.err;
    Result failed = RunEvade(run + "/failed.png' --screenshot-when failed");
    ASSERT_EQ(failed.status, 0) << failed.err;
    // The same rectangle in the dodge holds the markers over the player's body: the
    // test sees them when they are there.
    EXPECT_GT(GoldInThePanel(dir + "/dodge.png"), 200);
    EXPECT_EQ(GoldInThePanel(dir + "/failed.png"), 0);
}

} // namespace

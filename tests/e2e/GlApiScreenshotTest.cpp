// The game on the phone's graphics API: a level's start drawn offscreen through
// OpenGL ES (EVADE_GL=gles) is the picture desktop OpenGL draws, within a small
// difference per pixel, and each run says which API it drew with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "EvadeRunner.h"

using namespace EvadeRunner;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Picture Load(const std::string& png) {
    Picture p;
    int n = 0;
    unsigned char* px = stbi_load(png.c_str(), &p.width, &p.height, &n, 3);
    if (!px) return p;
    p.rgb.assign(px, px + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
    stbi_image_free(px);
    return p;
}

TEST(GlApiScreenshot, ALevelDrawnThroughOpenGlEsIsTheDesktopPicture) {
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    if (RunEvade("--screenshot '" + dir + "/probe.png' --frames 0 --headless").err.find("no renderer") !=
        std::string::npos)
        GTEST_SKIP() << "this build has no renderer";
    Picture pictures[2];
    const char* apis[] = {"gl", "gles"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(apis[i]);
        const std::string png = dir + "/" + apis[i] + ".png";
        // A boss level's start: the lit, shadowed scene, its characters and the HUD's text.
        Result r = RunEvade("--headless --verbose --frames 30 --level 35 --seed 11 --screenshot '" + png + "'",
                            std::string("EVADE_GL=") + apis[i]);
        ASSERT_EQ(r.status, 0) << r.err;
        const size_t at = r.err.find("drawing with ");
        ASSERT_NE(at, std::string::npos) << r.err;
        const std::string version = r.err.substr(at, r.err.find('\n', at) - at);
        EXPECT_EQ(version.find("OpenGL ES") != std::string::npos, i == 1) << version;
        pictures[i] = Load(png);
        ASSERT_FALSE(pictures[i].rgb.empty()) << png;
    }
    ASSERT_EQ(pictures[0].width, pictures[1].width);
    ASSERT_EQ(pictures[0].height, pictures[1].height);
    int worst = 0;
    size_t off = 0;
    for (size_t p = 0; p < pictures[0].rgb.size(); ++p) {
        const int diff = std::abs(pictures[0].rgb[p] - pictures[1].rgb[p]);
        worst = std::max(worst, diff);
        off += diff > 8;
    }
    EXPECT_LE(off, pictures[0].rgb.size() / 200) << "more than half a percent of the channels differ; worst " << worst;
    // Not an empty picture: the level has more than a handful of colours.
    const auto [lo, hi] = std::minmax_element(pictures[1].rgb.begin(), pictures[1].rgb.end());
    EXPECT_GT(*hi - *lo, 128);
}

} // namespace

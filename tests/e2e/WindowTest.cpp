// The desktop front end of the built program: screenshots rendered offscreen,
// and a window asked for where there is no display.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

struct Outcome {
    int status = -1;
    std::string err;
};

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/evade-window-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_TRUE(::mkdtemp(buf.data()));
        dir_ = buf.data();
        // Only the builds with the renderer can take screenshots.
        if (Evade("--screenshot '" + dir_ + "/probe.png' --frames 0 --headless").err.find("no renderer") != std::string::npos)
            GTEST_SKIP() << "this build has no renderer";
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // No display and no driver asked for, unless `env` sets one; the data folder is `data`, else the test's folder.
    Outcome Evade(const std::string& args, const std::string& env = "", const std::string& data = "") {
        const std::string err = dir_ + "/err";
        std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env + " '" EVADE_BINARY "' " + args +
                          " --quiet --data-dir '" + (data.empty() ? dir_ : data) + "' >/dev/null 2>'" + err +
                          "' </dev/null";
        int raw = std::system(cmd.c_str());
        std::ifstream in(err);
        std::stringstream ss;
        ss << in.rdbuf();
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ss.str()};
    }
    std::string dir_;
};

int SplitLinesCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

struct Pixel {
    int r, g, b;
};

} // namespace

TEST_F(Window, ScreenshotOfTheTestSceneShowsItsBoxItsButtonAndTheSky) {
    const std::string shot = dir_ + "/shot.png";
    // A fixed test scene, so the pixels checked here do not move with the game's content.
    const std::string content = (std::filesystem::path(__FILE__).parent_path() / "fixtures/render-scene").string();
    Outcome r = Evade("--screenshot '" + shot + "' --frames 30",
                      "SDL_VIDEODRIVER=offscreen EVADE_CONTENT_DIR='" + content + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_TRUE(px) << stbi_failure_reason();
    EXPECT_EQ(w, 540);   // the phone's 9:16 portrait window
    EXPECT_EQ(h, 960);
    auto at = [&](int x, int y) {
        const unsigned char* p = px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return Pixel{p[0], p[1], p[2]};
    };
    Pixel crate = at(255, 440), button = at(150, 810), sky = at(20, 20);
    stbi_image_free(px);
    EXPECT_GT(crate.r, 120);   // the red crate in the middle, lit
    EXPECT_GT(crate.r, crate.g + crate.b);
    EXPECT_GT(button.g, 150);  // the green button near the bottom
    EXPECT_LT(button.r, 100);
    EXPECT_GT(sky.b, sky.r);   // blue sky at the top
    EXPECT_GT(sky.b, 180);

    // With no display at all the offscreen driver is chosen by itself.
    Outcome again = Evade("--screenshot '" + dir_ + "/again.png' --frames 2");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/again.png"));
}

TEST_F(Window, AWindowWithNoDisplaySaysSoInOneLineAndExitsTwo) {
    // Said before anything is written: no save, no log, not even the data folder.
    const std::string data = dir_ + "/data";
    for (const char* args : {"--frames 30", "--autoplay --level 2"}) {
        SCOPED_TRACE(args);
        Outcome r = Evade(args, "", data);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err,
                  "evade: no display to open a window on (run with --headless, or --screenshot FILE to render offscreen)\n");
        EXPECT_FALSE(std::filesystem::exists(data));
    }
    // A display named but not there is no display either. (The system's D-Bus
    // library leaks a buffer when the video system fails to start: not ours to
    // report here.)
    Outcome gone = Evade("--frames 1", "DISPLAY=:97 ASAN_OPTIONS=detect_leaks=0", data);
    EXPECT_EQ(gone.status, 2) << gone.err;
    EXPECT_EQ(SplitLinesCount(gone.err), 1) << gone.err;
    EXPECT_FALSE(std::filesystem::exists(data));
    // A screenshot that cannot be written is a failure, not a crash.
    Outcome bad = Evade("--screenshot '" + dir_ + "/no/such/folder/shot.png'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("--screenshot: cannot write"), std::string::npos) << bad.err;
}

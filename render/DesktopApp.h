#pragma once
// The desktop front end: a resizable window (portrait 540 x 960 by default) with
// vsync, the mouse as finger 0 (press, drag, release go through touch input like
// any finger), and the engine's frame loop run once per drawn frame. With a
// screenshot asked for it renders a fixed number of frames and writes the last
// one as a PNG; with no display it then uses SDL's offscreen driver.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace Render {

/// The mouse as finger 0: window points (origin top left) become screen pixels
/// (origin bottom left) and go into touch input like any finger's.
class MouseFinger {
public:
    /// The window's size in points and its drawable size in pixels.
    void SetWindow(glm::ivec2 windowPoints, glm::ivec2 drawablePixels);
    glm::vec2 ToScreen(int x, int y) const;
    void Press(int x, int y);
    void Drag(int x, int y);
    void Release(int x, int y);
    bool IsDown() const { return down_; }

private:
    glm::ivec2 window_{1, 1}, drawable_{1, 1};
    bool down_ = false;
};

struct DesktopOptions {
    int width = 540;
    int height = 960;
    bool vsync = true;
    std::string title = "Evade";
    /// Write the last frame here (PNG) and stop after `frames` frames.
    std::optional<std::string> screenshot;
    /// Frames to run; none: until the game quits (one with a screenshot).
    std::optional<uint64_t> frames;
    /// Never a visible window: SDL's offscreen driver unless another is asked for.
    bool offscreen = false;
    /// Without `frames`, run until the game quits even with a screenshot asked for.
    bool untilQuit = false;
    /// When set, the screenshot is the first frame after which this answers true
    /// (and it is an error when no frame did).
    std::function<bool()> screenshotWhen;
};

/// Whether a window can be opened for these options, asked before the game
/// starts: 0, or 2 when there is no display to open one on (said in one line on
/// `err`). Touches nothing but the environment and the video system's probe.
int CheckDisplay(const DesktopOptions& options, std::ostream& err);

/// Runs the game in a window until it quits or the frames are done. Each drawn
/// frame is one frame of the engine's loop (Engine::Loop), paced by it as a
/// headless run is: at 1/60 s a frame for screenshots when the loop's pacing is
/// fixed, else on the injected real clock. Returns 0, 1 when the window or
/// drawing failed, 2 when there is no display to open a window on (said in one
/// line on `err`). `framesRun` receives the frames run.
int RunDesktop(const DesktopOptions& options, std::ostream& err, uint64_t* framesRun = nullptr);

} // namespace Render

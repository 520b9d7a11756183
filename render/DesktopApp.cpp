#include "render/DesktopApp.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Keys.h"
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/DeveloperPanels.h"
#include "engine/ui/UISystem.h"
#include "render/FrameRenderer.h"
#include "render/Offscreen.h"

namespace Render {

using namespace Engine;

namespace {

constexpr const char* kNoDisplay =
    "evade: no display to open a window on (run with --headless, or --screenshot FILE to render offscreen)";

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

bool HeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

struct SdlSession {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool offscreen = false;
    ~SdlSession() {
        if (gl) SDL_GL_DeleteContext(gl);
        // With the offscreen driver, closing the window terminates EGL and Mesa's
        // driver leaks on its way out; the process ends right after this, so the
        // window is left to it.
        if (offscreen) return;
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};


bool DriverAsked() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && *asked;
}

/// A window someone must be able to see: not a screenshot, not offscreen, no driver chosen by hand.
bool NeedsDisplay(const DesktopOptions& options) {
    return !options.screenshot && !options.offscreen && !DriverAsked();
}

/// The window's size in pixels and in points, kept up to date as it is resized.
struct WindowSize {
    SDL_Window* window = nullptr;
    glm::ivec2 drawable{1, 1};
    glm::ivec2 points{1, 1};
    void Read() {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        drawable = glm::ivec2(std::max(w, 1), std::max(h, 1));
        w = h = 1;
        SDL_GetWindowSize(window, &w, &h);
        points = glm::ivec2(w, h);
    }
};

/// The window's events: closing it quits, F1 shows the developer panels, the
/// left mouse button is finger 0 (unless the panels take the mouse).
void PollEvents(WindowSize& size, MouseFinger& mouse, bool imguiBackend) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (imguiBackend) ImGui_ImplSDL2_ProcessEvent(&e);
        // Over a panel's window (the developer panels, or the testers' panel that opens by
        // itself) the mouse is the panel's, not the game's finger.
        const bool panelsWantMouse = imguiBackend && ImGui::GetIO().WantCaptureMouse;
        switch (e.type) {
        case SDL_QUIT: Application::Quit(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                size.Read();
                UISystem::Get().SetScreenSize(size.drawable.x, size.drawable.y);
                mouse.SetWindow(size.points, size.drawable);
            }
            // A phone game pauses when it goes to the background; a window losing the focus is that.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::Raise(Application::Signal::FocusLost);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::Raise(Application::Signal::FocusGained);
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F1 && !e.key.repeat) DeveloperPanels::SetVisible(!DeveloperPanels::Visible());
            if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) Application::Raise(Application::Signal::Back);
            if (e.key.keysym.sym == SDLK_F2 && !e.key.repeat) Keys::Press(Key::F2);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && !panelsWantMouse) mouse.Press(e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION: mouse.Drag(e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) mouse.Release(e.button.x, e.button.y);
            break;
        default: break;
        }
    }
}

/// Opens the window and its GL 3.3 (or, with EVADE_GL=gles, GLES 3.0) context;
/// 0, or the exit status (said on `err`).
int OpenWindow(const DesktopOptions& options, SdlSession& session, std::ostream& err) {
    std::string warning;
    const bool es = RequestedGlApi(&warning) == GlApi::Es;
    if (!warning.empty()) err << "evade: " << warning << "\n";
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    session.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.width, options.height, flags);
    if (!session.window) {
        err << "evade: cannot open a window: " << SDL_GetError() << "\n";
        return HasDisplay() ? 1 : 2;
    }
    session.gl = SDL_GL_CreateContext(session.window);
    if (!session.gl) {
        err << "evade: cannot get an " << (es ? "OpenGL ES 3.0" : "OpenGL 3.3") << " context: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_GL_MakeCurrent(session.window, session.gl);
    SDL_GL_SetSwapInterval(options.vsync && !options.screenshot ? 1 : 0);
    // Which API and driver the pictures come from, for a report of a wrong picture.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    LogInfo(std::string("evade: drawing with ") + (version ? version : "an unknown version") + " on " +
            (renderer ? renderer : "an unknown renderer"));
    return 0;
}

struct ImGuiOwner {
    ImGuiContext* context = ImGui::CreateContext();
    bool backend = false;
    ~ImGuiOwner() {
        if (backend) ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(context);
    }
};

/// Writes the screenshot; 0, or 1 when there is none to write or it cannot be written.
int WriteScreenshot(const DesktopOptions& options, FrameRenderer& renderer, glm::ivec2 size,
                    std::vector<uint8_t>& pixels, std::ostream& err) {
    if (pixels.empty() && options.screenshotWhen) {
        err << "evade: --screenshot: the run ended before the moment it was asked for\n";
        return 1;
    }
    if (pixels.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        renderer.Render(size, 1.0 / 60.0, false);
        pixels = ReadPixels(size);
    }
    std::string why;
    if (!WritePng(*options.screenshot, size, pixels, &why)) {
        err << "evade: --screenshot: " << why << "\n";
        return 1;
    }
    return 0;
}

} // namespace

void MouseFinger::SetWindow(glm::ivec2 windowPoints, glm::ivec2 drawablePixels) {
    window_ = glm::max(windowPoints, glm::ivec2(1));
    drawable_ = glm::max(drawablePixels, glm::ivec2(1));
}

glm::vec2 MouseFinger::ToScreen(int x, int y) const {
    glm::vec2 k = glm::vec2(drawable_) / glm::vec2(window_);
    return {static_cast<float>(x) * k.x, static_cast<float>(window_.y - y) * k.y};
}

void MouseFinger::Press(int x, int y) {
    if (down_) return;
    down_ = true;
    Touch::Get().InjectDown(0, ToScreen(x, y));
}

void MouseFinger::Drag(int x, int y) {
    if (down_) Touch::Get().InjectMove(0, ToScreen(x, y));
}

void MouseFinger::Release(int x, int y) {
    if (!down_) return;
    down_ = false;
    Touch::Get().InjectUp(0, ToScreen(x, y));
}

int CheckDisplay(const DesktopOptions& options, std::ostream& err) {
    if (!NeedsDisplay(options)) return 0;
    if (!HasDisplay()) {
        err << kNoDisplay << "\n";
        return 2;
    }
    // A display named but not there (a closed session, a wrong DISPLAY): the video
    // system's probe says so now, before the game writes anything.
    // Only X is probed when no Wayland display is named, so a missing X server is
    // not followed by the other drivers' own complaints on stderr.
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if (!(w && *w)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    const bool up = SDL_Init(SDL_INIT_VIDEO) == 0;
    const bool visible = up && !HeadlessDriver(SDL_GetCurrentVideoDriver());
    SDL_Quit();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!visible) {
        err << kNoDisplay << "\n";
        return 2;
    }
    return 0;
}

int RunDesktop(const DesktopOptions& options, std::ostream& err, uint64_t* framesRun) {
    if (framesRun) *framesRun = 0;
    const bool screenshot = options.screenshot.has_value();
    const bool driverAsked = DriverAsked();
    // Screenshots need no one to look at them: without a display, draw offscreen.
    if (!driverAsked && (options.offscreen || (screenshot && !HasDisplay()))) setenv("SDL_VIDEODRIVER", "offscreen", 1);

    // Nothing to show a window on: say so before the video system goes looking.
    if (NeedsDisplay(options) && !HasDisplay()) {
        err << kNoDisplay << "\n";
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (!HasDisplay()) {
            err << kNoDisplay << "\n";
            return 2;
        }
        err << "evade: cannot start the video system: " << SDL_GetError() << "\n";
        return 1;
    }
    SdlSession session;
    session.offscreen = HeadlessDriver(SDL_GetCurrentVideoDriver());
    // SDL falls back to a driver with no screen when there is no display; a
    // window nobody can see is no use unless a screenshot (or that driver) was asked for.
    if (session.offscreen && NeedsDisplay(options)) {
        err << kNoDisplay << "\n";
        return 2;
    }
    if (const int status = OpenWindow(options, session, err)) return status;

    IMGUI_CHECKVERSION();
    ImGuiOwner imgui;
    ImGui::GetIO().IniFilename = nullptr;
    imgui.backend = ImGui_ImplSDL2_InitForOpenGL(session.window, session.gl);

    FrameRenderer renderer;
    std::string why;
    if (!renderer.Init(&why)) {
        err << "evade: the renderer cannot start: " << why << "\n";
        return 1;
    }

    WindowSize size{session.window};
    size.Read();
    UISystem::Get().SetScreenSize(size.drawable.x, size.drawable.y);
    MouseFinger mouse;
    mouse.SetWindow(size.points, size.drawable);

    uint64_t frames = 0;
    // Without a count, a screenshot is of the first frame (unless the run goes on until it quits).
    const bool limited = options.frames || (screenshot && !options.untilQuit);
    const uint64_t limit = options.frames ? *options.frames : 1;
    std::vector<uint8_t> lastPixels;
    // Offscreen, the picture of a moment is the one frame anybody sees: the run's
    // other frames (minutes of them, drawn by the processor) are not drawn.
    const bool drawOnlyTheMoment = screenshot && options.screenshotWhen && session.offscreen;
    while (!limited || frames < limit) {
        PollEvents(size, mouse, imgui.backend);
        // One frame of the engine's loop: its pacing, its catch-up and its quit.
        if (Loop::RunFrames(1) == 0) break;   // the quit came before the frame
        ++frames;

        const bool moment = screenshot && options.screenshotWhen && lastPixels.empty() && options.screenshotWhen();
        if (!drawOnlyTheMoment || moment) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            if (imgui.backend) ImGui_ImplSDL2_NewFrame();
            renderer.Render(size.drawable, Time::unscaledDeltaTime(), imgui.backend);
        }
        if (moment) {
            lastPixels = ReadPixels(size.drawable);
        } else if (screenshot && !options.screenshotWhen && limited && frames >= limit) {
            lastPixels = ReadPixels(size.drawable);
        }
        SDL_GL_SwapWindow(session.window);
        if (Application::QuitRequested()) break;
    }
    if (framesRun) *framesRun = frames;

    const int status = screenshot ? WriteScreenshot(options, renderer, size.drawable, lastPixels, err) : 0;
    renderer.Shutdown();
    return status;
}

} // namespace Render

#include "render/DesktopApp.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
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

int RunDesktop(const DesktopOptions& options, std::ostream& err, uint64_t* framesRun) {
    if (framesRun) *framesRun = 0;
    const bool screenshot = options.screenshot.has_value();
    const char* askedDriver = std::getenv("SDL_VIDEODRIVER");
    const bool driverAsked = askedDriver && *askedDriver;
    // Screenshots need no one to look at them: without a display, draw offscreen.
    if (!driverAsked && (options.offscreen || (screenshot && !HasDisplay()))) setenv("SDL_VIDEODRIVER", "offscreen", 1);

    // Nothing to show a window on: say so before the video system goes looking.
    if (!screenshot && !options.offscreen && !driverAsked && !HasDisplay()) {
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
    if (HeadlessDriver(SDL_GetCurrentVideoDriver()) && !screenshot && !driverAsked && !options.offscreen) {
        err << kNoDisplay << "\n";
        return 2;
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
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
        err << "evade: cannot get an OpenGL 3.3 context: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_GL_MakeCurrent(session.window, session.gl);
    SDL_GL_SetSwapInterval(options.vsync && !screenshot ? 1 : 0);

    IMGUI_CHECKVERSION();
    struct ImGuiOwner {
        ImGuiContext* context = ImGui::CreateContext();
        bool backend = false;
        ~ImGuiOwner() {
            if (backend) ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext(context);
        }
    } imgui;
    ImGui::GetIO().IniFilename = nullptr;
    imgui.backend = ImGui_ImplSDL2_InitForOpenGL(session.window, session.gl);

    FrameRenderer renderer;
    std::string why;
    if (!renderer.Init(&why)) {
        err << "evade: the renderer cannot start: " << why << "\n";
        return 1;
    }

    auto drawable = [&] {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(session.window, &w, &h);
        return glm::ivec2(std::max(w, 1), std::max(h, 1));
    };
    auto windowPoints = [&] {
        int w = 1, h = 1;
        SDL_GetWindowSize(session.window, &w, &h);
        return glm::ivec2(w, h);
    };
    glm::ivec2 size = drawable();
    UISystem::Get().SetScreenSize(size.x, size.y);
    MouseFinger mouse;
    mouse.SetWindow(windowPoints(), size);

    uint64_t frames = 0;
    const std::optional<uint64_t> limit = options.frames                            ? options.frames
                                          : screenshot && !options.untilQuit ? std::optional<uint64_t>(1)
                                                                             : std::nullopt;
    std::vector<uint8_t> lastPixels;
    auto last = std::chrono::steady_clock::now();

    while (true) {
        if (limit && frames >= *limit) break;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (imgui.backend) ImGui_ImplSDL2_ProcessEvent(&e);
            const bool panelsWantMouse = DeveloperPanels::Visible() && ImGui::GetIO().WantCaptureMouse;
            switch (e.type) {
            case SDL_QUIT: Application::Quit(); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    size = drawable();
                    UISystem::Get().SetScreenSize(size.x, size.y);
                    mouse.SetWindow(windowPoints(), size);
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F1 && !e.key.repeat) DeveloperPanels::SetVisible(!DeveloperPanels::Visible());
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

        // Screenshots step exactly 1/60 s per frame, so the same run draws the same picture.
        // An injected manual real clock (headless runs) moves with them, as the loop's
        // fixed pacing does, so what counts real seconds (ads, real-time waits) sees them pass.
        auto now = std::chrono::steady_clock::now();
        double dt = screenshot ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count();
        last = now;
        if (screenshot)
            if (auto* manual = dynamic_cast<ManualRealClock*>(&RealClock())) manual->Advance(dt);
        Loop::Tick(dt);
        ++frames;

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (imgui.backend) ImGui_ImplSDL2_NewFrame();
        renderer.Render(size, dt, imgui.backend);
        if (screenshot && options.screenshotWhen) {
            if (lastPixels.empty() && options.screenshotWhen()) lastPixels = ReadPixels(size);
        } else if (screenshot && limit && frames >= *limit) {
            lastPixels = ReadPixels(size);
        }
        SDL_GL_SwapWindow(session.window);
        if (Application::QuitRequested()) break;
    }
    if (framesRun) *framesRun = frames;

    if (screenshot) {
        if (lastPixels.empty() && options.screenshotWhen) {
            err << "evade: --screenshot: the run ended before the moment it was asked for\n";
            renderer.Shutdown();
            return 1;
        }
        if (lastPixels.empty()) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            renderer.Render(size, 1.0 / 60.0, false);
            lastPixels = ReadPixels(size);
        }
        if (!WritePng(*options.screenshot, size, lastPixels, &why)) {
            err << "evade: --screenshot: " << why << "\n";
            return 1;
        }
    }
    renderer.Shutdown();
    return 0;
}

} // namespace Render

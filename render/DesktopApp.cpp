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
    ~SdlSession() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

} // namespace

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
    glm::ivec2 size = drawable();
    UISystem::Get().SetScreenSize(size.x, size.y);

    // Mouse positions are window points from the top left; the game's screen is
    // drawable pixels from the bottom left.
    auto toScreen = [&](int x, int y) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(session.window, &ww, &wh);
        glm::vec2 s(static_cast<float>(size.x) / static_cast<float>(std::max(ww, 1)),
                    static_cast<float>(size.y) / static_cast<float>(std::max(wh, 1)));
        return glm::vec2(static_cast<float>(x) * s.x, static_cast<float>(wh - y) * s.y);
    };

    Touch& touch = Touch::Get();
    bool mouseDown = false;
    uint64_t frames = 0;
    const std::optional<uint64_t> limit = options.frames ? options.frames : screenshot ? std::optional<uint64_t>(1) : std::nullopt;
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
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F1 && !e.key.repeat) DeveloperPanels::SetVisible(!DeveloperPanels::Visible());
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !panelsWantMouse && !mouseDown) {
                    mouseDown = true;
                    touch.InjectDown(0, toScreen(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown) touch.InjectMove(0, toScreen(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                    mouseDown = false;
                    touch.InjectUp(0, toScreen(e.button.x, e.button.y));
                }
                break;
            default: break;
            }
        }

        // Screenshots step exactly 1/60 s per frame, so the same run draws the same picture.
        auto now = std::chrono::steady_clock::now();
        double dt = screenshot ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count();
        last = now;
        Loop::Tick(dt);
        ++frames;

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (imgui.backend) ImGui_ImplSDL2_NewFrame();
        renderer.Render(size, dt, imgui.backend);
        if (screenshot && limit && frames >= *limit) lastPixels = ReadPixels(size);
        SDL_GL_SwapWindow(session.window);
        if (Application::QuitRequested()) break;
    }
    if (framesRun) *framesRun = frames;

    if (screenshot) {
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

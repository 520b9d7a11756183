// The evade program. With the renderer built, the game's window is the desktop
// one (render/DesktopApp); without it, runs are headless or draw nothing.
#include "app/Program.h"

#ifdef EVADE_HAS_RENDER
#include "app/window/DebugPanelView.h"
#include "render/DesktopApp.h"

namespace {

class DesktopWindow final : public Evade::IWindowFrontEnd {
public:
    int Check(const Evade::ProgramOptions& o, std::ostream& err) override {
        return Render::CheckDisplay(DesktopOptionsOf(o), err);
    }
    int Run(const Evade::ProgramOptions& o, const std::function<bool()>& moment, std::ostream& err,
            uint64_t& framesRun) override {
        Render::DesktopOptions d = DesktopOptionsOf(o);
        d.screenshotWhen = moment;
        return Render::RunDesktop(d, err, &framesRun);
    }

private:
    static Render::DesktopOptions DesktopOptionsOf(const Evade::ProgramOptions& o) {
        Render::DesktopOptions d;
        d.screenshot = o.screenshot;
        d.frames = o.frames;
        d.offscreen = o.headless;
        // An autoplay run lasts until its levels are played; its screenshot waits for its moment.
        d.untilQuit = o.autoplay.has_value();
        return d;
    }
};

} // namespace
#endif

int main(int argc, char** argv) {
#ifdef EVADE_HAS_RENDER
    static DesktopWindow window;
    Evade::SetWindowFrontEnd(&window);
    Evade::InstallDebugPanelView();
#endif
    return Evade::Main(argc, argv);
}

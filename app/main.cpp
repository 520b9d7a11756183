#include "app/Program.h"

#ifdef EVADE_HAS_RENDER
#include "render/DesktopApp.h"
#endif

int main(int argc, char** argv) {
#ifdef EVADE_HAS_RENDER
    Evade::WindowFrontEnd() = [](const Evade::ProgramOptions& o, std::ostream& err, uint64_t& framesRun) {
        Render::DesktopOptions d;
        d.screenshot = o.screenshot;
        d.frames = o.frames;
        d.offscreen = o.headless;
        // An autoplay run lasts until its levels are played; its screenshot waits for its moment.
        d.untilQuit = o.autoplay.has_value();
        d.screenshotWhen = Evade::ScreenshotMoment();
        return Render::RunDesktop(d, err, &framesRun);
    };
#endif
    return Evade::Main(argc, argv);
}

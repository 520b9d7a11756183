#pragma once
// The window the program shows the game in. main() installs the desktop one
// when the renderer is built; without one, a run that is not headless runs
// paced to real time with nothing drawn. The window drives the same frame loop
// as a headless run (engine/loop/Loop.h), one drawn frame per loop frame.
#include <cstdint>
#include <functional>
#include <iosfwd>

namespace Evade {

struct ProgramOptions;

class IWindowFrontEnd {
public:
    virtual ~IWindowFrontEnd() = default;
    /// Before anything is written anywhere: 0 when a window can be shown for these
    /// options, else the exit status, its reason said in one line on `err`.
    virtual int Check(const ProgramOptions& options, std::ostream& err) = 0;
    /// Shows the game and runs its frames until it quits or the frames are done.
    /// `moment` (when set) says when an autoplay run's screenshot is due. Returns
    /// the exit status; `framesRun` receives the frames run.
    virtual int Run(const ProgramOptions& options, const std::function<bool()>& moment, std::ostream& err,
                    uint64_t& framesRun) = 0;
};

/// The window of this process (null: none built in). Not owned.
IWindowFrontEnd* WindowFrontEnd();
void SetWindowFrontEnd(IWindowFrontEnd* frontEnd);

} // namespace Evade

#pragma once
// The evade program: its start-up and its run. main() stays a few lines and
// the end-to-end tests call the same code in their own process, as well as
// through the built binary. The options and the exit statuses are in
// Options.h, the window in FrontEnd.h, the profile commands in ProfileCommand.h.
//
// A run, in order: the window is checked (no display: one line, exit 2, before
// anything is written); the data folder is made ready (a file in its place is
// said to be one); the log file opens in it (the developer's information lines
// go there, and to stderr only with --verbose); the services start and the
// profile is read; the scene loads; the frames run, in the window or headless,
// through the engine's one frame loop; the player's quit runs the save.
//
// One last guard stands around all of it: an exception that escapes anything
// becomes one error line and a clean exit that still runs the save on quit,
// never an abort that loses the player's progress.
#include <iosfwd>
#include <iostream>

#include "app/FrontEnd.h"
#include "app/GameServices.h"
#include "app/Options.h"

namespace Evade {

/// The log file of a game run, in the data folder (the run before it is kept as kPreviousLogFile).
inline constexpr const char* kLogFile = "evade.log";
inline constexpr const char* kPreviousLogFile = "evade.previous.log";

/// Starts the game with these options and runs it until it quits.
int Run(const ProgramOptions& options, std::ostream& err, std::ostream& out = std::cout);

/// The whole program: the command line, then a profile command or a game run.
int Main(int argc, const char* const* argv, std::ostream& out = std::cout, std::ostream& err = std::cerr);

} // namespace Evade

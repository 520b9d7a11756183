#pragma once
// `evade profile show | export FILE | import FILE`: a player or a support person
// inspects and repairs a save from the command line. The work is ProfileTools';
// this is the command-line face of it: which data folder, what goes to stdout
// (the profile, or what was done), what goes to stderr, and the exit status.
//
// Status 0 when the command did its work; 1 when the profile or the file cannot
// be used (no profile, a damaged one, a folder where the save should be, a file
// that is not a profile, a file that cannot be written), with one line saying
// why. Nothing is ever replaced that was not kept first (import's backup), and
// show and export write nothing in the data folder.
#include <iosfwd>
#include <string>

#include "core/util/EnumNames.h"

namespace Evade {

/// What `evade profile` was asked to do (None: play the game).
enum class ProfileAction { None = 0, Show = 1, Export = 2, Import = 3 };
TOLVAR_ENUM_NAMES(ProfileAction, None, Show, Export, Import)

/// The subcommand's word on the command line.
const char* ProfileCommandWord(ProfileAction action);

/// Runs one profile command. `dataDir` is --data-dir when given; `file` the FILE of export and import.
int RunProfileCommand(ProfileAction action, const std::string* dataDir, const std::string& file, std::ostream& out,
                      std::ostream& err);

} // namespace Evade

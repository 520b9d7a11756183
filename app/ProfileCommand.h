#pragma once
// `evade profile show | export FILE | import FILE`: a player or a support person
// inspects and repairs a save from the command line. The work is ProfileTools';
// this is the command-line face of it: which data folder, what goes to stdout
// (the profile, or what was done), what goes to stderr, and the exit status.
//
// Status 0 when the command did its work; 1 when the profile or the file cannot
// be used (no profile, a damaged one, a file that is not a profile, a file that
// cannot be written), with one line saying why. Nothing is ever replaced that
// was not kept first (import's backup), and show and export write nothing in
// the data folder.
#include <exception>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "core/util/EnumNames.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "game/persistence/ProfileTools.h"

namespace Evade {

/// What `evade profile` was asked to do (None: play the game).
enum class ProfileAction { None = 0, Show = 1, Export = 2, Import = 3 };
TOLVAR_ENUM_NAMES(ProfileAction, None, Show, Export, Import)

/// The subcommand's word on the command line.
inline const char* ProfileCommandWord(ProfileAction action) {
    switch (action) {
        case ProfileAction::Show: return "show";
        case ProfileAction::Export: return "export";
        case ProfileAction::Import: return "import";
        case ProfileAction::None: break;
    }
    return "";
}

/// Runs one profile command. `dataDir` is --data-dir when given; `file` the FILE of export and import.
inline int RunProfileCommand(ProfileAction action, const std::string* dataDir, const std::string& file,
                             std::ostream& out, std::ostream& err) {
    using namespace Engine;
    const std::string command = std::string("evade profile ") + ProfileCommandWord(action);

    // Information lines would mix with what the command prints; warnings and errors
    // (a damaged file, a file kept aside) still reach stderr.
    struct StderrLevel {
        StderrLevel() { LogSink::Get().SetStderrLevel(LogLevel::Warning); }
        ~StderrLevel() { LogSink::Get().SetStderrLevel(LogLevel::Info); }
    } quietInfo;

    if (dataDir) {
        std::error_code ec;
        // Only an import may start a profile in a new folder; looking must not create one.
        if (action != ProfileAction::Import && !std::filesystem::is_directory(*dataDir, ec)) {
            err << command << ": There is no profile in " << *dataDir << " (no such folder)\n";
            return 1;
        }
        SetDataFolder(*dataDir);
        if (!std::filesystem::is_directory(DataFolder(), ec)) {
            err << command << ": Cannot use '" << *dataDir << "' as the data folder\n";
            return 1;
        }
    }

    ProfileTools::Result result;
    try {
        switch (action) {
            case ProfileAction::Show: result = ProfileTools::Show(); break;
            case ProfileAction::Export: result = ProfileTools::Export(file); break;
            case ProfileAction::Import: result = ProfileTools::Import(file); break;
            case ProfileAction::None: return 1;
        }
    } catch (const std::exception& e) {
        err << command << ": stopped by an internal error: " << e.what() << "\n";
        return 1;
    }
    if (!result.ok) {
        err << command << ": " << result.message << "\n";
        return 1;
    }
    out << result.message << "\n";
    return 0;
}

} // namespace Evade

#include "app/ProfileCommand.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/ProfileTools.h"

namespace Evade {

namespace {

/// The reason the data folder cannot be used by this command, or none.
std::optional<std::string> FolderProblem(ProfileAction action, const std::string& dataDir) {
    std::error_code ec;
    // Only an import may start a profile in a new folder; looking must not create one.
    if (action != ProfileAction::Import && !std::filesystem::is_directory(dataDir, ec)) {
        if (std::filesystem::exists(dataDir, ec)) return "Cannot use " + dataDir + " as the data folder: it is a file, not a folder";
        return "There is no profile in " + dataDir + " (no such folder)";
    }
    Engine::SetDataFolder(dataDir);
    if (!std::filesystem::is_directory(Engine::DataFolder(), ec)) return "Cannot use '" + dataDir + "' as the data folder";
    return std::nullopt;
}

/// A save file that is something else than a file (a folder, say) cannot be
/// read or replaced: say so, rather than call it damaged.
std::optional<std::string> SaveProblem() {
    const std::string base = LocalPrefs::FilesPath() + LocalPrefs::defaultFileName;
    for (const std::string& save : {base + LocalPrefs::ENCRYPTION_SYMBOL + LocalPrefs::filesExtension,
                                    base + LocalPrefs::filesExtension}) {
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(save, ec);
        if (ec || !std::filesystem::exists(status)) continue;
        if (std::filesystem::is_directory(status))
            return "The save " + save + " is a folder, not a file; move it away to start a new profile";
        if (!std::filesystem::is_regular_file(std::filesystem::status(save, ec)))
            return "The save " + save + " is not a regular file; move it away to start a new profile";
    }
    return std::nullopt;
}

ProfileTools::Result RunTool(ProfileAction action, const std::string& file) {
    switch (action) {
    case ProfileAction::Show: return ProfileTools::Show();
    case ProfileAction::Export: return ProfileTools::Export(file);
    case ProfileAction::Import: return ProfileTools::Import(file);
    case ProfileAction::None: break;
    }
    return {false, "nothing to do"};
}

} // namespace

const char* ProfileCommandWord(ProfileAction action) {
    switch (action) {
    case ProfileAction::Show: return "show";
    case ProfileAction::Export: return "export";
    case ProfileAction::Import: return "import";
    case ProfileAction::None: break;
    }
    return "";
}

int RunProfileCommand(ProfileAction action, const std::string* dataDir, const std::string& file, std::ostream& out,
                      std::ostream& err) {
    const std::string command = std::string("evade profile ") + ProfileCommandWord(action);

    // Information lines would mix with what the command prints; warnings and errors
    // (a damaged file, a file kept aside) still reach stderr.
    struct StderrLevel {
        StderrLevel() { Engine::LogSink::Get().SetStderrLevel(Engine::LogLevel::Warning); }
        ~StderrLevel() { Engine::LogSink::Get().SetStderrLevel(Engine::LogLevel::Info); }
    } quietInfo;

    if (dataDir)
        if (const auto problem = FolderProblem(action, *dataDir)) {
            err << command << ": " << *problem << "\n";
            return 1;
        }
    if (const auto problem = SaveProblem()) {
        err << command << ": " << *problem << "\n";
        return 1;
    }
    ProfileTools::Result result;
    try {
        result = RunTool(action, file);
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

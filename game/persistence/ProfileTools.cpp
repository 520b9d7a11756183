#include "game/persistence/ProfileTools.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "game/persistence/LocalPrefs.h"

namespace ProfileTools {
namespace {

std::string PlainPath() { return LocalPrefs::FilesPath() + LocalPrefs::defaultFileName + LocalPrefs::filesExtension; }
std::string EncPath() {
    return LocalPrefs::FilesPath() + LocalPrefs::defaultFileName + LocalPrefs::ENCRYPTION_SYMBOL + LocalPrefs::filesExtension;
}

Result NoProfile() {
    const bool any = Engine::Files().Exists(PlainPath()) || Engine::Files().Exists(EncPath());
    return {false, any ? "The profile in " + LocalPrefs::FilesPath() + " cannot be read (damaged, or made with another key)"
                       : "There is no profile in " + LocalPrefs::FilesPath()};
}

/// Copies a file next to itself under "<path>.backup-<time>"; the copy's path, or "" when it failed.
std::string Backup(const std::string& path) {
    Engine::IFileSystem& fs = Engine::Files();
    auto bytes = fs.Read(path);
    if (!bytes) return "";
    Engine::DateTime t = Engine::WallClock().UtcNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    std::string target = path + ".backup-" + stamp;
    for (int i = 2; fs.Exists(target); ++i) target = path + ".backup-" + stamp + "-" + std::to_string(i);
    return fs.WriteAtomic(target, *bytes) ? target : "";
}

} // namespace

Result Show() {
    auto text = LocalPrefs::ReadProfileText(LocalPrefs::defaultFileName);
    if (!text) return NoProfile();
    // Ordered, so the members stay in the file's order.
    return {true, nlohmann::ordered_json::parse(*text).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
}

Result Export(const std::string& path) {
    auto text = LocalPrefs::ReadProfileText(LocalPrefs::defaultFileName);
    if (!text) return NoProfile();
    const std::string compact = nlohmann::ordered_json::parse(*text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (!Engine::Files().WriteAtomic(path, compact)) return {false, "Cannot write " + path};
    return {true, "The profile was written to " + path};
}

Result Import(const std::string& path) {
    Engine::IFileSystem& fs = Engine::Files();
    auto text = fs.Read(path);
    if (!text) return {false, "Cannot read " + path};
    if (!LocalPrefs::IsProfileText(*text, path))
        return {false, path + " is not a profile: it must be the JSON object that `evade profile export` writes"};

    // Keep whatever is there now before anything replaces it.
    std::string kept;
    for (const std::string& existing : {EncPath(), PlainPath()}) {
        if (!fs.Exists(existing)) continue;
        const std::string copy = Backup(existing);
        if (copy.empty()) return {false, "Cannot keep a backup of " + existing + "; nothing was changed"};
        kept += (kept.empty() ? "" : ", ") + copy;
    }

    LocalPrefs::Unload();
    LocalPrefs::Data();  // the current profile, as the game would load it
    LocalPrefs::ClearAll();
    LocalPrefs::Data().enableEncryption = true;
    LocalPrefs::Data().autoSaveOnQuit = true;
    LocalPrefs::Deserialize(*text, path);
    const bool saved = LocalPrefs::Save(LocalPrefs::defaultFileName, true);
    LocalPrefs::Unload();
    if (!saved) return {false, "The imported profile could not be saved; the previous file is unchanged"};
    return {true, "The profile was imported" + (kept.empty() ? std::string() : "; the previous one was kept as " + kept)};
}

} // namespace ProfileTools

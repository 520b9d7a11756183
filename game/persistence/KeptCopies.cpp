/*
 * Writes numbered, time-stamped copies of a file beside it and deletes the oldest ones. The names
 * in the folder are the only record: Keep and Prune both list it and read each name back through
 * ReadSuffix. The stamp's layout, the suffix reader and the name built in Keep must therefore
 * change together.
 */
#include "game/persistence/KeptCopies.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"

namespace KeptCopies {
namespace {

// UTC keeps the stamps in order across zone and daylight changes, and the zero-padded fields let
// plain string comparison sort them by time.
std::string TimeStamp() {
    Engine::DateTime t = Engine::WallClock().UtcNow();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

/// "20250101-120000" and "20250101-120000-3": the stamp and the number (1 for none), or nothing.
std::optional<std::pair<std::string, long>> ReadSuffix(const std::string& suffix) {
    constexpr size_t kStamp = 15;  // yyyymmdd-hhmmss
    if (suffix.size() < kStamp) return std::nullopt;
    for (size_t i = 0; i < kStamp; ++i)
        if (i == 8 ? suffix[i] != '-' : (suffix[i] < '0' || suffix[i] > '9')) return std::nullopt;
    if (suffix.size() == kStamp) return std::make_pair(suffix, 1L);
    // At most nine digits may follow the second hyphen, so the number fits even a 32-bit long.
    if (suffix[kStamp] != '-' || suffix.size() == kStamp + 1 || suffix.size() > kStamp + 10) return std::nullopt;
    long n = 0;
    for (size_t i = kStamp + 1; i < suffix.size(); ++i) {
        if (suffix[i] < '0' || suffix[i] > '9') return std::nullopt;
        n = n * 10 + (suffix[i] - '0');
    }
    return std::make_pair(suffix.substr(0, kStamp), n);
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::optional<std::string> Keep(const std::string& path, const std::string& kind) {
    Engine::IFileSystem& fs = Engine::Files();
    std::optional<std::string> bytes = fs.Read(path);
    if (!bytes) return std::nullopt;
    const std::string stamp = TimeStamp();
    // Numbered after the highest copy of this second still there, so that the order of
    // the names stays the order of the copies after the oldest were pruned.
    std::string folder, name;
    SplitPath(path, folder, name);
    const std::string prefix = name + "." + kind + "-";
    long highest = 0;
    for (const std::string& entry : fs.List(folder)) {
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        if (auto suffix = ReadSuffix(entry.substr(prefix.size())); suffix && suffix->first == stamp)
            highest = std::max(highest, suffix->second);
    }
    const std::string base = path + "." + kind + "-" + stamp;
    // The bare name counts as number 1, so the next copy in the same second is "-2". If pruning
    // has left "-11" as the highest, the next is "-12", not a freed lower number.
    std::string target = highest == 0 ? base : base + "-" + std::to_string(highest + 1);
    for (long i = highest + 2; fs.Exists(target); ++i) target = base + "-" + std::to_string(i);
    if (!fs.WriteAtomic(target, *bytes)) return std::nullopt;
    // Pruning comes after the write, so a failed copy costs no older one.
    Prune(path, kind);
    return target;
}

size_t Prune(const std::string& path, const std::string& kind, size_t keep) {
    Engine::IFileSystem& fs = Engine::Files();
    std::string folder, name;
    SplitPath(path, folder, name);
    const std::string prefix = name + "." + kind + "-";
    struct Copy {
        std::string stamp;
        long number;
        std::string name;
    };
    std::vector<Copy> copies;
    for (const std::string& entry : fs.List(folder)) {
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        // A name with the prefix but another ending is neither counted nor deleted.
        if (auto suffix = ReadSuffix(entry.substr(prefix.size())))
            copies.push_back({suffix->first, suffix->second, entry});
    }
    if (copies.size() <= keep) return 0;
    // Newest first. Numbers are compared as numbers, since as text "-10" would sort before "-9".
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.number > b.number;
    });
    size_t removed = 0;
    // A copy that can't be deleted is left out of the count and is met again by the next prune.
    for (size_t i = keep; i < copies.size(); ++i)
        if (fs.Delete(folder + "/" + copies[i].name)) ++removed;
    return removed;
}

} // namespace KeptCopies

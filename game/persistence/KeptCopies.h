#pragma once
// Copies of the save kept next to it: the previous profile before an import
// (".backup-<time>"), a file that could not be read, or not wholly
// (".unreadable-<time>"), and one a newer variant replaced (".replaced-<time>").
// Each kind keeps its newest ten, so a player who imports often, or whose save
// keeps failing, does not fill the device.
#include <cstddef>
#include <optional>
#include <string>

namespace KeptCopies {

/// How many copies of one kind of one file are kept.
inline constexpr size_t kKeepPerKind = 10;

/// Copies `path` to "<path>.<kind>-<yyyymmdd-hhmmss>" ("-2", "-3"... when taken) with an
/// atomic write and prunes that kind to its newest ten. The copy's path, or nothing when
/// the file could not be read or the copy not written (nothing is pruned then).
std::optional<std::string> Keep(const std::string& path, const std::string& kind);

/// Deletes all but the newest `keep` copies of one kind of `path`; returns how many went.
/// Newest by the time in the name, then by its number.
size_t Prune(const std::string& path, const std::string& kind, size_t keep = kKeepPerKind);

} // namespace KeptCopies

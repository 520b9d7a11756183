#pragma once
// What `evade profile show | export FILE | import FILE` do, so that a player or a
// support person can inspect and repair a save. The data folder is whatever the
// caller set (--data-dir). Each returns a message for the user; none crashes on a
// damaged file, and import never replaces a profile without keeping it first.
#include <string>

namespace ProfileTools {

struct Result {
    bool ok = false;
    std::string message;  ///< for show: the readable JSON; otherwise what happened
};

/// The saved profile, deciphered, as indented JSON. Writes nothing.
Result Show();
/// Writes the saved profile as plain compact JSON to `path`. Writes nothing in the data folder.
Result Export(const std::string& path);
/// Reads a plain JSON profile from `path`, checks it, keeps the current save as a backup
/// ("<file>.backup-<time>") and saves the imported one enciphered in its place.
Result Import(const std::string& path);

} // namespace ProfileTools

#pragma once
// The profile's migrations, run on every launch before anything reads the
// inventories: items that were renamed get their new names. A rename onto an
// item the player already owns drops the old entry instead of listing the new
// one twice. Each migration saves only when it changes something.
#include <string>

namespace ProfileMigration {

/// Renames the whole entry `from` to `to` in a list text of ","-separated entries
/// (entries compared trimmed; "ArmyHelmet" is not "Helmet"). The old entry is dropped
/// when `to` is already listed. Returns the text unchanged when `from` is not an entry.
std::string RenameEntry(const std::string& list, const std::string& from, const std::string& to);

/// Every migration in order: the "spiderman" skin to "hitman" (inventory and
/// selection), the "Helmet" hat to "FeatherHat" (inventory and worn hat).
void VersionCheck();

} // namespace ProfileMigration

#include "game/persistence/Prefs.h"

#include "engine/platform/Log.h"

namespace Pellworth::LocalPreferences::Detail {

void ReportUnstorable(const std::string& key) {
    // Infinity and NaN cannot be written as JSON; storing them would make the
    // whole file unreadable, so the old value stays.
    Engine::LogWarning("LocalPrefs: a value that is not a finite number was not stored under \"" + key + "\"");
}

} // namespace Pellworth::LocalPreferences::Detail

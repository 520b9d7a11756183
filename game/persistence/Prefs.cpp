#include "game/persistence/Prefs.h"

#include "core/util/Log.h"
#include "game/persistence/LocalPrefs.h"

namespace Pellworth::LocalPreferences::Detail {

void ReportUnstorable(const std::string& key) {
    // Infinity and NaN cannot be written as JSON; storing them would make the
    // whole file unreadable, so the old value stays.
    Tolvar::Core::Log::Warning(Tolvar::Core::Log::Of<LocalPrefs>(),
                               "a value that is not a finite number was not stored under \"" + key + "\"");
}

} // namespace Pellworth::LocalPreferences::Detail

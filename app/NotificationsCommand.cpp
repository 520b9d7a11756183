/*
 * Prints the scheduled notifications of one data folder to `out`, while notes and errors go to
 * `err`, so the list itself stays clear of messages.
 */
#include "app/NotificationsCommand.h"

#include <filesystem>
#include <ostream>

#include "engine/platform/FileSystem.h"
#include "game/services/LocalNotifications.h"

namespace Evade {

int RunNotificationsCommand(const std::string* dataDir, std::ostream& out, std::ostream& err) {
    const std::string folder = dataDir ? *dataDir : Engine::DataFolderPath();
    std::error_code ec;
    // Checked before the folder is set, so a missing one ends with status 0. The error_code
    // overload gives false on a failed lookup instead of throwing.
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "evade: no notifications are scheduled (there is no data folder " << folder << ")\n";
        return 0;
    }
    Engine::SetDataFolder(folder);
    std::string error;
    const auto pending = LocalNotificationCenter::ReadFile(&error);
    if (!error.empty()) {
        err << "evade: " << error << "\n";
        return 1;
    }
    if (pending.empty()) err << "evade: no notifications are scheduled\n";
    LocalNotificationCenter::List(pending, out);
    return 0;
}

} // namespace Evade

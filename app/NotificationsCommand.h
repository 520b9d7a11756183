#pragma once
// `evade notifications`: lists the notifications the game has scheduled on this
// computer (notifications.json in the data folder), in fire order, one line
// each. Status 0 (also when none is scheduled); 1 when the file is damaged.
#include <iosfwd>
#include <string>

namespace Evade {

int RunNotificationsCommand(const std::string* dataDir, std::ostream& out, std::ostream& err);

} // namespace Evade

/*
 * Tries the scene's counter first and pays exactly one of the two, returning its result.
 */
#include "game/meta/events/EventMoney.h"

#include "game/Seams.h"
#include "game/persistence/UserPrefs.h"

bool PayEventMoney(int64_t amount) {
    if (IEventMoney* counter = InScene<IEventMoney>::Find()) return counter->Collect(amount);
    return Tolvar::Utils::UserPrefs::IncrementMoney(amount);
}

#pragma once
// Money the live events pay (the daily login's coins). The screens' money counter
// implements this, so the figure on screen counts up with the profile; without a
// counter in the scene the profile is credited directly.
#include <cstdint>

class IEventMoney {
public:
    virtual ~IEventMoney() = default;
    /// Adds `amount` to the player's money; false when nothing changed.
    virtual bool Collect(int64_t amount) = 0;
};

/// Pays through the scene's counter, else into the profile.
bool PayEventMoney(int64_t amount);

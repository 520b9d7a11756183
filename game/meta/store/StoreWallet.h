#pragma once
// How the store pays: through the money display the player is looking at, so the
// figure on the HUD and the profile move together the moment something is bought.
// The HUD money counter (one layer up, with the screens) implements this; a scene
// without one pays straight from the profile.
#include <cstdint>

#include "game/Seams.h"

class IStoreWallet {
public:
    virtual ~IStoreWallet() = default;
    /// Takes `amount` from the money; false (nothing changes) when there is not that much.
    virtual bool SpendMoney(int64_t amount) = 0;
    /// Shows the profile's money again (after a purchase was put back).
    virtual void ShowStoredMoney() = 0;
};

/// The profile without a display.
class ProfileStoreWallet final : public IStoreWallet {
public:
    bool SpendMoney(int64_t amount) override;
    void ShowStoredMoney() override {}
};

namespace Store {
/// The scene's money display when there is one, else the profile.
IStoreWallet& Wallet();
} // namespace Store

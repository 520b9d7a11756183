#pragma once
// The two ways the store grants something, each made safe once:
//
// - Purchase: money is taken and the item granted as one step, written to disk at
//   once. If the profile cannot be written, both are put back: no item for free,
//   no money lost, and the money display shows the stored amount again.
// - RewardedOffer: one rewarded video per offer at a time; the grant runs on the
//   first "watched" report only, and only if the offer is still open then (the
//   owner still lives and its check still says yes). A repeated report pays nothing.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Object.h"

namespace Store {

/// Takes `price` through the wallet and runs `grant`, then saves. False, with the
/// profile as it was before, when the money is short or the save fails.
bool Purchase(int64_t price, const std::function<void()>& grant);

/// Runs `grant` and saves; on a failed save the profile is put back (false).
bool Grant(const std::function<void()>& grant);

class RewardedOffer {
public:
    /// Shows a rewarded video unless one is already on its way for this offer
    /// (false then). When it is watched, `stillOpen` is asked again and `grant` runs
    /// if it says yes; `owner` (when given) must still exist.
    bool Show(Engine::Object* owner, std::function<bool()> stillOpen, std::function<void()> grant);
    bool InFlight() const { return state_->inFlight; }

private:
    struct State {
        bool inFlight = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace Store

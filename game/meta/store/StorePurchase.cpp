#include "game/meta/store/StorePurchase.h"

#include <string>

#include "core/util/Log.h"
#include "game/meta/store/StoreWallet.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

bool ProfileStoreWallet::SpendMoney(int64_t amount) { return UserPrefs::DecreaseMoney(amount < 0 ? -amount : amount); }

namespace Store {

IStoreWallet& Wallet() {
    static ProfileStoreWallet profile;
    if (IStoreWallet* display = InScene<IStoreWallet>::Find()) return *display;
    return profile;
}

namespace {

/// Runs `change` with its saves held, then writes them now, not at the frame's end:
/// whether the write happened decides whether the change stands. On a failed write
/// the profile in memory goes back to `before` (the file still holds it).
bool Committed(const std::string& before, const std::function<bool()>& change) {
    int written = 0;
    const int id = LocalPrefs::onSaveFinish.Add([&written] { ++written; });
    bool changed = false;
    {
        LocalPrefs::SaveBatch batch;
        changed = change();
        if (changed) UserPrefs::Save();
    }
    LocalPrefs::FlushPendingSaves();   // inside a frame the batch was held for its end
    LocalPrefs::onSaveFinish.Remove(id);
    if (!changed) return false;
    if (written > 0) return true;
    Log::Warning(Tolvar::Core::LogCaller("Store"), "The profile could not be saved: the purchase is put back");
    LocalPrefs::Deserialize(before, "the profile before the purchase");
    Wallet().ShowStoredMoney();
    return false;
}

} // namespace

bool Purchase(int64_t price, const std::function<void()>& grant) {
    if (price < 0 || UserPrefs::GetMoney() < price) return false;
    return Committed(LocalPrefs::Serialize(), [&] {
        if (!Wallet().SpendMoney(price)) return false;
        if (grant) grant();
        return true;
    });
}

bool Grant(const std::function<void()>& grant) {
    return Committed(LocalPrefs::Serialize(), [&] {
        if (grant) grant();
        return true;
    });
}

bool RewardedOffer::Show(Engine::Object* owner, std::function<bool()> stillOpen, std::function<void()> grant) {
    ADManager* ads = ADManager::Instance();
    // Another video on the screen would take this request for nothing.
    if (state_->inFlight || ads->IsRewardedInProgress()) return false;
    state_->inFlight = true;
    std::weak_ptr<State> weak = state_;
    Engine::Ref<Engine::Object> who(owner);
    const bool hasOwner = owner != nullptr;
    // Every answer closes the offer's video; only the first "watched" may pay.
    auto close = [weak]() -> bool {
        auto s = weak.lock();
        if (!s || !s->inFlight) return false;
        s->inFlight = false;
        return true;
    };
    auto watched = [close, who, hasOwner, stillOpen = std::move(stillOpen), grant = std::move(grant)] {
        if (!close()) return;
        if (hasOwner && !who) return;
        if (stillOpen && !stillOpen()) return;
        if (grant) grant();
    };
    auto answered = [close] { close(); };
    ads->ShowRewardAds(watched, answered, answered);
    // No video at hand: nothing was started and no answer will come.
    if (!ads->IsRewardedInProgress() && state_->inFlight) {
        state_->inFlight = false;
        return false;
    }
    return true;
}

} // namespace Store

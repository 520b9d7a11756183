#pragma once
// The money displays every reward pays through: the HUD money counter (which
// also spends), the coin flights of the success screen and of the bonus money
// offer, and the store's plain money label.
//
// The HUD counter is the one way money moves in a level: claims, bonuses and
// purchases call Collect or SpendMoney on it, so the figure on screen and the
// profile never drift apart. Code that pays or spends reaches it through
// MoneyWallet(), which falls back to the profile itself in a scene without a
// counter on screen (a menu-less tool scene, a test world).
#include <cstdint>
#include <functional>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/meta/store/StoreWallet.h"
#include "game/meta/events/EventMoney.h"

/// Paying and spending the player's money. The store calls SpendMoney; rewards call Collect.
class IMoneyWallet {
public:
    virtual ~IMoneyWallet() = default;
    /// Adds `amount` to the money; false when the money would end below 0 (nothing changes then).
    virtual bool Collect(int64_t amount) = 0;
    /// Takes |amount|; false (nothing changes) when there is not that much.
    virtual bool SpendMoney(int64_t amount) = 0;
};

/// The profile without a display: what pays when no HUD counter is on screen.
class ProfileWallet final : public IMoneyWallet {
public:
    bool Collect(int64_t amount) override;
    bool SpendMoney(int64_t amount) override;
};

/// The scene's HUD counter when there is one, else the profile wallet.
IMoneyWallet& MoneyWallet();

/// The HUD money counter: the coin icon and the amount, punched and counted up
/// whenever money comes in or goes out.
class CollectionUpdater : public Tolvar::Core::Singleton<CollectionUpdater>, public IMoneyWallet, public IStoreWallet,
                          public IEventMoney {
public:
    bool IncludeVibration = false;
    /// The coin icon that punches.
    Engine::Ref<Engine::RectTransform> CollectibleImageTransform;
    Engine::Ref<Engine::Label> CoinText;
    Engine::Ref<Engine::Label> CoinTextGUI;
    float PunchAnimationAmount = 0.1f;
    /// Seconds the figure takes to count up (or down) to a new amount; 0 writes it at once.
    float CountUpSeconds = 0.4f;
    /// The money the counter stands for (the label reaches it once the count-up ends).
    int64_t totalAmount = 0;

    bool Collect(int64_t amount) override { return CollectionComplete(amount, true); }
    /// Display only: the profile was credited elsewhere.
    bool CollectWithoutUpdate(int64_t amount) { return CollectionComplete(amount, false); }
    bool SpendMoney(int64_t amount) override;
    /// Counts to the profile's money (a purchase that could not be saved was put back).
    void ShowStoredMoney() override;
    /// Punches the icon; with `updateAmount` starts from the profile's money and credits
    /// it. Refuses (false, nothing but the punch) when the result would be below 0.
    bool CollectionComplete(int64_t amount, bool updateAmount);
    /// The figure on the labels now.
    int64_t Shown() const { return shown_; }

    void Start() override;
    void OnDisable() override;

private:
    void ShowAmount(int64_t value);
    void CountTo(int64_t target);

    Engine::TweenHandle punch_, count_;
    int64_t shown_ = 0;
};

/// Coins that appear at a start point, spread to their slots and fly on to a
/// final point (the HUD counter), with a "+amount" label. The success screen's
/// one is a singleton (GameFinishCollectionUpdater); the bonus offer has its own.
class CoinFlight : public GameBehaviour {
public:
    Engine::Ref<Engine::RectTransform> startPositionFrom;
    Engine::Ref<Engine::RectTransform> finalPositionToGo;
    /// One coin per slot, in this order.
    std::vector<Engine::Ref<Engine::RectTransform>> rectTransforms;
    Engine::Ref<Engine::Label> textCoin;
    /// Side of one flying coin, in canvas units.
    float CoinSize = 70.0f;
    int currentAmount = 0;
    int amount = 0;

    /// "+" and the amount on the label only.
    void UpdateOnlyShownText(int textAmount);
    /// The same, remembered as the amount the completion reports.
    void UpdateCollectionText(int newAmount);
    /// Flies the coins; `OnComplete(amount)` runs delay + 1.2 s after the call (before
    /// the coins land, as the counter should tick when they arrive). The completion is
    /// this behaviour's routine: a screen closed before then reports nothing.
    void UpdateCollection(float delay, std::function<void(int)> OnComplete);
    /// Coins still in the air.
    int CoinsFlying() const;

    void OnDisable() override;

private:
    void LaunchCoin(Engine::RectTransform* slot, float delay);
    std::vector<Engine::Ref<Engine::GameObject>> coins_;
};

/// The success screen's coin counter.
class GameFinishCollectionUpdater : public CoinFlight {
public:
    static GameFinishCollectionUpdater* Instance() {
        return Tolvar::Core::Singleton<GameFinishCollectionUpdater>::Instance();
    }
    /// The object holding the counter (activated when the level's money is shown).
    Engine::Ref<Engine::GameObject> Container;
    bool IsVibrationEnabled = false;
};

/// A coin counter of any offer screen (the bonus money).
class CollectionUpdaterGeneral : public CoinFlight {
public:
    /// A label given here is used from now on.
    void UpdateCollectionText(int newAmount, Engine::Label* text) {
        if (text) textCoin.Reset(text);
        CoinFlight::UpdateCollectionText(newAmount);
    }
};

/// The store's plain money label, refreshed each time it shows.
class CollectionUpdaterSpecific : public GameBehaviour {
public:
    Engine::Ref<Engine::Label> MoneyText;
    Engine::Ref<Engine::Label> MoneyText_TMP;

    void UpdateText();
    void OnEnable() override { UpdateText(); }
};

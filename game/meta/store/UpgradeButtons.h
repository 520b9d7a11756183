#pragma once
// The three upgrade buttons (ammunition per magazine, dodge time, money per
// level). The same block stands on the start screen and on the store's home page;
// each copy keeps its own per-scene counters.
//
// Each button has two faces: the price, and a rewarded face (a video grants the
// level for free). Which face an unaffordable button shows follows the remote
// new_rewarded_logic:
//   0  disabled with its price, except right after a purchase of that upgrade that
//      left nothing affordable (the rewarded face then);
//   1  the rewarded face once per upgrade per scene, then disabled with its price;
//   2  the rewarded face every time.
// A button at its total level shows FULL, disabled and gray. States are computed
// when the block starts and after each upgrade; a disabled button stays so for the
// scene (each level reloads it).
//
// The price on a button and the price charged come from one function
// (UpgradeButtons::Price), so what the player reads is what is taken.
#include <array>
#include <string>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/meta/store/StorePurchase.h"

enum class UpgradeKind { Ammo = 0, Dodge = 1, Income = 2 };

class UpgradeButtons : public GameBehaviour {
public:
    // --- the parts, bound in the screens template -----------------------------------
    Engine::Ref<Engine::Button> buttonUpgradeAmmo, buttonUpgradeDodgeTime, buttonUpgradeIncome;
    Engine::Ref<Engine::GameObject> goUpgradeAmmoPrice, goUpgradeAmmoRewarded;
    Engine::Ref<Engine::GameObject> goUpgradeDodgeTimePrice, goUpgradeDodgeTimeRewarded;
    Engine::Ref<Engine::GameObject> goUpgradeIncomePrice, goUpgradeIncomeRewarded;
    Engine::Ref<Engine::Label> Text_AmmoLevel, Text_AmmoPrice;
    Engine::Ref<Engine::Label> Text_DodgeTimeLevel, Text_DodgeTimePrice, Text_DodgeTimeAmount;
    Engine::Ref<Engine::Label> Text_IncomeLevel, Text_IncomePrice;

    /// Upgrades granted by a video in this scene, per kind.
    int incrementalAmmoRewarded = 0, incrementalDodgeRewarded = 0, incrementalIncomeRewarded = 0;
    bool isIncrementalRewardedWatched = false;
    /// The remote new_rewarded_logic, read when the block starts.
    int new_rewarded_logic = 0;

    /// What the next level of `kind` costs: shown on the button and charged alike.
    static int Price(UpgradeKind kind);
    static int Level(UpgradeKind kind);
    static int TotalLevel(UpgradeKind kind);
    /// The analytics and log name ("ammo", "dodge", "income").
    static const char* Name(UpgradeKind kind);

    // --- the buttons ------------------------------------------------------------------
    void IncreaseAmmoLevel() { Buy(UpgradeKind::Ammo); }
    void IncreaseDodgeTimeLevel() { Buy(UpgradeKind::Dodge); }
    void IncreaseIncomeLevel() { Buy(UpgradeKind::Income); }
    /// Pays for the upgrade, or with the rewarded face up starts its video.
    void Buy(UpgradeKind kind);

    void UpdateAllIdle(bool forIncome, bool forDodgeTime, bool forAmmo);
    void UpdateAmmoTexts(bool spentForAmmo) { UpdateTexts(UpgradeKind::Ammo, spentForAmmo); }
    void UpdateDodgeTimeTexts(bool spentForDodgeTime) { UpdateTexts(UpgradeKind::Dodge, spentForDodgeTime); }
    void UpdateIncomeTexts(bool spentForIncome) { UpdateTexts(UpgradeKind::Income, spentForIncome); }
    void UpdateUpgradeLogic(bool isSpentForThis, int incremental, Engine::Button* button, Engine::GameObject* priceFace,
                            Engine::GameObject* rewardedFace);
    /// Every effect in the button and below turns fully gray.
    static void UpdateButtonForGrayscale(Engine::Button* button);
    /// A linear estimate (no growth factor, no rounding): some upgrade is affordable.
    static bool CanStillSpendMoney();

    // --- what the screen shows (the bot reads it as a player reads the buttons) -------
    Engine::Button* ButtonOf(UpgradeKind kind) const;
    bool ShowsRewardedFace(UpgradeKind kind) const;
    bool ShowsPriceFace(UpgradeKind kind) const;

    void Start() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    struct Parts {
        Engine::Button* button;
        Engine::GameObject* price;
        Engine::GameObject* rewarded;
        Engine::Label* level;
        Engine::Label* priceText;
        Engine::Label* total;   ///< dodge only
        int* rewardedCount;
    };
    Parts PartsOf(UpgradeKind kind);
    Parts PartsOf(UpgradeKind kind) const { return const_cast<UpgradeButtons*>(this)->PartsOf(kind); }
    void UpdateTexts(UpgradeKind kind, bool spent);
    void Rewarded(UpgradeKind kind);
    /// The game feels the new level at once: the magazine, the dodge time.
    static void Apply(UpgradeKind kind);

    std::array<Store::RewardedOffer, 3> offers_;
};

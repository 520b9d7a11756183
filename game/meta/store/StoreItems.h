#pragma once
// The store's item buttons (a weapon, a hat or a skin each) and the pages that
// hold them. A button knows its item's terms from the scene (a price, a level that
// unlocks it, a number of videos, or progression) and the remote values that
// override them; it shows one status (locked, selected, not selected, rewarded
// with its count, price) and is tapped to buy, watch or equip.
//
// What is bought stays bought: a weapon, hat or skin paid for with money or
// earned with videos goes into its inventory, so the next visit shows it owned.
// Money moves through the store's wallet (the HUD counter counts down at once) and
// a purchase the profile cannot save is put back.
#include <string>
#include <vector>

#include "core/behaviour/GameBehaviour.h"
#include "core/behaviour/Singleton.h"
#include "core/util/MulticastEvent.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/meta/store/StorePurchase.h"

enum class StoreItemType { Gun = 0, Skin = 1, Hat = 2 };
enum class StoreButtonStatus { Locked = 0, Selected = 1, NotSelected = 2, Rewarded = 3, Price = 4 };

class StoreButtonsUI;

class StoreButtonUI : public GameBehaviour {
public:
    // --- the item, from the scene (the kind is the button's class) ---------------------
    std::string Name;   ///< the weapon's, hat's or skin's enumeration name
    int RewardedCount = 0, Price = 0, Level = 0;
    bool isProgression = false;
    StoreItemType Type = StoreItemType::Gun;

    int currentRewardedCount = 0;
    bool IsSelected = false, IsLocked = false;
    StoreButtonStatus ButtonStatus = StoreButtonStatus::NotSelected;
    Engine::Ref<Engine::GameObject> SelectedImage, LockImage, RewardedImage, PriceImage;
    Engine::Ref<Engine::Label> Text_RewardedRemaining, Text_Price, Text_Locked;

    void UpdateButtonStatus(StoreButtonStatus status, const std::string& text);
    /// The click: ignored while locked; otherwise every button of the page hears which was tapped.
    void ToggleButton();
    void Select(StoreButtonUI* tapped);
    /// The item is equipped (and owned).
    void SetSelectedItem();
    /// Whether the item's name is in its inventory ("None" is always an owned hat).
    bool Owned() const;
    /// The equipped item of this button's kind.
    std::string Equipped() const;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    /// The start status from the item's terms (the table of branches).
    void InitialStatus();
    void Equip(bool announce);
    void Own();
    StoreButtonsUI* Page() const;
    const char* KindName() const;

    Store::RewardedOffer offer_;
    bool subscribed_ = false;
};

/// The three kinds share one button class; the kind is the item's Type. The
/// StoreGunUI / StoreHatUI / StoreSkinUI names are what the scene places.
class StoreGunUI final : public StoreButtonUI {
public:
    StoreGunUI() { Type = StoreItemType::Gun; }
};
class StoreHatUI final : public StoreButtonUI {
public:
    StoreHatUI() { Type = StoreItemType::Hat; }
};
class StoreSkinUI final : public StoreButtonUI {
public:
    StoreSkinUI() { Type = StoreItemType::Skin; }
};

/// A page of item buttons: the buttons found among its children, the event that
/// tells them which was tapped, and for weapons the current weapon's figures.
class StoreButtonsUI : public GameBehaviour {
public:
    std::vector<Engine::Ref<StoreButtonUI>> Buttons;
    Tolvar::Core::MulticastEvent<StoreButtonUI*> ButtonSelectionEvent;
    Engine::Ref<Engine::Label> Text_WeaponName, Text_WeaponAmmo, Text_WeaponBurst, Text_WeaponDamage;

    void ButtonToggled(StoreButtonUI* button);
    void UpdateWeaponTexts();

    void Awake() override;
    void Start() override { UpdateWeaponTexts(); }
};

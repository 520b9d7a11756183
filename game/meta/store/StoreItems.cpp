/*
 * Runs the store's item tiles and the pages that hold them. A tap goes from ToggleButton to the
 * page, which raises its selection event, and Select then runs on each subscribed tile: the tapped
 * one buys, offers a video or equips, and the others drop their selection. Start works out a
 * tile's first status from the item's terms and then lets the equipped item override it. Equipping
 * writes the profile first, then updates the player, and last tells the store manager.
 */
#include "game/meta/store/StoreItems.h"

#include <locale>
#include <sstream>

#include "core/util/Enumeration.h"
#include "core/util/Log.h"
#include "core/util/Text.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/ModelImage.h"
#include "game/GameTypes.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/meta/store/StoreItemModels.h"
#include "game/meta/store/StoreManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/AudioController.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

// One field list for the three tile classes, so a field added here is bound for each of them. Type
// is left out because the class's constructor sets it.
#define EVADE_STORE_BUTTON_FIELDS(T)                                                     \
    field(&T::Name, "Name"), field(&T::RewardedCount, "RewardedCount"), field(&T::Price, "Price"), \
        field(&T::Level, "Level"), field(&T::isProgression, "isProgression"),                     \
        field(&T::SelectedImage, "SelectedImage"), field(&T::LockImage, "LockImage"),             \
        field(&T::RewardedImage, "RewardedImage"), field(&T::PriceImage, "PriceImage"),           \
        field(&T::Text_RewardedRemaining, "Text_RewardedRemaining"), field(&T::Text_Price, "Text_Price"), \
        field(&T::Text_Locked, "Text_Locked")

EVADE_REGISTER_COMPONENT(StoreGunUI, "StoreGunUI", EVADE_STORE_BUTTON_FIELDS(StoreGunUI))
EVADE_REGISTER_COMPONENT(StoreHatUI, "StoreHatUI", EVADE_STORE_BUTTON_FIELDS(StoreHatUI))
EVADE_REGISTER_COMPONENT(StoreSkinUI, "StoreSkinUI", EVADE_STORE_BUTTON_FIELDS(StoreSkinUI))
EVADE_REGISTER_COMPONENT(StoreButtonsUI, "StoreButtonsUI",
    field(&StoreButtonsUI::Text_WeaponName, "Text_WeaponName"),
    field(&StoreButtonsUI::Text_WeaponAmmo, "Text_WeaponAmmo"),
    field(&StoreButtonsUI::Text_WeaponBurst, "Text_WeaponBurst"),
    field(&StoreButtonsUI::Text_WeaponDamage, "Text_WeaponDamage"))

namespace {

int LevelNo() { return LevelManager::LevelNoOfThisRun(); }

/// Whole money with thousands separators: 15000 shows as "15,000".
std::string Thousands(int value) {
    // The sign is set aside first so that -123456 cannot become "-,123,456". Commas go in from the
    // right: 1234567 gets one at index 4, then at 1, giving 1,234,567. With 500 the index starts
    // at 0, so the loop does not run and no leading comma appears.
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return (value < 0 ? "-" : "") + digits;
}

// An unbound reference is skipped, so a scene may leave a badge out.
void SetActive(const Engine::Ref<Engine::GameObject>& o, bool on) {
    if (Engine::GameObject* g = o.Get()) g->SetActive(on);
}

Engine::Label* FirstLabelUnder(const Engine::Ref<Engine::GameObject>& o) {
    return o ? o->GetComponentInChildren<Engine::Label>(true) : nullptr;
}

} // namespace

// --- the page ---------------------------------------------------------------------------------

void StoreButtonsUI::Awake() {
    // Cleared first so that running again does not list a tile twice. Ordinary taps reach the
    // tiles through the event; this list serves the last video in Select, which drops the other
    // selections directly.
    Buttons.clear();
    for (StoreButtonUI* b : gameObject()->GetComponentsInChildren<StoreButtonUI>(true)) Buttons.emplace_back(b);
}

void StoreButtonsUI::ButtonToggled(StoreButtonUI* button) { ButtonSelectionEvent.Raise(button); }

void StoreButtonsUI::UpdateWeaponTexts() {
    // The name label decides for the whole panel: where it is not bound, the other labels are left
    // alone too.
    if (!Text_WeaponName) return;
    const auto gun = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(UserPrefs::GetCurrentWeapon());
    // A stored weapon that is not a PlayerGunType value shows as an empty name.
    Text_WeaponName->text = gun ? UserPrefs::GetCurrentWeapon() : std::string();
    const PlayerController* player = PlayerController::Instance();
    // Ammo and burst come from the gun in the player's hands, not from the profile, so they go
    // blank when there is no player or no gun.
    const Gun* current = player ? player->CurrentGun() : nullptr;
    if (Engine::Label* l = Text_WeaponAmmo.Get()) l->text = current ? std::to_string(current->TotalAmmoCount) : "";
    if (Engine::Label* l = Text_WeaponBurst.Get()) l->text = current ? std::to_string(current->AmmoEffectOnEnemy) : "";
    if (Engine::Label* l = Text_WeaponDamage.Get()) l->text = "30";
}

// --- one button -------------------------------------------------------------------------------

const char* StoreButtonUI::KindName() const {
    switch (Type) {
    case StoreItemType::Gun: return "weapon";
    case StoreItemType::Hat: return "hat";
    case StoreItemType::Skin: return "skin";
    }
    return "";
}

// Null when the tile does not sit under a page, so the callers check before using it.
StoreButtonsUI* StoreButtonUI::Page() const { return gameObject()->GetComponentInParent<StoreButtonsUI>(true); }

void StoreButtonUI::Awake() {
    const Engine::Transform* t = transform();
    CheckAndAssignSceneObject(SelectedImage, t, "SelectedImage");
    CheckAndAssignSceneObject(LockImage, t, "LockImage");
    CheckAndAssignSceneObject(RewardedImage, t, "RewardedImage");
    CheckAndAssignSceneObject(PriceImage, t, "PriceImage");
    // A label bound in the scene wins; otherwise the first one under the matching badge is taken.
    // The badges have to be resolved above, since the search starts from them.
    if (!Text_RewardedRemaining) Text_RewardedRemaining.Reset(FirstLabelUnder(RewardedImage));
    if (!Text_Price) Text_Price.Reset(FirstLabelUnder(PriceImage));
    if (!Text_Locked) Text_Locked.Reset(FirstLabelUnder(LockImage));
}

void StoreButtonUI::OnEnable() {
    StoreButtonsUI* page = Page();
    // The flag keeps a tile from subscribing twice, which would run Select twice for one tap.
    // Without a page it stays false, so a later enable tries again.
    if (subscribed_ || !page) return;
    page->ButtonSelectionEvent.Subscribe([this](StoreButtonUI* tapped) { Select(tapped); }, this);
    subscribed_ = true;
}

void StoreButtonUI::OnDisable() {
    if (!subscribed_) return;
    // The subscription was made with this tile as its key, so the same pointer removes it.
    if (StoreButtonsUI* page = Page()) page->ButtonSelectionEvent.Unsubscribe(this);
    subscribed_ = false;
}

// Keeps the status, the four badges and the two flags in step, so a status change should go
// through here rather than set ButtonStatus alone. NotSelected shows no badge. Empty text leaves
// the labels as they were, which lets a locked tile be refreshed without losing its level number.
void StoreButtonUI::UpdateButtonStatus(StoreButtonStatus status, const std::string& text) {
    ButtonStatus = status;
    SetActive(LockImage, status == StoreButtonStatus::Locked);
    SetActive(SelectedImage, status == StoreButtonStatus::Selected);
    SetActive(RewardedImage, status == StoreButtonStatus::Rewarded);
    SetActive(PriceImage, status == StoreButtonStatus::Price);
    IsSelected = status == StoreButtonStatus::Selected;
    IsLocked = status == StoreButtonStatus::Locked;
    if (text.empty()) return;
    if (status == StoreButtonStatus::Rewarded && Text_RewardedRemaining) Text_RewardedRemaining->text = text;
    if (status == StoreButtonStatus::Price && Text_Price) Text_Price->text = text;
    if (status == StoreButtonStatus::Locked && Text_Locked) Text_Locked->text = text;
}

bool StoreButtonUI::Owned() const {
    switch (Type) {
    case StoreItemType::Gun: return UserPrefs::IsWeaponInInventory(Name);
    case StoreItemType::Hat: return UserPrefs::IsHatInInventory(Name);
    case StoreItemType::Skin: return UserPrefs::IsSkinInInventory(Name);
    }
    return false;
}

std::string StoreButtonUI::Equipped() const {
    switch (Type) {
    case StoreItemType::Gun: return UserPrefs::GetCurrentWeapon();
    case StoreItemType::Hat: return std::string(Tolvar::Core::EnumName(UserPrefs::GetPlayerHat()));
    case StoreItemType::Skin: return UserPrefs::GetSelectedChar();
    }
    return {};
}

void StoreButtonUI::Start() {
    // The tile shows the item itself in its viewport.
    if (Engine::ModelImage* view = gameObject()->GetComponentInChildren<Engine::ModelImage>(true))
        StoreItemModels::Fill(*view, Type, Name);
    InitialStatus();
    // The equipped item overrides whatever InitialStatus chose, even Locked or Price.
    // SetSelectedItem is called directly instead of through Equip, so opening the store plays no
    // click and sends no event.
    if (std::string(Tolvar::Core::Trim(Name)) == Equipped()) {
        UpdateButtonStatus(StoreButtonStatus::Selected, "");
        SetSelectedItem();
    }
}

// The terms are tried in a fixed order: price, level, videos, progression. The first that applies
// decides, so an item with both a price and a level is treated as priced, and an item with none of
// them can be selected freely.
void StoreButtonUI::InitialStatus() {
    const bool owned = Owned();
    if (Price > 0) {
        // For guns and hats the scene's price only marks the item as priced; the remote amount
        // replaces it, with 15000 passed as the default. Skins keep the price from the scene.
        if (Type == StoreItemType::Gun) Price = UserPrefs::GetRemoteInt(Remote::shop_weapon_currency_amount, 15000);
        if (Type == StoreItemType::Hat) Price = UserPrefs::GetRemoteInt(Remote::shop_hat_currency_amount, 15000);
        UpdateButtonStatus(owned ? StoreButtonStatus::NotSelected : StoreButtonStatus::Price, owned ? "" : Thousands(Price));
        return;
    }
    if (Level > 0) {
        // The comparison is strict: an item with Level 5 is locked at level 4, showing "5", and
        // unlocks once the player's level number is 5.
        if (UserPrefs::GetLevelNo() < Level) {
            // A weapon shows locked until its level even when owned; a hat or skin owned shows so.
            const bool locked = Type == StoreItemType::Gun || !owned;
            UpdateButtonStatus(locked ? StoreButtonStatus::Locked : StoreButtonStatus::NotSelected,
                               locked ? std::to_string(Level) : "");
        } else if (owned) {
            UpdateButtonStatus(StoreButtonStatus::NotSelected, "");
        } else {
            // The level is reached but the item is not owned, so it is offered for a video. The
            // floor of 1 matters: with a count of 0, Select would find 0 >= 0 and equip without
            // showing an offer.
            RewardedCount = std::max(RewardedCount, 1);
            UpdateButtonStatus(StoreButtonStatus::Rewarded, "0/1");
        }
        return;
    }
    if (RewardedCount > 0) {
        currentRewardedCount = UserPrefs::GetRewardedCount(Name);
        if (Type == StoreItemType::Gun) {
            const int remote = UserPrefs::GetRemoteInt(Remote::shop_weapon_rw_amount, 3);
            RewardedCount = remote;
        } else if (Type == StoreItemType::Hat) {
            RewardedCount = UserPrefs::GetRemoteInt(Remote::shop_hat_rw_amount, 2);
        }
        // A gun goes by its video count alone, even when owned, while a hat or skin also stops
        // asking once it is owned. A gun with 2 of 3 videos watched shows "2/3".
        const bool needs = currentRewardedCount < RewardedCount && (Type == StoreItemType::Gun || !owned);
        if (needs) {
            Log::Info(this, "Needs Rewarded : " + Name + " / " + std::to_string(RewardedCount));
            UpdateButtonStatus(StoreButtonStatus::Rewarded,
                               std::to_string(currentRewardedCount) + "/" + std::to_string(RewardedCount));
        } else {
            UpdateButtonStatus(StoreButtonStatus::NotSelected, "");
        }
        return;
    }
    // A progression gun or hat stays locked until it is in the inventory. Skins skip this branch
    // and end up selectable.
    if (isProgression && Type != StoreItemType::Skin) {
        UpdateButtonStatus(owned ? StoreButtonStatus::NotSelected : StoreButtonStatus::Locked, "");
        return;
    }
    UpdateButtonStatus(StoreButtonStatus::NotSelected, "");
}

void StoreButtonUI::ToggleButton() {
    if (IsLocked) return;
    if (StoreButtonsUI* page = Page()) page->ButtonToggled(this);
}

// Writes the inventory and nothing else; a name that matches no enumeration value adds nothing.
// Select passes it into Purchase and Grant, so the item is added as part of the payment or reward.
void StoreButtonUI::Own() {
    switch (Type) {
    case StoreItemType::Gun:
        if (auto gun = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(Name)) UserPrefs::AddTo_Inventory_Weapon(*gun);
        break;
    case StoreItemType::Hat:
        if (auto hat = Tolvar::Core::Enumeration<HatType>::GetEnum(Name)) UserPrefs::AddTo_PlayerHat_Inventory(*hat);
        break;
    case StoreItemType::Skin:
        if (auto skin = Tolvar::Core::Enumeration<PlayerType>::GetEnum(std::string(Tolvar::Core::Trim(Name))))
            UserPrefs::AddTo_PlayerSkin_Inventory(*skin);
        break;
    }
}

// The shared end of a tap: a purchase, a free choice and the last video finish here. The announce
// flag affects only the analytics event.
void StoreButtonUI::Equip(bool announce) {
    UpdateButtonStatus(StoreButtonStatus::Selected, "");
    SetSelectedItem();
    AudioController::Play(&AudioController::ButtonClick, HapticType::Selection);
    if (announce)
        Quillon::Event(std::string("shop_") + KindName() + "_equipped", LevelNo(), Params::New().Set("item", Name));
}

void StoreButtonUI::Select(StoreButtonUI* tapped) {
    if (tapped != this) {
        // The empty text keeps the level number on a locked tile. Tiles showing a price or a video
        // count match neither branch and stay as they are.
        if (ButtonStatus == StoreButtonStatus::Locked) UpdateButtonStatus(StoreButtonStatus::Locked, "");
        else if (ButtonStatus == StoreButtonStatus::Selected) UpdateButtonStatus(StoreButtonStatus::NotSelected, "");
        return;
    }
    switch (ButtonStatus) {
    case StoreButtonStatus::Locked:
    case StoreButtonStatus::Selected: return;
    case StoreButtonStatus::Price: {
        // Paid and owned as one step; the money displays follow at once.
        if (!Store::Purchase(Price, [this] { Own(); })) return;
        // A failed purchase has already returned, so the tile keeps its price and nothing is
        // equipped.
        AudioController::Haptic(HapticType::Success);
        if (StoreManager* store = StoreManager::Instance()) store->UpdateMoneyText();
        Equip(true);
        return;
    }
    case StoreButtonStatus::NotSelected: Equip(true); return;
    case StoreButtonStatus::Rewarded: {
        // The count is already met, so the item is equipped without another video.
        if (currentRewardedCount >= RewardedCount) {
            Equip(true);
            return;
        }
        Quillon::Event(std::string("rw_shop_") + KindName() + "_tapped", LevelNo(), Params::New().Set("item", Name));
        // The condition ties the offer to a tile that is still in Rewarded and still has videos to
        // go.
        offer_.Show(
            this,
            [this] { return ButtonStatus == StoreButtonStatus::Rewarded && currentRewardedCount < RewardedCount; },
            [this] {
                // Worked out from the count before this video: at 2 of 3, 2 + 1 >= 3 holds, so
                // this one also adds the item. The saved count and the item change inside the same
                // grant.
                const bool done = currentRewardedCount + 1 >= RewardedCount;
                if (!Store::Grant([this, done] {
                        UserPrefs::IncreaseRewardedCount(Name);
                        if (done) Own();
                    }))
                    return;
                // The tile's own count moves only after the grant succeeds, so a failed one leaves
                // it where it was.
                ++currentRewardedCount;
                Quillon::Event(std::string("rw_shop_") + KindName() + "_completed", LevelNo(),
                               Params::New().Set("item", Name));
                if (!done) {
                    UpdateButtonStatus(StoreButtonStatus::Rewarded,
                                       std::to_string(currentRewardedCount) + "/" + std::to_string(RewardedCount));
                    return;
                }
                // Every other button of the page lets go of its selection, as a tap would.
                if (StoreButtonsUI* page = Page())
                    for (const auto& ref : page->Buttons)
                        if (StoreButtonUI* other = ref.Get(); other && other != this && other->IsSelected)
                            other->UpdateButtonStatus(StoreButtonStatus::NotSelected, "");
                Equip(true);
            });
        return;
    }
    }
}

// Stores the choice in the profile before the player calls, which are not told which item was
// chosen. A missing player or store manager is skipped, and the profile still records the choice.
void StoreButtonUI::SetSelectedItem() {
    PlayerController* player = PlayerController::Instance();
    StoreManager* store = StoreManager::Instance();
    const std::string name = std::string(Tolvar::Core::Trim(Name));
    switch (Type) {
    case StoreItemType::Gun: {
        const auto gun = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(name);
        // An unknown gun name stops here and leaves the current weapon in place.
        if (!gun) return;
        UserPrefs::AddTo_Inventory_Weapon(*gun);
        UserPrefs::SetCurrentWeapon(*gun);
        if (player) {
            player->SetGunType();
            player->AssignGun();
        }
        // Follows AssignGun because the page reads its figures from the player's current gun.
        if (StoreButtonsUI* page = Page()) page->UpdateWeaponTexts();
        if (store) store->UpdateGun(name);
        return;
    }
    case StoreItemType::Hat: {
        // Unlike a gun, a hat name that matches nothing falls back to None and is stored as that.
        const HatType hat = Tolvar::Core::Enumeration<HatType>::GetEnum(name).value_or(HatType::None);
        UserPrefs::SetPlayerHat(hat);
        if (player) player->SetHat();
        if (store) store->UpdateHat(std::string(Tolvar::Core::EnumName(hat)));
        return;
    }
    case StoreItemType::Skin:
        // The trimmed name is stored as it is, with no check against PlayerType.
        UserPrefs::SetSelectedChar(name);
        if (player) player->SetPlayerType();
        if (store) store->UpdateSkin(name);
        return;
    }
}

// Answers true only for the message it handles.
bool StoreButtonUI::OnMessage(const std::string& name, const std::any&) {
    if (name != "ToggleButton") return false;
    ToggleButton();
    return true;
}

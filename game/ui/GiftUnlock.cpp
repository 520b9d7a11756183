/*
 * Raises the gift bar, reveals a weapon when it is full, and runs a second view that offers a
 * player skin. UpdateGift changes the saved amount once, the slider is animated up to it, and
 * SliderReached either closes the view or goes on to UnlockGift. That picks a weapon by the saved
 * order and keeps it in unlockedWeapon until the player answers. Button answers arrive as message
 * names, and in both views a flag lets one answer count. A video's reward is given in its
 * callback, not when the button is pressed.
 */
#include "game/ui/GiftUnlock.h"

#include <algorithm>
#include <any>
#include <cctype>

#include "core/util/EnumNames.h"
#include "core/util/Enumeration.h"
#include "core/util/Log.h"
#include "engine/platform/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/Globals.h"
#include "game/gameplay/level/GameManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/Quillon.h"
#include "game/ui/UIManager.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(WeaponUnlockUI, "WeaponUnlockUI", field(&WeaponUnlockUI::WeaponList, "WeaponList"))

EVADE_REGISTER_COMPONENT(GiftUpdater, "GiftUpdater",
    field(&GiftUpdater::SliderDuration, "SliderDuration"),
    field(&GiftUpdater::GiftUnlocked_WeaponTextandButton, "GiftUnlocked_WeaponTextandButton"),
    field(&GiftUpdater::GiftBackGroundEffect, "GiftBackGroundEffect"),
    field(&GiftUpdater::GiftToUnlock, "GiftToUnlock"),
    field(&GiftUpdater::RewardedButtons, "RewardedButtons"),
    field(&GiftUpdater::NotRewardedButtons, "NotRewardedButtons"),
    field(&GiftUpdater::GiftSlider, "GiftSlider"),
    field(&GiftUpdater::Text_NextWeapon, "Text_NextWeapon"),
    field(&GiftUpdater::IncludeVibration, "IncludeVibration"))

EVADE_REGISTER_COMPONENT(PlayerUnlockUI, "PlayerUnlockUI",
    field(&PlayerUnlockUI::PlayerSkins, "PlayerSkins"),
    field(&PlayerUnlockUI::Text_SkinName, "Text_SkinName"))

namespace {

std::string Trimmed(std::string s) {
    // The unsigned parameter matters: std::isspace is undefined for negative char values.
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    // base() turns the reverse position into the one just after the last non-blank; a text of
    // blanks is already empty by then.
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    return s;
}

// Empty when no gun has that name; blanks around the name do not count.
std::optional<PlayerGunType> WeaponNamed(const std::string& name) {
    return Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(Trimmed(name));
}

/// "M4A1Silenced" reads "M4A1 SILENCED" on the screen.
std::string DisplayName(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '_') {
            out += ' ';
            continue;
        }
        // A space goes in where a capital follows a small letter, so "DesertEagle" reads "DESERT
        // EAGLE".
        if (i > 0 && std::isupper(static_cast<unsigned char>(c)) && std::islower(static_cast<unsigned char>(name[i - 1])))
            out += ' ';
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

/// Callbacks of a video run only while their behaviour lives.
template <class B>
std::function<void()> WhileAlive(B* behaviour, std::function<void()> f) {
    // The wrapped function may capture a bare this, because it is reached only after this
    // reference has been tested.
    Engine::Ref<B> self(behaviour);
    return [self, f = std::move(f)] {
        if (self) f();
    };
}

void HideView(void (UIManager::*toggle)(bool)) {
    if (UIManager* ui = UIManager::Instance()) (ui->*toggle)(false);
}

} // namespace

// --- Weapon reveal ---------------------------------------------------------------------------------

bool WeaponUnlockUI::RevealUnlockedWeapon(PlayerGunType gun) {
    // Compares object names with the enum's name and sets every listed object, so a weapon shown
    // earlier is hidden. False means nothing matched and the whole list is now off.
    const std::string_view name = Tolvar::Core::EnumName(gun);
    bool found = false;
    for (const auto& ref : WeaponList)
        if (Engine::GameObject* o = ref.Get()) {
            const bool match = o->name() == name;
            o->SetActive(match);
            found = found || match;
        }
    return found;
}

// --- Gift slider -----------------------------------------------------------------------------------

void GiftUpdater::AssignNextWeaponOnUI() {
    // One pass per entry of the order list at most, so a list without a usable weapon ends the
    // loop.
    const size_t passes = UserPrefs::GetProgressionRewardWeaponOrderAsList().size();
    for (size_t pass = 0; pass < passes; ++pass) {
        const std::optional<std::string> name = UserPrefs::GetUnlockableWeapon();
        if (!name) return;
        Engine::LogInfo("UNLOCKABLE " + *name);
        const std::optional<PlayerGunType> gun = WeaponNamed(*name);
        if (!gun || *gun == PlayerGunType::DesertEagle) {
            // The first weapon is owned from the start and never a gift.
            Log::InfoBold(this, "Not Found UI Weapon : " + *name);
            // The skip is made in the saved order rather than in a local index, so UnlockGift
            // later starts past this entry as well.
            UserPrefs::IncreaseWeaponOrder();
            continue;
        }
        if (Engine::Label* l = Text_NextWeapon.Get()) l->text = DisplayName(Tolvar::Core::EnumName(*gun));
        return;
    }
}

void GiftUpdater::Start() {
    if (SimpleSlider* s = GiftSlider.Get()) {
        // The bar starts at the amount before this gift step, and UpdateSlider animates on from
        // there.
        s->SetValue(UserPrefs::GetGiftSliderPercentage());
        s->IncludeVibration = IncludeVibration;
    }
    // Zero, also the fallback, makes UnlockGift show NotRewardedButtons; any other value shows
    // RewardedButtons.
    gunRewarded = UserPrefs::GetRemoteInt(Remote::gun_rewarded, 0);
}

void GiftUpdater::UpdateGift() {
    // A repeated message must not add the increment twice.
    if (updated_) return;
    updated_ = true;
    // The amount is settled before the animation starts; the bar only catches up with finalAmount.
    finalAmount = UserPrefs::UpdateGiftSliderPercentage(
        static_cast<float>(UserPrefs::GetRemoteInt(Remote::weapon_increment_amount, 25)));
    CallMethod([this] { UpdateSlider(); }, Globals::MenuTransitionSpeed * 0.5f);
}

void GiftUpdater::UpdateSlider() {
    SimpleSlider* slider = GiftSlider.Get();
    // Without a slider there is nothing to animate, but the outcome still has to follow.
    if (!slider) {
        SliderReached();
        return;
    }
    Engine::Ref<GiftUpdater> self(this);
    // Unscaled time keeps the bar moving while the game is slowed or stopped.
    Engine::Tweens::Float(slider->value(), finalAmount, SliderDuration * Globals::MenuTransitionSpeed,
                          [slider](float v) { slider->SetValue(v); })
        .SetTarget(slider)
        .SetUnscaledTime(true)
        .OnComplete([self] {
            if (self) self->SliderReached();
        });
}

void GiftUpdater::SliderReached() {
    settled_ = true;
    // The limit sits just below 1, so a sum that rounding leaves at 0.9999 still counts as full.
    if (finalAmount < 0.99f) {
        // Not full yet: the view closes and the sequence goes on to the claims.
        CallMethod([this] { Close(); }, Globals::MenuTransitionSpeed);
        return;
    }
    if (Engine::GameObject* fx = GiftBackGroundEffect.Get()) fx->SetActive(true);
    // With no weapon left to give, a full bar only closes the view.
    if (UserPrefs::IsAllWeaponsUnlocked()) {
        Close();
        return;
    }
    if (Engine::GameObject* o = GiftUnlocked_WeaponTextandButton.Get()) o->SetActive(true);
    if (SimpleSlider* s = GiftSlider.Get()) s->gameObject()->SetActive(false);
    UnlockGift();
}

void GiftUpdater::UnlockGift() {
    if (UserPrefs::IsAllWeaponsUnlocked()) return;
    WeaponUnlockUI* reveal = gameObject()->GetComponentInChildren<WeaponUnlockUI>(true);
    const size_t passes = UserPrefs::GetProgressionRewardWeaponOrderAsList().size();
    for (size_t pass = 0; pass < passes; ++pass) {
        const std::optional<std::string> name = UserPrefs::GetUnlockableWeapon();
        if (!name) return;
        const std::optional<PlayerGunType> gun = WeaponNamed(*name);
        if (!gun) Log::InfoBold(this, "WEAPON NOT FOUND AT ALL: " + *name);
        if (!gun || *gun == PlayerGunType::DesertEagle) {
            UserPrefs::IncreaseWeaponOrder();
            continue;
        }
        const bool shown = reveal && reveal->RevealUnlockedWeapon(*gun);
        // Kept in a field because the order moves on in the next step; the answers use this value
        // and do not read the order again.
        unlockedWeapon = *gun;
        UserPrefs::IncreaseWeaponOrder();
        if (shown) {
            // The remote value picks one of the two button sets and hides the other.
            if (Engine::GameObject* o = RewardedButtons.Get()) o->SetActive(gunRewarded != 0);
            if (Engine::GameObject* o = NotRewardedButtons.Get()) o->SetActive(gunRewarded == 0);
            if (Engine::GameObject* o = GiftToUnlock.Get()) o->SetActive(true);
            return;
        }
        Log::InfoBold(this, "WEAPON NOT FOUND IN UNLOCKABLE : " + std::string(Tolvar::Core::EnumName(*gun)));
        UserPrefs::IncreaseWeaponOrder();
    }
}

// With the order at 2, UnlockGift moves it to 3 and the step back here gives 2 again. The taken
// weapon has left the list by then, so 2 names the one that followed it.
void GiftUpdater::Own(PlayerGunType weapon) {
    UserPrefs::SetCurrentWeapon(weapon);
    UserPrefs::AddTo_Inventory_Weapon(weapon);
    UserPrefs::SetNewStoreItemWeapon(true);
    // The weapon now owned leaves the unlockable list, so one step back keeps the
    // order on the same place; never below 0, where the next gift would wrap to
    // the end of the list.
    if (UserPrefs::GetNewWeaponOrder() > 0) UserPrefs::DecreaseWeaponOrder();
    Close();
}

void GiftUpdater::TakeGift() {
    // There is nothing to take until UnlockGift has chosen a weapon.
    if (answered_ || !unlockedWeapon) return;
    answered_ = true;
    Own(*unlockedWeapon);
    // In the new store the weapon page opens here once the item store exists.
}

void GiftUpdater::TakeGiftRewarded() {
    if (answered_ || adPending_ || !unlockedWeapon) return;
    adPending_ = true;
    // The block lasts half a second, enough to swallow a double tap; after that a video that
    // brought no reward can be asked for again.
    CallMethod([this] { adPending_ = false; }, 0.5f);
    ADManager::Instance()->ShowRewardAds(WhileAlive(this, [this] {
        // Tested again because NoThanks or an earlier video may have answered while this one ran.
        if (answered_) return;
        answered_ = true;
        if (GameManager* gm = GameManager::Instance()) gm->GunRewardedWatched = true;
        Quillon::Event("gun_rewarded_clicked", UserPrefs::CurrentLevelNumber());
        Own(*unlockedWeapon);
    }));
}

void GiftUpdater::NoThanks() {
    if (answered_) return;
    answered_ = true;
    // The order stays where the unlock left it: the declined weapon comes round again.
    Close();
}

void GiftUpdater::Close() { HideView(&UIManager::Toggle_GiftOpen); }

// True means the name is known, even if a guard then ignored the request.
bool GiftUpdater::OnMessage(const std::string& name, const std::any& /*arg*/) {
    if (name == "UpdateGift") UpdateGift();
    else if (name == "TakeGift") TakeGift();
    else if (name == "TakeGiftRewarded") TakeGiftRewarded();
    else if (name == "NoThanks") NoThanks();
    else return false;
    return true;
}

// --- New skin ----------------------------------------------------------------------------------------

void PlayerUnlockUI::UnlockPlayer(PlayerType type) {
    // Has to run before TakeCharacter, which gives whichever type is stored here.
    playerType = type;
    const std::string_view name = Tolvar::Core::EnumName(type);
    for (const auto& ref : PlayerSkins)
        if (Engine::GameObject* o = ref.Get()) o->SetActive(o->name() == name);
    if (Engine::Label* l = Text_SkinName.Get()) l->text = DisplayName(name);
}

void PlayerUnlockUI::TakeCharacter() {
    // isTaken is set in the reward callback, not here, so a video without a reward leaves the
    // offer open.
    if (isTaken || adPending_) return;
    adPending_ = true;
    CallMethod([this] { adPending_ = false; }, 0.5f);
    ADManager::Instance()->ShowRewardAds(WhileAlive(this, [this] {
        if (isTaken) return;
        isTaken = true;
        const std::string name(Tolvar::Core::EnumName(playerType));
        UserPrefs::SetNewStoreItemSkin(true);
        UserPrefs::AddTo_PlayerSkin_Inventory(playerType);
        UserPrefs::SetSelectedChar(name);
        Quillon::Event("skin_rewarded", UserPrefs::CurrentLevelNumber());
        // The view stays for 1.5 seconds after the reward before it is hidden.
        CallMethod([] { HideView(&UIManager::Toggle_CharacterNew); }, 1.5f);
    }));
}

void PlayerUnlockUI::NoThanks() {
    if (isTaken) return;
    // The flag stands for any answer, not just a taken skin: a reward arriving after a refusal is
    // ignored.
    isTaken = true;
    // A refusal moves the skin order on, whereas TakeCharacter does not touch it.
    UserPrefs::IncreaseCharUnlockOrder();
    HideView(&UIManager::Toggle_CharacterNew);
}

bool PlayerUnlockUI::OnMessage(const std::string& name, const std::any& /*arg*/) {
    if (name == "TakeCharacter") TakeCharacter();
    else if (name == "NoThanks") NoThanks();
    else return false;
    return true;
}

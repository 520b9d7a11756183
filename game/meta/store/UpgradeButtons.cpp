/*
 * Runs the three upgrade buttons (ammo, dodge time, income), each showing either a price face or a
 * rewarded video face. A tap handled by Buy is paid with money when there is enough, and otherwise
 * goes to Rewarded if the video face is up. Both ways raise the level in the profile, hand the new
 * value to the running player and redraw all three buttons. The redraw goes through UpdateAllIdle
 * to UpdateTexts, which picks the face from level, cap and money, and asks UpdateUpgradeLogic when
 * money is short. Start has to run first, because it reads the remote mode that choice depends on.
 */
#include "game/meta/store/UpgradeButtons.h"

#include "core/util/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/AudioController.h"
#include "game/services/LocalizationController.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(UpgradeButtons, "UpgradeButtons",
    field(&UpgradeButtons::buttonUpgradeAmmo, "buttonUpgradeAmmo"),
    field(&UpgradeButtons::buttonUpgradeDodgeTime, "buttonUpgradeDodgeTime"),
    field(&UpgradeButtons::buttonUpgradeIncome, "buttonUpgradeIncome"),
    field(&UpgradeButtons::goUpgradeAmmoPrice, "goUpgradeAmmoPrice"),
    field(&UpgradeButtons::goUpgradeAmmoRewarded, "goUpgradeAmmoRewarded"),
    field(&UpgradeButtons::goUpgradeDodgeTimePrice, "goUpgradeDodgeTimePrice"),
    field(&UpgradeButtons::goUpgradeDodgeTimeRewarded, "goUpgradeDodgeTimeRewarded"),
    field(&UpgradeButtons::goUpgradeIncomePrice, "goUpgradeIncomePrice"),
    field(&UpgradeButtons::goUpgradeIncomeRewarded, "goUpgradeIncomeRewarded"),
    field(&UpgradeButtons::Text_AmmoLevel, "Text_AmmoLevel"),
    field(&UpgradeButtons::Text_AmmoPrice, "Text_AmmoPrice"),
    field(&UpgradeButtons::Text_DodgeTimeLevel, "Text_DodgeTimeLevel"),
    field(&UpgradeButtons::Text_DodgeTimePrice, "Text_DodgeTimePrice"),
    field(&UpgradeButtons::Text_DodgeTimeAmount, "Text_DodgeTimeAmount"),
    field(&UpgradeButtons::Text_IncomeLevel, "Text_IncomeLevel"),
    field(&UpgradeButtons::Text_IncomePrice, "Text_IncomePrice"))

namespace {
// Takes null, so a face that is not wired up is skipped.
void SetActive(Engine::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
} // namespace

// --- prices and levels --------------------------------------------------------------------

int UpgradeButtons::Price(UpgradeKind kind) {
    switch (kind) {
    case UpgradeKind::Ammo: return UserPrefs::GetCurrentAmmoPrice();
    case UpgradeKind::Dodge: return UserPrefs::GetCurrentDodgePrice();
    case UpgradeKind::Income: return UserPrefs::GetCurrentIncomePrice();
    }
    return 0;
}

int UpgradeButtons::Level(UpgradeKind kind) {
    switch (kind) {
    case UpgradeKind::Ammo: return UserPrefs::GetIdleAmmoLevel();
    case UpgradeKind::Dodge: return UserPrefs::GetIdleDodgeTimeLevel();
    case UpgradeKind::Income: return UserPrefs::GetIdleIncomeLevel();
    }
    return 0;
}

// The cap on the stored level: an upgrade can be bought while Level is below it, so a cap of 10
// allows ten raises, from level 0 to 10.
int UpgradeButtons::TotalLevel(UpgradeKind kind) {
    switch (kind) {
    case UpgradeKind::Ammo: return UserPrefs::GetEconomy_Ammo_TotalLevel();
    case UpgradeKind::Dodge: return UserPrefs::GetEconomy_Dodge_TotalLevel();
    case UpgradeKind::Income: return UserPrefs::GetEconomy_Income_TotalLevel();
    }
    return 0;
}

// Completes the transaction id in Buy, for example "upgradecost_ammo".
const char* UpgradeButtons::Name(UpgradeKind kind) {
    switch (kind) {
    case UpgradeKind::Ammo: return "ammo";
    case UpgradeKind::Dodge: return "dodge";
    case UpgradeKind::Income: return "income";
    }
    return "";
}

namespace {
// Does not check the cap itself; Buy and the offer's check in Rewarded do that beforehand. It runs
// inside Store::Purchase or Store::Grant, so a failed save takes the raise back too.
void RaiseLevel(UpgradeKind kind) {
    switch (kind) {
    case UpgradeKind::Ammo: UserPrefs::IncrementIdleAmmoLevel(); break;
    case UpgradeKind::Dodge: UserPrefs::IncrementIdleDodgeTimeLevel(); break;
    case UpgradeKind::Income: UserPrefs::IncrementIdleIncomeLevel(); break;
    }
}
const char* PaidEvent(UpgradeKind kind) {
    switch (kind) {
    case UpgradeKind::Ammo: return "Incremental_Ammo";
    case UpgradeKind::Dodge: return "Incremental_DodgeTime";
    case UpgradeKind::Income: return "Incremental_Income";
    }
    return "";
}
const char* RewardedEvent(UpgradeKind kind) {
    switch (kind) {
    case UpgradeKind::Ammo: return "ammo_upgrade_rewarded";
    case UpgradeKind::Dodge: return "dodge_upgrade_rewarded";
    case UpgradeKind::Income: return "income_upgrade_rewarded";
    }
    return "";
}
} // namespace

// Gathers one upgrade's widgets so the rest of the code can treat the three alike. Only dodge time
// has an amount label; the others pass null there. The last entry points at the member counter
// itself, so raising it through the returned copy changes the real count.
UpgradeButtons::Parts UpgradeButtons::PartsOf(UpgradeKind kind) {
    switch (kind) {
    case UpgradeKind::Ammo:
        return {buttonUpgradeAmmo.Get(), goUpgradeAmmoPrice.Get(), goUpgradeAmmoRewarded.Get(), Text_AmmoLevel.Get(),
                Text_AmmoPrice.Get(), nullptr, &incrementalAmmoRewarded};
    case UpgradeKind::Dodge:
        return {buttonUpgradeDodgeTime.Get(), goUpgradeDodgeTimePrice.Get(), goUpgradeDodgeTimeRewarded.Get(),
                Text_DodgeTimeLevel.Get(), Text_DodgeTimePrice.Get(), Text_DodgeTimeAmount.Get(),
                &incrementalDodgeRewarded};
    case UpgradeKind::Income:
        return {buttonUpgradeIncome.Get(), goUpgradeIncomePrice.Get(), goUpgradeIncomeRewarded.Get(),
                Text_IncomeLevel.Get(), Text_IncomePrice.Get(), nullptr, &incrementalIncomeRewarded};
    }
    // An unknown kind gets null pointers, the counter included. UpdateTexts still does not read
    // that counter, because Level and TotalLevel are both 0 for such a kind and it takes the FULL
    // branch.
    return {};
}

Engine::Button* UpgradeButtons::ButtonOf(UpgradeKind kind) const { return PartsOf(kind).button; }

// Asks for the hierarchy, not the face's own flag: under a hidden parent the face counts as not
// shown, and a video ending then pays nothing.
bool UpgradeButtons::ShowsRewardedFace(UpgradeKind kind) const {
    const Parts p = PartsOf(kind);
    return p.rewarded && p.rewarded->activeInHierarchy();
}

bool UpgradeButtons::ShowsPriceFace(UpgradeKind kind) const {
    const Parts p = PartsOf(kind);
    return p.price && p.price->activeInHierarchy();
}

// --- the faces ----------------------------------------------------------------------------

void UpgradeButtons::Start() {
    // The counters restart with the component, so in mode 1 each upgrade can offer a video again
    // after every Start.
    incrementalAmmoRewarded = incrementalDodgeRewarded = incrementalIncomeRewarded = 0;
    new_rewarded_logic = UserPrefs::GetRemoteInt(Remote::new_rewarded_logic, 0);
    UpdateAllIdle(false, false, false);
}

void UpgradeButtons::UpdateAllIdle(bool forIncome, bool forDodgeTime, bool forAmmo) {
    // Felt only after a purchase. Start and the video path pass false three times; the video path
    // plays its own haptic with the sound.
    if (forIncome || forDodgeTime || forAmmo) AudioController::Haptic(HapticType::SoftImpact);
    UpdateIncomeTexts(forIncome);
    UpdateDodgeTimeTexts(forDodgeTime);
    UpdateAmmoTexts(forAmmo);
}

// Redraws one button from the profile. `spent` is true only for the upgrade just bought with
// money, and matters only in mode 0 of UpdateUpgradeLogic.
void UpgradeButtons::UpdateTexts(UpgradeKind kind, bool spent) {
    const Parts p = PartsOf(kind);
    const int level = Level(kind);
    const int price = Price(kind);
    const int total = TotalLevel(kind);
    // The stored level counts from 0 and is shown from 1, so a new profile at level 0 reads as
    // level 1.
    if (p.level) p.level->text = LocalizationController::LEVEL() + " " + std::to_string(level + 1);
    if (level < total) {
        if (p.priceText) p.priceText->text = std::to_string(price);
        // With an initial 2, an increment of 1 and a stored level of 3, the amount is 2 + 1 * 4 =
        // 6, matching the shown level 4.
        if (p.total)
            p.total->text = std::to_string(UserPrefs::GetDodgeInitial() + UserPrefs::GetDodgeIncrementAmount() * (level + 1)) +
                            " " + LocalizationController::SEC();
        if (UserPrefs::GetMoney() < price) {
            UpdateUpgradeLogic(spent, *p.rewardedCount, p.button, p.price, p.rewarded);
        } else if (!p.button || p.button->interactable) {
            // Affordable again (a video's level, money from elsewhere): the price face is what a tap does.
            SetActive(p.price, true);
            SetActive(p.rewarded, false);
        }
        return;
    }
    // At the cap the price label carries the word FULL, so the price face must be the visible one.
    if (p.button) p.button->interactable = false;
    if (p.priceText) p.priceText->text = LocalizationController::FULL();
    if (p.total) p.total->text = LocalizationController::FULL();
    SetActive(p.price, true);
    SetActive(p.rewarded, false);
    UpdateButtonForGrayscale(p.button);
}

// Decides what an upgrade that is too expensive shows. Mode 0 offers a video only on the button
// just bought, and only if no upgrade is affordable any more: with 30 left and prices 50, 60 and
// 70 that button turns to video and the other two are disabled, while with 55 left it is disabled
// as well. Mode 1 offers one until a video has been rewarded for that upgrade. Any other mode
// always offers one.
void UpgradeButtons::UpdateUpgradeLogic(bool isSpentForThis, int incremental, Engine::Button* button,
                                        Engine::GameObject* priceFace, Engine::GameObject* rewardedFace) {
    Log::Info(this, "Updating upgrade logic!");
    const bool rewarded = (new_rewarded_logic == 0 && isSpentForThis && !CanStillSpendMoney()) ||
                          (new_rewarded_logic == 1 && incremental <= 0) ||
                          (new_rewarded_logic != 0 && new_rewarded_logic != 1);
    if (rewarded) {
        SetActive(priceFace, false);
        SetActive(rewardedFace, true);
        return;
    }
    if (button) button->interactable = false;
    SetActive(priceFace, true);
    SetActive(rewardedFace, false);
    UpdateButtonForGrayscale(button);
}

void UpgradeButtons::UpdateButtonForGrayscale(Engine::Button* button) {
    if (!button) return;
    for (Engine::UIEffect* e : button->gameObject()->GetComponentsInChildren<Engine::UIEffect>(true)) e->effectFactor = 1.0f;
}

// True when the money covers at least one of the three prices, an exact match included.
bool UpgradeButtons::CanStillSpendMoney() {
    const int64_t money = UserPrefs::GetMoney();
    // Price grows by a fixed step: initial 100, level 3 and step 50 give 250. Widening before the
    // multiplication keeps a large level times step from overflowing int.
    auto linear = [](int initial, int level, int step) {
        return static_cast<int64_t>(initial) + static_cast<int64_t>(level) * step;
    };
    return money >= linear(UserPrefs::GetEconomy_Ammo_InitialPrice(), UserPrefs::GetIdleAmmoLevel(),
                           UserPrefs::GetEconomy_Ammo_Increase_Amount()) ||
           money >= linear(UserPrefs::GetEconomy_Dodge_InitialPrice(), UserPrefs::GetIdleDodgeTimeLevel(),
                           UserPrefs::GetEconomy_Dodge_Increase_Amount()) ||
           money >= linear(UserPrefs::GetEconomy_Income_InitialPrice(), UserPrefs::GetIdleIncomeLevel(),
                           UserPrefs::GetEconomy_Income_Increase_Amount());
}

// --- buying -------------------------------------------------------------------------------

void UpgradeButtons::Apply(UpgradeKind kind) {
    // The level is already in the profile; this makes the live gun or body pick it up. Without a
    // player in the scene nothing happens, and income has nothing to refresh here.
    if (kind == UpgradeKind::Ammo) {
        if (PlayerController* player = PlayerController::Instance())
            if (Gun* gun = player->CurrentGun()) gun->UpdateMagazineCount();
    } else if (kind == UpgradeKind::Dodge) {
        if (BodyController* body = BodyController::Instance()) body->UpdateDodgeTime();
    }
}

// Money comes first: even with the video face up, a player who can pay is charged and sees no
// video.
void UpgradeButtons::Buy(UpgradeKind kind) {
    // A button at FULL is disabled; a message from elsewhere still buys nothing past the cap.
    if (Level(kind) >= TotalLevel(kind)) return;
    // Read before the purchase, since the raise can change what Price returns and the transaction
    // must report what was paid.
    const int price = Price(kind);
    if (UserPrefs::GetMoney() >= price) {
        // On failure the profile is back as it was, so no event, sound or redraw follows.
        if (!Store::Purchase(price, [kind] { RaiseLevel(kind); })) return;
        // Read after the raise, so the events carry the new level.
        const int level = Level(kind);
        Quillon::Event(PaidEvent(kind), level);
        Quillon::Transaction("money", level, price, UserPrefs::GetMoney(), std::string("upgradecost_") + Name(kind));
        Log::Info(this, std::string("Upgrade bought: ") + Name(kind) + " level " + std::to_string(level));
        AudioController::Play(&AudioController::ButtonClick);
        UpdateAllIdle(kind == UpgradeKind::Income, kind == UpgradeKind::Dodge, kind == UpgradeKind::Ammo);
        Apply(kind);
        return;
    }
    if (ShowsRewardedFace(kind)) Rewarded(kind);
}

void UpgradeButtons::Rewarded(UpgradeKind kind) {
    // Each upgrade has its own offer, indexed by the enum's value, so that value must stay within
    // offers_.
    const size_t k = static_cast<size_t>(kind);
    // The result can be ignored: when no video starts, nothing has changed and the face stays up
    // for another tap. Show tests that this object still exists before it calls either lambda,
    // which makes their use of `this` valid.
    offers_[k].Show(
        this,
        // Still open when the video ends: the face is up and the cap not reached meanwhile.
        [this, kind] { return ShowsRewardedFace(kind) && Level(kind) < TotalLevel(kind); },
        [this, kind] {
            // If the save fails the counter stays as it was, so in mode 1 the video is still on
            // offer.
            if (!Store::Grant([kind] { RaiseLevel(kind); })) return;
            // Must precede the redraw below: in mode 1 a count of 1 is what takes the video face
            // away.
            ++*PartsOf(kind).rewardedCount;
            isIncrementalRewardedWatched = true;
            Quillon::Event(RewardedEvent(kind), Level(kind));
            AudioController::Play(&AudioController::ButtonClick, HapticType::Success);
            Apply(kind);
            UpdateAllIdle(false, false, false);
        });
}

// The argument is ignored. False means the name is not one of the three and was not handled here.
bool UpgradeButtons::OnMessage(const std::string& name, const std::any&) {
    if (name == "IncreaseAmmoLevel") IncreaseAmmoLevel();
    else if (name == "IncreaseDodgeTimeLevel") IncreaseDodgeTimeLevel();
    else if (name == "IncreaseIncomeLevel") IncreaseIncomeLevel();
    else return false;
    return true;
}

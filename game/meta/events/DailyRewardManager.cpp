/*
 * The track's state lives in UserPrefs: a reward order, a separate coin order and the date of the
 * last claim. Start reads the remote lists, marks the days already taken and opens the popup if a
 * claim waits; otherwise Update counts down and switches to claimable when the local date moves
 * on. OpenRewardPopUp previews the current reward, and ClaimDailyReward grants it, advances the
 * order and saves the date. The static rules take their dates and clock as arguments, and the
 * const overloads feed them the device's own. claimable_ is a cached answer for Update and the
 * buttons, while opening and claiming ask the date again.
 */
#include "game/meta/events/DailyRewardManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/util/Enumeration.h"
#include "core/util/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/GameTypes.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/meta/events/EventMoney.h"
#include "game/persistence/DateText.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/Quillon.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(DailyRewardButtonUI, "DailyRewardButtonUI",
    field(&DailyRewardButtonUI::reward, "reward"),
    field(&DailyRewardButtonUI::rewardName, "rewardName"),
    field(&DailyRewardButtonUI::icon, "icon"),
    field(&DailyRewardButtonUI::isClaimed, "isClaimed"))

EVADE_REGISTER_COMPONENT(DailyRewardManager, "DailyRewardManager",
    field(&DailyRewardManager::dayButtonList, "dayButtonList"),
    field(&DailyRewardManager::dailyLogin_UI, "dailyLogin_UI"),
    field(&DailyRewardManager::dailyLoginDays_UI, "dailyLoginDays_UI"),
    field(&DailyRewardManager::dailyLoginReward_UI, "dailyLoginReward_UI"),
    field(&DailyRewardManager::claimButton, "claimButton"),
    field(&DailyRewardManager::countdownButton, "countdownButton"),
    field(&DailyRewardManager::countDownText, "countDownText"),
    field(&DailyRewardManager::rewardHatIcon, "rewardHatIcon"),
    field(&DailyRewardManager::rewardSkinIcon, "rewardSkinIcon"),
    field(&DailyRewardManager::rewardGunIcon, "rewardGunIcon"),
    field(&DailyRewardManager::rewardCoinIcon, "rewardCoinIcon"),
    field(&DailyRewardManager::rewardUI_Name, "rewardUI_Name"),
    field(&DailyRewardManager::moneyText, "moneyText"),
    field(&DailyRewardManager::menuButton, "menuButton"),
    field(&DailyRewardManager::ExclamationImage, "ExclamationImage"))

namespace {

void SetActive(const Engine::Ref<Engine::GameObject>& ref, bool on) {
    if (Engine::GameObject* go = ref.Get()) go->SetActive(on);
}

// Seconds in a 24-hour day, used as the upper limit of an ordinary wait.
constexpr double kDay = 86400.0;

} // namespace

// --- one day of the track ---------------------------------------------------------------------------

void DailyRewardButtonUI::Start() {
    if (isClaimed) SetDayAsClaimed();
}

void DailyRewardButtonUI::SetDayAsClaimed() {
    // Sets the flag as well as the mark, so the result is the same whether the manager calls this
    // before or after the button's own Start.
    isClaimed = true;
    Engine::Transform* t = transform();
    if (t && t->childCount() > 1) t->GetChild(1)->gameObject()->SetActive(true);
}

void DailyRewardButtonUI::ShowKind(const std::string& kind) {
    reward = kind;
    const Engine::GameObject* holder = icon.Get();
    if (!holder) return;
    Engine::Transform* t = holder->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        Engine::GameObject* child = t->GetChild(i)->gameObject();
        // Exact, case-sensitive match: the one child with the kind's name is switched on and the
        // others off, which also clears an icon shown earlier.
        child->SetActive(child->name() == kind);
    }
}

// --- rules ----------------------------------------------------------------------------------------------

bool DailyRewardManager::IsClaimable(const Engine::DateTime& todayMidnight,
                                     const std::optional<Engine::DateTime>& lastClaim) {
    // With no stored claim the first reward is open at once. Otherwise, after a claim on 10 March,
    // the 10th gives 0 days and is refused, the 11th gives 1 and is open, and a clock set back to
    // the 9th gives -1 and is refused.
    if (!lastClaim) return true;
    return DateText::DaysBetween(*lastClaim, todayMidnight) > 0;
}

double DailyRewardManager::SecondsToNextClaim(double nowUnix, const std::optional<Engine::DateTime>& lastClaim,
                                              const LocalToUnix& localToUnix) {
    if (!lastClaim) return 0.0;
    Engine::DateTime day = *lastClaim;
    // The stored date may carry a time of day; without clearing it the next claim would open at
    // that hour instead of midnight.
    day.hour = day.minute = day.second = day.millisecond = 0;
    const std::optional<double> claimDay = localToUnix(day);
    // The day is added on the calendar before converting to Unix time, so a 23-hour or 25-hour day
    // ends at its true midnight. Adding 86400 seconds would miss it by an hour.
    const std::optional<double> next = localToUnix(DateText::AddDays(day, 1));
    if (!next) return 0.0;
    // Claimed on 10 March and asked at 21:30 that day, this gives 9000 seconds; once midnight has
    // passed it would go negative and is held at 0.
    const double left = std::max(0.0, *next - nowUnix);
    // A clock set back before the claim's day waits for the day after the claim;
    // otherwise the wait is what is left of today, a day at most.
    if (claimDay && nowUnix < *claimDay) return left;
    return std::min(left, kDay);
}

std::string DailyRewardManager::CountdownText(double seconds) {
    // Fractions are dropped and negatives become 0, so 9000.7 reads "02:30:00". Hours are not
    // folded into days: 60 hours reads "60:00:00".
    const long long s = std::max(0LL, static_cast<long long>(std::floor(seconds)));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60);
    return text;
}

std::string DailyRewardManager::RewardAt(const std::vector<std::string>& list, int k) {
    if (list.empty()) return {};
    const int n = static_cast<int>(list.size());
    // In C++ the remainder of a negative number is negative, so n is added and the remainder taken
    // again. With seven entries, k = 9 gives index 2 and k = -1 gives index 6.
    return list[((k % n) + n) % n];
}

// An empty result, when the stored text does not parse as a date, is treated by the rules as never
// claimed.
std::optional<Engine::DateTime> DailyRewardManager::LastClaim() {
    return DateText::Parse(UserPrefs::GetLastDayOfDailyRewardClaimed());
}

bool DailyRewardManager::IsClaimable() const { return IsClaimable(DateText::TodayMidnight(), LastClaim()); }

std::string DailyRewardManager::CountdownText() const {
    const double left = SecondsToNextClaim(Engine::WallClock().UnixSeconds(), LastClaim(),
                                           [](const Engine::DateTime& d) { return Engine::LocalTimeToUnix(d); });
    return CountdownText(left);
}

// --- life ------------------------------------------------------------------------------------------------

void DailyRewardManager::Start() {
    if (!UserPrefs::GetGetDailyLoginIsOn()) {
        // The feature is off: no button, no popup.
        SetActive(menuButton, false);
        if (Engine::View* v = dailyLogin_UI.Get()) v->HideQuietly();
        SetEnabled(false);
        return;
    }
    SetActive(menuButton, true);
    dailyRewardCoinList = UserPrefs::GetAsList(UserPrefs::GetDailyLoginReward_Coin(), ",");
    claimable_ = IsClaimable();
    if (claimable_) {
        SetRewardAsClaimable();
        if (Engine::View* v = dailyLogin_UI.Get()) v->Show();
        Quillon::Event("daily_login_popup_appeared", LevelManager::LevelNoOfThisRun());
        SetActive(ExclamationImage, true);
    } else {
        // Relies on claimable_ having been set to false just above, as it hides a visible popup
        // only in that case.
        SetRewardAsNonclaimable();
        SetActive(ExclamationImage, false);
    }
    Log::Info(this, "DATE TIME: " + DateText::Format(DateText::TodayMidnight()));
    Log::Info(this, "DATE TIME: " + UserPrefs::GetLastDayOfDailyRewardClaimed());
    dailyRewardList = UserPrefs::GetAsList(UserPrefs::GetDailyLoginReward_Order(), ",");
    const int order = UserPrefs::GetDailyLogin_RewardOrder();
    for (size_t i = 0; i < dayButtonList.size(); ++i) {
        DailyRewardButtonUI* day = dayButtonList[i].Get();
        if (!day) continue;
        day->ShowKind(RewardAt(dailyRewardList, static_cast<int>(i)));
        // The order is the index of the next reward: with 3 stored, days 0, 1 and 2 get the mark
        // and day 3 is the one waiting.
        if (static_cast<int>(i) < order) day->SetDayAsClaimed();
    }
}

void DailyRewardManager::Update() {
    // Once a claim waits there is nothing to count down, so the stored date is not read and parsed
    // every frame. ClaimDailyReward clears the flag, and this check starts working again.
    if (claimable_) return;
    if (IsClaimable()) {
        // Midnight came while the game ran: today's reward waits now.
        claimable_ = true;
        SetRewardAsClaimable();
        SetActive(ExclamationImage, true);
        return;
    }
    if (Engine::Label* l = countDownText.Get()) l->text = CountdownText();
}

// Paired with OnDisable, so the store page's slot does not go on pointing at a disabled manager.
void DailyRewardManager::OnEnable() { DailyLoginSlot::Install(this); }
void DailyRewardManager::OnDisable() { DailyLoginSlot::Remove(this); }

// The store's page hosts no copy of the track: it opens the popup over itself and
// closes it with itself, so one set of buttons claims and counts down.
void DailyRewardManager::Opened(Engine::GameObject*) { Show_DailyLoginPopUp(); }
void DailyRewardManager::Closed(Engine::GameObject*) { Close_DailyLoginPopUp(); }

void DailyRewardManager::Show_DailyLoginPopUp() {
    if (Engine::View* v = dailyLogin_UI.Get()) v->Show();
    Quillon::Event("daily_login_button_touched", LevelManager::LevelNoOfThisRun());
}

void DailyRewardManager::Close_DailyLoginPopUp() {
    if (Engine::View* v = dailyLogin_UI.Get()) v->Hide();
}

// Also hides the popup when it is open. ClaimDailyReward switches the buttons itself instead of
// calling this, so the popup stays up and shows the countdown after a claim.
void DailyRewardManager::SetRewardAsNonclaimable() {
    if (Engine::View* v = dailyLogin_UI.Get(); v && v->IsVisible() && !claimable_) v->Hide();
    SetActive(claimButton, false);
    SetActive(countdownButton, true);
    if (Engine::Label* l = countDownText.Get()) l->text = CountdownText();
}

// Changes only the buttons; callers set claimable_ themselves.
void DailyRewardManager::SetRewardAsClaimable() {
    SetActive(claimButton, true);
    SetActive(countdownButton, false);
}

void DailyRewardManager::OpenRewardPopUp() {
    // Asks the date, not claimable_, so the preview follows the same rule as the claim. Nothing is
    // granted or saved here: the page shows what ClaimDailyReward would give for the same stored
    // order.
    if (!IsClaimable()) return;
    SetActive(dailyLoginDays_UI, false);
    SetActive(dailyLoginReward_UI, true);
    const std::string kind = RewardAt(dailyRewardList, UserPrefs::GetDailyLogin_RewardOrder());
    Log::Info(this, "reward type: " + kind);
    SetActive(rewardHatIcon, kind == "Hat");
    SetActive(rewardSkinIcon, kind == "Skin");
    SetActive(rewardGunIcon, kind == "Gun");
    SetActive(rewardCoinIcon, kind == "Coin");
    // Stays empty for coins and unknown kinds; a coin reward is shown by its amount in moneyText
    // instead.
    std::string name;
    if (kind == "Hat") name = UserPrefs::GetDailyLoginReward_Hat();
    else if (kind == "Skin") name = UserPrefs::GetDailyLoginReward_Skin();
    else if (kind == "Gun") name = UserPrefs::GetDailyLoginReward_Weapon();
    if (Engine::Label* l = rewardUI_Name.Get()) l->text = name;
    if (Engine::Label* l = moneyText.Get()) l->text = kind == "Coin" ? RewardAt(dailyRewardCoinList, UserPrefs::GetDailyLogin_RewardCoinOrder()) : "";
    // moneyText is tested before it is dereferenced, so a popup without that label passes through.
    if (Engine::GameObject* m = moneyText.Get() ? moneyText->gameObject() : nullptr) m->SetActive(kind == "Coin");
}

bool DailyRewardManager::ClaimDailyReward() {
    if (!IsClaimable()) {
        Log::Warning(this, "No daily reward waits today: the claim is refused");
        return false;
    }
    // A host page can claim through this method directly, so the lists are loaded here if they
    // have not been filled yet.
    if (dailyRewardList.empty()) dailyRewardList = UserPrefs::GetAsList(UserPrefs::GetDailyLoginReward_Order(), ",");
    if (dailyRewardCoinList.empty())
        dailyRewardCoinList = UserPrefs::GetAsList(UserPrefs::GetDailyLoginReward_Coin(), ",");
    // Read once, before the order goes up: the event, the grant and the claimed mark must all
    // refer to the same day.
    const int k = UserPrefs::GetDailyLogin_RewardOrder();
    Quillon::Event("daily_login_prize_claimed", LevelManager::LevelNoOfThisRun(), Params::New().Set("prize name", k));
    Log::Info(this, "login order: " + std::to_string(k));
    // The reward first: the order and the date are saved after it, so a quit in
    // between can at worst give the day again, never take it without paying.
    Grant(RewardAt(dailyRewardList, k));
    // k is not wrapped here, unlike in RewardAt: an order past the last button still grants a
    // reward but has no day to mark.
    if (k >= 0 && k < static_cast<int>(dayButtonList.size()))
        if (DailyRewardButtonUI* day = dayButtonList[k].Get()) day->SetDayAsClaimed();
    UserPrefs::IncreaseDailyLogin_RewardOrder();
    Log::Info(this, "login order: " + std::to_string(UserPrefs::GetDailyLogin_RewardOrder()));
    // This date is what closes the claim: until it is saved, IsClaimable still answers true and
    // another call would grant again.
    UserPrefs::SetLastDayOfDailyRewardClaimed();
    // Lets Update resume the countdown and watch for the next midnight.
    claimable_ = false;
    SetActive(claimButton, false);
    SetActive(countdownButton, true);
    SetActive(ExclamationImage, false);
    if (Engine::Label* l = countDownText.Get()) l->text = CountdownText();
    SetActive(dailyLoginDays_UI, true);
    SetActive(dailyLoginReward_UI, false);
    return true;
}

// For a hat, skin or gun the order is the same: turn the configured name into its enum value, add
// it to the inventory, select it, then refresh the player. A name that matches no value is logged
// and leaves inventory and selection untouched. Without a player in the scene only the saved
// choice changes.
void DailyRewardManager::Grant(const std::string& kind) {
    PlayerController* player = PlayerController::Instance();
    if (kind == "Hat") {
        const auto hat = Tolvar::Core::Enumeration<HatType>::GetEnum(UserPrefs::GetDailyLoginReward_Hat());
        if (!hat) return Log::Warning(this, "The daily hat \"" + UserPrefs::GetDailyLoginReward_Hat() + "\" is no hat");
        UserPrefs::AddTo_PlayerHat_Inventory(*hat);
        UserPrefs::SetPlayerHat(*hat);
        if (player) player->SetHat();
    } else if (kind == "Skin") {
        const std::string name = UserPrefs::GetDailyLoginReward_Skin();
        const auto skin = Tolvar::Core::Enumeration<PlayerType>::GetEnum(name);
        if (!skin) return Log::Warning(this, "The daily skin \"" + name + "\" is no skin");
        UserPrefs::AddTo_PlayerSkin_Inventory(*skin);
        UserPrefs::SetSelectedChar(std::string(Tolvar::Core::EnumName(*skin)));
        if (player) player->SetPlayerType();
    } else if (kind == "Gun") {
        const auto gun = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(UserPrefs::GetDailyLoginReward_Weapon());
        if (!gun)
            return Log::Warning(this, "The daily weapon \"" + UserPrefs::GetDailyLoginReward_Weapon() + "\" is no weapon");
        UserPrefs::AddTo_Inventory_Weapon(*gun);
        UserPrefs::SetCurrentWeapon(*gun);
        if (player) player->EquipCurrentGun();
    } else if (kind == "Coin") {
        // Coins have their own order, which counts coin days only. On a track of Coin, Hat, Coin
        // with amounts 100 and 200, day 0 pays 100, the hat leaves the coin order at 1, and day 2
        // pays 200.
        const int order = UserPrefs::GetDailyLogin_RewardCoinOrder();
        const std::string entry = RewardAt(dailyRewardCoinList, order);
        int amount = 0;
        const char* first = entry.c_str();
        char* end = nullptr;
        const long v = std::strtol(first, &end, 10);
        // The whole entry must be a number from 0 to 100000000: "250" passes, "250x" stops at the
        // x, and an empty entry reads no digits. A number too big for long comes back from strtol
        // as its largest value, which the upper limit refuses, so the cast below always fits an
        // int.
        if (end == first || *end != '\0' || v < 0 || v > 100000000) {
            Log::Warning(this, "The daily coin amount \"" + entry + "\" is no amount: nothing is credited");
        } else {
            amount = static_cast<int>(v);
            PayEventMoney(amount);
        }
        // Moves on even when the amount was refused, so the next coin day reads the following
        // entry instead of meeting the same one again.
        UserPrefs::IncreaseDailyLogin_RewardCoinOrder();
    } else {
        Log::Warning(this, "The daily reward \"" + kind + "\" is no kind of reward: nothing is given");
    }
}

// True means the name was recognised, not that anything was granted: ClaimDailyReward's own result
// is dropped here.
bool DailyRewardManager::OnMessage(const std::string& name, const std::any&) {
    if (name == "Show_DailyLoginPopUp") Show_DailyLoginPopUp();
    else if (name == "Close_DailyLoginPopUp") Close_DailyLoginPopUp();
    else if (name == "OpenRewardPopUp") OpenRewardPopUp();
    else if (name == "ClaimDailyReward") ClaimDailyReward();
    else return false;
    return true;
}

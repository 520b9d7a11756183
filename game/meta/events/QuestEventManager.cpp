/*
 * Sets a row of goals counted in kills, dodges or headshots and pays a prize for each one reached,
 * with the weekday choosing which count matters. Start loads today's quest and opens or locks its
 * period; the first Update pays what the saved counters have earned, and later ones watch for a
 * new weekday. Progress, counters and remaining bonus time live in UserPrefs, while Globals keeps
 * the counts from before the last level for the display. The welcome popup reads the manager's
 * quest, gives some bonus time and may start the level.
 */
#include "game/meta/events/QuestEventManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/util/Log.h"
#include "core/util/Text.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "game/Globals.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/BodyController.h"
#include "game/meta/events/EventMoney.h"
#include "game/meta/events/MatrixModeManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/LocalizationController.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(QuestEventManager, "QuestEventManager",
    field(&QuestEventManager::View_QuestEvent, "View_QuestEvent"),
    field(&QuestEventManager::SliderFill, "SliderFill"),
    field(&QuestEventManager::Text_QuestName, "Text_QuestName"),
    field(&QuestEventManager::Text_NextPrize, "Text_NextPrize"),
    field(&QuestEventManager::Text_CurrentProgress, "Text_CurrentProgress"),
    field(&QuestEventManager::Text_QuestUnlocksAt, "Text_QuestUnlocksAt"),
    field(&QuestEventManager::LockBanner, "LockBanner"),
    field(&QuestEventManager::View_Prize, "View_Prize"),
    field(&QuestEventManager::View_Info, "View_Info"),
    field(&QuestEventManager::Text_PrizeAmount, "Text_PrizeAmount"),
    field(&QuestEventManager::Text_InfoQuestName, "Text_InfoQuestName"),
    field(&QuestEventManager::Text_InfoObjective, "Text_InfoObjective"),
    field(&QuestEventManager::InfiniteBulletsUI, "InfiniteBulletsUI"),
    field(&QuestEventManager::InfiniteBulletsText, "InfiniteBulletsText"),
    field(&QuestEventManager::View_Welcome, "View_Welcome"))

EVADE_REGISTER_COMPONENT(PopUpQuestWelcomeUI, "PopUpQuestWelcomeUI",
    field(&PopUpQuestWelcomeUI::Popup, "Popup"),
    field(&PopUpQuestWelcomeUI::Text_CurrentQuest, "Text_CurrentQuest"),
    field(&PopUpQuestWelcomeUI::Text_Welcome, "Text_Welcome"),
    field(&PopUpQuestWelcomeUI::Text_GrandPrize, "Text_GrandPrize"),
    field(&PopUpQuestWelcomeUI::Text_Countdown, "Text_Countdown"))

namespace {

void SetActive(const Engine::Ref<Engine::GameObject>& ref, bool on) {
    if (Engine::GameObject* go = ref.Get()) go->SetActive(on);
}
void SetText(const Engine::Ref<Engine::Label>& ref, const std::string& text) {
    if (Engine::Label* l = ref.Get()) l->text = text;
}
std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for bytes outside ASCII.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
// Searching backwards from position 0 can only match at the very start, so the rest of the string
// is not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

/// The whole number of `text`, or none (empty, a sign where none belongs, letters, out of range).
std::optional<long> WholeNumber(std::string_view text) {
    // strtol needs text that ends in a zero byte, which a string_view does not promise, so the
    // trimmed part is copied first.
    const std::string t(Tolvar::Core::Trim(text));
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    // The end test rejects leftovers: "12abc" stops at the "a" and gives none. The range keeps the
    // value within an int, so callers can cast it, and it also catches the extreme value strtol
    // returns on overflow.
    if (*end != '\0' || v < -1000000000L || v > 1000000000L) return std::nullopt;
    return v;
}

// Eleven codes, as many as each default objective list in SetPrizes has numbers, so by default
// every prize has its own goal and ObjectiveFor never wraps.
const char* kDefaultPrizes = "UB60, C2000, UD60, C3000, UB120, C5000, UD120, C25000, UB180, UD180, C100000";

} // namespace

// --- rules ----------------------------------------------------------------------------------------------

QuestEventType QuestEventManager::TypeOfWeekday(int weekday) {
    // The default branch takes Saturday (6) and Sunday (0). The first day of each group, 1, 4 and
    // 6, is repeated in SecondsToNextQuest, so the two must be changed together.
    switch (weekday) {
    case 1: case 2: case 3: return QuestEventType::BulletFestival;
    case 4: case 5: return QuestEventType::DodgeChampion;
    default: return QuestEventType::HeadshotMaster;
    }
}

// A dropped entry moves the later ones forward: "3,0,5" gives 3 and 5, and the second prize then
// needs 5. The result may be empty, which SetPrizes treats as a broken quest.
std::vector<int> QuestEventManager::ParseObjectives(const std::string& text) {
    std::vector<int> out;
    for (const std::string& entry : UserPrefs::GetAsList(text, ",")) {
        const auto v = WholeNumber(entry);
        // An objective of 0 would pay every prize at once, a negative one never end.
        if (v && *v > 0) out.push_back(static_cast<int>(*v));
        else if (!std::string(Tolvar::Core::Trim(entry)).empty())
            Log::Warning(Tolvar::Core::LogCaller("QuestEventManager"), "The quest objective \"" + entry + "\" is no count above 0: dropped");
    }
    return out;
}

std::vector<std::string> QuestEventManager::ParsePrizes(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& entry : UserPrefs::GetAsList(text, ",")) {
        const std::string code(Tolvar::Core::Trim(entry));
        if (code.empty()) continue;
        // Only a readable negative amount removes a code. An unknown code, or a known one without
        // a readable number, stays in the list: it takes up a goal and pays nothing, since
        // PrizeTypeOf gives None or PrizeAmountOf gives 0.
        if (PrizeTypeOf(code) != QuestPrize::None) {
            const auto amount = WholeNumber(code.substr(PrizeTypeOf(code) == QuestPrize::Money ? 1 : 2));
            if (amount && *amount < 0) {
                // A prize never takes money or time away.
                Log::Warning(Tolvar::Core::LogCaller("QuestEventManager"), "The quest prize \"" + code + "\" is negative: dropped");
                continue;
            }
        }
        out.push_back(code);
    }
    return out;
}

QuestPrize QuestEventManager::PrizeTypeOf(const std::string& code) {
    if (StartsWith(code, Prefix_UnlimitedBullet)) return QuestPrize::InfiniteBullet;
    if (StartsWith(code, Prefix_UnlimitedDodge)) return QuestPrize::InfiniteDodge;
    if (StartsWith(code, Prefix_Coin)) return QuestPrize::Money;
    return QuestPrize::None;
}

int QuestEventManager::PrizeAmountOf(const std::string& code) {
    const QuestPrize type = PrizeTypeOf(code);
    if (type == QuestPrize::None) return 0;
    // The prefix is cut off by length, one character for money and two for the timed prizes, so
    // these numbers must stay in step with the Prefix_ constants. "C2000" leaves "2000" and gives
    // 2000, while an unreadable or negative rest gives 0.
    const auto v = WholeNumber(code.substr(type == QuestPrize::Money ? 1 : 2));
    return v && *v > 0 ? static_cast<int>(*v) : 0;
}

// The objectives repeat when there are more prizes than goals. With goals 3, 4 and 5, prize number
// 4 takes index 4 % 3 = 1 and needs 4. A result of 0 means no goal, and UpdateProgress stops on
// it.
int QuestEventManager::ObjectiveFor(int prizeNo, const std::vector<int>& objectives) {
    if (objectives.empty() || prizeNo < 0) return 0;
    return objectives[static_cast<size_t>(prizeNo) % objectives.size()];
}

// Shows the amount as it is written in the code, without reading it as a number. Timed prizes get
// the localized word for seconds after it, and an unknown code gives an empty text.
std::string QuestEventManager::PrizeText(const std::string& code) {
    switch (PrizeTypeOf(code)) {
    case QuestPrize::Money: return code.substr(1);
    case QuestPrize::InfiniteBullet:
    case QuestPrize::InfiniteDodge: return code.substr(2) + " " + LocalizationController::SEC();
    case QuestPrize::None: break;
    }
    return {};
}

// Hours are not wrapped into days: 172800 seconds reads "48:00:00". Fractions are rounded down and
// negative times read "00:00:00".
std::string QuestEventManager::ClockText(double seconds) {
    const long long s = std::max(0LL, static_cast<long long>(std::floor(seconds)));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60);
    return text;
}

double QuestEventManager::SecondsToNextQuest(const Engine::DateTime& local) {
    // Whole days to the next Monday (1), Thursday (4) or Saturday (6), a week on that day itself.
    int best = 7;
    for (int day : {1, 4, 6}) {
        // Adding 7 keeps the value from going below 0 before the remainder is taken. On a Friday
        // (5), Monday is (1 - 5 + 7) % 7 = 3 days ahead, Thursday 6 and Saturday 1, so the result
        // is one day, 86400.
        int ahead = (day - local.weekday + 7) % 7;
        if (ahead == 0) ahead = 7;
        best = std::min(best, ahead);
    }
    return best * 86400.0;
}

std::string QuestEventManager::TypeName(QuestEventType t) { return std::string(Tolvar::Core::EnumName(t)); }

// --- the quest of today ------------------------------------------------------------------------------

void QuestEventManager::SetPrizes() {
    // Starts from an empty event, because Update calls this again on a new weekday and nothing of
    // the earlier quest may remain.
    CurrentEvent = QuestEvent_{};
    CurrentEvent.PrizeList =
        ParsePrizes(UserPrefs::GetRemoteQuillon(Remote::quest_event_prizes_as_second, kDefaultPrizes));
    const Engine::DateTime now = Engine::WallClock().LocalNow();
    // Remembered so that Update loads the quest again only when the weekday differs from the one
    // used here.
    weekdaySeen_ = now.weekday;
    const QuestEventType type = TypeOfWeekday(now.weekday);
    std::string list;
    switch (type) {
    case QuestEventType::BulletFestival:
        list = UserPrefs::GetRemoteQuillon(Remote::bullet_festival_obj_list, "3,4,5,10,4,5,10,5,10,20,40");
        break;
    case QuestEventType::DodgeChampion:
        list = UserPrefs::GetRemoteQuillon(Remote::dodge_champion_obj_list, "3,4,5,10,4,5,10,5,10,20,40");
        break;
    case QuestEventType::HeadshotMaster:
        list = UserPrefs::GetRemoteQuillon(Remote::headshot_master_obj_list, "1,2,3,4,2,3,4,3,4,5,10");
        break;
    }
    CurrentEvent.EventType = type;
    // The cast relies on both enums having the same order: the bullet quest counts kills, the
    // dodge quest dodges and the headshot quest headshots. The name and objective texts below are
    // indexed by the same number, so a new type needs an entry in each.
    CurrentEvent.Objective = static_cast<QuestMission>(static_cast<int>(type));
    CurrentEvent.MissionObjectiveAmount = ParseObjectives(list);
    // Without a prize or a goal there is nothing to pay or to reach. Start then switches the whole
    // event off, and UpdateProgress refuses to pay.
    prizesBroken_ = CurrentEvent.PrizeList.empty() || CurrentEvent.MissionObjectiveAmount.empty();
    if (prizesBroken_)
        Log::Warning(this, "The " + TypeName(type) + " quest has no objectives or no prizes: the quest is off");
    static const char* names[] = {"BULLET FESTIVAL", "DODGE CHAMPION", "HEADSHOT MASTER"};
    SetText(Text_QuestName, names[static_cast<int>(type)]);
    SetText(Text_InfoQuestName, names[static_cast<int>(type)]);
    static const char* objectives[] = {"Kill enemies to win prizes!", "Dodge bullets to win prizes!",
                                       "Land headshots to win prizes!"};
    SetText(Text_InfoObjective, LocalizationController::GetTranslation(objectives[static_cast<int>(type)]));
}

// The live count in the profile. Paid goals are taken off it, so it holds only what counts towards
// the current prize.
int QuestEventManager::StoredCounter() const {
    switch (CurrentEvent.Objective) {
    case QuestMission::Kill: return UserPrefs::GetKillCount();
    case QuestMission::Dodge: return UserPrefs::GetDodgeBulletCount();
    case QuestMission::Headshot: return UserPrefs::GetHeadshotCount();
    }
    return 0;
}

// With isPrev the number comes from Globals, the counts as they were before the last level. Start
// draws the bar with these, and the first Update moves it on to the live ones.
int QuestEventManager::GetCurrentObjectiveAmount(bool isPrev) const {
    if (!isPrev) return StoredCounter();
    switch (CurrentEvent.Objective) {
    case QuestMission::Kill: return Globals::KillCount;
    case QuestMission::Dodge: return Globals::DodgeCount;
    case QuestMission::Headshot: return Globals::HeadshotCount;
    }
    return 0;
}

// Takes the goal off instead of clearing the counter, so a surplus carries over: 12 kills against
// a goal of 10 leave 2 for the next prize.
void QuestEventManager::SubtractFromCounter(int amount) {
    // The counters move only while the quest is active, which it is here.
    switch (CurrentEvent.Objective) {
    case QuestMission::Kill: UserPrefs::UpdateKillCount(-amount, false); break;
    case QuestMission::Dodge: UserPrefs::UpdateDodgeBulletCount(-amount, false); break;
    case QuestMission::Headshot: UserPrefs::UpdateHeadshotCount(-amount, false); break;
    }
}

std::string QuestEventManager::GetPrizeString() const {
    const auto& prizes = CurrentEvent.PrizeList;
    // Once all prizes are taken the number equals the list's size, and the empty text returned
    // here makes UpdateUITexts show "X".
    if (CurrentPrizeNo < 0 || CurrentPrizeNo >= static_cast<int>(prizes.size())) return {};
    return PrizeText(prizes[CurrentPrizeNo]);
}

std::string QuestEventManager::GetLastPrizeString() const {
    const auto& prizes = CurrentEvent.PrizeList;
    return prizes.empty() ? std::string() : PrizeText(prizes.back());
}

void QuestEventManager::UpdateUITexts(bool withPrevData) {
    const int current = GetCurrentObjectiveAmount(withPrevData);
    const int target = ObjectiveFor(CurrentPrizeNo, CurrentEvent.MissionObjectiveAmount);
    // The prize number counts from 0, so reaching the size of the list means that the last prize
    // has been paid. Text and bar then both show a full goal, whatever the counter says.
    const bool allTaken = CurrentPrizeNo >= static_cast<int>(CurrentEvent.PrizeList.size());
    SetText(Text_CurrentProgress,
            std::to_string(current > target || allTaken ? target : current) + "/" + std::to_string(target));
    const std::string next = GetPrizeString();
    SetText(Text_NextPrize, next.empty() ? "X" : next);
    // The test of the target also prevents a division by zero. Otherwise the bar shows the share
    // reached, for example 3 of 4 as 0.75.
    if (Engine::Image* fill = SliderFill.Get())
        fill->fillAmount = allTaken || target <= 0 ? 1.0f : std::clamp(static_cast<float>(current) / target, 0.0f, 1.0f);
}

void QuestEventManager::UpdateProgress() {
    if (!IsQuestActive || prizesBroken_) return;
    std::string lastPaid;
    // Every objective reached pays now: a prize waits for no popup, so a scene
    // change or a quit cannot lose it.
    while (CurrentPrizeNo < static_cast<int>(CurrentEvent.PrizeList.size())) {
        const int target = ObjectiveFor(CurrentPrizeNo, CurrentEvent.MissionObjectiveAmount);
        // With goals 3, 4 and 5 and a counter of 8, the loop pays the first prize and leaves 5,
        // pays the second and leaves 1, then stops because 1 is below 5. Subtracting a positive
        // goal each time is what lets the loop end.
        if (target <= 0 || StoredCounter() < target) break;
        // Fetched before the next line moves CurrentPrizeNo on to the following prize.
        const std::string code = CurrentEvent.PrizeList[CurrentPrizeNo];
        // Progress is advanced before the prize is given, because GivePrize compares the saved
        // progress with the size of the list to notice the last prize.
        CurrentPrizeNo = UserPrefs::UpdateQuestProgress(false);
        SubtractFromCounter(target);
        GivePrize(code);
        // Several prizes can be paid in one go, but only the last one that is a known kind appears
        // in the popup.
        if (PrizeTypeOf(code) != QuestPrize::None) lastPaid = code;
    }
    UpdateUITexts(false);
    if (!lastPaid.empty()) {
        SetText(Text_PrizeAmount, PrizeText(lastPaid));
        if (Engine::View* v = View_Prize.Get()) v->Show();
    }
}

void QuestEventManager::GivePrize(const std::string& code) {
    CurrentPrizeType = PrizeTypeOf(code);
    CurrentPrizeAmount = PrizeAmountOf(code);
    const std::string prizeName(Tolvar::Core::EnumName(CurrentPrizeType));
    const int level = LevelManager::LevelNoOfThisRun();
    switch (CurrentPrizeType) {
    case QuestPrize::Money:
        Log::Info(this, "Prize given : " + prizeName);
        PayEventMoney(CurrentPrizeAmount);
        break;
    case QuestPrize::InfiniteDodge:
        Log::Info(this, "Prize given : " + prizeName);
        // The time is stored first, because CheckForCountDowns takes no argument and reads it back
        // from the profile. The bullet prize below works the same way.
        UserPrefs::SetUnlimitedDodgeTime(static_cast<float>(CurrentPrizeAmount));
        CheckForCountDowns();
        break;
    case QuestPrize::InfiniteBullet:
        Log::Info(this, "Prize given : " + prizeName);
        UserPrefs::SetUnlimitedBulletTime(static_cast<float>(CurrentPrizeAmount));
        CheckForCountDowns();
        break;
    // An unknown code pays nothing, but its goal was reached, so the events below are still sent
    // and it counts towards finishing the quest.
    case QuestPrize::None: break;
    }
    const std::string type = Lower(TypeName(CurrentEvent.EventType));
    Quillon::Event(type + "_" + Lower(Tolvar::Core::EnumName(CurrentEvent.Objective)) + "_achieved", level);
    Quillon::Event(type + "_" + Lower(prizeName) + "_claimed", level);
    // Finished when every prize is paid (the prize list sets the length of the quest).
    if (UserPrefs::GetQuestProgress() == static_cast<int>(CurrentEvent.PrizeList.size()))
        Quillon::Event(type + "_all_event_finished", level);
}

// Starts the bonus timers from the times saved in the profile. Start uses it to resume what an
// earlier scene left over, and GivePrize and the welcome popup call it after storing a new time.
// Both kinds are looked at on every call, so a new bullet prize also restarts a running dodge
// timer from its saved remainder.
void QuestEventManager::CheckForCountDowns() {
    const float bullet = UserPrefs::GetUnlimitedBulletTime();
    const float dodge = UserPrefs::GetUnlimitedDodgeTime();
    Engine::Ref<QuestEventManager> self(this);
    // A remainder of one second or less is not resumed, so neither the flag nor the display comes
    // on for it.
    if (bullet > 1.0f) {
        // One countdown per kind: a newer prize replaces the older timer, whose end
        // could otherwise clear the flag the newer one set.
        if (bulletCountdown_) Engine::StopRoutine(bulletCountdown_);
        IsUnlimitedBulletActive_ = true;
        SetActive(InfiniteBulletsUI, true);
        {
            // Writes the full time at once instead of leaving it to the first tick. 90 seconds
            // reads "01:30".
            const int s0 = static_cast<int>(bullet);
            char t[16];
            std::snprintf(t, sizeof t, "%02d:%02d", s0 / 60, s0 % 60);
            SetText(InfiniteBulletsText, t);
        }
        bulletCountdown_ = CountdownRealtime(
            bullet, 1.0f,
            [self](float left) {
                QuestEventManager* m = self.Get();
                if (!m) return;
                // Each tick saves what is left, so leaving the scene or the game costs about a
                // second at most and the next Start goes on from there.
                UserPrefs::SetUnlimitedBulletTime(std::max(0.0f, left));
                if (Engine::Label* l = m->InfiniteBulletsText.Get()) {
                    const int s = std::max(0, static_cast<int>(left));
                    char t[16];
                    std::snprintf(t, sizeof t, "%02d:%02d", s / 60, s % 60);
                    l->text = t;
                }
                if (left <= 0.1f) SetActive(m->InfiniteBulletsUI, false);
            },
            [self] {
                QuestEventManager* m = self.Get();
                if (!m) return;
                m->IsUnlimitedBulletActive_ = false;
                // The handle is cleared when the countdown ends, so a later prize does not try to
                // stop a routine that is already over.
                m->bulletCountdown_ = {};
                UserPrefs::SetUnlimitedBulletTime(0);
                SetActive(m->InfiniteBulletsUI, false);
            });
    }
    if (dodge > 1.0f) {
        if (dodgeCountdown_) Engine::StopRoutine(dodgeCountdown_);
        IsUnlimitedDodgeActive_ = true;
        // The flag is set even when the scene has no body. The end callback below calls
        // UpdateDodgeTime on the body so that this raised duration does not outlast the bonus.
        if (BodyController* body = BodyController::Instance()) body->DodgeModeDuration = 600.0f;
        dodgeCountdown_ = CountdownRealtime(
            dodge, 1.0f, [](float left) { UserPrefs::SetUnlimitedDodgeTime(std::max(0.0f, left)); },
            [self] {
                QuestEventManager* m = self.Get();
                if (!m) return;
                m->IsUnlimitedDodgeActive_ = false;
                m->dodgeCountdown_ = {};
                UserPrefs::SetUnlimitedDodgeTime(0);
                if (BodyController* body = BodyController::Instance()) body->UpdateDodgeTime();
            });
    }
}

// --- life ------------------------------------------------------------------------------------------------

void QuestEventManager::OnEnable() {
    QuestEvent::Install(this);
    Engine::Ref<QuestEventManager> self(this);
    // UserPrefs asks this function whether the quest is active. The reference is tested on every
    // call, so a manager that has gone reads as no active quest.
    UserPrefs::SetQuestActiveSource([self] {
        const QuestEventManager* m = self.Get();
        return m && m->IsQuestActive;
    });
    if (GameManager* gm = GameManager::Instance(); gm && !subscribed_) {
        gm->CurrentGameState.OnValueChange.Subscribe([this] { GameStateChanged(); }, this);
        subscribed_ = true;
    }
}

void QuestEventManager::OnDisable() {
    QuestEvent::Remove(this);
    // Undoes what OnEnable installed, so that no question reaches this manager after it has been
    // switched off.
    UserPrefs::SetQuestActiveSource(nullptr);
    if (subscribed_) {
        subscribed_ = false;
        if (GameManager* gm = GameManager::Instance()) gm->CurrentGameState.OnValueChange.Unsubscribe(this);
    }
    // Saved last, so the counters and the bonus time written during the scene are stored with it.
    UserPrefs::Save();
}

void QuestEventManager::Start() {
    IsQuestEventOn = UserPrefs::GetRemoteQuillon<int>(Remote::quest_event_feature, 0) > 0;
    // Hidden first, so each early return below leaves the bar off.
    SetActive(View_QuestEvent, false);
    if (!IsQuestEventOn) return;
    const GameManager* gm = GameManager::Instance();
    if (gm && gm->IsMatrixModeOn) return;
    // On the first scene of a launch no level has filled the Globals yet, so they start from the
    // saved counters. After a level they keep the counts GameStateChanged took when it began.
    if (gm && !gm->IsPlayedOnce) {
        Globals::KillCount = UserPrefs::GetKillCount();
        Globals::HeadshotCount = UserPrefs::GetHeadshotCount();
        Globals::DodgeCount = UserPrefs::GetDodgeBulletCount();
    }
    CurrentPrizeNo = UserPrefs::GetQuestProgress();
    SetPrizes();
    if (prizesBroken_) {
        // This also stops Update, which returns at once while the event is off.
        IsQuestEventOn = false;
        return;
    }
    CheckForCountDowns();
    // Draws the counts from before the last level. The first Update then pays the prizes and
    // redraws with the live ones.
    UpdateUITexts(true);
    SetActive(View_QuestEvent, CurrentPrizeNo < static_cast<int>(CurrentEvent.PrizeList.size()));
    // Comes after the bar was shown, because a locked quest may hide it again and a new period
    // redraws its texts from zero.
    StartPeriodIfNew();
    Log::Info(this, std::string("Quest Active : ") + (IsQuestActive ? "True" : "False"));
    // Reached the unlock level while playing: the welcome, with its gift.
    const int unlocksAt = UserPrefs::GetRemoteQuillon<int>(Remote::quest_event_unlocks_at, 1);
    // This welcome is for the moment of unlocking, so the level must equal the unlock level
    // exactly. A quest open from level 1 has no such moment and is left to WelcomePopup.
    if (gm && gm->IsPlayedOnce && UserPrefs::GetRemoteQuillon<int>(Remote::quest_event_welcomepopup, 0) > 0 &&
        IsQuestActive && UserPrefs::GetLevelNo() == unlocksAt && unlocksAt > 1)
        if (Engine::View* v = View_Welcome.Get()) v->Show();
}

void QuestEventManager::StartPeriodIfNew() {
    const int level = UserPrefs::GetLevelNo();
    const int unlocksAt = UserPrefs::GetRemoteQuillon<int>(Remote::quest_event_unlocks_at, 1);
    const QuestEventType type = CurrentEvent.EventType;
    IsQuestActive = UserPrefs::IsQuestActivated(type);
    if (!IsQuestActive && level >= unlocksAt) {
        // A new type's period starts from its first prize and empty counters.
        if (UserPrefs::GetQuestProgress() != 0 || StoredCounter() != 0) {
            // Here true resets the saved value, while the false passed in UpdateProgress counts
            // one prize further. All three counters are emptied, not just the one this quest uses.
            UserPrefs::UpdateQuestProgress(true);
            UserPrefs::UpdateKillCount(0, true);
            UserPrefs::UpdateDodgeBulletCount(0, true);
            UserPrefs::UpdateHeadshotCount(0, true);
        }
        CurrentPrizeNo = 0;
        IsQuestActive = true;
        // Tells WelcomePopup that the period began in this scene. Without it the popup would greet
        // the player again on every launch of the same period.
        activatedInThisScene_ = true;
        UserPrefs::ActivateQuest(type, Engine::WallClock().LocalNow());
        SetActive(LockBanner, false);
        UpdateUITexts(false);
    }
    // Tested separately from the block above, so it also closes a quest that was already active.
    // If the unlock level is raised from 3 to 8, a player at level 5 is locked out again.
    if (level < unlocksAt) {
        IsQuestActive = false;
        UserPrefs::DeactivateQuest(type);
        SetActive(LockBanner, true);
        SetText(Text_QuestUnlocksAt, LocalizationController::GetTranslation("UNLOCKS AT") + " " +
                                         LocalizationController::LEVEL() + " " + std::to_string(unlocksAt));
        // By default a locked quest keeps its bar visible under the lock banner, and a setting of
        // 0 hides the bar as well.
        if (UserPrefs::GetRemoteQuillon<int>(Remote::quest_bar_onoff_whenlocked, 1) == 0)
            SetActive(View_QuestEvent, false);
    }
}

void QuestEventManager::Update() {
    if (!IsQuestEventOn) return;
    // Left to the first Update and not done in Start, so that MatrixModeManager's Start has had
    // its turn to set LetsGoOpened.
    if (firstFrame_) {
        firstFrame_ = false;
        UpdateProgress();
        const MatrixModeManager* matrix = MatrixModeManager::Instance();
        // The Matrix event's invitation takes this first frame when it came.
        if (!(matrix && matrix->LetsGoOpened)) WelcomePopup();
    }
    // A weekday boundary crossed while the game runs: the new day's quest.
    const double now = Engine::Time::unscaledTime();
    // The clock is looked at once a second at most. Unscaled time is used so that slowed or paused
    // game time does not hold the check back.
    if (now < nextWeekdayCheck_) return;
    nextWeekdayCheck_ = now + 1.0;
    const int weekday = Engine::WallClock().LocalNow().weekday;
    if (weekday == weekdaySeen_) return;
    const QuestEventType before = CurrentEvent.EventType;
    SetPrizes();
    // From Monday to Tuesday the type stays the same: the lists are read again and the progress
    // goes on. From Wednesday to Thursday it changes, and a new period starts. SetPrizes has to
    // run first, because StartPeriodIfNew works on the type it stored.
    if (CurrentEvent.EventType != before) StartPeriodIfNew();
    CurrentPrizeNo = UserPrefs::GetQuestProgress();
    UpdateUITexts(false);
}

void QuestEventManager::GameStateChanged() {
    const GameManager* gm = GameManager::Instance();
    if (!gm || !IsQuestEventOn) return;
    if (gm->GetGameState() == GameState::GameRunning) {
        SetActive(View_QuestEvent, false);
        ClosePopups();
        // Taken as the level begins, so the next scene can first show the bar as it stood before
        // this level's kills, headshots and dodges.
        Globals::KillCount = UserPrefs::GetKillCount();
        Globals::HeadshotCount = UserPrefs::GetHeadshotCount();
        Globals::DodgeCount = UserPrefs::GetDodgeBulletCount();
    } else {
        // Every other state saves, so the counts gained in a level are stored once it is won or
        // lost.
        UserPrefs::Save();
    }
}

void QuestEventManager::WelcomePopup() {
    const GameManager* gm = GameManager::Instance();
    // Once, on the first scene of a launch that started today's quest period (a new
    // player's very first open has the tutorial to see first).
    if (!gm || gm->IsFirstOpen || gm->IsPlayedOnce || !activatedInThisScene_ ||
        UserPrefs::GetRemoteQuillon<int>(Remote::quest_event_welcomepopup, 0) <= 0)
        return;
    if (UserPrefs::GetLevelNo() >= UserPrefs::GetRemoteQuillon<int>(Remote::quest_event_unlocks_at, 1))
        ShowCurrentQuest(true);
}

void QuestEventManager::ShowCurrentQuest(bool fromWelcome) {
    const int allowed = UserPrefs::GetRemoteQuillon<int>(Remote::quest_event_infopopup, 1);
    // The setting only blocks a request from the player. The welcome path passes true and opens
    // the view even when the setting is 0.
    if (!fromWelcome && allowed == 0) {
        Log::Info(this, "quest_event_infopopup_" + std::to_string(allowed));
        return;
    }
    if (Engine::View* v = View_Info.Get()) v->Show();
}

void QuestEventManager::InfoJoinClicked() {
    if (Engine::View* v = View_Info.Get(); v && v->IsVisible()) v->Hide();
    GameManager* gm = GameManager::Instance();
    // The level can be started only while the game waits for the first tap. In any other state the
    // button just closes the popup, and no start is reported.
    if (!gm || gm->GetGameState() != GameState::GameWaitingForInput) return;
    gm->TappedToStart();
    Quillon::Event("level_started_infopopup", LevelManager::LevelNoOfThisRun());
}

// Called when a level starts as well as from a button. The welcome popup is not closed here, as it
// hides itself in ButtonClicked.
void QuestEventManager::ClosePopups() {
    if (Engine::View* v = View_Prize.Get(); v && v->IsVisible()) v->Hide();
    if (Engine::View* v = View_Info.Get(); v && v->IsVisible()) v->Hide();
}

bool QuestEventManager::OnMessage(const std::string& name, const std::any&) {
    if (name == "ClosePopups") ClosePopups();
    else if (name == "ShowCurrentQuest") ShowCurrentQuest(false);
    else if (name == "InfoJoinClicked") InfoJoinClicked();
    else return false;
    return true;
}

// --- the welcome popup -----------------------------------------------------------------------------

void PopUpQuestWelcomeUI::OnEnable() {
    const QuestEventManager* quest = QuestEventManager::Instance();
    static const char* names[] = {"BULLET FESTIVAL", "DODGE CHAMPION", "HEADSHOT MASTER"};
    // Without a manager the first name is used and the grand prize below stays empty.
    const int type = quest ? static_cast<int>(quest->CurrentEvent.EventType) : 0;
    SetText(Text_CurrentQuest, std::string("WELCOME TO\n") + names[type]);
    SetText(Text_Welcome, UserPrefs::GetRemoteQuillon(Remote::quest_level_popup_text,
                                                      "Complete quests to keep it up and earn more surprise prizes!"));
    SetText(Text_GrandPrize, quest ? quest->GetLastPrizeString() : std::string());
    StartTimer();
}

void PopUpQuestWelcomeUI::OnDisable() {
    // Stops the timer with the popup, and StartTimer begins a new one from the current day when it
    // opens again.
    if (countdown_) Engine::StopRoutine(countdown_);
    countdown_ = {};
}

void PopUpQuestWelcomeUI::StartTimer() {
    const double remaining = QuestEventManager::SecondsToNextQuest(Engine::WallClock().LocalNow());
    Log::Info(this, "REMAINING TO NEXT EVENT SEC : " + std::to_string(static_cast<long long>(remaining)));
    // Shows the time immediately, so the label does not keep its old text until the first tick.
    UpdateTimerText(remaining);
    if (countdown_) Engine::StopRoutine(countdown_);
    Engine::Ref<PopUpQuestWelcomeUI> self(this);
    // The remaining time is worked out once and then counted down in real time. Nothing is called
    // at the end, so the label keeps the text of the last tick.
    countdown_ = CountdownRealtime(static_cast<float>(remaining), 1.0f,
                                   [self](float left) {
                                       if (PopUpQuestWelcomeUI* p = self.Get()) p->UpdateTimerText(left);
                                   },
                                   {});
}

void PopUpQuestWelcomeUI::UpdateTimerText(double remaining) {
    SetText(Text_Countdown, QuestEventManager::ClockText(remaining));
}

void PopUpQuestWelcomeUI::ButtonClicked() {
    // The welcome's gift: half a minute of unlimited bullets.
    UserPrefs::SetUnlimitedBulletTime(kWelcomeGiftSeconds);
    // The gift is stored before this call, which reads it back and starts the bullet timer.
    // Without a manager the time stays in the profile, and the next Start that reaches
    // CheckForCountDowns uses it.
    if (QuestEventManager* quest = QuestEventManager::Instance()) quest->CheckForCountDowns();
    if (Engine::View* v = Popup.Get(); v && v->IsVisible()) v->Hide();
    GameManager* gm = GameManager::Instance();
    // By default the same press also starts the level, provided the game is still waiting for its
    // first tap. Otherwise it only gives the gift and closes the popup.
    if (UserPrefs::GetRemoteQuillon<int>(Remote::quest_welcome_popup_play_direct, 1) > 0 && gm &&
        gm->GetGameState() == GameState::GameWaitingForInput) {
        Quillon::Event("level_started_welcomepopup", LevelManager::LevelNoOfThisRun());
        gm->TappedToStart();
    }
}

bool PopUpQuestWelcomeUI::OnMessage(const std::string& name, const std::any&) {
    if (name != "ButtonClicked") return false;
    ButtonClicked();
    return true;
}

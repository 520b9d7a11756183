/*
 * Prepares the game for a run: one lasting object checks the profile's version, then waits for the
 * remote configuration. Each time that reports itself loaded, OnRemoteConfigLoaded copies settings
 * into the profile and Globals, resets a stale quest, schedules reminders and works out whether
 * the Matrix event is on. Settings travel from RemoteSettings through Store to LocalPrefs under
 * each row's profile key. The order counts at the end, where pending notifications are removed if
 * the remote switch is off.
 */
#include "game/services/AppStart.h"

#include <array>
#include <cctype>

#include "core/util/DateHelpers.h"
#include "core/util/Log.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/Globals.h"
#include "game/persistence/DateText.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/ProfileMigration.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/NativeManager.h"
#include "game/services/RemoteConfig.h"
#include "game/services/RemoteSettingsTable.h"

using Tolvar::Core::Log;
using Tolvar::Utils::DayOfWeek;
using Tolvar::Utils::UserPrefs;
namespace DateHelpers = Tolvar::Utils::DateHelpers;

EVADE_REGISTER_COMPONENT(AppStart, "AppStart", field(&AppStart::local_notification, "local_notification"))

namespace {

constexpr const char* kDailyTitle = "Dodging Time!";
constexpr const char* kDailyBody = "Show your skills to get into action!";

const RemoteSetting& S(Remote r) { return RemoteSettings::Of(r); }

// Copies one setting into the profile under its profile key, by the table's type.
void Store(const RemoteSetting& s) {
    if (s.profileKey.empty()) return;
    // This way ignores the type: the row's startDefault is written as text even for a number or a
    // bool, and the typed readers below are not asked.
    if (s.way == StartupWay::FileBuiltIn) {
        LocalPrefs::SetString(s.profileKey, s.startDefault);
    } else {
        switch (s.type) {
            case RemoteValueType::Int: LocalPrefs::SetInt(s.profileKey, RemoteSettings::StartInt(s)); break;
            case RemoteValueType::Bool: LocalPrefs::SetBool(s.profileKey, RemoteSettings::StartBool(s)); break;
            case RemoteValueType::Float: LocalPrefs::SetFloat(s.profileKey, RemoteSettings::StartFloat(s)); break;
            case RemoteValueType::Text:
            case RemoteValueType::TextList:
            case RemoteValueType::NumberList:
                LocalPrefs::SetString(s.profileKey, RemoteSettings::StartText(s));
                break;
            case RemoteValueType::Unread: return;
        }
    }
    UserPrefs::Save();   // held by the start-up batch
}

// Both ends are included, so 6 to 15 stores ten settings. The numbers are the underlying values of
// Remote, so inserting or reordering enumerators there changes which settings StoreSettings
// copies.
void StoreRange(int first, int last) {
    for (int r = first; r <= last; ++r) Store(S(static_cast<Remote>(r)));
}

void StoreEach(std::initializer_list<Remote> remotes) {
    for (Remote r : remotes) Store(S(r));
}

// The seven lowercase day names, by DayOfWeek number; nothing for another text.
std::optional<int> DayNumber(const std::string& name) {
    const size_t b = name.find_first_not_of(" \t\r\n");
    // For " friday " the first kept character is at 1 and the last at 6, giving a length of 6 - 1
    // + 1 = 6. Text of blanks only becomes empty and matches no day.
    const std::string trimmed = b == std::string::npos ? "" : name.substr(b, name.find_last_not_of(" \t\r\n") - b + 1);
    for (int d = 0; d < 7; ++d) {
        std::string day(Tolvar::Core::EnumName(static_cast<DayOfWeek>(d)));
        for (char& c : day) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (trimmed == day) return d;
    }
    return std::nullopt;
}

Engine::DateTime UtcMidnight(const Engine::DateTime& t) {
    Engine::DateTime d = t;
    d.hour = d.minute = d.second = d.millisecond = 0;
    return DateText::AddDays(d, 0);
}

QuestEventType QuestOfWeekday(int weekday) {
    if (weekday >= 1 && weekday <= 3) return QuestEventType::BulletFestival;
    if (weekday == 4 || weekday == 5) return QuestEventType::DodgeChampion;
    return QuestEventType::HeadshotMaster;
}

} // namespace

// --- creation -----------------------------------------------------------------------------------

void AppStart::Awake() {
    // A duplicate leaves with registered_ still false, so its OnDestroy removes no listener and
    // the first object's stays.
    if (instance) {
        Engine::Destroy(gameObject());
        return;
    }
    instance = this;
    registered_ = true;
    Engine::DontDestroyOnLoad(gameObject());
    // The frame rate is the loop's 60 a second (vertical sync is the window's, and off).
    Engine::Loop::SetFrameSeconds(1.0 / 60.0);
    LocalPrefs::SaveBatch batch;
    // Done before the listener is added, so OnRemoteConfigLoaded cannot write to the profile ahead
    // of the version check. The batch opened above stays open to the end of Awake and so spans the
    // two flag resets as well.
    VersionCheck();
    listener_ = RemoteConfig::GetInstance().AddLoadedListener([this] { OnRemoteConfigLoaded(); });
    UserPrefs::SetDeathMachineGun(false);
    UserPrefs::SetIsPlayedOnce(false);
}

void AppStart::OnDestroy() {
    if (!registered_) return;
    registered_ = false;
    RemoteConfig::GetInstance().RemoveLoadedListener(listener_);
    if (instance == this) instance.Reset();
}

void AppStart::VersionCheck() { ProfileMigration::VersionCheck(); }

// --- the loaded notification ----------------------------------------------------------------------

void AppStart::OnRemoteConfigLoaded() {
    // About a hundred writes: one durable save when the batch ends.
    LocalPrefs::SaveBatch batch;
    Engine::LogInfo(" APP START -  Quillon Remote Config Loaded");
    StoreSettings();

    const int questFeature = UserPrefs::GetRemoteQuillon<int>(Remote::quest_event_feature, 0);
    const int questNotifications = UserPrefs::GetRemoteQuillon<int>(Remote::quest_event_notifications, 0);
    const std::string questHeader = RemoteSettings::StartText(S(Remote::quest_event_notification_header));
    const std::string questBody = RemoteSettings::StartText(S(Remote::quest_event_notification_body));
    if (questFeature > 0) {
        UpdateQuestProperties();
        if (questNotifications > 0) PrepareQuestNotifications(questHeader, questBody);
    }

    PrepareLocalNotifications(RemoteSettings::StartText(S(Remote::push_notification_time)),
                              RemoteSettings::StartInt(S(Remote::notification_interval)),
                              RemoteSettings::StartText(S(Remote::push_notification_header)),
                              RemoteSettings::StartText(S(Remote::push_notification_text)));
    PrepareMatrixMode(RemoteSettings::StartText(S(Remote::matrix_event_start_day)),
                      RemoteSettings::StartText(S(Remote::matrix_event_end_day)),
                      RemoteSettings::StartText(S(Remote::matrix_event_name)));
    if (RemoteSettings::StartBool(S(Remote::send_day1_notif))) DayOneNotif();
    UserPrefs::SetNextLevelButtonClicked(true);

    const int localNotifications = RemoteSettings::StartInt(S(Remote::local_notifications));
    local_notification = localNotifications > 0;
    // Has to stay below the Prepare calls and DayOneNotif: they schedule without looking at this
    // switch, and the removal then takes away what they left pending.
    if (localNotifications < 1) NativeManager::RemovePendingNotifications();
    else NativeManager::RequestNotification();
    ClearPowerUps();
}

void AppStart::StoreSettings() {
    // The move sensitivity arrives in tenths.
    const RemoteSetting& move = *RemoteSettings::Find(RemoteSettings::MoveSensitivityKey);
    // Cast before dividing, so that 25 becomes 2.5; an integer division would give 2. The table
    // must have a row for this key, since Find's result is dereferenced directly.
    UserPrefs::SetMoveSensitivity(static_cast<float>(RemoteSettings::StartInt(move)) / 10.0f);
    Store(*RemoteSettings::Find(RemoteSettings::AllWeaponsKey));
    StoreEach({Remote::all_skins_v2, Remote::all_levels_v201});
    StoreEach({Remote::dodge_timer_alert_min, Remote::dodge_initial, Remote::dodge_increment_amount,
               Remote::dodge_timer_toggle});
    StoreEach({Remote::interstitial_interval, Remote::inter_before_claim, Remote::interstitial_minimum_level,
               Remote::no_thanks_frequency});
    StoreRange(6, 15);
    Store(S(Remote::economy_income_carpani_yuzde));
    StoreRange(116, 122);
    StoreRange(110, 114);
    StoreEach({Remote::unlock_all_inventory, Remote::daily_login_onoff});
    StoreEach({Remote::chest_shown_on_start, Remote::boss_bullet_count_when_alone});
    StoreRange(24, 26);
    StoreRange(27, 37);
    Log::Info(this, "Rewarded DMG : " +
                        std::string(RemoteSettings::StartBool(S(Remote::rewarded_death_machine_gun)) ? "True" : "False"));
    Log::Info(this, "Level Coin Katsayı " + std::to_string(RemoteSettings::StartFloat(S(Remote::level_coin_katsayi))));
    Log::Info(this, "Upgrade Cost Katsayı " +
                        std::to_string(RemoteSettings::StartFloat(S(Remote::upgrade_cost_katsayi))));
    StoreRange(38, 49);
    StoreRange(50, 53);
    StoreRange(55, 61);
    StoreRange(63, 65);
    Store(S(Remote::new_menu_banner_onoff));

    Globals::DistanceHead = RemoteSettings::StartFloat(S(Remote::dodge_elasticity_head_coefficient));
    Globals::DistanceSpine = RemoteSettings::StartFloat(S(Remote::dodge_elasticity_spine_coefficient));
    Globals::DistanceHands = RemoteSettings::StartFloat(S(Remote::dodge_elasticity_hands_coefficient));
    Globals::DistanceFeet = RemoteSettings::StartFloat(S(Remote::dodge_elasticity_feet_coefficient));
    Globals::MenuTransitionSpeed = RemoteSettings::StartFloat(S(Remote::menu_transition_speed));
    (void)RemoteSettings::StartInt(S(Remote::matrix_notification_start_hour));
    (void)RemoteSettings::StartInt(S(Remote::matrix_notification_end_hour));
    StoreEach({Remote::push_notification_time, Remote::notification_interval, Remote::shoot_tutorial_active,
               Remote::weapon_increment_amount});
    StoreEach({Remote::new_store, Remote::upgrade_damage_increase_amount});
}

void AppStart::ClearPowerUps() {
    Globals::IsGodModeOn = false;
    UserPrefs::DeactivateGodMode();
    UserPrefs::SetUnlimitedBulletTime(0);
    UserPrefs::SetUnlimitedDodgeTime(0);
}

// --- quest event ----------------------------------------------------------------------------------

void AppStart::UpdateQuestProperties() {
    const Engine::DateTime today = DateText::TodayMidnight();
    const QuestEventType quest = QuestOfWeekday(today.weekday);
    // A last date two days ago gives 2 and keeps the progress; one from the same weekday last week
    // gives 7 and resets it. A quest's run of weekdays lasts three days at most, so the gap inside
    // one stays below the limit.
    if (DateText::DaysBetween(UserPrefs::GetLastQuestDate(quest), today) <= 3) return;
    for (QuestEventType q : {QuestEventType::BulletFestival, QuestEventType::DodgeChampion,
                             QuestEventType::HeadshotMaster})
        UserPrefs::DeactivateQuest(q);
    UserPrefs::UpdateQuestProgress(true);
    UserPrefs::UpdateKillCount(0, true);
    UserPrefs::UpdateDodgeBulletCount(0, true);
    UserPrefs::UpdateHeadshotCount(0, true);
}

void AppStart::PrepareQuestNotifications(const std::string& titles, const std::string& bodies) {
    std::vector<std::string> t = UserPrefs::GetAsList(titles, "_");
    std::vector<std::string> b = UserPrefs::GetAsList(bodies, "_");
    // Both lists are replaced even if only one is short, so built-in and remote wording are not
    // mixed: three titles with two texts give the built-in pair three times. Entries after the
    // third are not used.
    if (t.size() < 3 || b.size() < 3) {
        t.assign(3, "QUEST MASTER");
        b.assign(3, "Become the Quest Master");
    }
    const Engine::DateTime now = Engine::WallClock().LocalNow();
    const std::array<DayOfWeek, 3> days = {DayOfWeek::Monday, DayOfWeek::Thursday, DayOfWeek::Saturday};
    for (int i = 0; i < 3; ++i)
        NativeManager::CreateLocalNotification(t[i], b[i], DateHelpers::GetNextWeekday(now, days[i], 18),
                                               FirstQuestId + i);
}

// --- daily reminders --------------------------------------------------------------------------------

int AppStart::DailyId(int n) {
    const int id = FirstDailyId + n;
    // Leaves the three ids from FirstQuestId on to the quest notifications. If FirstDailyId were
    // 10 and FirstQuestId 12, n = 0, 1, 2 would give 10, 11, 15.
    return id < FirstQuestId ? id : id + 3;
}

void AppStart::PrepareLocalNotifications(const std::string& hours, int interval, const std::string& titles,
                                         const std::string& bodies) {
    // Zero or less means no daily reminders; it would also put each pass on the same day as the
    // pass before, or an earlier one.
    if (interval <= 0) return;
    std::vector<std::string> t = UserPrefs::GetAsList(titles, "_");
    std::vector<std::string> b = UserPrefs::GetAsList(bodies, "_");
    // An empty list would make the remainder in the loop below divide by zero. One empty list is
    // enough to replace both.
    if (t.empty() || b.empty()) {
        Log::Warning(this, "the daily reminders have no title or no text; the built-in ones are used");
        t = {kDailyTitle};
        b = {kDailyBody};
    }
    std::vector<int> valid;
    for (int h : UserPrefs::GetAsIntList(hours)) {
        if (h >= 0 && h <= 23) valid.push_back(h);
        else Log::Warning(this, "the reminder hour " + std::to_string(h) + " is not an hour of the day; it is skipped");
    }
    if (valid.empty()) return;
    const Engine::DateTime today = DateText::TodayMidnight();
    int n = 0;
    // For hours 9 and 18 and an interval of 2, pass 0 is tomorrow and pass 1 three days from
    // today, giving n = 0 to 3. Titles and texts turn over separately: with three titles and two
    // texts, n = 3 takes title 0 and text 1.
    for (int i = 0; i < DailyPasses; ++i) {
        for (int h : valid) {
            Engine::DateTime date = DateText::AddDays(today, 1 + i * interval);
            date.hour = h;
            NativeManager::CreateLocalNotification(t[n % t.size()], b[n % b.size()], date, DailyId(n));
            ++n;
        }
    }
}

// --- Matrix mode event ---------------------------------------------------------------------------------

bool AppStart::PrepareMatrixMode(const std::string& startDay, const std::string& endDay, const std::string& eventName) {
    const Engine::DateTime today = UtcMidnight(Engine::WallClock().UtcNow());
    std::string todayName(Tolvar::Core::EnumName(static_cast<DayOfWeek>(today.weekday)));
    for (char& c : todayName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Log::Info(this, "Today : " + todayName);
    const std::optional<int> s = DayNumber(startDay), e = DayNumber(endDay);
    if (!s || !e) {
        Log::Warning(this, "the Matrix event's days \"" + startDay + "\" to \"" + endDay +
                               "\" are not both day names (sunday ... saturday); the event is off for this launch");
        LocalPrefs::SetBool(std::string(Tolvar::Core::EnumName(PrefType::MatrixModeAvailable)), false);
        UserPrefs::Save();
        return false;
    }
    int end = *e, t = today.weekday;
    // A span over the week's end is unrolled: start 5 and end 1 make end 8. Weekday 0 becomes 7
    // and is inside, 6 stays 6 and is inside, and 2 becomes 9 and is outside. Equal days give an
    // event of one day.
    if (*s > end) {
        end += 7;
        if (t < *s) t += 7;
    }
    if (t < *s || t > end) {
        Engine::DateTime next = today;
        // Starts at tomorrow, since today is outside the span and cannot be the start day; seven
        // steps always reach it. With start 5 and today 2 it stops at d = 3.
        for (int d = 1; d <= 7; ++d) {
            next = DateText::AddDays(today, d);
            if (next.weekday == *s) break;
        }
        MatrixModeNotification(next, eventName);
        UserPrefs::SetMatrixModeIsAvailable(false, next);
    } else {
        UserPrefs::SetMatrixModeIsAvailable(true, today);
        Engine::DateTime start = today;
        // Walks back to the day this run of the event began, with today itself as d = 0: start 5
        // and today 0 stop at d = 2.
        for (int d = 0; d <= 7; ++d) {
            start = DateText::AddDays(today, -d);
            if (start.weekday == *s) break;
        }
        const std::string stored = UserPrefs::GetMatrixModeStartDate();
        if (stored.empty()) {
            UserPrefs::SetMatrixModeStartDate(start);
        } else if (const std::optional<Engine::DateTime> parsed = DateText::Parse(stored)) {
            // A different start date means a new run of the event, so the old level states are
            // dropped. Moving the remote start day in the middle of a run has the same effect.
            if (DateText::Format(*parsed) != DateText::Format(start)) {
                UserPrefs::ResetMatrixModeList();
                UserPrefs::SetMatrixModeStartDate(start);
            }
        }
    }
    // Read after the reset above, so a new run does not carry over the old states.
    const std::vector<MatrixMode> old = UserPrefs::GetMatrixModeList();
    MatrixModeContainer list;
    // Rebuilds levels 1 to 5, level 3 taking its state from old[2]. A stored list of any other
    // length is given up as a whole, and every level begins as NotEntered.
    for (int level = 1; level <= 5; ++level)
        list.MatrixModeList.push_back({level, old.size() == 5 ? old[level - 1].Status : MatrixModeStatus::NotEntered});
    UserPrefs::SetMatrixModeValues(list);
    UserPrefs::SetMatrixModeOnOff(false);
    // True means that the day names were usable, not that the event is on today.
    return true;
}

void AppStart::MatrixModeNotification(const Engine::DateTime& utcDate, const std::string& eventName) {
    const std::string body = UserPrefs::GetRemoteQuillon(Remote::matrix_event_notification_body,
                                                         S(Remote::matrix_event_notification_body).startDefault.c_str());
    // A delay is passed here, not a date: at 20:00 UTC, with the event starting the next day, it
    // is 4 hours or 14400 seconds. PrepareMatrixMode passes a midnight still to come, so the delay
    // is positive.
    const double seconds = Engine::FromDateTime(utcDate) - Engine::WallClock().UnixSeconds();
    NativeManager::CreateLocalNotification(eventName, body, seconds, MatrixId);
}

void AppStart::DayOneNotif() {
    if (UserPrefs::GetNotification()) return;
    // 90000 seconds are 25 hours. The flag is set by the callback rather than here, so while that
    // has not run, a later load schedules this again under the same DayOneId.
    NativeManager::CreateLocalNotification(kDailyTitle, kDailyBody, 90000, DayOneId,
                                           [] { UserPrefs::SetNotification(true); });
}

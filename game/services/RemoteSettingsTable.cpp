/*
 * Describes every remote setting in one table of rows and reads the settings through it. Row and
 * Named fill in a setting's key, type, defaults and allowed range, BuildTable lists and corrects
 * the rows, and All keeps the single finished table that Of, Find and MarkdownTable look into. The
 * Read functions take a row and the caller's default, fetch the value from RemoteConfig and fall
 * back to the default when the value is absent, of the wrong type or outside the row's limits. The
 * Start functions do the same with the default stored in the row. RemoteConfig must have loaded
 * its file first, because until then it has no values and each read gives the default.
 */
#include "game/services/RemoteSettingsTable.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "core/util/EnumNames.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteConfig.h"

namespace {

using T = RemoteValueType;
using W = StartupWay;
using Tolvar::Utils::UserPrefs;

// Row also takes this number as the sign that no upper limit was given. It fits a 32-bit int,
// whose largest value is 2147483647.
constexpr double kIntMax = 1e9;     // prices, counts and levels: anything larger is a typo
// Used for both ends of the range at once: a row whose max is not above its min has no range, and
// ReadNumber and MarkdownTable test for exactly that.
constexpr double kNoRange = 0;

// One row. `start` is null when start-up passes no default.
RemoteSetting Row(Remote r, T type, W way, const char* start, const char* read, double min = 0,
                  double max = kIntMax) {
    RemoteSetting s;
    // The key looked up in the remote file is the text EnumName gives for the enumerator, so
    // renaming an enumerator also changes the key the file must use.
    s.key = std::string(Tolvar::Core::EnumName(r));
    s.remote = r;
    s.type = type;
    s.way = way;
    // Kept apart from the text because an empty string is a valid default, while a null `start`
    // means there is none; both leave startDefault empty.
    s.hasStartDefault = start != nullptr;
    s.startDefault = start ? start : "";
    // Text for MarkdownTable alone as far as the readers here go: they use the default their
    // caller passes, so changing this text changes no behaviour.
    s.readDefault = read ? read : "-";
    // A separator other than zero is what makes ReadText check the value as a list. BuildTable
    // later changes it to '_' for four of the rows.
    if (type == T::TextList || type == T::NumberList) s.separator = ',';
    // A float row that names no upper limit gets 100 in place of a billion, so level_coin_katsayi,
    // given only its minimum, ranges from 0.01 to 100. A limit written out, such as the 10 of the
    // elasticity rows, is kept.
    if (type == T::Float && max == kIntMax) max = 100;
    // These types have no numeric limits. NumberList is left out on purpose of the test, since its
    // range applies to each entry of the list.
    if (type == T::Bool || type == T::Text || type == T::TextList || type == T::Unread) min = max = kNoRange;
    s.min = min;
    s.max = max;
    // Rows read in the other ways keep an empty profile key, shown as "-" in the table, unless
    // BuildTable sets one afterwards.
    if (way == W::File || way == W::FileBuiltIn) s.profileKey = s.key;
    return s;
}

// A row whose default is one of the profile's named constants.
RemoteSetting Named(Remote r, T type, W way, const char* name, const std::string& value) {
    // Row copies the text behind the pointer into startDefault, so `value` need not outlive this
    // call. No limits are passed on, so a named number list accepts entries from 0 to 1000000000.
    RemoteSetting s = Row(r, type, way, value.c_str(), name);
    s.startDefaultName = name;
    // Replaces the bare name Row stored, so that the Markdown table shows it as code, like the
    // start-up column does.
    s.readDefault = std::string("`") + name + "`";
    return s;
}

// The rows must stand in the order of the Remote enumerators, one for each, because Of and the
// corrections at the end use the enumerator's number as the row's index. A row left out or
// misplaced would make every later enumerator up to the point where the order recovers read
// another setting's key and limits.
std::vector<RemoteSetting> BuildTable() {
    const char* pushText = "Show your skills to get into action!";
    // In each row the first text is the start-up default and the second is the default noted for
    // reads at use. The two may differ: reload_after_ammo has 100 at start-up and 50 at use. The
    // numbers that follow are the minimum and maximum; a minimum of 1 on a divisor refuses a
    // remote 0 before it can reach a division.
    std::vector<RemoteSetting> t = {
        Row(Remote::dodge_initial, T::Int, W::File, "30", "30"),
        Row(Remote::dodge_increment_amount, T::Int, W::File, "5", "5"),
        Row(Remote::dodge_timer_toggle, T::Bool, W::File, "true", "false"),
        Row(Remote::interstitial_interval, T::Int, W::File, "30", "30"),
        Row(Remote::interstitial_minimum_level, T::Int, W::File, "2", "2"),
        Row(Remote::no_thanks_frequency, T::Int, W::File, "3", "3", 1),   // a divisor
        Row(Remote::economy_starting_money, T::Int, W::File, "1000", "1000"),
        Row(Remote::economy_ammo_initialprice, T::Int, W::File, "600", "600"),
        Row(Remote::economy_ammo_increase_amount, T::Int, W::File, "200", "200"),
        Row(Remote::economy_ammo_total_level, T::Int, W::File, "20", "20"),
        Row(Remote::economy_dodge_initialprice, T::Int, W::File, "600", "600"),
        Row(Remote::economy_dodge_increase_amount, T::Int, W::File, "200", "200"),
        Row(Remote::economy_dodge_total_level, T::Int, W::File, "20", "20"),
        Row(Remote::economy_income_initialprice, T::Int, W::File, "1200", "1200"),
        Row(Remote::economy_income_increase_amount, T::Int, W::File, "200", "200"),
        Row(Remote::economy_income_total_level, T::Int, W::File, "20", "20"),
        Row(Remote::inter_before_claim, T::Bool, W::File, "false", "false"),
        Named(Remote::all_skins_v2, T::TextList, W::File, "defaultChars", UserPrefs::defaultChars),
        Row(Remote::dodge_timer_alert_min, T::Int, W::File, "10", "10"),
        Named(Remote::all_levels_v201, T::NumberList, W::File, "defaultLevels", UserPrefs::defaultLevels()),
        Row(Remote::chest_shown_on_start, T::Bool, W::File, "true", "true"),
        Row(Remote::boss_bullet_count_when_alone, T::Int, W::File, "1", "2"),
        Row(Remote::economy_income_carpani_yuzde, T::Int, W::File, "10", "10"),
        Row(Remote::send_day1_notif, T::Bool, W::StartupOnly, "true", nullptr),
        Row(Remote::reload_feature, T::Int, W::File, "0", "0"),
        Row(Remote::reload_after_ammo, T::Int, W::File, "100", "50", 0, 100),   // a percentage
        Row(Remote::reload_screen_appearance, T::Int, W::File, "5", "5"),
        Row(Remote::aim_location, T::Int, W::File, "0", "2"),
        Row(Remote::headshot_bullet, T::Int, W::File, "1", "0"),
        Row(Remote::freeze_feature, T::Bool, W::File, "false", "true"),
        Row(Remote::freeze_second, T::Int, W::File, "10", "10"),
        Row(Remote::gun_rewarded, T::Int, W::File, "0", "0"),
        Row(Remote::new_menu, T::Int, W::File, "0", "0"),
        Row(Remote::checkpoint_mod, T::Bool, W::File, "false", "true"),
        Row(Remote::hostage_mod, T::Int, W::File, "0", "0"),
        Row(Remote::hostage_interval, T::Int, W::File, "3", "3", 1),   // a divisor
        Row(Remote::hostage_start_level, T::Int, W::File, "3", "3"),
        Row(Remote::hostage_shot_count, T::Int, W::File, "1", "1"),
        Row(Remote::rate_us_prompt, T::Bool, W::File, "true", "true"),
        Row(Remote::rate_us_level, T::Int, W::File, "1", "1"),
        Row(Remote::cross_promo, T::Bool, W::File, "false", "false"),
        Row(Remote::banner_toggle, T::Bool, W::File, "true", "true"),
        Row(Remote::new_rewarded_logic, T::Int, W::File, "1", "0"),
        Row(Remote::ammo_count, T::Int, W::File, "20", "20"),
        Row(Remote::level_coin_katsayi, T::Float, W::File, "1.05", "1.03", 0.01),
        Row(Remote::income_upgrade_katsayi, T::Float, W::File, "1.05", "1.02", 0.01),
        Row(Remote::upgrade_cost_katsayi, T::Float, W::File, "1.05", "1.05 (economy), 1.15 (store screens)", 0.01),
        Row(Remote::income_degiskeni, T::Int, W::File, "100", "100"),
        Row(Remote::rewarded_death_machine_gun, T::Bool, W::File, "false", "false"),
        Row(Remote::rewarded3x_modes, T::Int, W::File, "0", "0"),
        Row(Remote::matrix_event_feature, T::Bool, W::File, "false", "true (event), false (screens)"),
        Row(Remote::matrix_event_start_day, T::Text, W::File, "saturday", nullptr),
        Row(Remote::matrix_event_end_day, T::Text, W::File, "sunday", nullptr),
        Row(Remote::matrix_event_name, T::Text, W::File, "Dodge Event!", "Dodge Event!"),
        Row(Remote::matrix_event_challenge_fees, T::Unread, W::NotRead, nullptr, nullptr),
        Row(Remote::matrix_event_challenge_name, T::Text, W::File, "Challenge", "Challenge (event), \"\" (HUD)"),
        Row(Remote::matrix_event_start_level, T::Int, W::File, "2", "1 (event, debug panel), -1 (event button)", 1),
        Row(Remote::matrix_event_dodge_second, T::Int, W::File, "5", "5"),
        Row(Remote::matrix_event_entrance_fee, T::Int, W::File, "1000", "1000 (button), 0 (joining)"),
        Row(Remote::matrix_event_inter_cooldown, T::Int, W::File, "30", "30"),
        Row(Remote::matrix_event_rw_inter_cooldown, T::Int, W::File, "10", "10"),
        Row(Remote::matrix_event_not_currently_exist, T::Text, W::File, "Please come back later!",
            "You should wait a little longer for the event :)"),
        Row(Remote::matrix_event_notification_body, T::Text, W::Live,
            "Event is on! Time to play unique Matrix levels!", nullptr),
        Row(Remote::matrix_event_complete_text, T::Text, W::File,
            "You've successfully completed this event!\nNext event will be in", nullptr),
        Row(Remote::dynamic_bar_startlevel, T::Int, W::File, "1", "1"),
        Row(Remote::dynamic_bar_interval, T::Int, W::File, "1", "1", 1),   // a divisor
        Row(Remote::notification_hours, T::Text, W::NotRead, nullptr, nullptr),
        Row(Remote::notification_interval, T::Int, W::File, "0", nullptr, 0, 365),   // days between reminders
        Row(Remote::notification_title, T::Unread, W::NotRead, nullptr, nullptr),
        Row(Remote::notification_body, T::Unread, W::NotRead, nullptr, nullptr),
        Row(Remote::dodge_elasticity_head_coefficient, T::Float, W::StartupOnly, "0.5", nullptr, 0, 10),
        Row(Remote::dodge_elasticity_spine_coefficient, T::Float, W::StartupOnly, "0.4", nullptr, 0, 10),
        Row(Remote::dodge_elasticity_hands_coefficient, T::Float, W::StartupOnly, "1", nullptr, 0, 10),
        Row(Remote::dodge_elasticity_feet_coefficient, T::Float, W::StartupOnly, "1", nullptr, 0, 10),
        Row(Remote::shoot_tutorial_active, T::Bool, W::File, "false", "false"),
        Row(Remote::matrix_notification_start_hour, T::Int, W::StartupOnly, "0", nullptr, 0, 24),
        Row(Remote::matrix_notification_end_hour, T::Int, W::StartupOnly, "24", nullptr, 0, 24),
        Row(Remote::menu_transition_speed, T::Float, W::StartupOnly, "1", nullptr, 0.01),   // divides the times
        Row(Remote::new_store, T::Int, W::File, "1", "1"),
        Row(Remote::upgrade_damage_increase_amount, T::Int, W::File, "1", "1"),
        Row(Remote::own_it_store, T::Int, W::Live, nullptr, "0"),
        Row(Remote::quest_event_feature, T::Int, W::Live, "0", "0"),
        Row(Remote::quest_event_prizes, T::Unread, W::NotRead, nullptr, nullptr),
        Row(Remote::quest_event_prizes_as_second, T::TextList, W::Live, nullptr,
            "UB60, C2000, UD60, C3000, UB120, C5000, UD120, C25000, UB180, UD180, C100000"),
        Row(Remote::headshot_master_obj_list, T::TextList, W::Live, nullptr, "1,2,3,4,2,3,4,3,4,5,10"),
        Row(Remote::dodge_champion_obj_list, T::TextList, W::Live, nullptr, "3,4,5,10,4,5,10,5,10,20,40"),
        Row(Remote::bullet_festival_obj_list, T::TextList, W::Live, nullptr, "3,4,5,10,4,5,10,5,10,20,40"),
        Row(Remote::quest_event_infopopup, T::Int, W::Live, nullptr, "1"),
        Row(Remote::quest_event_welcomepopup, T::Int, W::Live, nullptr, "0"),
        Row(Remote::quest_event_notifications, T::Int, W::Live, "0", nullptr),
        Row(Remote::quest_event_notification_body, T::TextList, W::Live,
            "Do not forget to participate BULLET FESTIVAL_Become a DODGE CHAMPION_HEADSHOT MASTER is ON!", nullptr),
        Row(Remote::quest_event_notification_header, T::TextList, W::Live,
            "BULLET FESTIVAL_DODGE CHAMPION_HEADSHOT MASTER", nullptr),
        Row(Remote::quest_event_unlocks_at, T::Int, W::Live, nullptr, "1"),
        Row(Remote::quest_level_popup_text, T::Text, W::Live, nullptr,
            "Complete quests to keep it up and earn more surprise prizes!"),
        Row(Remote::quest_bar_onoff_whenlocked, T::Int, W::Live, nullptr, "1"),
        Row(Remote::quest_welcome_popup_play_direct, T::Int, W::Live, nullptr, "1"),
        Row(Remote::upgrade_land_start_level, T::Int, W::Live, nullptr, "1"),
        Row(Remote::upgrade_land_interval, T::Int, W::Live, nullptr, "3", 1),   // a divisor
        Row(Remote::upgrade_land_modes, T::Int, W::Live, nullptr, "3"),
        Row(Remote::upgrade_land_feature, T::Int, W::Live, nullptr, "0"),
        Row(Remote::tazmania_feature, T::Int, W::Live, nullptr, "1"),
        Row(Remote::tazmania_start_level, T::Int, W::Live, nullptr, "1"),
        Row(Remote::tazmania_interval, T::Int, W::Live, nullptr, "1"),   // 0: the start level alone
        Row(Remote::push_notification_header, T::TextList, W::StartupOnly, "Dodging Time!", nullptr),
        Row(Remote::push_notification_text, T::TextList, W::StartupOnly, pushText, nullptr),
        Row(Remote::push_notification_time, T::NumberList, W::StartupOnly, "18", nullptr),
        Row(Remote::new_menu_banner_onoff, T::Int, W::File, "0", "0"),
        Row(Remote::boss_fight_onoff, T::Int, W::Live, nullptr, "0"),
        Row(Remote::weapon_increment_amount, T::Int, W::File, "25", "25"),
        Row(Remote::local_notifications, T::Int, W::Live, "1", nullptr),
        Named(Remote::daily_login_hat, T::Text, W::File, "defaultDailyRewardHat", UserPrefs::defaultDailyRewardHat),
        Named(Remote::daily_login_weapon, T::Text, W::File, "defaultDailyRewardWeapon",
              UserPrefs::defaultDailyRewardWeapon),
        Named(Remote::daily_login_skin, T::Text, W::File, "defaultDailyRewardChar", UserPrefs::defaultDailyRewardChar),
        Named(Remote::daily_login_coin, T::NumberList, W::FileBuiltIn, "defaultDailyRewardCoins",
              UserPrefs::defaultDailyRewardCoins),
        Named(Remote::daily_login_reward_order, T::TextList, W::File, "defaultDailyLoginRewardOrder",
              UserPrefs::defaultDailyLoginRewardOrder),
        Row(Remote::daily_login_onoff, T::Bool, W::File, "false", "false"),
        Row(Remote::shop_weapon_currency_amount, T::Int, W::File, "15000", "15000"),
        Row(Remote::shop_weapon_rw_amount, T::Int, W::File, "3", "3"),
        Row(Remote::shop_hat_currency_amount, T::Int, W::File, "15000", "15000"),
        Row(Remote::shop_hat_rw_amount, T::Int, W::File, "2", "2"),
        Named(Remote::shop_weapon_progression_array, T::TextList, W::File, "defaultWeaponProgressionOrder",
              UserPrefs::defaultWeaponProgressionOrder),
        Named(Remote::shop_hat_progression_array, T::TextList, W::File, "defaultHats", UserPrefs::defaultHats),
        Named(Remote::shop_skin_progression_array, T::TextList, W::File, "defaultCharsProgressionOrder",
              UserPrefs::defaultCharsProgressionOrder),
        Row(Remote::unlock_all_inventory, T::Bool, W::File, "false", "false"),
    };
    // These lists hold whole phrases, in which a comma may be ordinary punctuation. With '_' the
    // header default "BULLET FESTIVAL_DODGE CHAMPION_HEADSHOT MASTER" has three entries; with the
    // comma Row sets it would count as one.
    for (Remote r : {Remote::quest_event_notification_body, Remote::quest_event_notification_header,
                     Remote::push_notification_header, Remote::push_notification_text})
        t[static_cast<int>(r)].separator = '_';
    // The profile keeps this list under a name other than the remote key, so the copy Row made of
    // the key is replaced.
    t[static_cast<int>(Remote::all_levels_v201)].profileKey = "all_levels";
    // The hours of the daily reminders are kept in the profile under the name of the unread setting.
    t[static_cast<int>(Remote::push_notification_time)].profileKey = "notification_hours";

    // The two service keys that are not remote names.
    RemoteSetting move;
    // Filled by hand because Row needs an enumerator. `remote` stays empty, which prints as "-" in
    // the number column. This row and the next must come after the enumerator rows, or they would
    // shift the indexes Of relies on.
    move.key = RemoteSettings::MoveSensitivityKey;
    move.type = T::Int;
    move.way = W::File;
    move.startDefault = "15";
    move.hasStartDefault = true;
    move.readDefault = "1 (the profile's float)";
    move.profileKey = "MoveSensitivity";
    move.min = 1;
    move.max = 1000;
    t.push_back(move);
    // Borrows an enumerator only to satisfy Named; the key, the enumerator and the profile key are
    // all replaced below. If the borrowed key stayed, Find would keep returning the skins row,
    // since the first row with a key wins there.
    RemoteSetting weapons = Named(Remote::all_skins_v2, T::TextList, W::File, "defaultWeapons", UserPrefs::defaultWeapons);
    weapons.key = RemoteSettings::AllWeaponsKey;
    weapons.remote.reset();
    weapons.profileKey = "all_weapons";
    t.push_back(weapons);
    return t;
}

// Ten significant digits are enough to write the largest limit in full: 1e9 gives "1000000000",
// where plain %g would give "1e+09". Trailing zeros are dropped, so 0.01 stays "0.01" and 365 has
// no decimal point.
std::string NumberText(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", value);
    return buf;
}

// Both ends belong to the range: with limits 0 and 365, 365 passes and 366 does not. Infinities
// and NaN are refused.
bool InRange(const RemoteSetting& s, double v) { return std::isfinite(v) && v >= s.min && v <= s.max; }

// RemoteConfig warns once per key and load, so calling this at every read of a bad value does not
// fill the log.
void RefuseRange(const RemoteSetting& s) {
    RemoteConfig::GetInstance().Refuse(s.key, "is outside " + NumberText(s.min) + " to " + NumberText(s.max));
}

// Returns a view into the caller's text, which must stay alive while the result is used. The casts
// matter because isspace is undefined for negative char values, which non-ASCII bytes can be.
std::string_view TrimView(std::string_view v) {
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    return v;
}

// Whether a list text holds at least one entry, and for a number list whether every
// entry is a whole number in the setting's range.
bool ListIsSound(const RemoteSetting& s, const std::string& text, std::string& why) {
    size_t entries = 0;
    size_t begin = 0;
    // Each pass takes one piece between separators, and the last piece sets `begin` past the size,
    // which ends the loop. For "3, 5," the pieces are "3", "5" and an empty one, so two entries
    // are counted. An empty text makes one pass and counts none.
    while (begin <= text.size()) {
        size_t end = text.find(s.separator, begin);
        if (end == std::string::npos) end = text.size();
        const std::string_view entry = TrimView(std::string_view(text).substr(begin, end - begin));
        begin = end + 1;
        // Doubled or trailing separators are tolerated: an empty piece is neither counted nor an
        // error.
        if (entry.empty()) continue;
        ++entries;
        // A text list needs nothing more than one entry that is not blank; what its words mean is
        // not checked here.
        if (s.type != T::NumberList) continue;
        long long v = 0;
        // The whole entry must be consumed, so "12a" and "1.5" fail although they begin with
        // digits. A leading '+' fails too, as from_chars does not take it, and a number too large
        // for long long is reported through `ec`.
        auto [p, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), v);
        if (ec != std::errc() || p != entry.data() + entry.size() || !InRange(s, static_cast<double>(v))) {
            // One bad entry refuses the entire list; the good ones are not kept. `why` is written
            // only when the result is false and continues the sentence that Refuse logs.
            why = "holds an entry that is not a whole number from " + NumberText(s.min) + " to " + NumberText(s.max);
            return false;
        }
    }
    if (entries == 0) why = "is an empty list";
    return entries > 0;
}

// `v` keeps its 0 when the text has no number at its start, so a row without a start-up default,
// such as own_it_store, gives 0.
int ParseIntDefault(const std::string& text) {
    int v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

} // namespace

namespace RemoteSettings {

// Built at the first call and never changed afterwards, so references and pointers to its rows
// stay valid, as the index in Find and the callers of Of need. Initialising a local static is
// thread-safe.
const std::vector<RemoteSetting>& All() {
    static const std::vector<RemoteSetting> table = BuildTable();
    return table;
}

// at() throws std::out_of_range for a number past the end of the table. The two service keys have
// no enumerator of their own and are meant to be found by key.
const RemoteSetting& Of(Remote remote) { return All().at(static_cast<size_t>(remote)); }

const RemoteSetting* Find(std::string_view key) {
    // The map's keys are views into the strings of the table, not copies, which works because the
    // table is constant and outlives the map. emplace ignores a key that is already there, so the
    // first of two equal keys would win.
    static const std::unordered_map<std::string_view, const RemoteSetting*> byKey = [] {
        std::unordered_map<std::string_view, const RemoteSetting*> m;
        for (const RemoteSetting& s : All()) m.emplace(s.key, &s);
        return m;
    }();
    // An unknown key gives null, so callers must test the result, unlike that of Of.
    auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : it->second;
}

namespace {

/// A number the remote file holds, read by `get`, or the default when there is none or
/// it falls outside the setting's range (said once by RefuseRange).
template <class T, class Get>
T ReadNumber(const RemoteSetting& s, T defaultValue, Get get) {
    RemoteConfig& rc = RemoteConfig::GetInstance();
    // Without a remote value the default goes back unchecked, so it may lie outside the range on
    // purpose: a caller can pass -1 for matrix_event_start_level, whose minimum is 1, and
    // recognise it.
    if (!rc.HasValue(s.key)) return defaultValue;
    // A value of the wrong type has already been warned about and comes back as the default.
    // Should that default fail the range test below, Refuse stays silent for the key and the same
    // default is returned.
    const T v = get(rc);
    // The first test lets a row without a range through; otherwise limits of 0 and 0 would refuse
    // every value but zero.
    if (s.max > s.min && !InRange(s, v)) {
        RefuseRange(s);
        return defaultValue;
    }
    return v;
}

} // namespace

int ReadInt(const RemoteSetting& s, int defaultValue) {
    // The default is passed twice because two cases need it: GetInt returns it for a value it
    // cannot convert, ReadNumber for a missing or out-of-range one.
    return ReadNumber(s, defaultValue, [&](RemoteConfig& rc) { return rc.GetInt(s.key, defaultValue); });
}

float ReadFloat(const RemoteSetting& s, float defaultValue) {
    return ReadNumber(s, defaultValue, [&](RemoteConfig& rc) { return rc.GetFloat(s.key, defaultValue); });
}

bool ReadBool(const RemoteSetting& s, bool defaultValue) {
    // There is no range to check, and GetBool itself handles a missing key and warns about an
    // unsuitable value.
    return RemoteConfig::GetInstance().GetBool(s.key, defaultValue);
}

std::string ReadText(const RemoteSetting& s, const std::string& defaultValue) {
    RemoteConfig& rc = RemoteConfig::GetInstance();
    // Returning early keeps the caller's default out of the list check, so an empty default is
    // allowed and causes no warning.
    if (!rc.HasValue(s.key)) return defaultValue;
    // Get turns a bare number into text, so a file may give push_notification_time as 18 as well
    // as "18"; either is a list of one entry. An array or object is not converted and yields the
    // default.
    std::string v = rc.Get(s.key, defaultValue);
    if (s.separator != 0) {
        std::string why;
        if (!ListIsSound(s, v, why)) {
            // The list is refused as a whole, and the warning is logged once per key and load.
            rc.Refuse(s.key, why);
            return defaultValue;
        }
    }
    return v;
}

// The stored default is text, so it is parsed at each call. Like any default it is not held to the
// row's range.
int StartInt(const RemoteSetting& s) { return ReadInt(s, ParseIntDefault(s.startDefault)); }
// std::stof throws when the text does not start with a number, an empty one included, so a Float
// row must have a numeric start-up default. It is parsed even when the remote file has a value.
float StartFloat(const RemoteSetting& s) { return ReadFloat(s, std::stof(s.startDefault)); }
// Only the exact lowercase word counts as true; any other text, an empty one included, means
// false.
bool StartBool(const RemoteSetting& s) { return ReadBool(s, s.startDefault == "true"); }
// None of the four Start functions looks at the row's `way`, so a caller has to respect it: for a
// FileBuiltIn row this one would still ask RemoteConfig.
std::string StartText(const RemoteSetting& s) { return ReadText(s, s.startDefault); }

std::string MarkdownTable() {
    auto typeText = [](const RemoteSetting& s) -> std::string {
        switch (s.type) {
            case T::Int: return "int";
            case T::Bool: return "bool";
            case T::Float: return "float";
            case T::Text: return "text";
            case T::TextList: return s.separator == '_' ? "text list (\"_\")" : "text list";
            case T::NumberList: return "number list";
            case T::Unread: return "-";
        }
        return "-";
    };
    // Keeps each setting on one table line and inside its cell. Used for texts that may hold line
    // breaks or bars, such as the default of matrix_event_complete_text.
    auto shown = [](std::string text) {
        // The replacement is a backslash and the letter n, which contains no line break, so
        // searching again from the same place moves on.
        for (size_t p = 0; (p = text.find('\n', p)) != std::string::npos;) text.replace(p, 1, "\\n");
        // The replacement still contains a bar, so the search must step over both characters or it
        // would find the same bar for ever: "a|b" is found at 1, becomes "a\|b", and the search
        // goes on from 3.
        for (size_t p = 0; (p = text.find('|', p)) != std::string::npos; p += 2) text.replace(p, 1, "\\|");
        return text;
    };
    auto startText = [&](const RemoteSetting& s) -> std::string {
        // A default taken from a named constant is shown by its name, which keeps long lists out
        // of the table; others are quoted, so an empty text remains visible as "".
        const std::string value = s.startDefaultName.empty() ? "\"" + shown(s.startDefault) + "\""
                                                             : "`" + s.startDefaultName + "`";
        switch (s.way) {
            case W::File: return "file, " + value;
            case W::FileBuiltIn: return "always " + value + " (the service is not asked)";
            case W::Live: return s.hasStartDefault ? "live at start-up, " + value : "live";
            case W::StartupOnly: return "start-up only, " + value;
            case W::NotRead: return "not read";
        }
        return "-";
    };
    auto rangeText = [](const RemoteSetting& s) -> std::string {
        // For a list without a range this states the one condition ListIsSound puts on it. For a
        // number list the range printed below applies to each entry.
        if (s.max <= s.min) return s.separator ? "one entry or more" : "-";
        return NumberText(s.min) + " to " + NumberText(s.max);
    };
    std::ostringstream out;
    // The seven headings must match the order in which the loop below writes its cells.
    out << "| # | Key | Type | Start-up | Read default at use | Profile key | Sensible values |\n"
        << "|---|---|---|---|---|---|---|\n";
    for (const RemoteSetting& s : All()) {
        out << "| " << (s.remote ? std::to_string(static_cast<int>(*s.remote)) : std::string("-")) << " | "
            << s.key << " | " << typeText(s) << " | " << startText(s) << " | " << shown(s.readDefault) << " | "
            << (s.profileKey.empty() ? "-" : s.profileKey) << " | " << rangeText(s) << " |\n";
    }
    return out.str();
}

} // namespace RemoteSettings

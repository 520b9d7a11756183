/*
 * Reads and writes the player's profile through LocalPrefs: inventories, catalogues, unlock
 * orders, the level record, settings, events and counters. A getter names a key and hands over the
 * default for it in the same call. Most setters change a value and then call Save, while a few
 * only set it. Lists are kept as comma-separated text that GetAsList splits; weapon and character
 * unlocks take such a catalogue, remove what is owned and index the rest by a stored order. Quest
 * counters ask a callback, registered through SetQuestActiveSource, whether they may grow.
 */
#include "game/persistence/UserPrefs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "core/util/Enumeration.h"
#include "core/util/Log.h"
#include "game/persistence/DateText.h"

namespace Tolvar::Utils {

using Core::Log;

namespace {

constexpr const char* kPlayerData = "PlayerData";
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

/// The stored text of a value: its name in the enumeration's table.
template <Core::NamedEnum E>
std::string NameOf(E value) { return std::string(Core::EnumName(value)); }

// Callers add with 1LL so that the sum is already a long long; an int addition would overflow
// before the clamp could act. 2147483647 plus one therefore stays 2147483647.
int Saturate(long long v) { return static_cast<int>(std::clamp<long long>(v, kIntMin, kIntMax)); }

std::string Trim(const std::string& s) {
    // The cast to unsigned char matters because std::isspace is undefined for negative char
    // values, which the bytes of non-ASCII text can be. When the text is all blanks, b reaches e
    // and the result is an empty string.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

/// The index an order points at in a list of `size` entries, for any order (size > 0).
size_t WrapIndex(int order, size_t size) {
    // A C++ remainder keeps the sign of the dividend, so n is added and the remainder taken again.
    // With 5 entries, order 7 gives 2, and order -1 gives -1, then 4. The signed long long keeps a
    // negative order from being converted to a huge unsigned number.
    const long long n = static_cast<long long>(size);
    return static_cast<size_t>(((order % n) + n) % n);
}

/// The entry an unlock order points at; the index is checked before it is used, so a
/// wrong order reads as nothing (logged) rather than as memory outside the list.
std::optional<std::string> EntryAt(const std::vector<std::string>& list, int order, const char* what) {
    // This has to come before WrapIndex, which takes a remainder by the size and must not be given
    // zero.
    if (list.empty()) return std::nullopt;
    const size_t index = WrapIndex(order, list.size());
    if (index >= list.size()) {
        Log::Error(Log::Of<UserPrefs>(), std::string("the ") + what + " order " + std::to_string(order) + " points at entry " +
                                             std::to_string(index) + " of " + std::to_string(list.size()));
        return std::nullopt;
    }
    return list[index];
}

/// Whether the inventory text has `item` as one of its entries.
bool HasEntry(const std::string& inventory, const std::string& item) {
    // GetAsList keeps an entry of blanks as an empty string, so without this check an empty name
    // could count as owned.
    if (item.empty()) return false;
    // Whole entries are compared rather than searching the text, so a name that is only a part of
    // a longer one does not match.
    for (const std::string& entry : UserPrefs::GetAsList(inventory, ","))
        if (entry == item) return true;
    return false;
}

// Works on its own copy of the list and keeps the order of what remains. Positions shift as the
// inventory grows, so an unlock order counts within the names not yet owned: with three names and
// the first one owned, index 0 is the second name.
std::vector<std::string> Without(std::vector<std::string> list, const std::string& inventory) {
    const auto owned = UserPrefs::GetAsList(inventory, ",");
    std::erase_if(list, [&](const std::string& name) { return std::find(owned.begin(), owned.end(), name) != owned.end(); });
    return list;
}

// Gives each quest its own keys, made of its name and a suffix such as "_Activated" or "_Date".
// Renaming an enumeration entry changes the keys, and values stored under the old name are no
// longer found.
std::string QuestKey(QuestEventType quest, const char* suffix) { return NameOf(quest) + suffix; }

// A reset works at any time, but an addition counts only while a quest is active; otherwise the
// stored number stays as it was. Save is called in each case.
void UpdateCounter(const char* key, int count, bool reset) {
    if (reset) {
        LocalPrefs::SetInt(key, 0);
    } else if (UserPrefs::IsQuestActive()) {
        // The sum is formed in long long and then held between 0 and the largest int, so a
        // negative count cannot take the counter below zero: 3 with a count of -5 is stored as 0.
        const long long sum = static_cast<long long>(LocalPrefs::GetInt(key, 0)) + count;
        LocalPrefs::SetInt(key, static_cast<int>(std::clamp<long long>(sum, 0, kIntMax)));
    }
    UserPrefs::Save();
}

// The callback lives in a function-local static, so it exists from the first call, even if that
// call comes while other static objects are still being set up. The reference lets the same
// function serve for both reading and replacing it.
std::function<bool()>& QuestActiveSource() {
    static std::function<bool()> source;
    return source;
}

} // namespace

// Builds "1,2,3" and so on up to 70 on the first call and keeps it for the rest of the run, so the
// returned reference stays valid. The comma goes before each number but the first, which leaves
// none at the end.
const std::string& UserPrefs::defaultLevels() {
    static const std::string levels = [] {
        std::string s;
        for (int i = 1; i <= 70; ++i) {
            if (i > 1) s += ',';
            s += std::to_string(i);
        }
        return s;
    }();
    return levels;
}

// The result of LocalPrefs::Save is passed on, but the setters in this class do not look at it;
// code that must know whether saving worked has to call this itself.
bool UserPrefs::Save() { return LocalPrefs::Save(kPlayerData, true); }

// Pieces with no characters are dropped and the others trimmed, so a comma at the end adds no
// entry: "a, b,,c," gives "a", "b" and "c". Empty text gives an empty list.
std::vector<std::string> UserPrefs::GetAsList(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    // An empty separator is found at every position without moving start forward, so the loop
    // below would not end. The whole text is returned as one entry instead.
    if (separator.empty()) {
        if (!text.empty()) out.push_back(Trim(text));
        return out;
    }
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        const std::string entry = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!entry.empty()) out.push_back(Trim(entry));  // an entry of blanks stays, as ""
        // The last piece has been handled by now. Testing at the top of the loop instead would
        // lose the text after the final separator.
        if (at == std::string::npos) break;
        start = at + separator.size();
    }
    return out;
}

// Entries that are not whole numbers in the int range are left out without a message, so the
// result can be shorter than the text: "1,x,3" gives 1 and 3. Positions in it need not match
// positions in the text.
std::vector<int> UserPrefs::GetAsIntList(const std::string& text) {
    std::vector<int> out;
    for (const std::string& entry : GetAsList(text, ",")) {
        int v;
        const char* first = entry.data();
        const char* last = entry.data() + entry.size();
        // std::from_chars does not accept a leading plus sign, so it is stepped over here; "+7" is
        // read as 7.
        if (first != last && *first == '+') ++first;
        auto [p, ec] = std::from_chars(first, last, v);
        // Checking p against last refuses trailing characters, as in "12x", where the conversion
        // itself succeeds after two digits. v has no initial value and is read only after these
        // checks have passed.
        if (ec == std::errc() && p == last && first != last) out.push_back(v);
    }
    return out;
}

// --- inventories ---------------------------------------------------------------

std::string UserPrefs::GetInventory(const std::string& inventoryName, const std::string& defaultInv) {
    return LocalPrefs::GetString(inventoryName, defaultInv);
}
// Replaces the whole text under the key. To add one item and keep the others, use AddToInventory.
void UserPrefs::SetInventory(const std::string& inventoryName, const std::string& inventory) {
    LocalPrefs::SetString(inventoryName, inventory);
    Save();
}
// The default has the same form that AddToInventory writes, with a comma after the name. GetAsList
// drops the empty piece behind that comma, so a new profile owns exactly one skin.
std::string UserPrefs::Get_Inventory_PlayerSkin() { return GetInventory(Key(PrefType::Inventory_Skin), "fbi_mavi,"); }
std::string UserPrefs::Get_Inventory_PlayerHats() { return GetInventory(Key(PrefType::Inventory_Hat), ""); }
std::string UserPrefs::Get_Inventory_Weapons() { return GetInventory(Key(PrefType::Inventory_Weapons), ""); }
void UserPrefs::Set_Inventory_PlayerSkin(const std::string& text) { SetInventory(Key(PrefType::Inventory_Skin), text); }
void UserPrefs::Set_Inventory_PlayerHats(const std::string& text) { SetInventory(Key(PrefType::Inventory_Hat), text); }

// Adding an item that is already owned changes nothing and does not save, so repeated calls cannot
// create duplicates.
void UserPrefs::AddToInventory(const std::string& inventoryName, const std::string& item) {
    // The starting skin must be the default here as well as in Get_Inventory_PlayerSkin. With
    // nothing stored, adding another skin writes "fbi_mavi," followed by the new name; with an
    // empty default the starting skin would be lost at that moment.
    const std::string defaultInv = inventoryName == Key(PrefType::Inventory_Skin) ? "fbi_mavi," : "";
    const std::string inventory = GetInventory(inventoryName, defaultInv);
    if (HasEntry(inventory, item)) return;
    // The comma goes after the item, so the next item can be appended directly to the stored text.
    SetInventory(inventoryName, inventory + item + ",");
}
void UserPrefs::AddTo_PlayerSkin_Inventory(PlayerType skin) {
    AddToInventory(Key(PrefType::Inventory_Skin), NameOf(skin));
}
void UserPrefs::AddTo_PlayerHat_Inventory(HatType hat) { AddToInventory(Key(PrefType::Inventory_Hat), NameOf(hat)); }
void UserPrefs::AddTo_Inventory_Weapon(PlayerGunType weapon) {
    AddToInventory(Key(PrefType::Inventory_Weapons), NameOf(weapon));
}

bool UserPrefs::IsWeaponInInventory(const std::string& name) { return HasEntry(Get_Inventory_Weapons(), name); }
bool UserPrefs::IsSkinInInventory(const std::string& name) { return HasEntry(Get_Inventory_PlayerSkin(), name); }
// "None" stands for wearing no hat and counts as owned, although it need not be in the inventory.
bool UserPrefs::IsHatInInventory(const std::string& name) {
    return name == "None" || HasEntry(Get_Inventory_PlayerHats(), name);
}
// Compares the number of entries and not the names, so the answer relies on each owned skin being
// listed once and being part of the catalogue. AddToInventory keeps out duplicates; the hat and
// weapon checks below work the same way.
bool UserPrefs::IsAllSkinsUnlocked() {
    return GetAsList(Get_Inventory_PlayerSkin(), ",").size() == GetAsList(GetAllChars(), ",").size();
}
bool UserPrefs::IsAllHatsUnlocked() {
    return GetAsList(Get_Inventory_PlayerHats(), ",").size() == GetAsList(GetAllHats(), ",").size();
}
bool UserPrefs::IsAllWeaponsUnlocked() {
    return GetAsList(Get_Inventory_Weapons(), ",").size() == GetAsList(GetAllWeapons(), ",").size();
}

// --- catalogues --------------------------------------------------------------------

namespace {
// An empty text is replaced by the fallback before it is stored, so clearing a catalogue through
// its setter brings back the built-in list.
void SetListOrDefault(const std::string& key, const std::string& text, const char* fallback) {
    LocalPrefs::SetString(key, text.empty() ? std::string(fallback) : text);
    UserPrefs::Save();
}
} // namespace

std::string UserPrefs::GetAllChars() { return LocalPrefs::GetString(Key(Remote::all_skins_v2), defaultChars); }
void UserPrefs::SetAllChars(const std::string& t) { SetListOrDefault(Key(Remote::all_skins_v2), t, defaultChars); }
std::string UserPrefs::GetAllHats() { return LocalPrefs::GetString(Key(Remote::shop_hat_progression_array), defaultHats); }
void UserPrefs::SetAllHats(const std::string& t) { SetListOrDefault(Key(Remote::shop_hat_progression_array), t, defaultHats); }
std::string UserPrefs::GetWeaponProgressionOrder() {
    return LocalPrefs::GetString(Key(Remote::shop_weapon_progression_array), defaultWeaponProgressionOrder);
}
void UserPrefs::SetProgressionRewardWeapons(const std::string& t) {
    SetListOrDefault(Key(Remote::shop_weapon_progression_array), t, defaultWeapons);
}
std::string UserPrefs::GetAllProgressionRewardChars() {
    return LocalPrefs::GetString(Key(Remote::shop_skin_progression_array), defaultCharsProgressionOrder);
}
void UserPrefs::SetProgressionRewardChars(const std::string& t) {
    SetListOrDefault(Key(Remote::shop_skin_progression_array), t, defaultCharsProgressionOrder);
}
std::string UserPrefs::GetDailyLoginReward_Order() {
    return LocalPrefs::GetString(Key(Remote::daily_login_reward_order), defaultDailyLoginRewardOrder);
}
void UserPrefs::SetDailyLoginReward_Order(const std::string& t) {
    SetListOrDefault(Key(Remote::daily_login_reward_order), t, defaultDailyLoginRewardOrder);
}
std::string UserPrefs::GetDailyLoginReward_Hat() { return LocalPrefs::GetString(Key(Remote::daily_login_hat), defaultDailyRewardHat); }
void UserPrefs::SetDailyLoginReward_Hat(const std::string& t) { SetListOrDefault(Key(Remote::daily_login_hat), t, defaultDailyRewardHat); }
std::string UserPrefs::GetDailyLoginReward_Skin() { return LocalPrefs::GetString(Key(Remote::daily_login_skin), defaultDailyRewardChar); }
void UserPrefs::SetDailyLoginReward_Skin(const std::string& t) { SetListOrDefault(Key(Remote::daily_login_skin), t, defaultDailyRewardChar); }
std::string UserPrefs::GetDailyLoginReward_Weapon() {
    return LocalPrefs::GetString(Key(Remote::daily_login_weapon), defaultDailyRewardWeapon);
}
void UserPrefs::SetDailyLoginReward_Weapon(const std::string& t) {
    SetListOrDefault(Key(Remote::daily_login_weapon), t, defaultDailyRewardWeapon);
}
std::string UserPrefs::GetDailyLoginReward_Coin() { return LocalPrefs::GetString(Key(Remote::daily_login_coin), defaultDailyRewardCoins); }
void UserPrefs::SetDailyLoginReward_Coin(const std::string&) {
    LocalPrefs::SetString(Key(Remote::daily_login_coin), defaultDailyRewardCoins);
    Save();
}
std::string UserPrefs::GetAllWeapons() { return LocalPrefs::GetString(Key(PrefType::all_weapons), defaultWeapons); }
void UserPrefs::SetAllWeapons(const std::string& t) { SetListOrDefault(Key(PrefType::all_weapons), t, defaultWeapons); }
std::string UserPrefs::GetLevelOrder() { return LocalPrefs::GetString(Key(PrefType::all_levels), defaultLevels()); }
// Unlike the setters that use SetListOrDefault, this one stores the text exactly as given, even
// when it is empty.
void UserPrefs::SetLevelOrder(const std::string& t) {
    LocalPrefs::SetString(Key(PrefType::all_levels), t);
    Save();
}

std::vector<std::string> UserPrefs::GetAllWeaponsAsList() { return GetAsList(GetAllWeapons(), ","); }
std::vector<std::string> UserPrefs::GetProgressionRewardWeaponOrderAsList() { return GetAsList(GetWeaponProgressionOrder(), ","); }
std::vector<std::string> UserPrefs::GetCharOrderAsList() { return GetAsList(GetAllChars(), ","); }
std::vector<std::string> UserPrefs::GetProgressionCharsOrderAsList() { return GetAsList(GetAllProgressionRewardChars(), ","); }
// Event weapons come straight from a constant and have no stored value, so no setter here can
// change them.
std::vector<std::string> UserPrefs::GetEventWeaponsAsList() { return GetAsList(defaultEventWeapons, ","); }
std::string UserPrefs::GetEventWeapons() { return defaultEventWeapons; }
std::vector<int> UserPrefs::GetLevelOrderAsList() { return GetAsIntList(GetLevelOrder()); }

// --- unlock orders -------------------------------------------------------------------

int UserPrefs::GetNewWeaponOrder() { return LocalPrefs::GetInt(Key(PrefType::WeaponUnlockOrder), 1); }
// The order is not wrapped when it is raised; EntryAt wraps it on use against the weapons still to
// be unlocked, and that number changes as the inventory grows.
void UserPrefs::IncreaseWeaponOrder() {
    LocalPrefs::SetInt(Key(PrefType::WeaponUnlockOrder), Saturate(GetNewWeaponOrder() + 1LL));
    Save();
}
// The order may become negative. WrapIndex then counts from the end, so -1 points at the last
// weapon that is left.
void UserPrefs::DecreaseWeaponOrder() {
    LocalPrefs::SetInt(Key(PrefType::WeaponUnlockOrder), Saturate(GetNewWeaponOrder() - 1LL));
    Save();
}
int UserPrefs::GetCharUnlockOrder() { return LocalPrefs::GetInt(Key(PrefType::CharUnlockOrder), 0); }
void UserPrefs::IncreaseCharUnlockOrder() {
    LocalPrefs::SetInt(Key(PrefType::CharUnlockOrder), Saturate(GetCharUnlockOrder() + 1LL));
    Save();
}
int UserPrefs::GetHatUnlockOrder() { return LocalPrefs::GetInt(Key(PrefType::HatUnlockOrder), 0); }
void UserPrefs::IncreaseHatUnlockOrder() {
    LocalPrefs::SetInt(Key(PrefType::HatUnlockOrder), Saturate(GetHatUnlockOrder() + 1LL));
    Save();
}

// The order applies to the weapons not yet owned. With three in the progression, the first one
// owned and the order at 1, two remain and the second of these is returned. Nothing is returned
// once all of them are owned.
std::optional<std::string> UserPrefs::GetUnlockableWeapon() {
    return EntryAt(Without(GetProgressionRewardWeaponOrderAsList(), Get_Inventory_Weapons()), GetNewWeaponOrder(), "weapon");
}

std::optional<std::string> UserPrefs::GetUnlockableChar() {
    const auto entry = EntryAt(Without(GetProgressionCharsOrderAsList(), Get_Inventory_PlayerSkin()), GetCharUnlockOrder(), "character");
    if (!entry) return std::nullopt;
    return Trim(*entry);
}

// Unlike weapons and characters, hats are indexed in the full catalogue: owned hats are not
// removed and the order does not wrap. With four hats, order 3 gives the last one and order 4
// gives None.
HatType UserPrefs::GetUnlockableHat() {
    const auto hats = GetAsList(GetAllHats(), ",");
    const int order = GetHatUnlockOrder();
    // The negative test must stand first, because the cast to size_t would turn a negative order
    // into a huge number.
    if (order < 0 || static_cast<size_t>(order) >= hats.size()) return HatType::None;
    // The catalogue entries are trimmed already, so the lookup matches the name exactly.
    return Core::Enumeration<HatType>::GetEnum(hats[static_cast<size_t>(order)]).value_or(HatType::None);
}

// --- selection -------------------------------------------------------------------------

std::string UserPrefs::GetCurrentWeapon() { return LocalPrefs::GetString(Key(PrefType::SelectedWeapon), "DesertEagle"); }
void UserPrefs::SetCurrentWeapon(const std::string& name) {
    LocalPrefs::SetString(Key(PrefType::SelectedWeapon), name);
    Save();
}
void UserPrefs::SetCurrentWeapon(PlayerGunType weapon) { SetCurrentWeapon(NameOf(weapon)); }
std::string UserPrefs::GetSelectedChar() { return LocalPrefs::GetString(Key(PrefType::SelectedChar), "fbi_mavi"); }
void UserPrefs::SetSelectedChar(const std::string& name) {
    LocalPrefs::SetString(Key(PrefType::SelectedChar), name);
    Save();
}
// A stored number that matches no entry of the enumeration is read as None.
HatType UserPrefs::GetPlayerHat() {
    return Core::Enumeration<HatType>::GetEnum(LocalPrefs::GetInt(Key(PrefType::PlayerHat), 0)).value_or(HatType::None);
}
// The hat is stored as its number, while weapons and skins are stored by name. Changing the
// numeric values of HatType would therefore give existing profiles a different hat.
void UserPrefs::SetPlayerHat(HatType hat) {
    LocalPrefs::SetInt(Key(PrefType::PlayerHat), static_cast<int>(hat));
    Save();
}

// --- level -------------------------------------------------------------------------------

UserLevel UserPrefs::GetUserLevel() {
    const std::string text = LocalPrefs::GetString(Key(PrefType::LevelNo), defaultUserLevelJson);
    if (auto record = UserLevel::FromJson(text)) return *record;
    // The text stays as it is (a support person may mend it); play goes on from level 1.
    static std::string warnedFor;
    // The record is read on each call, so the last text complained about is remembered and a bad
    // record is logged once rather than on every read. A different bad text is logged again.
    if (warnedFor != text) {
        warnedFor = text;
        Log::Warning(Log::Of<UserPrefs>(), "the stored level record \"" + text + "\" cannot be read; level 1 is played");
    }
    // This applies only to a record that FromJson refuses. A JSON object without "LevelNo" is
    // accepted and gives level 0.
    return UserLevel{1, false};
}
void UserPrefs::SetUserLevel(const UserLevel& record) {
    LocalPrefs::SetString(Key(PrefType::LevelNo), record.ToJson());
    Save();
}
int UserPrefs::GetLevelNo() { return GetUserLevel().LevelNo; }
// Writes the whole record, so the bonus flag is replaced together with the number.
void UserPrefs::SetLevelNo(int levelNo, bool isBonus) { SetUserLevel(UserLevel{levelNo, isBonus}); }

// With bonuses available, each level number divisible by 3 is played twice, first as a normal run
// and then as the bonus run. From level 3 the first call sets the flag and returns 3 again, and
// the second clears it and returns 4. The returned number alone does not tell the two runs apart.
int UserPrefs::IncreaseLevelNo(bool isBonusAvailable) {
    UserLevel r = GetUserLevel();
    if (!isBonusAvailable || r.LevelNo % 3 != 0) {
        r.LevelNo = Saturate(r.LevelNo + 1LL);
    } else if (r.IsBonusLevel) {
        r.LevelNo = Saturate(r.LevelNo + 1LL);
        r.IsBonusLevel = false;
    } else {
        // The number stays as it is; only the flag marks that the next run is the bonus run.
        r.IsBonusLevel = true;
    }
    SetUserLevel(r);
    return r.LevelNo;
}
int UserPrefs::GetTotalLevelCount() { return LocalPrefs::GetInt(Key(PrefType::TotalLevelCount), 25); }

// --- gift slider ---------------------------------------------------------------------------

float UserPrefs::GetGiftSliderPercentage() { return LocalPrefs::GetFloat(Key(PrefType::WeaponPercentage), 0.0f); }
void UserPrefs::ResetGiftSliderPercentage() { LocalPrefs::SetFloat(Key(PrefType::WeaponPercentage), 0.0f); }
// Takes percentage points and stores a fraction, so 25 adds 0.25. The return value is the sum
// before any reset: from 0.75 a step of 25 returns 1.0 while 0 is stored. A caller that needs to
// see the full slider must use the return value, since reading it again gives 0.
float UserPrefs::UpdateGiftSliderPercentage(float percent) {
    const float p = GetGiftSliderPercentage() + percent / 100.0f;
    // The limit is a little under 1 because repeated float additions may end just short of it.
    // Whatever goes over the limit is not carried into the next round.
    LocalPrefs::SetFloat(Key(PrefType::WeaponPercentage), p < 0.99f ? p : 0.0f);
    return p;
}

// --- settings and flags ----------------------------------------------------------------------

namespace {
// Shared by the on/off settings that have to be saved at once; flags that call LocalPrefs::SetBool
// directly are set without a Save.
void SetBoolAndSave(const std::string& key, bool v) {
    LocalPrefs::SetBool(key, v);
    UserPrefs::Save();
}
} // namespace

bool UserPrefs::GetSound() { return LocalPrefs::GetBool(Key(PrefType::Sound), true); }
void UserPrefs::SetSound(bool on) { SetBoolAndSave(Key(PrefType::Sound), on); }
bool UserPrefs::GetVibration() { return LocalPrefs::GetBool(Key(PrefType::Vibration), true); }
void UserPrefs::SetVibration(bool on) { SetBoolAndSave(Key(PrefType::Vibration), on); }
bool UserPrefs::GetColourSafeLines() { return LocalPrefs::GetBool("ColourSafeLines", false); }
void UserPrefs::SetColourSafeLines(bool on) { SetBoolAndSave("ColourSafeLines", on); }
bool UserPrefs::GetAutoReplay() { return LocalPrefs::GetBool("AutoReplay", false); }
void UserPrefs::SetAutoReplay(bool on) { SetBoolAndSave("AutoReplay", on); }
float UserPrefs::GetMoveSensitivity() { return LocalPrefs::GetFloat(Key(PrefType::MoveSensitivity), 1.0f); }
void UserPrefs::SetMoveSensitivity(float value) {
    LocalPrefs::SetFloat(Key(PrefType::MoveSensitivity), value);
    Save();
}
bool UserPrefs::GetDeathMachineGun() { return LocalPrefs::GetBool(Key(PrefType::DeathMachineGun), false); }
void UserPrefs::SetDeathMachineGun(bool v) { SetBoolAndSave(Key(PrefType::DeathMachineGun), v); }
bool UserPrefs::GetNewStoreItemHat() { return LocalPrefs::GetBool(Key(PrefType::newStoreItemHat), false); }
void UserPrefs::SetNewStoreItemHat(bool v) { SetBoolAndSave(Key(PrefType::newStoreItemHat), v); }
bool UserPrefs::GetNewStoreItemWeapon() { return LocalPrefs::GetBool(Key(PrefType::newStoreItemWeapon), false); }
void UserPrefs::SetNewStoreItemWeapon(bool v) { SetBoolAndSave(Key(PrefType::newStoreItemWeapon), v); }
bool UserPrefs::GetNewStoreItemSkin() { return LocalPrefs::GetBool(Key(PrefType::newStoreItemSkin), false); }
void UserPrefs::SetNewStoreItemSkin(bool v) { SetBoolAndSave(Key(PrefType::newStoreItemSkin), v); }
// Reads true until SetFirstOpen stores false. SetFirstOpen takes no argument and no method here
// sets the flag back.
bool UserPrefs::GetFirstOpen() { return LocalPrefs::GetBool("IS_FIRST_OPEN", true); }
void UserPrefs::SetFirstOpen() { LocalPrefs::SetBool("IS_FIRST_OPEN", false); }
bool UserPrefs::GetIsPlayedOnce() { return LocalPrefs::GetBool("IS_PLAYED_ONCE", false); }
void UserPrefs::SetIsPlayedOnce(bool v) { LocalPrefs::SetBool("IS_PLAYED_ONCE", v); }
bool UserPrefs::GetNotification() { return LocalPrefs::GetBool("Notification_day1", false); }
void UserPrefs::SetNotification(bool v) { SetBoolAndSave("Notification_day1", v); }
bool UserPrefs::GetIfNotifAccepted() { return LocalPrefs::GetBool("NOTIF_ACCEPTED", false); }
void UserPrefs::NotifAccepted() { SetBoolAndSave("NOTIF_ACCEPTED", true); }
bool UserPrefs::GetNextLevelButtonClicked() { return LocalPrefs::GetBool("NextLevelButtonClicked", true); }
void UserPrefs::SetNextLevelButtonClicked(bool v) { SetBoolAndSave("NextLevelButtonClicked", v); }
int UserPrefs::GetNextRewarded() { return LocalPrefs::GetInt("NEXT_REWARDED_ORDER", 0); }
void UserPrefs::NextRewardedIncrement() { LocalPrefs::SetInt("NEXT_REWARDED_ORDER", Saturate(GetNextRewarded() + 1LL)); }

// --- daily login ---------------------------------------------------------------------------------

int UserPrefs::GetDailyLogin_RewardOrder() { return LocalPrefs::GetInt(Key(PrefType::DailyLoginRewardOrder), 0); }
// The order runs from 0 to 6 and then starts again, which makes a cycle of seven steps: 5 becomes
// 6, and 6 becomes 0.
void UserPrefs::IncreaseDailyLogin_RewardOrder() {
    const int v = GetDailyLogin_RewardOrder();
    LocalPrefs::SetInt(Key(PrefType::DailyLoginRewardOrder), v < 6 ? v + 1 : 0);
    Save();
}
int UserPrefs::GetDailyLogin_RewardCoinOrder() { return LocalPrefs::GetInt(Key(PrefType::DailyLoginCoinOrder), 0); }
// Coins have an order of their own, which wraps at the length of the coin list and not after seven
// steps. With three amounts it goes 0, 1, 2 and back to 0.
void UserPrefs::IncreaseDailyLogin_RewardCoinOrder() {
    // Adding in long long keeps the step from overflowing when the stored order is already the
    // largest int.
    const long long next = GetDailyLogin_RewardCoinOrder() + 1LL;
    const long long count = static_cast<long long>(GetAsList(GetDailyLoginReward_Coin(), ",").size());
    // Starting again at 0 also covers a list that has become shorter than the stored order, and a
    // stored order that is still negative after the step.
    LocalPrefs::SetInt(Key(PrefType::DailyLoginCoinOrder), next >= count || next < 0 ? 0 : static_cast<int>(next));
    Save();
}
// Stores today's midnight rather than the current time, so claims made at different hours of one
// day give the same text.
void UserPrefs::SetLastDayOfDailyRewardClaimed() {
    LocalPrefs::SetString(Key(PrefType::LastDayOfDailyRewardClaimed), DateText::Format(DateText::TodayMidnight()));
    Save();
}
// With no claim stored, yesterday is returned, so a new profile looks as if its last claim was the
// day before.
std::string UserPrefs::GetLastDayOfDailyRewardClaimed() {
    return LocalPrefs::GetString(Key(PrefType::LastDayOfDailyRewardClaimed),
                                 DateText::Format(DateText::AddDays(DateText::TodayMidnight(), -1)));
}

// --- Matrix mode event -------------------------------------------------------------------------------

void UserPrefs::SetMatrixModeIsAvailable(bool isAvailable, const Engine::DateTime& startDate) {
    LocalPrefs::SetBool(Key(PrefType::MatrixModeAvailable), isAvailable);
    if (!isAvailable) LocalPrefs::SetString(Key(PrefType::MatrixModeStartDate), DateText::Format(startDate));
    Save();
}
bool UserPrefs::GetMatrixModeAvailability() { return LocalPrefs::GetBool(Key(PrefType::MatrixModeAvailable), false); }
// Sets the date alone and leaves the availability flag untouched.
void UserPrefs::SetMatrixModeStartDate(const Engine::DateTime& date) {
    LocalPrefs::SetString(Key(PrefType::MatrixModeStartDate), DateText::Format(date));
    Save();
}
std::string UserPrefs::GetMatrixModeStartDate() { return LocalPrefs::GetString(Key(PrefType::MatrixModeStartDate), ""); }
void UserPrefs::SetMatrixModeOnOff(bool isOn) { SetBoolAndSave(Key(PrefType::InMatrixMode), isOn); }
bool UserPrefs::GetMatrixModeIsOn() { return LocalPrefs::GetBool(Key(PrefType::InMatrixMode), false); }
void UserPrefs::SetMatrixModeValues(const MatrixModeContainer& container) {
    LocalPrefs::SetString("MatrixMode", container.ToJson());
    Save();
}
std::vector<MatrixMode> UserPrefs::GetMatrixModeList() {
    const std::string text = LocalPrefs::GetString("MatrixMode", "");
    // An empty text is the normal state before a list is stored and after ResetMatrixModeList, so
    // it gives an empty list without a warning.
    if (text.empty()) return {};
    int skipped = 0;
    // FromJson reports two kinds of trouble: no container at all when the text cannot be used, and
    // a count in skipped when only some records are unreadable. The readable records are still
    // returned in the second case.
    auto container = MatrixModeContainer::FromJson(text, &skipped);
    if (!container) {
        Log::Warning(Log::Of<UserPrefs>(), "the stored Matrix mode list cannot be read; it is taken as empty");
        return {};
    }
    if (skipped) Log::Warning(Log::Of<UserPrefs>(), std::to_string(skipped) + " Matrix mode record(s) cannot be read and are left out");
    return container->MatrixModeList;
}
// The list is stored as one text, so changing a status means reading the list, editing the copy
// and writing it all back. Every record with this level number is changed; if there is none, the
// list is written back with its statuses as they were.
void UserPrefs::SetMatrixModeStatus(int levelNo, MatrixModeStatus status) {
    MatrixModeContainer c{GetMatrixModeList()};
    for (MatrixMode& m : c.MatrixModeList)
        if (m.LevelNo == levelNo) m.Status = status;
    SetMatrixModeValues(c);
}
// Goes by the order of the list and not by level number, and returns the first record whose status
// is anything but Finished. The record is a copy, so changing it does not alter the profile; use
// SetMatrixModeStatus for that.
std::optional<MatrixMode> UserPrefs::GetNextMatrixModeLevel() {
    for (const MatrixMode& m : GetMatrixModeList())
        if (m.Status != MatrixModeStatus::Finished) return m;
    return std::nullopt;
}
void UserPrefs::ResetMatrixModeList() {
    LocalPrefs::SetString("MatrixMode", "");
    Save();
}

// --- quest event -------------------------------------------------------------------------------------

void UserPrefs::ActivateQuest(QuestEventType quest, const Engine::DateTime& date) {
    // The flag and the date are set together, and one Save follows both.
    LocalPrefs::SetBool(QuestKey(quest, "_Activated"), true);
    LocalPrefs::SetString(QuestKey(quest, "_Date"), DateText::Format(date));
    Save();
}
// Clears only the flag. The date remains, so GetLastQuestDate can still tell when the quest was
// last activated.
void UserPrefs::DeactivateQuest(QuestEventType quest) { SetBoolAndSave(QuestKey(quest, "_Activated"), false); }
bool UserPrefs::IsQuestActivated(QuestEventType quest) { return LocalPrefs::GetBool(QuestKey(quest, "_Activated"), false); }
// A missing or unreadable date counts as seven days before today's midnight, so callers get a
// usable date for a quest that was never activated.
Engine::DateTime UserPrefs::GetLastQuestDate(QuestEventType quest) {
    if (auto date = DateText::Parse(LocalPrefs::GetString(QuestKey(quest, "_Date"), ""))) return *date;
    return DateText::AddDays(DateText::TodayMidnight(), -7);
}
int UserPrefs::GetKillCount() { return LocalPrefs::GetInt("TotalKilled", 0); }
int UserPrefs::GetHeadshotCount() { return LocalPrefs::GetInt("TotalHeadshots", 0); }
int UserPrefs::GetDodgeBulletCount() { return LocalPrefs::GetInt("TotalDodgedBullets", 0); }
void UserPrefs::UpdateKillCount(int count, bool reset) { UpdateCounter("TotalKilled", count, reset); }
void UserPrefs::UpdateHeadshotCount(int count, bool reset) { UpdateCounter("TotalHeadshots", count, reset); }
void UserPrefs::UpdateDodgeBulletCount(int count, bool reset) { UpdateCounter("TotalDodgedBullets", count, reset); }
// Progress moves by exactly one step per call, or back to 0 on a reset, and the new value is
// returned. Unlike the kill, headshot and dodge counters, it does not ask IsQuestActive.
int UserPrefs::UpdateQuestProgress(bool reset) {
    const int v = reset ? 0 : Saturate(GetQuestProgress() + 1LL);
    LocalPrefs::SetInt("CurrentQuestProgression", v);
    Save();
    return v;
}
int UserPrefs::GetQuestProgress() { return LocalPrefs::GetInt("CurrentQuestProgression", 0); }
// The remaining bullet time and dodge time are set without a Save here.
void UserPrefs::SetUnlimitedBulletTime(float s) { LocalPrefs::SetFloat("UnlimitedBulletTime_Left", s); }
float UserPrefs::GetUnlimitedBulletTime() { return LocalPrefs::GetFloat("UnlimitedBulletTime_Left", 0.0f); }
void UserPrefs::SetUnlimitedDodgeTime(float s) { LocalPrefs::SetFloat("UnlimitedDodgeTime_Left", s); }
float UserPrefs::GetUnlimitedDodgeTime() { return LocalPrefs::GetFloat("UnlimitedDodgeTime_Left", 0.0f); }

// --- god mode -------------------------------------------------------------------------------------------

void UserPrefs::ActivateGodMode() {
    // Stores a count and not a flag: one level is granted, and activating again while it is unused
    // leaves the count at 1.
    LocalPrefs::SetInt("GodModeLevelCount", 1);
    Save();
}
void UserPrefs::DeactivateGodMode() {
    LocalPrefs::SetInt("GodModeLevelCount", 0);
    Save();
}
// Asking uses up a level, so call this once for each level played. After ActivateGodMode the first
// call returns true and leaves 0, and the second returns false. To look without using one up, call
// GetGodModeLevelCount.
bool UserPrefs::CheckGodModeActiveAndDecreaseOneLevel() {
    const int count = GetGodModeLevelCount();
    if (count <= 0) return false;
    LocalPrefs::SetInt("GodModeLevelCount", count - 1);
    Save();
    return true;
}
int UserPrefs::GetGodModeLevelCount() { return LocalPrefs::GetInt("GodModeLevelCount", 0); }
int UserPrefs::GetCounterGodMode() { return LocalPrefs::GetInt(Key(PrefType::counterGodMode), 60); }
void UserPrefs::SetCounterGodMode(int value) { LocalPrefs::SetInt(Key(PrefType::counterGodMode), value); }

// --- store counters ----------------------------------------------------------------------------------------

int UserPrefs::GetRewardedCount(const std::string& item) {
    // The key is built around the item's name, so each item has its own count.
    // IncreaseRewardedCount must build the key in the same way, or it would raise a number that is
    // never read here.
    return LocalPrefs::GetInt(StoreRewardedPrefix + item + StoreRewardedSuffix, 0);
}
void UserPrefs::IncreaseRewardedCount(const std::string& item) {
    LocalPrefs::SetInt(StoreRewardedPrefix + item + StoreRewardedSuffix, Saturate(GetRewardedCount(item) + 1LL));
    Save();
}

// --- remote settings ---------------------------------------------------------------------------------------------

int UserPrefs::GetRemoteInt(Remote r, int d) { return LocalPrefs::GetInt(Key(r), d); }
// The default belongs to the call and not to the key, so two callers that pass different defaults
// can get different answers while nothing is stored.
float UserPrefs::GetRemoteFloat(Remote r, float d) { return LocalPrefs::GetFloat(Key(r), d); }
bool UserPrefs::GetRemoteBool(Remote r, bool d) { return LocalPrefs::GetBool(Key(r), d); }
std::string UserPrefs::GetRemoteString(Remote r, const std::string& d) { return LocalPrefs::GetString(Key(r), d); }

// Only writes a warning that names the setting's key; it does not touch the stored value.
void UserPrefs::WarnUnstorableRemote(Remote remote) {
    Log::Warning(Log::Of<UserPrefs>(), "a value of a type the profile cannot store was not kept for " + Key(remote));
}

// A getter with the read default at use, and a setter that stores and saves.
#define EVADE_REMOTE_WRAPPER(Name, Type, Getter, RemoteKey, ReadDefault)            \
    Type UserPrefs::Get##Name() { return Getter(Remote::RemoteKey, ReadDefault); } \
    void UserPrefs::Set##Name(Type value) { SetRemote<Type>(Remote::RemoteKey, value); }
// This line defines GetDodgeInitial, which reads 30 while nothing is stored, and SetDodgeInitial.
// Type is also the template argument of SetRemote, so it has to agree with the getter on the same
// line. Each pair must be declared in the class too, since the macro only supplies the
// definitions.
EVADE_REMOTE_WRAPPER(DodgeInitial, int, GetRemoteInt, dodge_initial, 30)
EVADE_REMOTE_WRAPPER(DodgeIncrementAmount, int, GetRemoteInt, dodge_increment_amount, 5)
EVADE_REMOTE_WRAPPER(DodgeTimerToggle, bool, GetRemoteBool, dodge_timer_toggle, false)
EVADE_REMOTE_WRAPPER(DodgeAlertMin, int, GetRemoteInt, dodge_timer_alert_min, 10)
EVADE_REMOTE_WRAPPER(InterstitialInterval, int, GetRemoteInt, interstitial_interval, 30)
EVADE_REMOTE_WRAPPER(InterstitialMinLevel, int, GetRemoteInt, interstitial_minimum_level, 2)
EVADE_REMOTE_WRAPPER(InterstitialBeforeClaim, bool, GetRemoteBool, inter_before_claim, false)
EVADE_REMOTE_WRAPPER(NoThanksFrequency, int, GetRemoteInt, no_thanks_frequency, 3)
EVADE_REMOTE_WRAPPER(ChestShownOnStart, bool, GetRemoteBool, chest_shown_on_start, true)
EVADE_REMOTE_WRAPPER(BossBulletCount, int, GetRemoteInt, boss_bullet_count_when_alone, 2)
EVADE_REMOTE_WRAPPER(FullInventoryForTest, bool, GetRemoteBool, unlock_all_inventory, false)
EVADE_REMOTE_WRAPPER(Weapon_Currency_Amount, int, GetRemoteInt, shop_weapon_currency_amount, 15000)
EVADE_REMOTE_WRAPPER(Weapon_Rewarded_Amount, int, GetRemoteInt, shop_weapon_rw_amount, 3)
EVADE_REMOTE_WRAPPER(Hat_Currency_Amount, int, GetRemoteInt, shop_hat_currency_amount, 15000)
EVADE_REMOTE_WRAPPER(Hat_Rewarded_Amount, int, GetRemoteInt, shop_hat_rw_amount, 2)
#undef EVADE_REMOTE_WRAPPER

bool UserPrefs::GetGetDailyLoginIsOn() { return GetRemoteBool(Remote::daily_login_onoff, false); }
void UserPrefs::SetDailyLoginOnOff(bool value) { SetRemote<bool>(Remote::daily_login_onoff, value); }

// --- answers from other parts -----------------------------------------------------------------------------------

void UserPrefs::SetQuestActiveSource(std::function<bool()> source) { QuestActiveSource() = std::move(source); }
// Until a callback is registered the answer is false, so the quest counters do not grow. The test
// of source must come first, because calling an empty std::function throws std::bad_function_call.
bool UserPrefs::IsQuestActive() {
    const auto& source = QuestActiveSource();
    return source && source();
}

} // namespace Tolvar::Utils

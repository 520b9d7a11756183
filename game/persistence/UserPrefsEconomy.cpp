// The economy part of the profile: money, the four upgrade tracks, their prices
// and what a finished level pays. All money arithmetic is done the way existing
// players' prices were computed: 32-bit floats, rounded to hundreds with halves
// to the even neighbour; totals are kept within the 32-bit range.
#include "game/persistence/UserPrefs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/util/Log.h"

namespace Tolvar::Utils {

using Core::Log;

namespace {

// The limits are held as 64-bit values so that sums can be formed in 64 bits first and only then
// squeezed back into the stored 32-bit range.
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
// An upper limit only, applied after the income upgrade steps; pay without income upgrades does
// not pass through it.
constexpr int kMoneyEarnedCap = 250000;

int Clamp32(int64_t v) { return static_cast<int>(std::clamp(v, kIntMin, kIntMax)); }

/// round(x) x 100 with halves to even, held within the 32-bit range.
int64_t RoundHundreds(float valueOverHundred) {
    // NaN must leave first, because it fails both range tests below and converting it to an
    // integer is undefined. The range tests come before the cast for the same reason. Halves go to
    // the even neighbour: 12.5 gives 1200 and 13.5 gives 1400.
    if (std::isnan(valueOverHundred)) return 0;
    const float r = std::nearbyint(valueOverHundred);  // the default mode rounds halves to even
    if (r >= static_cast<float>(kIntMax / 100 + 1)) return kIntMax;
    if (r <= static_cast<float>(kIntMin / 100 - 1)) return kIntMin;
    return std::clamp<int64_t>(static_cast<int64_t>(r) * 100, kIntMin, kIntMax);
}

// Gives the shortest text that reads back as the same float, which always fits in 32 characters.
std::string FloatText(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

// The function-local static is built on first use, so a source can be installed during start-up
// whatever the initialisation order. The reference lets the setter replace it in place.
std::function<int()>& LevelSource() {
    static std::function<int()> source;
    return source;
}
std::function<bool()>& NewStoreSource() {
    static std::function<bool()> source;
    return source;
}

// The 1 is added in 64 bits, so a level already at the 32-bit maximum stays there instead of
// overflowing.
void IncrementLevel(const char* key) {
    LocalPrefs::SetInt(key, Clamp32(static_cast<int64_t>(LocalPrefs::GetInt(key, 0)) + 1));
    UserPrefs::Save();
}

} // namespace

// --- money ---------------------------------------------------------------------------

int UserPrefs::GetMoney() { return LocalPrefs::GetInt(Key(PrefType::Money), 0); }

bool UserPrefs::IncrementMoney(int64_t amount) {
    // Halving the allowed range of the amount leaves room for the money, so the 64-bit sum cannot
    // overflow. With 100 stored, an amount of -150 stores -50 and returns false.
    const int64_t sum = static_cast<int64_t>(GetMoney()) +
                        std::clamp(amount, std::numeric_limits<int64_t>::min() / 2, std::numeric_limits<int64_t>::max() / 2);
    const int stored = Clamp32(sum);
    LocalPrefs::SetInt(Key(PrefType::Money), stored);
    Save();
    return stored >= 0;
}

bool UserPrefs::DecreaseMoney(int64_t amount) {
    // A negative amount raises the money. Spending exactly what is there succeeds: 500 minus 500
    // stores 0 and returns true.
    const int64_t difference = static_cast<int64_t>(GetMoney()) -
                               std::clamp(amount, std::numeric_limits<int64_t>::min() / 2, std::numeric_limits<int64_t>::max() / 2);
    if (difference < 0) return false;
    LocalPrefs::SetInt(Key(PrefType::Money), Clamp32(difference));
    Save();
    return true;
}

// --- upgrade levels ---------------------------------------------------------------------

int UserPrefs::GetIdleAmmoLevel() { return LocalPrefs::GetInt(Key(PrefType::IdleAmmoLevel), 0); }
int UserPrefs::GetIdleDodgeTimeLevel() { return LocalPrefs::GetInt(Key(PrefType::IdleDodgeTimeLevel), 0); }
int UserPrefs::GetIdleIncomeLevel() { return LocalPrefs::GetInt(Key(PrefType::IdleIncomeLevel), 0); }
int UserPrefs::GetIdleDamageLevel() { return LocalPrefs::GetInt(Key(PrefType::IdleDamageLevel), 0); }
// The literal keys must stay equal to the names the getters read through Key(PrefType), or an
// increment would go to a different entry.
void UserPrefs::IncrementIdleAmmoLevel() { IncrementLevel("IdleAmmoLevel"); }
void UserPrefs::IncrementIdleDodgeTimeLevel() { IncrementLevel("IdleDodgeTimeLevel"); }
void UserPrefs::IncrementIdleIncomeLevel() { IncrementLevel("IdleIncomeLevel"); }
void UserPrefs::IncrementIdleDamageLevel() { IncrementLevel("IdleDamageLevel"); }

// --- prices -------------------------------------------------------------------------------

int UserPrefs::CalculateIdlePrice(int initialPrice, int idleLevel, int increaseAmount, float increaseRatio) {
    // The unrounded price is carried from level to level and only the end result is rounded. With
    // 600, step 200 and ratio 1.05, level 1 gives 840, shown as 800, and level 2 gives (840 + 200)
    // x 1.05 = 1092, shown as 1100. A negative level skips the loop but is still rounded.
    if (idleLevel == 0) return initialPrice;
    float p = static_cast<float>(initialPrice);
    for (int i = 1; i <= idleLevel; ++i) {
        const float next = (p + static_cast<float>(increaseAmount)) * increaseRatio;
        if (next == p || std::isinf(next)) {  // no later step can change it any more
            p = next;
            break;
        }
        p = next;
    }
    Log::InfoBold("Calculated Idle Price : " + FloatText(p));
    const int result = Clamp32(RoundHundreds(p / 100.0f));
    Log::InfoBold("Calculated Idle Price : " + std::to_string(result));
    return result;
}

int UserPrefs::GetCurrentAmmoPrice() {
    return CalculateIdlePrice(GetEconomy_Ammo_InitialPrice(), GetIdleAmmoLevel(), GetEconomy_Ammo_Increase_Amount(),
                              GetRemoteFloat(Remote::upgrade_cost_katsayi, 1.05f));
}
int UserPrefs::GetCurrentDodgePrice() {
    return CalculateIdlePrice(GetEconomy_Dodge_InitialPrice(), GetIdleDodgeTimeLevel(), GetEconomy_Dodge_Increase_Amount(),
                              GetRemoteFloat(Remote::upgrade_cost_katsayi, 1.05f));
}
// With the default settings, level 1 costs (1200 + 200) x 1.05 = 1470, rounded to 1500.
int UserPrefs::GetCurrentIncomePrice() {
    return CalculateIdlePrice(GetEconomy_Income_InitialPrice(), GetIdleIncomeLevel(), GetEconomy_Income_Increase_Amount(),
                              GetRemoteFloat(Remote::upgrade_cost_katsayi, 1.05f));
}
int UserPrefs::GetCurrentDamagePrice() {
    return CalculateIdlePrice(GetEconomy_Income_InitialPrice(), GetIdleDamageLevel(), GetEconomy_Income_Increase_Amount(),
                              GetRemoteFloat(Remote::upgrade_cost_katsayi, 1.05f));
}

// --- level money ----------------------------------------------------------------------------

int UserPrefs::CalculateMoneyEarned() {
    // The pay grows in two stages: a float compounded per level and rounded once, then one step
    // per income upgrade, rounded each time. With the defaults, level 2 gives 1.03 x 1100 = 1133,
    // so 1100; two upgrades raise that to 1200 and then 1300.
    const int start = GetEconomy_Starting_Money();
    int inc = GetIdleIncomeLevel();
    const int level = CurrentLevelNumber();
    const float k1 = GetRemoteFloat(Remote::level_coin_katsayi, 1.03f);
    const float k2 = GetRemoteFloat(Remote::income_upgrade_katsayi, 1.02f);
    const int add = GetRemoteInt(Remote::income_degiskeni, 100);
    // Dropping the upgrade level here skips the whole second stage, whatever level is stored.
    if (IsNewStoreOn()) inc = 0;
    // This path returns the starting money unrounded, so 1050 stays 1050.
    if (level == 1 && inc == 0) return start;

    float m = static_cast<float>(start);
    Log::Info(Log::Of<UserPrefs>(), "Level money earned (float) : " + FloatText(m));
    for (int i = 1; i < level; ++i) {
        const float next = k1 * (m + 100.0f);
        const bool settled = next == m || std::isinf(next);  // later steps would repeat it
        m = next;
        Log::Info(Log::Of<UserPrefs>(), "Level money earned (float) : " + FloatText(m));
        if (settled) break;
    }
    int64_t r = RoundHundreds(m / 100.0f);
    Log::Info(Log::Of<UserPrefs>(), "Level money earned (rounded) : " + std::to_string(r));
    if (inc <= 0) return Clamp32(r);  // no cap on this path, beyond the 32-bit range

    Log::Info(Log::Of<UserPrefs>(), "Level money idle level " + std::to_string(inc));
    for (int p = 0; p < inc; ++p) {
        // The exponent starts at 0, so the first upgrade adds only the fixed amount. Later factors
        // multiply the running total, not the original pay.
        const float factor = std::pow(k2, static_cast<float>(p));
        const int64_t next = std::clamp<int64_t>(add + RoundHundreds(factor * static_cast<float>(r) / 100.0f), kIntMin, kIntMax);
        // An unchanged total is not enough to stop, since the factor still moves. With add 0,
        // ratio 1.02 and 1000, steps 0 to 2 round back to 1000, but step 3 gives 1061 and so 1100.
        // The loop ends early only when later factors cannot alter the result.
        const bool settled = next == r && ((factor == 0.0f) || (k2 == 1.0f) || (next == kIntMax && k2 >= 1.0f && add >= 0));
        r = next;
        Log::Info(Log::Of<UserPrefs>(), "Level money earned (calculated) : " + std::to_string(r));
        if (settled) break;
    }
    return static_cast<int>(std::min<int64_t>(r, kMoneyEarnedCap));
}

// --- economy settings --------------------------------------------------------------------------

#define EVADE_ECONOMY_SETTING(Name, RemoteKey, ReadDefault)                                     \
    int UserPrefs::Get##Name() { return GetRemoteInt(Remote::RemoteKey, ReadDefault); }         \
    void UserPrefs::Set##Name(int value) { SetRemote<int>(Remote::RemoteKey, value); }
// The default belongs to the getter alone; each setter saves the profile through SetRemote.
EVADE_ECONOMY_SETTING(Economy_Starting_Money, economy_starting_money, 1000)
EVADE_ECONOMY_SETTING(Economy_Ammo_InitialPrice, economy_ammo_initialprice, 600)
EVADE_ECONOMY_SETTING(Economy_Ammo_Increase_Amount, economy_ammo_increase_amount, 200)
EVADE_ECONOMY_SETTING(Economy_Ammo_TotalLevel, economy_ammo_total_level, 20)
EVADE_ECONOMY_SETTING(Economy_Dodge_InitialPrice, economy_dodge_initialprice, 600)
EVADE_ECONOMY_SETTING(Economy_Dodge_Increase_Amount, economy_dodge_increase_amount, 200)
EVADE_ECONOMY_SETTING(Economy_Dodge_TotalLevel, economy_dodge_total_level, 20)
EVADE_ECONOMY_SETTING(Economy_Income_InitialPrice, economy_income_initialprice, 1200)
EVADE_ECONOMY_SETTING(Economy_Income_Increase_Amount, economy_income_increase_amount, 200)
EVADE_ECONOMY_SETTING(Economy_Income_TotalLevel, economy_income_total_level, 20)
EVADE_ECONOMY_SETTING(Economy_Income_Carpani_Yuzde, economy_income_carpani_yuzde, 10)
EVADE_ECONOMY_SETTING(Upgrade_Damage_Increase_Amount, upgrade_damage_increase_amount, 1)
#undef EVADE_ECONOMY_SETTING

// --- answers from other parts ------------------------------------------------------------------

void UserPrefs::SetCurrentLevelSource(std::function<int()> source) { LevelSource() = std::move(source); }
int UserPrefs::CurrentLevelNumber() {
    const auto& source = LevelSource();
    // An empty source is tested first because calling an empty std::function throws. Installing an
    // empty one brings back the stored level.
    return source ? source() : GetLevelNo();
}
void UserPrefs::SetNewStoreSource(std::function<bool()> source) { NewStoreSource() = std::move(source); }
bool UserPrefs::IsNewStoreOn() {
    const auto& source = NewStoreSource();
    return source ? source() : GetRemoteInt(Remote::new_store, 1) != 0;
}

} // namespace Tolvar::Utils

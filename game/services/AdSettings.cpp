/*
 * Supplies the ad unit ids and milestone tokens, taking a stored setting when it has the right
 * form and the built-in value otherwise. The ad unit getters and AttributionToken go through Read,
 * handing it their validity test and the wording of the report. Only the set of reported keys is
 * kept between calls; the settings store is asked again each time.
 */
#include "game/services/AdSettings.h"

#include <array>
#include <mutex>
#include <set>

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

namespace {

struct Milestone {
    int level;
    const char* token;
};
constexpr std::array<Milestone, 5> kMilestones = {{
    {10, "lyhhq7"},
    {20, "r73h6h"},
    {30, "5qzmb2"},
    {40, "nnwr4m"},
    {50, "ch4nk0"},
}};

std::mutex& WarnMutex() {
    static std::mutex m;
    return m;
}
std::set<std::string>& Warned() {
    static std::set<std::string> keys;
    return keys;
}

std::string Read(const std::string& key, const std::string& fallback, bool (*valid)(const std::string&),
                 const char* form) {
    Engine::Settings& settings = Engine::Settings::Get();
    // A missing key is the normal case and gives the fallback silently; only a stored value of the
    // wrong form is reported.
    if (!settings.HasKey(key)) return fallback;
    const std::string value = settings.GetString(key, "");
    if (valid(value)) return value;
    std::lock_guard lock(WarnMutex());
    // insert reports true for a new key only, so a second, different bad value under the same key
    // is not logged either. The lock covers the shared set, not the settings read above.
    if (Warned().insert(key).second)
        Engine::LogError("AdSettings: the setting " + key + " is not " + form + "; the built-in value is used");
    return fallback;
}

} // namespace

bool AdSettings::IsValidAdUnit(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool AdSettings::IsValidToken(const std::string& text) {
    if (text.size() != 6) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

std::string AdSettings::BannerAdUnit() {
    return Read(BannerAdUnitSetting, DefaultBannerAdUnit, IsValidAdUnit, "32 lowercase hexadecimal characters");
}

std::string AdSettings::InterstitialAdUnit() {
    return Read(InterstitialAdUnitSetting, DefaultInterstitialAdUnit, IsValidAdUnit,
                "32 lowercase hexadecimal characters");
}

std::string AdSettings::RewardedVideoAdUnit() {
    return Read(RewardedVideoAdUnitSetting, DefaultRewardedVideoAdUnit, IsValidAdUnit,
                "32 lowercase hexadecimal characters");
}

bool AdSettings::IsAttributionLevel(int level) {
    for (const Milestone& m : kMilestones)
        if (m.level == level) return true;
    return false;
}

std::string AdSettings::DefaultAttributionToken(int level) {
    for (const Milestone& m : kMilestones)
        if (m.level == level) return m.token;
    return "";
}

std::string AdSettings::AttributionTokenSetting(int level) {
    return AttributionTokenSettingPrefix + std::to_string(level);
}

std::optional<std::string> AdSettings::AttributionToken(int level) {
    // Checked first, so a token stored for a level outside the table, say 15, is never used, and
    // Read always has a built-in token to fall back on.
    if (!IsAttributionLevel(level)) return std::nullopt;
    return Read(AttributionTokenSetting(level), DefaultAttributionToken(level), IsValidToken,
                "6 lowercase letters or digits");
}

void AdSettings::ResetWarnings() {
    std::lock_guard lock(WarnMutex());
    Warned().clear();
}

#pragma once
// The publisher's identifiers for our ads: the three ad unit ids handed to the
// mediation service and the attribution event tokens of the milestone levels.
// They are configuration, kept in the engine's settings store (settings.json)
// under the keys below, with the publisher's current values as defaults, so a
// new account or a test account needs no new build.
//
// A stored value of the wrong form (an ad unit id that is not 32 lowercase
// hexadecimal characters, a token that is not 6 lowercase letters or digits) is
// reported once, naming its key, and the default is used instead.
#include <optional>
#include <string>

class AdSettings {
public:
    static constexpr const char* BannerAdUnitSetting = "ADManager.BannerAdUnit";
    static constexpr const char* InterstitialAdUnitSetting = "ADManager.InterstitialAdUnit";
    static constexpr const char* RewardedVideoAdUnitSetting = "ADManager.RewardedVideoAdUnit";
    /// Followed by the level number: "ADManager.AttributionToken10" ... "ADManager.AttributionToken50".
    static constexpr const char* AttributionTokenSettingPrefix = "ADManager.AttributionToken";

    static constexpr const char* DefaultBannerAdUnit = "22c33601150978711ddd1c37beae1a2f";
    static constexpr const char* DefaultInterstitialAdUnit = "f5683efccd25e1f869c33c8829f6eb0d";
    static constexpr const char* DefaultRewardedVideoAdUnit = "7cbceaee981a22765e22f33095d617d1";

    static std::string BannerAdUnit();
    static std::string InterstitialAdUnit();
    static std::string RewardedVideoAdUnit();

    /// The milestone levels that send an attribution event.
    static bool IsAttributionLevel(int level);
    /// The event token of a milestone level; nothing for any other level.
    static std::optional<std::string> AttributionToken(int level);
    /// The built-in token of a milestone level ("" for any other level).
    static std::string DefaultAttributionToken(int level);
    static std::string AttributionTokenSetting(int level);

    static bool IsValidAdUnit(const std::string& text);
    static bool IsValidToken(const std::string& text);

    /// Forgets which bad values were already reported (tests).
    static void ResetWarnings();
};

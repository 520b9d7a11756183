#pragma once
// The ad mediation service as the game sees it: banners, interstitials and
// rewarded videos behind one interface, plus the process-wide slot that holds
// the service in use. The game talks to whatever sits in the slot; an empty
// slot means "no service", and every game call is written to cope with that.
//
// Threads: every call and every callback below is on the main thread, except
// the impression notification, which the service raises from its own
// background thread (its handlers must not touch scene or game state).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/util/EnumNames.h"
#include "core/util/MulticastEvent.h"

/// How a rewarded video ended, as the service reports it.
enum class RewardedAdResult { Failed = 0, Skipped = 1, Finished = 2 };
TOLVAR_ENUM_NAMES(RewardedAdResult, Failed, Skipped, Finished)

enum class AdFormat { Banner = 0, Interstitial = 1, Rewarded = 2 };
TOLVAR_ENUM_NAMES(AdFormat, Banner, Interstitial, Rewarded)

/// How much the service writes to the log.
enum class AdLogLevel { Off = 0, Info = 1, Debug = 2 };
TOLVAR_ENUM_NAMES(AdLogLevel, Off, Info, Debug)

/// What the network reports for one ad shown (an impression) and what it earned.
struct ImpressionData {
    std::string adUnitId;
    std::string adUnitName;
    std::string adUnitFormat;       ///< "Banner", "Fullscreen" or "Rewarded Video"
    std::string networkName;        ///< the demand source that filled the ad
    double publisherRevenue = 0;    ///< in `currency`, for this one impression
    std::string currency;
    std::string precision;          ///< how the revenue was determined, e.g. "estimated"
    std::string country;
};

class IAdMediation {
public:
    virtual ~IAdMediation() = default;

    /// Starts the service with the ad unit lists; `initialised` is raised once it is ready.
    virtual void Init(const std::vector<std::string>& rewardedAdUnits, const std::vector<std::string>& bannerAdUnits,
                      const std::vector<std::string>& interstitialAdUnits, AdLogLevel logLevel) = 0;

    /// The rewarded result callback: one slot, replaced on assignment (empty clears it).
    virtual void SetRewardedResultCallback(std::function<void(RewardedAdResult)> callback) = 0;

    /// A banner finished loading: its ad unit id and its height in pixels.
    Tolvar::Core::MulticastEvent<const std::string&, int> adLoaded;
    /// The service finished initialising (a short description of the service).
    Tolvar::Core::MulticastEvent<const std::string&> initialised;
    /// The interstitial on screen was closed, or could not be shown after all.
    Tolvar::Core::MulticastEvent<> interstitialClosed;
    /// An ad was shown (ad unit id, impression record). Raised on a background thread.
    Tolvar::Core::MulticastEvent<const std::string&, const ImpressionData&> impression;

    virtual void LoadBanner() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;

    virtual bool IsInterstitialReady() = 0;
    virtual void ShowInterstitial() = 0;

    virtual bool IsRewardedVideoAvailable() = 0;
    virtual void ShowRewardedVideo() = 0;
};

/// The service in use, or null when there is none.
std::shared_ptr<IAdMediation> AdService();
/// Installs the service (null removes it).
void SetAdService(std::shared_ptr<IAdMediation> service);

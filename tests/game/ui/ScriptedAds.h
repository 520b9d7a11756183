#pragma once
// An ad network for the screens' tests: it shows a rewarded video whenever asked
// and answers only when the test says so (as often as the test says so).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/services/ADManager.h"
#include "game/services/ads/AdMediation.h"

/// An ad network that shows a rewarded video whenever asked and answers only
/// when the test says so.
class ScriptedAds : public IAdMediation {
public:
    int rewardedShown = 0;
    int interstitialsShown = 0;
    bool available = true;            ///< whether a rewarded video is at hand
    bool interstitialReady = true;

    void Init(const std::vector<std::string>&, const std::vector<std::string>&, const std::vector<std::string>&,
              AdLogLevel) override {}
    void SetRewardedResultCallback(std::function<void(RewardedAdResult)> callback) override {
        result_ = std::move(callback);
    }
    void LoadBanner() override {}
    void ShowBanner() override {}
    void HideBanner() override {}
    bool IsInterstitialReady() override { return interstitialReady; }
    void ShowInterstitial() override { ++interstitialsShown; }
    bool IsRewardedVideoAvailable() override { return available; }
    void ShowRewardedVideo() override { ++rewardedShown; }

    /// The network reports the video's end.
    void Answer(RewardedAdResult result) {
        if (result_) result_(result);
    }

private:
    std::function<void(RewardedAdResult)> result_;
};

/// Makes `ads` the game's ad network, with an ad manager that starts afresh.
inline void InstallScriptedAds(std::shared_ptr<ScriptedAds> ads) {
    SetAdService(std::move(ads));
    ADManager::ResetForTests();
}

/// Takes the scripted network out again, the ad manager's state with it.
inline void UninstallScriptedAds() {
    ADManager::ResetForTests();
    SetAdService(nullptr);
}

#pragma once
// Forwards every ad impression, with what it earned, to the second analytics
// service. When created it starts that service's dependency check and makes
// sure the ad network's impression reports reach OnImpression.
//
// The impression handler runs on the ad network's reporting thread and touches
// nothing but the analytics service, which is why it is static: the
// subscription is the process's, made once per ad service, and stays valid
// after the scene that created this behaviour is unloaded (a later copy of the
// behaviour does not subscribe twice, so no impression is counted twice).
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/services/RevenueAnalytics.h"
#include "game/services/ads/AdMediation.h"

class ControllerFirebase : public Engine::Behaviour {
public:
    static constexpr const char* AdPlatform = "MoPub";

    void Awake() override;

    /// The seven parameters of an impression, in their fixed order.
    static std::vector<AnalyticsParameter> ImpressionParameters(const ImpressionData& impressionData);
    /// Logs "ad_impression" and then "custom_ad_impression" with those parameters.
    static void OnImpression(const std::string& adUnitId, const ImpressionData& impressionData);
    /// What the dependency check's completion does (on the checking thread).
    static void OnDependenciesChecked(DependencyStatus status);

    /// Forgets the process's subscription (tests).
    static void ResetForTests();
};

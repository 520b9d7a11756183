/*
 * Connects the ad service's impression reports to the analytics service. Awake starts the
 * dependency check and then subscribes, without waiting for the check's result. From then on each
 * report goes straight to the static OnImpression, which needs no behaviour object. The
 * subscription record is shared by the whole process and guarded by its mutex.
 */
#include "game/services/ControllerFirebase.h"

#include <memory>
#include <mutex>

#include "core/util/Log.h"
#include "core/util/Text.h"
#include "engine/scene/ComponentRegistry.h"

using Tolvar::Core::Log;

EVADE_REGISTER_COMPONENT(ControllerFirebase, "ControllerFirebase")

namespace {

// The service the process subscribed to (weakly: it may be replaced or go), and the
// registration there.
struct ImpressionSubscription {
    // Held while the service is compared and the record replaced, so two callers cannot both
    // subscribe.
    std::mutex mutex;
    std::weak_ptr<IAdMediation> service;
    Tolvar::Core::Subscription subscription;
};

ImpressionSubscription& Subscribed() {
    static ImpressionSubscription s;
    return s;
}

void SubscribeOnce() {
    std::shared_ptr<IAdMediation> service = AdService();
    if (!service) return;
    ImpressionSubscription& s = Subscribed();
    std::lock_guard lock(s.mutex);
    // An expired service locks to null and so differs from the present one, which leads to a new
    // subscription. The same live service ends here.
    if (s.service.lock() == service) return;
    s.service = service;
    s.subscription = service->impression.Subscribe(&ControllerFirebase::OnImpression);
}

} // namespace

void ControllerFirebase::Awake() {
    RevenueAnalytics::CheckAndFixDependenciesAsync(&ControllerFirebase::OnDependenciesChecked);
    SubscribeOnce();
}

void ControllerFirebase::OnDependenciesChecked(DependencyStatus status) {
    // Collection and the log level are set whatever the check found; only the default instance
    // depends on success.
    RevenueAnalytics::SetAnalyticsCollectionEnabled(true);
    if (status != DependencyStatus::Available) {
        Log::Error(Log::Of<ControllerFirebase>(),
                   Tolvar::Core::FormatIndexed("Could not resolve all Firebase dependencies: {0}",
                                               {Tolvar::Core::ToText(status)}));
    } else {
        (void)RevenueAnalytics::DefaultInstance();
        Log::Info(Log::Of<ControllerFirebase>(), "Firebase Test Logu");
    }
    RevenueAnalytics::SetLogLevel(RevenueAnalyticsLogLevel::Debug);
}

std::vector<AnalyticsParameter> ControllerFirebase::ImpressionParameters(const ImpressionData& d) {
    return {
        {"ad_platform", std::string(AdPlatform)},
        {"ad_source", d.networkName},
        {"ad_unit_name", d.adUnitName},
        {"ad_format", d.adUnitFormat},
        {"value", d.publisherRevenue},
        {"currency", d.currency},
        {"precision", d.precision},
    };
}

void ControllerFirebase::OnImpression(const std::string& /*adUnitId*/, const ImpressionData& impressionData) {
    // Built once, so both events carry identical values.
    const std::vector<AnalyticsParameter> parameters = ImpressionParameters(impressionData);
    RevenueAnalytics::LogEvent("ad_impression", parameters);
    RevenueAnalytics::LogEvent("custom_ad_impression", parameters);
}

void ControllerFirebase::ResetForTests() {
    ImpressionSubscription& s = Subscribed();
    std::lock_guard lock(s.mutex);
    // The service may already be gone, and then there is nothing to unsubscribe from. Clearing the
    // record lets the next Awake subscribe again.
    if (auto service = s.service.lock()) service->impression.Unsubscribe(s.subscription);
    s.service.reset();
    s.subscription = {};
}

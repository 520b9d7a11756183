#pragma once
// The second analytics service, the one fed with ad revenue, kept local: each
// logged event becomes one line of analytics.jsonl marked "service":
// "revenue_analytics", its parameters in the order given.
//
// Everything here is safe from any thread: the ad network reports impressions
// from its own thread, and the dependency check completes on a thread of its own.
// A check's thread is joined before the call that started it returns.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "core/util/EnumNames.h"

enum class DependencyStatus { Available = 0, Unavailable = 1 };
TOLVAR_ENUM_NAMES(DependencyStatus, Available, Unavailable)

enum class RevenueAnalyticsLogLevel { Info = 0, Debug = 1 };
TOLVAR_ENUM_NAMES(RevenueAnalyticsLogLevel, Info, Debug)

/// One event parameter: text, a number with a fraction, or a whole number.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, double, int64_t> value;
};

/// The service's application object (one per process).
struct RevenueAnalyticsApp {
    std::string name;
};

class RevenueAnalytics {
public:
    static constexpr const char* ServiceName = "revenue_analytics";

    using CheckCallback = std::function<void(DependencyStatus)>;
    /// Checks, on a thread of its own, that what the service needs is there (a data
    /// folder it can write to), then calls back on that thread with the outcome;
    /// returns once the callback has run, so every run orders its effects alike.
    static void CheckAndFixDependenciesAsync(CheckCallback onDone);
    /// Ends the service's background work; no check outlives its call, so none is waited for.
    static void Shutdown();

    /// While collection is off, logged events are dropped. On by default.
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool IsAnalyticsCollectionEnabled();
    /// At Debug every logged event is also written to the log.
    static void SetLogLevel(RevenueAnalyticsLogLevel level);
    static RevenueAnalyticsLogLevel LogLevel();
    static const RevenueAnalyticsApp& DefaultInstance();

    static void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);

    /// Back to a fresh launch: checks joined, collection on, log level Info (tests).
    static void Reset();
};

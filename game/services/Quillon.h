#pragma once
// The publisher's analytics service, kept local: every event becomes one JSON
// line in analytics.jsonl in the data folder and an entry in an in-memory
// recorder that tests read. Sending is fire-and-forget and never fails: an
// event sent before Start() is held and written once the service starts, so
// the data folder (which --data-dir may still change) is not touched early.
// All calls are safe from any thread (the ad network reports from its own).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

/// A set of named event parameters; Set returns the same set so calls chain:
/// Params::New().Set("count", 3).Set("item", "Revolver").
class Params {
public:
    static Params New() { return Params(); }

    Params& Set(const std::string& key, int64_t value);
    Params& Set(const std::string& key, int value) { return Set(key, static_cast<int64_t>(value)); }
    Params& Set(const std::string& key, double value);
    Params& Set(const std::string& key, const std::string& value);
    Params& Set(const std::string& key, const char* value) { return Set(key, std::string(value ? value : "")); }

    bool Empty() const { return values_.empty(); }
    /// The parameters in the order they were first set (a repeated key keeps its place, last value wins).
    const nlohmann::ordered_json& Values() const { return values_; }

private:
    nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
};

/// One event as the recorder keeps it (and as it is written to the file).
struct AnalyticsEvent {
    std::string name;               ///< the event name; "LevelStarted", "LevelFailed", "Transaction" for those calls
    std::string service;            ///< empty for this service's own events; else the other service that sent it
    int level = 0;
    nlohmann::ordered_json params;  ///< an object, empty when the event has no parameters
    double time = 0;                ///< wall-clock Unix seconds when it was sent

    /// The line written to analytics.jsonl (without the newline).
    std::string ToJsonLine() const;
};

class Quillon {
public:
    static constexpr const char* FileName = "analytics.jsonl";

    static void Event(const std::string& type, int level, const std::optional<Params>& parameters = std::nullopt);
    static void LevelStarted(int level, const std::optional<Params>& parameters = std::nullopt);
    static void LevelFailed(int level, const std::optional<Params>& parameters = std::nullopt);
    static void Transaction(const std::string& type, int level, int64_t amount, int64_t finalAmount,
                            const std::string& source);
    /// An event of another local service (attribution, ad revenue) written through the
    /// same sink, its line marked with that service's name so a run's history reads
    /// back from one file.
    static void ServiceEvent(const std::string& service, const std::string& type, int level,
                             const std::optional<Params>& parameters = std::nullopt);

    /// Starts writing to the data folder's analytics.jsonl; events held so far are written first, in order.
    static void Start();
    /// Stops writing (held events are kept in memory again until the next Start). Used by tests and at exit.
    static void Stop();
    static bool IsStarted();

    /// Everything sent since the last ClearRecorded, in order.
    static std::vector<AnalyticsEvent> Recorded();
    static void ClearRecorded();
    /// Stops the service and drops held and recorded events (a fresh launch, for tests).
    static void Reset();

    /// Events sent before Start are held up to this many; older ones are dropped (with one warning).
    static constexpr size_t MaxHeldEvents = 10000;
    /// The recorder keeps the newest this many events.
    static constexpr size_t MaxRecordedEvents = 100000;

private:
    static void Send(AnalyticsEvent event);
};

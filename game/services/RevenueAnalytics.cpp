#include "game/services/RevenueAnalytics.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "game/services/Quillon.h"

namespace {

std::atomic<bool> gCollectionEnabled{true};
std::atomic<RevenueAnalyticsLogLevel> gLogLevel{RevenueAnalyticsLogLevel::Info};

DependencyStatus CheckDataFolder() {
    std::error_code ec;
    const std::string folder = Engine::DataFolder();
    if (!std::filesystem::is_directory(folder, ec)) return DependencyStatus::Unavailable;
    return ::access(folder.c_str(), W_OK) == 0 ? DependencyStatus::Available : DependencyStatus::Unavailable;
}

} // namespace

void RevenueAnalytics::CheckAndFixDependenciesAsync(CheckCallback onDone) {
    // The check runs on a thread of its own, as the service's does, but the caller
    // waits for its answer: a callback landing whenever the thread gets to it put its
    // log lines and its settings in among the next scene's start-up in a different
    // order from run to run, and a headless run must be the same every time.
    std::thread thread([onDone = std::move(onDone)] {
        const DependencyStatus status = CheckDataFolder();
        if (onDone) onDone(status);
    });
    thread.join();
}

void RevenueAnalytics::Shutdown() {
    // Nothing is left running: each dependency check has answered before its call returned.
}

void RevenueAnalytics::SetAnalyticsCollectionEnabled(bool enabled) { gCollectionEnabled.store(enabled); }
bool RevenueAnalytics::IsAnalyticsCollectionEnabled() { return gCollectionEnabled.load(); }
void RevenueAnalytics::SetLogLevel(RevenueAnalyticsLogLevel level) { gLogLevel.store(level); }
RevenueAnalyticsLogLevel RevenueAnalytics::LogLevel() { return gLogLevel.load(); }

const RevenueAnalyticsApp& RevenueAnalytics::DefaultInstance() {
    static const RevenueAnalyticsApp app{"default"};
    return app;
}

void RevenueAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    if (!gCollectionEnabled.load()) return;
    Params params = Params::New();
    for (const AnalyticsParameter& p : parameters) {
        if (const auto* text = std::get_if<std::string>(&p.value)) params.Set(p.name, *text);
        else if (const auto* number = std::get_if<double>(&p.value)) params.Set(p.name, *number);
        else params.Set(p.name, std::get<int64_t>(p.value));
    }
    if (gLogLevel.load() == RevenueAnalyticsLogLevel::Debug)
        Engine::LogInfo("RevenueAnalytics: " + name + " " +
                        params.Values().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    Quillon::ServiceEvent(ServiceName, name, 0, params);
}

void RevenueAnalytics::Reset() {
    Shutdown();
    gCollectionEnabled.store(true);
    gLogLevel.store(RevenueAnalyticsLogLevel::Info);
}

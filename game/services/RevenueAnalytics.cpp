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

struct Check {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

struct CheckThreads {
    std::mutex mutex;
    std::vector<Check> checks;
    // The last resort at exit: a check still running must not take the process down.
    ~CheckThreads() {
        for (auto& c : checks)
            if (c.thread.joinable()) c.thread.join();
    }
};

CheckThreads& Checks() {
    static CheckThreads checks;
    return checks;
}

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
    CheckThreads& c = Checks();
    std::lock_guard lock(c.mutex);
    // A check per scene that asks: join the finished ones so they do not pile up.
    std::erase_if(c.checks, [](Check& check) {
        if (!check.done->load()) return false;
        check.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([onDone = std::move(onDone), done] {
        const DependencyStatus status = CheckDataFolder();
        if (onDone) onDone(status);
        done->store(true);
    });
    c.checks.push_back(Check{std::move(thread), std::move(done)});
}

void RevenueAnalytics::Shutdown() {
    std::vector<Check> checks;
    {
        CheckThreads& c = Checks();
        std::lock_guard lock(c.mutex);
        checks.swap(c.checks);
    }
    for (auto& check : checks)
        if (check.thread.joinable()) check.thread.join();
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

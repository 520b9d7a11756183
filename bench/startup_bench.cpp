// Cost of the start-up burst: the remote values arrive and start-up copies about
// a hundred settings into the profile, recomputes the events and holds back the
// notifications. The counters show how many durable writes (fsyncs) one start-up
// makes: the profile is written once, whatever the number of settings.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "bench/BenchProfileFolder.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "game/persistence/LocalPrefs.h"
#include "game/services/AppStart.h"
#include "game/services/NativeManager.h"
#include "game/services/RemoteConfig.h"

namespace {

// The OS's calls, counting the atomic replacements (each one a file and a folder sync).
class CountingCalls : public Engine::PosixFileCalls {
public:
    int Rename(const char* from, const char* to) override {
        ++writes;
        return PosixFileCalls::Rename(from, to);
    }
    int64_t writes = 0;
};

void BM_StartupBurst(benchmark::State& state) {
    BenchFolder folder;
    if (!folder.Ok()) return state.SkipWithError("no temp folder");
    CountingCalls calls;
    Engine::SetFiles(std::make_shared<Engine::RealFileSystem>(calls));
    RemoteConfig::GetInstance().Reset();
    RemoteConfig::GetInstance().LoadFromText(R"({"interstitial_interval": 45, "moveSensitivity": 20})", "bench");
    Engine::World::Get().Reset();
    AppStart* start = Engine::GameObject::Create("AppStart")->AddComponent<AppStart>();
    LocalPrefs::Data();
    int64_t runs = 0;
    calls.writes = 0;
    for (auto _ : state) {
        start->OnRemoteConfigLoaded();
        ++runs;
        // No notification service here, so the permission is refused and the held-back
        // notifications stay queued: drop them, or every run would queue two more.
        state.PauseTiming();
        NativeManager::RemovePendingNotifications();
        state.ResumeTiming();
    }
    state.counters["durable_writes_per_startup"] = static_cast<double>(calls.writes) / static_cast<double>(runs);
    NativeManager::RemovePendingNotifications();
    Engine::World::Get().Reset();
    RemoteConfig::GetInstance().Reset();
    Engine::SetFiles(nullptr);
}
BENCHMARK(BM_StartupBurst)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);

} // namespace

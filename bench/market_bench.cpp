// Opening the market for the first time in a scene: its items and preview placed
// from their template, the buttons set from the profile, the frame that shows it
// and the first layout. Within one frame (16.7 ms) on a phone, so the market is
// there the frame after the tap. Each round loads a fresh game scene (not timed).
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UISystem.h"
#include "game/meta/store/MarketManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteSettings.h"
#include "game/ui/UIManager.h"

namespace {

void BM_MarketFirstOpen(benchmark::State& state) {
    Engine::PhysicsSettings::LoadProjectTable();
    Tolvar::Utils::UserPrefs::SetRemote(Remote::new_store, 0);
    Tolvar::Utils::UserPrefs::SetLevelNo(3, false);
    for (auto _ : state) {
        state.PauseTiming();
        if (!Engine::SceneManager::LoadSceneNow("Game") || !UIManager::Instance()) {
            state.SkipWithError("no screens in the game scene");
            return;
        }
        for (int i = 0; i < 3; ++i) Engine::Loop::Tick(1.0 / 60.0);
        state.ResumeTiming();
        UIManager::Instance()->OpenMarket();
        Engine::Loop::Tick(1.0 / 60.0);
        Engine::UISystem::Get().UpdateLayout();
        state.PauseTiming();
        if (!MarketManager::Instance() || MarketManager::Instance()->MarketPlayerSkins.empty())
            state.SkipWithError("the market did not open with its items");
        state.ResumeTiming();
    }
    Engine::World::Get().Reset();
}

} // namespace

BENCHMARK(BM_MarketFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

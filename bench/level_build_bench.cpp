// Building a level from its shipped template, as the level manager does at every
// load of the game scene: choosing the template, reading it (cold) or taking it
// from the cache (warm), placing a copy with its checkpoints, enemies and
// trigger volumes, and the level's own set-up (checkpoint order, hostages).
// The whole scene load over every level is game_run_bench's BM_LevelBuild.
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/Resources.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/UserPrefs.h"

namespace {

void BuildLevel(benchmark::State& state, bool cold) {
    Engine::PhysicsSettings::LoadProjectTable();
    // The largest archetype: four checkpoints of four enemies each.
    Tolvar::Utils::UserPrefs::SetLevelNo(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        if (cold) Engine::Resources::UnloadAll();
        Engine::GameObject* o = Engine::GameObject::Create("LevelManager");
        LevelManager* m = o->AddComponent<LevelManager>();
        benchmark::DoNotOptimize(m->CurrentLevel.Get());
        state.PauseTiming();
        Engine::World::Get().Reset();
        state.ResumeTiming();
    }
    Engine::Resources::UnloadAll();
}

void BM_BuildLevelCold(benchmark::State& state) { BuildLevel(state, true); }
void BM_BuildLevelWarm(benchmark::State& state) { BuildLevel(state, false); }

} // namespace

BENCHMARK(BM_BuildLevelCold)->Arg(1)->Arg(41)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLevelWarm)->Arg(1)->Arg(41)->Unit(benchmark::kMillisecond);

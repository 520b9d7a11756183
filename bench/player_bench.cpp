// The player in a level: placing the character from its template (as the game
// scene does at every load), and one headless frame of the game scene while the
// player runs to the first checkpoint (flow, level, the character's animation,
// IK, ragdoll sync and motion controller, the cameras): the run between
// checkpoints, under the busy frame's budget (scripts/bench).
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"

namespace {

void BM_PlacePlayer(benchmark::State& state) {
    Engine::PhysicsSettings::LoadProjectTable();
    auto tmpl = Engine::Resources::Load("Player/Player");
    for (auto _ : state) {
        Engine::GameObject* player = Engine::Instantiate(*tmpl, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        benchmark::DoNotOptimize(player);
        state.PauseTiming();
        // A world reset frees the template's objects too: read it again (kept out of the timing).
        Engine::World::Get().Reset();
        Engine::Resources::UnloadAll();
        tmpl = Engine::Resources::Load("Player/Player");
        state.ResumeTiming();
    }
}

void BM_RunningFrame(benchmark::State& state) {
    Engine::PhysicsSettings::LoadProjectTable();
    Tolvar::Utils::UserPrefs::SetLevelNo(3, false);
    Engine::SceneManager::LoadSceneNow("Game");
    for (int i = 0; i < 3; ++i) Engine::Loop::Tick(1.0 / 60.0);
    if (GameManager* gm = GameManager::Instance()) gm->TappedToStart();
    int frames = 0;
    for (auto _ : state) {
        Engine::Loop::Tick(1.0 / 60.0);
        // Back to the start before the first checkpoint's shooting scene begins.
        if (++frames == 60) {
            state.PauseTiming();
            frames = 0;
            Engine::SceneManager::LoadSceneNow("Game");
            for (int i = 0; i < 3; ++i) Engine::Loop::Tick(1.0 / 60.0);
            if (GameManager* gm = GameManager::Instance()) gm->TappedToStart();
            state.ResumeTiming();
        }
    }
    const PlayerController* player = PlayerController::Instance();
    state.counters["running"] = player && player->CurrPlayerState.Value() == PlayerState::Running ? 1 : 0;
    Engine::World::Get().Reset();
}

} // namespace

BENCHMARK(BM_PlacePlayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunningFrame)->Unit(benchmark::kMicrosecond);

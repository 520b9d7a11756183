// The screens' share of a frame: one headless frame of the game scene with the
// start screen up (the level label, progress bar and settings over the level),
// and with the success screen up after a win: a small part of the busy frame's
// budget (scripts/bench). Also the scene load with the screens in it, under the
// level build's budget.
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/level/GameManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/ui/UIManager.h"

namespace {

bool LoadGame(int level) {
    Engine::PhysicsSettings::LoadProjectTable();
    Tolvar::Utils::UserPrefs::SetLevelNo(level, false);
    if (!Engine::SceneManager::LoadSceneNow("Game")) return false;
    for (int i = 0; i < 3; ++i) Engine::Loop::Tick(1.0 / 60.0);
    return GameManager::Instance() != nullptr;
}

// Run with a content folder whose game scene leaves the screens out, it gives the
// frame without them.
void BM_StartScreenFrame(benchmark::State& state) {
    if (!LoadGame(3)) {
        state.SkipWithError("no game scene");
        return;
    }
    state.counters["screens"] = UIManager::Instance() ? 1 : 0;
    for (auto _ : state) Engine::Loop::Tick(1.0 / 60.0);
    Engine::World::Get().Reset();
}

void BM_SuccessScreenFrame(benchmark::State& state) {
    if (!LoadGame(6) || !UIManager::Instance()) {
        state.SkipWithError("the game scene has no screens");
        return;
    }
    GameManager* gm = GameManager::Instance();
    gm->TappedToStart();
    Engine::Loop::Tick(1.0 / 60.0);
    gm->SetGameEnd(true);
    for (int i = 0; i < 60; ++i) Engine::Loop::Tick(1.0 / 60.0);   // the screen has come in
    if (!UIManager::Instance()->View_GameFinished->IsVisible()) {
        state.SkipWithError("no success screen");
        return;
    }
    for (auto _ : state) Engine::Loop::Tick(1.0 / 60.0);
    Engine::World::Get().Reset();
}

void BM_GameSceneLoadWithScreens(benchmark::State& state) {
    Engine::PhysicsSettings::LoadProjectTable();
    Tolvar::Utils::UserPrefs::SetLevelNo(3, false);
    for (auto _ : state) {
        Engine::SceneManager::LoadSceneNow("Game");
        Engine::Loop::Tick(1.0 / 60.0);   // the screens start
    }
    Engine::World::Get().Reset();
}

} // namespace

BENCHMARK(BM_StartScreenFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuccessScreenFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameSceneLoadWithScreens)->Unit(benchmark::kMillisecond);

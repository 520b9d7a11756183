// Opening a store page: within one frame (16.7 ms) on a phone, so the page is
// there the frame after the tap. Two shares are measured:
//   - the weapons page opened on the start screen: the page shown, the frame that
//     starts it, and the first layout of everything on the screen;
//   - the skins page opened for the first time in a scene: its nine preview
//     characters (rig and skin each), the hats and weapons likewise, are built
//     the frame the page first shows;
//   - the whole store built from the screens template (its pages and buttons
//     instantiated) and laid out once, the cost of a scene that makes it afresh.
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UISystem.h"
#include "game/gameplay/level/GameManager.h"
#include "game/meta/store/StoreManager.h"
#include "game/persistence/UserPrefs.h"

namespace {

bool LoadGame() {
    Engine::PhysicsSettings::LoadProjectTable();
    Tolvar::Utils::UserPrefs::SetLevelNo(3, false);
    if (!Engine::SceneManager::LoadSceneNow("Game")) return false;
    for (int i = 0; i < 60; ++i) Engine::Loop::Tick(1.0 / 60.0);   // the home page has faded in
    return GameManager::Instance() != nullptr && StoreManager::Instance() != nullptr;
}

void BM_StoreOpenWeaponsPage(benchmark::State& state) {
    if (!LoadGame()) {
        state.SkipWithError("no store in the game scene");
        return;
    }
    StoreManager* store = StoreManager::Instance();
    for (auto _ : state) {
        store->Show_Guns(false);
        Engine::Loop::Tick(1.0 / 60.0);
        Engine::UISystem::Get().UpdateLayout();
        state.PauseTiming();
        store->Back();
        for (int i = 0; i < 30; ++i) Engine::Loop::Tick(1.0 / 60.0);
        state.ResumeTiming();
    }
    Engine::World::Get().Reset();
}

void BM_StoreOpenSkinsPageFirstTime(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Engine::World::Get().Reset();
        if (!LoadGame()) {
            state.SkipWithError("no store in the game scene");
            return;
        }
        StoreManager* store = StoreManager::Instance();
        state.ResumeTiming();
        store->Show_Skins();
        Engine::Loop::Tick(1.0 / 60.0);
        Engine::UISystem::Get().UpdateLayout();
    }
    Engine::World::Get().Reset();
}

void BM_StoreBuildAndFirstLayout(benchmark::State& state) {
    Engine::PhysicsSettings::LoadProjectTable();
    Engine::World::Get().Reset();
    std::string error;
    auto screens = Engine::Resources::Load("UI/Screens", &error);
    if (!screens) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        Engine::GameObject* copy = Engine::Instantiate(*screens, glm::vec3(0), glm::quat(1, 0, 0, 0));
        Engine::UISystem::Get().UpdateLayout();
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        Engine::DestroyImmediate(copy);
        state.ResumeTiming();
    }
    screens.reset();
    Engine::Resources::UnloadAll();
    Engine::World::Get().Reset();
}

} // namespace

BENCHMARK(BM_StoreOpenWeaponsPage)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StoreOpenSkinsPageFirstTime)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StoreBuildAndFirstLayout)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

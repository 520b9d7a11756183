// The game as a whole, headless:
//   BusyCheckpointFrame   one frame at a checkpoint with six enemies and their
//                         bullets in the air (flow, enemies, projectiles' path
//                         tests, physics, animation, IK, the interface model);
//                         budget 0.2 ms
//   LevelBuild            a fresh load of the game scene with its level; budget 10 ms
//   StartupToFirstFrame   the services, the save, the layer table, the scene and
//                         its first frame, as a launch does; budget 200 ms
//   WholeLevel            a whole level played by the skilled bot, reported as
//                         game seconds per wall second
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "app/Autoplay.h"
#include "app/Program.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Random.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/AdServices.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The runs save their profile: into a folder of their own, never a player's.
const bool kOwnDataFolder = [] {
    if (!std::getenv("EVADE_DATA_DIR")) {
        static std::string dir = "/tmp/evade-bench-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        ::setenv("EVADE_DATA_DIR", dir.c_str(), 1);
    }
    return true;
}();

void FreshRun() {
    Engine::World::Get().Reset();
    Engine::Touch::Get().Reset();
    Engine::SetRealClock(std::make_shared<Engine::ManualRealClock>());
    Engine::Loop::Reset();
    Engine::Loop::SetPacing(Engine::Pacing::Fixed);
    Engine::Loop::SetFrameSeconds(kFrame);
    Engine::PhysicsSettings::LoadProjectTable();
}

int LiveBullets() {
    int n = 0;
    for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>())
        if (b->IsOut() && b->IsBulletFired) ++n;
    return n;
}

/// The first checkpoint's trigger volume of the loaded level.
TriggerShooter* FirstShooter() {
    const auto checkpoints = GameManager::LevelCheckpoints();
    TriggerShooter* best = nullptr;
    for (TriggerShooter* t : Engine::World::Get().FindObjectsOfType<TriggerShooter>())
        if (!best || !t->EnemiesAtThisPoint.empty()) {
            best = t;
            break;
        }
    (void)checkpoints;
    return best;
}

/// Loads the level and stands six enemies at its first checkpoint (copies of its
/// own beside them), starts the run and steps until their bullets are in the air.
/// False when the level never got there.
bool ReachBusyCheckpoint(int level) {
    FreshRun();
    Tolvar::Utils::UserPrefs::SetLevelNo(level, false);
    if (!Engine::SceneManager::LoadSceneNow("Game")) return false;
    TriggerShooter* shooter = FirstShooter();
    if (!shooter || shooter->EnemiesAtThisPoint.empty()) return false;
    for (size_t i = 0; shooter->EnemiesAtThisPoint.size() < 6; ++i) {
        EnemyRoot* original = shooter->EnemiesAtThisPoint[i % shooter->EnemiesAtThisPoint.size()].Get();
        if (!original) return false;
        Engine::Transform* t = original->transform();
        const float side = (i % 2 ? -1.0f : 1.0f) * (1.2f + 0.6f * static_cast<float>(i / 2));
        Engine::GameObject* copy = Engine::Instantiate(original->gameObject(), t->position() + t->right() * side,
                                                       t->rotation(), t->parent());
        shooter->EnemiesAtThisPoint.emplace_back(copy->GetComponent<EnemyRoot>());
    }
    for (int i = 0; i < 3; ++i) Engine::Loop::Tick(kFrame);
    if (GameManager* gm = GameManager::Instance()) gm->TappedToStart();
    for (int i = 0; i < 60 * 60; ++i) {
        Engine::Loop::Tick(kFrame);
        if (LiveBullets() >= 6) return true;
    }
    return false;
}

void BM_BusyCheckpointFrame(benchmark::State& state) {
    // The first of the late levels whose first checkpoint fires before the player aims.
    int level = 0;
    for (int candidate = static_cast<int>(state.range(0)); candidate <= 25 && !level; ++candidate)
        if (ReachBusyCheckpoint(candidate)) level = candidate;
    if (!level) {
        state.SkipWithError("no checkpoint had six bullets in the air");
        return;
    }
    state.counters["level"] = level;
    // The bullets are found once per set-up, outside the frames measured: a search
    // of the whole world every frame would cost more than the frame itself.
    std::vector<Engine::Ref<Bullet>> flying;
    auto gather = [&] {
        flying.clear();
        for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>())
            if (b->IsOut() && b->IsBulletFired) flying.emplace_back(b);
    };
    gather();
    double bullets = 0, frames = 0;
    for (auto _ : state) {
        Engine::Loop::Tick(kFrame);
        int live = 0;
        for (const auto& ref : flying)
            if (const Bullet* b = ref.Get(); b && b->IsOut() && b->IsBulletFired) ++live;
        bullets += live;
        ++frames;
        const PlayerController* p = PlayerController::Instance();
        // Once the bullets are gone (or have ended the run), set the scene up again.
        if (live == 0 || !p || p->CurrPlayerState.Value() == PlayerState::Dead) {
            state.PauseTiming();
            if (!ReachBusyCheckpoint(level)) state.SkipWithError("the checkpoint could not be set up again");
            gather();
            state.ResumeTiming();
        }
    }
    state.counters["bullets in the air"] = frames > 0 ? bullets / frames : 0;
    state.counters["time scale"] = Engine::Time::timeScale();
    Engine::World::Get().Reset();
}

void BM_LevelBuild(benchmark::State& state) {
    FreshRun();
    Tolvar::Utils::UserPrefs::SetLevelNo(static_cast<int>(state.range(0)), false);
    Engine::SceneManager::LoadSceneNow("Game");   // templates read once, as after the first level
    for (auto _ : state) {
        const bool loaded = Engine::SceneManager::LoadSceneNow("Game");
        benchmark::DoNotOptimize(loaded);
    }
    Engine::World::Get().Reset();
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    Engine::ResetDataFolder();
    for (auto _ : state) {
        FreshRun();
        Engine::Resources::UnloadAll();
        Engine::Application::ResetForTests();
        {
            Evade::Detail::GameServices services;
            Engine::SeedAll(7);
            LocalAdNetworkOptions adOptions;
            adOptions.script = AdScript::None;
            AdServicesScope ads(adOptions);
            Engine::PhysicsSettings::LoadProjectTable();
            Engine::SceneManager::LoadSceneNow("Game");
            services.LoadRemoteConfig(std::nullopt);
            Engine::Loop::Tick(kFrame);
            state.PauseTiming();
            Engine::World::Get().Reset();
        }
        state.ResumeTiming();
    }
}

void BM_WholeLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double gameSeconds = 0, wallSeconds = 0;
    int won = 0, played = 0;
    for (auto _ : state) {
        FreshRun();
        Engine::Application::ResetForTests();
        Tolvar::Utils::UserPrefs::SetLevelNo(level, false);
        Engine::SceneManager::LoadSceneNow("Game");
        std::ostringstream out;
        Evade::AutoplayOptions options;
        options.levels = 1;
        options.seed = 11;
        Evade::AutoplaySession session(options, out);
        const auto start = std::chrono::steady_clock::now();
        Engine::Loop::RunUntilQuit();
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const auto& r : session.Records()) {
            gameSeconds += r.seconds;
            won += r.result == Evade::LevelResult::won;
            ++played;
        }
    }
    state.counters["game s per wall s"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["won"] = played > 0 ? static_cast<double>(won) / played : 0;
    Engine::World::Get().Reset();
}

} // namespace

BENCHMARK(BM_BusyCheckpointFrame)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelBuild)->Arg(1)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WholeLevel)->Arg(1)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(3);

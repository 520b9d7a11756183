// Shooting in the game scene: one headless frame while the player holds a finger
// down and the gun fires (crosshair ray every frame, a shot whenever the pose's
// clip sends one), and one shotgun shot on its own (five pellets, each cast for
// its impact, the enemies and the props, with the effects taken from their
// pools). The marker is held above the enemies,
// so the checkpoint never ends while the benchmark runs.
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/pool/ObjectPools.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerShooter.h"
#include "game/persistence/UserPrefs.h"

namespace {

/// The game scene with the player shooting at the first checkpoint; null when it could not get there.
PlayerController* ShootingScene() {
    Engine::PhysicsSettings::LoadProjectTable();
    Tolvar::Utils::UserPrefs::SetLevelNo(3, false);
    Engine::SceneManager::LoadSceneNow("Game");
    for (int i = 0; i < 3; ++i) Engine::Loop::Tick(1.0 / 60.0);
    GameManager* gm = GameManager::Instance();
    PlayerController* player = PlayerController::Instance();
    if (!gm || !player || !gm->CurrentCheckpoint) return nullptr;
    TriggerShooter* trigger = gm->CurrentCheckpoint->ShooterTrigger.Get();
    gm->TappedToStart();
    for (int i = 0; i < 600 && trigger && !(trigger->isTriggered && trigger->ShotFired); ++i)
        Engine::Loop::Tick(1.0 / 60.0);
    Engine::ObjectPools::Get().DespawnAll();   // the volley goes, as if dodged
    player->SetPlayerBulletCam();
    player->BulletTimeUp();
    for (int i = 0; i < 60; ++i) Engine::Loop::Tick(1.0 / 60.0);
    return player->CurrPlayerState.Value() == PlayerState::Shooting ? player : nullptr;
}

void BM_ShootingFrame(benchmark::State& state) {
    PlayerController* player = ShootingScene();
    Gun* gun = player ? player->CurrentGun() : nullptr;
    if (!gun) {
        state.SkipWithError("the scene did not reach shooting");
        return;
    }
    Engine::Touch::Get().InjectDown(0, {540, 1000});
    Engine::Loop::Tick(1.0 / 60.0);
    for (auto _ : state) {
        Engine::Loop::Tick(1.0 / 60.0);
        if (gun->CurrentAmmoCount < 3) {
            state.PauseTiming();
            gun->CurrentAmmoCount = gun->TotalAmmoCount;   // never empty: no refill, no new volley
            state.ResumeTiming();
        }
    }
    Engine::Touch::Get().InjectUp(0);
    Engine::World::Get().Reset();
}

void BM_ShotgunShot(benchmark::State& state) {
    PlayerController* player = ShootingScene();
    PlayerShooter* shooter = player ? player->Shooter() : nullptr;
    Gun* gun = player ? player->CurrentGun() : nullptr;
    if (!shooter || !gun) {
        state.SkipWithError("the scene did not reach shooting");
        return;
    }
    gun->AmmoEffectOnEnemy = 5;
    for (auto _ : state) {
        gun->CurrentAmmoCount = gun->TotalAmmoCount;
        shooter->GunShotRay();
        // Untimed: the tracers fly out and the effects return to their pools, as
        // between two shots in play, so every shot reuses pooled copies.
        state.PauseTiming();
        for (int i = 0; i < 25; ++i) Engine::Loop::Tick(1.0 / 60.0);
        state.ResumeTiming();
    }
    Engine::World::Get().Reset();
}

} // namespace

BENCHMARK(BM_ShootingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShotgunShot)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

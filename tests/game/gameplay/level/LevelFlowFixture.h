#pragma once
// A fresh launch for the level tests: an empty profile and world at the start of
// time, no analytics, the project's physics layers, and a stand-in for the player
// in the scene that moves between states as the real controller's operations do
// (and ignores a second dodge while dodging, as it does).
#include <gtest/gtest.h>

#include "game/GameRunFixture.h"
#include "game/PlayerStandIns.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Scheduler.h"
#include "game/Globals.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/enemies/Hostage.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/FlowPlayer.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/Level.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/BodyController.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteConfig.h"

namespace LevelTesting {

/// Counts its attacks; dies as a real enemy does.
class EnemyDouble : public Enemy {
public:
    int shots = 0;
    void Shoot() override { ++shots; }
};

/// The player as the level flow sees it, placed in the scene by Install.
struct PlayerDouble : IFlowPlayer {
    PlayerState state = PlayerState::Idle;
    int runs = 0, idles = 0, shootings = 0, onCheckpoint = 0, animations = 0, bulletTimeUps = 0, dances = 0;
    std::vector<float> dodges;
    std::vector<float> animatorSpeeds;
    /// The current gun's magazine size and bullets before its last refill; none: no gun.
    std::optional<int> totalAmmo, lastAmmo;
    Engine::Ref<Engine::GameObject> standIn;

    PlayerDouble() = default;
    PlayerDouble(const PlayerDouble&) = delete;
    /// A fresh double in the same place (the scene's stand-in keeps answering with it).
    PlayerDouble& operator=(PlayerDouble&&) = default;

    void Install() {
        StandIns::Remove(standIn);
        standIn.Reset(StandIns::Place<IFlowPlayer>(*this));
    }
    void Uninstall() { StandIns::Remove(standIn); }

    PlayerState CurrentState() const override { return state; }
    void SetPlayerRunning() override { ++runs; state = PlayerState::Running; }
    void SetPlayerIdle() override { ++idles; state = PlayerState::Idle; }
    void SetPlayerDance() override { ++dances; state = PlayerState::Idle; }
    void SetPlayerOnCheckpoint() override { ++onCheckpoint; state = PlayerState::Idle; }
    void SetPlayerShooting() override { ++shootings; state = PlayerState::Shooting; }
    void SetPlayerAnimationBeforeDodge() override { ++animations; state = PlayerState::Idle; }
    void SetPlayerDodging(float d) override {
        if (state == PlayerState::Dodging) return;
        dodges.push_back(d);
        state = PlayerState::Dodging;
    }
    void BulletTimeUp() override { ++bulletTimeUps; }
    void OverrideAnimatorSpeedWhenShot(float s) override { animatorSpeeds.push_back(s); }
    std::optional<int> GunTotalAmmoCount() const override { return totalAmmo; }
    std::optional<int> GunLastAmmoCount() const override { return lastAmmo; }
    int reloads = 0;
    void ReloadGun() override { ++reloads; }
};

/// A level built in code: checkpoint groups named so that string order is play
/// order, created in reverse so that only the sort can put them right.
struct BuiltLevel {
    Level* level = nullptr;
    std::vector<Checkpoint*> checkpoints;          // play order
    std::vector<TriggerShooter*> shooters;         // play order
    std::vector<std::vector<EnemyDouble*>> enemies;
    std::vector<Hostage*> hostages;
};

class LevelFlowTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        player_.Install();
    }

    static GameManager* MakeManager() {
        return Engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    }
    /// A body controller with no body: what the flow's early end of dodge mode reaches.
    static BodyController* MakeBodyController() {
        return Engine::GameObject::Create("BodyController")->AddComponent<BodyController>();
    }
    /// The early ends of dodge mode the body controller has reported.
    static size_t DodgesCompleted() { return EventsNamed("dodge_completed").size(); }
    Engine::GameObject* PlayerObject() {
        if (!playerObject_) {   // a new one after every reset of the world
            Engine::GameObject* root = Engine::GameObject::Create("PlayerRoot");
            playerObject_.Reset(Engine::GameObject::Create("Player", root->transform()));
            playerObject_->SetTag("Player");
        }
        return playerObject_.Get();
    }

    /// enemiesPer[i] enemies at checkpoint i.
    static BuiltLevel BuildLevel(const std::vector<int>& enemiesPer) {
        BuiltLevel b;
        const size_t n = enemiesPer.size();
        b.checkpoints.resize(n);
        b.shooters.resize(n);
        b.enemies.resize(n);
        b.hostages.resize(n);
        Engine::GameObject* root = Engine::GameObject::Create("Level");
        root->SetActive(false);
        for (size_t k = n; k-- > 0;) {
            std::string name = k < 9 ? "0" : "";
            name += std::to_string(k + 1);
            name += "_Checkpoint";
            Engine::GameObject* group = Engine::GameObject::Create(name, root->transform());
            group->transform()->SetPosition({0.0f, 0.0f, 16.0f * static_cast<float>(k + 1)});
            b.shooters[k] = Engine::GameObject::Create("TriggerShooter", group->transform())->AddComponent<TriggerShooter>();
            b.checkpoints[k] = Engine::GameObject::Create("Checkpoint", group->transform())->AddComponent<Checkpoint>();
            for (int j = 0; j < enemiesPer[k]; ++j) {
                Engine::GameObject* enemyRoot = Engine::GameObject::Create("Enemy", group->transform());
                EnemyRoot* r = enemyRoot->AddComponent<EnemyRoot>();
                b.enemies[k].push_back(
                    Engine::GameObject::Create("gangster", enemyRoot->transform())->AddComponent<EnemyDouble>());
                b.shooters[k]->EnemiesAtThisPoint.emplace_back(r);
            }
            b.hostages[k] = Engine::GameObject::Create("Hostage", group->transform())->AddComponent<Hostage>();
            b.checkpoints[k]->Hostages.emplace_back(b.hostages[k]);
        }
        b.level = root->AddComponent<Level>();
        // Enemies take the first checkpoint's awareness when they are created: these
        // start unaware, so that becoming aware at the trigger shows.
        b.level->EnemyAwarenessAtFirstCP = EnemyAwareness::UnAware;
        root->SetActive(true);
        return b;
    }

    /// The scene's level manager, keeping `level`: its own template folder is empty.
    static LevelManager* StandInManager(Level* level) {
        Engine::GameObject* o = Engine::GameObject::Create("LevelManager");
        o->SetActive(false);
        LevelManager* m = o->AddComponent<LevelManager>();
        m->LevelsFolder = "NoLevelsHere";
        m->CurrentLevel.Reset(level);
        o->SetActive(true);
        return m;
    }

    PlayerDouble player_;
    Engine::Ref<Engine::GameObject> playerObject_;
};

} // namespace LevelTesting

#pragma once
// A level run for the player's tests: an empty profile, a fresh world and frame
// loop at the start of time, the project's layers, and builders for the game
// flow, a level of checkpoints with enemies in code, the shipped player template
// and the shipped camera rig.
#include <gtest/gtest.h>

#include "game/GameRunFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "game/Globals.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelTestSupport.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/CamManager.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteConfig.h"

class PlayerRunTest : public GameRunTest {
protected:
    /// Each case of a table is a launch of its own, analytics included.
    static void ResetRun() {
        GameRunTest::ResetRun();
        Quillon::Reset();
    }

    struct TestCheckpoint {
        Checkpoint* checkpoint = nullptr;
        TriggerShooter* trigger = nullptr;
        std::vector<Enemy*> enemies;
    };
    /// A checkpoint at `position` with its shooter trigger 3 units before it (a
    /// trigger box across the track when `withVolume`) and `enemyCount` enemies
    /// standing 6 units beyond it, the i-th at height `heights[i]` when given.
    static TestCheckpoint MakeCheckpoint(const std::string& parentName, const glm::vec3& position, int enemyCount,
                                         bool withVolume = false, const std::vector<float>& heights = {}) {
        Engine::GameObject* parent = Engine::GameObject::Create(parentName);
        parent->SetActive(false);
        parent->transform()->SetPosition(position);
        TestCheckpoint out;
        Engine::GameObject* cpObject = Engine::GameObject::Create("Checkpoint", parent->transform());
        out.checkpoint = cpObject->AddComponent<Checkpoint>();
        Engine::GameObject* triggerObject = Engine::GameObject::Create("TriggerShooter", parent->transform());
        triggerObject->transform()->SetLocalPosition({0, 0, -3});
        if (withVolume) {
            auto* box = triggerObject->AddComponent<Engine::BoxCollider>();
            box->SetIsTrigger(true);
            box->SetSize({6, 3, 1});
            box->SetCenter({0, 1.5f, 0});
        }
        out.trigger = triggerObject->AddComponent<TriggerShooter>();
        out.checkpoint->ShooterTrigger.Reset(out.trigger);
        for (int i = 0; i < enemyCount; ++i) {
            Engine::GameObject* rootObject = Engine::GameObject::Create("Enemy" + std::to_string(i), parent->transform());
            const float height = i < static_cast<int>(heights.size()) ? heights[i] : 0.0f;
            rootObject->transform()->SetLocalPosition({-2.0f + 2.0f * static_cast<float>(i), height, 6});
            auto* root = rootObject->AddComponent<EnemyRoot>();
            Engine::GameObject* model = Engine::GameObject::Create("Model", rootObject->transform());
            auto* enemy = model->AddComponent<Enemy>();
            root->CurrentEnemy.Reset(enemy);
            enemy->_enemyRoot.Reset(root);
            out.trigger->EnemiesAtThisPoint.emplace_back(root);
            out.enemies.push_back(enemy);
        }
        parent->SetActive(true);
        return out;
    }

    /// Ground under the whole track.
    static void MakeGround() {
        Engine::GameObject* ground = Engine::GameObject::Create("Ground");
        ground->transform()->SetPosition({0, -0.5f, 20});
        ground->AddComponent<Engine::BoxCollider>()->SetSize({40, 1, 80});
    }

    static GameManager* MakeManager() {
        return Engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    }

    /// The shipped player template, placed at the origin facing +Z.
    static PlayerController* MakePlayer() {
        auto tmpl = Engine::Resources::Load("Player/Player");
        EXPECT_TRUE(tmpl) << "the player template loads";
        if (!tmpl) return nullptr;
        Engine::GameObject* root = Engine::Instantiate(*tmpl, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        return root ? root->GetComponentInChildren<PlayerController>() : nullptr;
    }

    /// The shipped camera rig.
    static CamManager* MakeCameras() {
        auto tmpl = Engine::Resources::Load("Cameras/GameCameras");
        EXPECT_TRUE(tmpl) << "the camera template loads";
        if (!tmpl) return nullptr;
        Engine::GameObject* root = Engine::Instantiate(*tmpl);
        return root ? root->GetComponent<CamManager>() : nullptr;
    }

    /// The scene of a level: flow, level with the checkpoints, player, cameras, in
    /// the game scene's order; a few frames have run (so each shooter trigger has made
    /// its first check, which finds no bullets) and the game waits for the tap.
    struct Run {
        GameManager* gm = nullptr;
        PlayerController* player = nullptr;
        CamManager* cams = nullptr;
        std::vector<TestCheckpoint> checkpoints;
    };
    Run MakeRun(std::vector<TestCheckpoint> checkpoints, bool withCameras = true) {
        Run run;
        run.gm = MakeManager();
        std::vector<Checkpoint*> list;
        for (const auto& c : checkpoints) list.push_back(c.checkpoint);
        LevelTesting::StandInLevel(list);
        run.checkpoints = std::move(checkpoints);
        run.player = MakePlayer();
        if (withCameras) run.cams = MakeCameras();
        Frames(3);
        return run;
    }
    /// The same, with the first tap made: the game runs and the player runs.
    Run MakeRunningRun(std::vector<TestCheckpoint> checkpoints, bool withCameras = true) {
        Run run = MakeRun(std::move(checkpoints), withCameras);
        run.gm->TappedToStart();
        EXPECT_EQ(run.gm->GetGameState(), GameState::GameRunning);
        return run;
    }


};

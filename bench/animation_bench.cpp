// One frame of animation, IK and bone-collider sync for a busy checkpoint: the
// player dodging (the body animator at a tenth of its speed, the full-body IK
// holding seven control points at full weight, the head aim at full weight) and
// six enemies playing their idle, aim and cover moves (their aim IK at rest, as
// the game keeps it); every character carries its ragdoll of 17 kinematic parts,
// which the physics world syncs to the solved pose.
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/World.h"
#include "engine/ik/AimIK.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ragdoll/Ragdoll.h"

using namespace Engine;

namespace {

struct Checkpoint {
    std::vector<Transform*> controlPoints;
    std::vector<Animator*> enemies;

    Checkpoint() {
        World::Get().Reset();
        GameObject* player = GameObject::Create("Player");
        player->AddComponent<HumanoidRig>();
        auto* body = player->AddComponent<Animator>("Animators/Player");
        player->AddComponent<Ragdoll>("RagdollPlayer", 9);
        body->speed = 0.1f;
        auto* look = player->AddComponent<AimIK>();   // the head aim of the shooting pose
        look->chain = AimChain::Head;
        look->UseHumanoidHead(player->GetComponent<HumanoidRig>());
        look->targetPosition = {1, 1.6f, 10};
        look->weight = 1;
        auto* ik = player->AddComponent<FullBodyBipedIK>();
        ik->PlaceGoalsOnPose();
        for (FullBodyEffector e : {FullBodyEffector::Body, FullBodyEffector::LeftShoulder, FullBodyEffector::RightShoulder,
                                   FullBodyEffector::LeftHand, FullBodyEffector::RightHand, FullBodyEffector::LeftFoot,
                                   FullBodyEffector::RightFoot}) {
            IKEffector& eff = ik->Effector(e);
            Transform* point = GameObject::Create(FullBodyEffectorName(e))->transform();
            point->SetPosition(eff.position + glm::vec3(0.15f, -0.05f, 0.05f));   // dragged a little
            eff.target = Ref<Transform>(point);
            eff.positionWeight = 1;
            controlPoints.push_back(point);
        }
        const char* moves[] = {"Cover_Crouch_YereComelme", "Cover_WalkLeft", "Idle", "Cover_IdleNinja", "Throw", "Idle"};
        for (int i = 0; i < 6; ++i) {
            GameObject* enemy = GameObject::Create("Enemy" + std::to_string(i));
            enemy->transform()->SetPosition({-5.0f + 2.0f * i, 0, 12});
            enemy->transform()->SetEulerAngles({0, 180, 0});
            enemy->AddComponent<HumanoidRig>();
            auto* a = enemy->AddComponent<Animator>("Animators/Enemy");
            enemy->AddComponent<Ragdoll>("RagdollEnemy", 11);
            a->SetLayerWeight(1, 1);
            a->SetTrigger(moves[i]);
            enemy->AddComponent<AimIK>()->weight = 0;   // the enemies keep theirs at rest
            enemies.push_back(a);
        }
        for (int i = 0; i < 10; ++i) Frame();
    }
    ~Checkpoint() { World::Get().Reset(); }

    static void Frame() {
        AnimationSystem::Get().Update(1.0 / 60, 1.0 / 60);
        detail::PhysicsWorld::Get().Sync();   // what the next physics step does first
    }
};

void BM_AnimationAndIKFrame(benchmark::State& state) {
    Checkpoint scene;
    for (auto _ : state) Checkpoint::Frame();
}
BENCHMARK(BM_AnimationAndIKFrame)->Unit(benchmark::kMicrosecond);

// The same frame without the collider sync: the animation layer's own share.
void BM_AnimationAndIKOnly(benchmark::State& state) {
    Checkpoint scene;
    for (auto _ : state) AnimationSystem::Get().Update(1.0 / 60, 1.0 / 60);
}
BENCHMARK(BM_AnimationAndIKOnly)->Unit(benchmark::kMicrosecond);

} // namespace

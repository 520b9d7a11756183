// The enemies' fire in a busy shooting scene: the swept hit test of one
// projectile against a whole body (sixteen parts: boxes, capsules and a
// sphere, as the ragdoll has them), and whole headless frames with eight
// projectiles in flight, each testing its path every physics step.
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/TemplateRef.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/BulletPath.h"
#include "engine/pool/ObjectPools.h"
#include "game/gameplay/level/GameManager.h"

namespace {

// Builds the target standing at the origin: 1 sphere, 3 boxes on the axis, then 4 capsules and 2
// boxes on each side, 1 + 3 + 2 * 6 = 16 parts. The layer is looked up by name, so callers load
// the project table first.
void BuildBody() {
    const int layer = Engine::LayerMask::NameToLayer("PlayerRagdoll");
    Engine::GameObject* root = Engine::GameObject::Create("Body");
    auto part = [&](glm::vec3 at) {
        Engine::GameObject* go = Engine::GameObject::Create("Part", root->transform());
        go->SetLayer(layer);
        go->SetTag("RagdollPlayer");
        go->transform()->SetLocalPosition(at);
        // Kinematic parts stay where they are put; gravity would otherwise pull the body apart
        // during the frames measured.
        go->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
        return go;
    };
    part({0, 1.62f, 0})->AddComponent<Engine::SphereCollider>()->SetRadius(0.11f);
    for (float y : {0.98f, 1.1f, 1.3f}) part({0, y, 0})->AddComponent<Engine::BoxCollider>()->SetSize({0.3f, 0.2f, 0.2f});
    for (float x : {-1.0f, 1.0f}) {
        for (float y : {1.35f, 1.1f, 0.62f, 0.2f}) {
            auto* c = part({0.2f * x, y, 0})->AddComponent<Engine::CapsuleCollider>();
            c->SetRadius(0.05f);
            c->SetHeight(0.3f);
        }
        part({0.25f * x, 0.85f, 0})->AddComponent<Engine::BoxCollider>()->SetSize({0.06f, 0.14f, 0.09f});
        part({0.1f * x, 0.04f, 0.06f})->AddComponent<Engine::BoxCollider>()->SetSize({0.1f, 0.08f, 0.24f});
    }
}

void BM_SweepAgainstABody(benchmark::State& state) {
    Engine::World::Get().Reset();
    Engine::PhysicsSettings::LoadProjectTable();
    BuildBody();
    const Engine::LayerMask mask = Engine::LayerMask::GetMask({"PlayerRagdoll"});
    const bool hit = state.range(0) != 0;
    // Both sweeps run along -z at height 1.6. From x = 0 the path passes 0.02 below the centre of
    // the head sphere, well within the radii's sum of 0.11 + 0.05, and touches it after about
    // 11.84 units. From x = 0.6 it misses, as the outermost boxes end at x = 0.28.
    const glm::vec3 from(hit ? 0.0f : 0.6f, 1.6f, 12.0f);
    for (auto _ : state) benchmark::DoNotOptimize(BulletPath::SweepSphere(from, {0, 0, -1}, 0.05f, 100.0f, mask));
    Engine::World::Get().Reset();
}

// The library may enter this function several times while it settles the iteration count, so each
// entry clears the world, loop and pools before building its scene.
void BM_FrameWithEightProjectiles(benchmark::State& state) {
    Engine::World::Get().Reset();
    Engine::Loop::Reset();
    Engine::ObjectPools::Get().Forget();
    Engine::PhysicsSettings::LoadProjectTable();
    GameManager* gm = Engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    // No scene is loaded here, so the mask is filled in by hand with the layer BuildBody gives its
    // parts.
    gm->PlayerRagdollLayer = Engine::LayerMask::GetMask({"PlayerRagdoll"});
    BuildBody();
    Engine::TemplateRef bulletTemplate("Projectiles/EnemyBullet");
    Engine::GameObject* prototype = bulletTemplate.Root();
    std::vector<Engine::Ref<Bullet>> flying;
    // Slot i keeps its own line: x runs from -1.5 for slot 0 to 1.3 for slot 7, and the height
    // passed to BulletShot from 1.0 to 1.56.
    auto fire = [&](int i) {
        Engine::GameObject* go = Engine::ObjectPools::Get().Spawn(prototype, nullptr);
        go->transform()->SetPosition({-1.5f + 0.4f * static_cast<float>(i), 1.4f, 12.0f});
        Bullet* b = go->GetComponent<Bullet>();
        b->BulletShot({0.0f, 1.0f + 0.08f * static_cast<float>(i), 0.0f});
        return Engine::Ref<Bullet>(b);
    };
    for (int i = 0; i < 8; ++i) flying.push_back(fire(i));
    // One untimed frame takes the first-tick work of the new objects out of the measurement.
    Engine::Loop::Tick(1.0 / 60.0);
    for (auto _ : state) {
        Engine::Loop::Tick(1.0 / 60.0);
        state.PauseTiming();
        // Refilling outside the timed part keeps spawning out of the result, while every measured
        // frame still starts with eight projectiles. A slot is refilled when its reference is
        // empty or its bullet is no longer out.
        for (int i = 0; i < 8; ++i)   // a new volley for each projectile that has gone
            if (!flying[i] || !flying[i]->IsOut()) flying[i] = fire(i);
        state.ResumeTiming();
    }
    Engine::ObjectPools::Get().Forget();
    Engine::World::Get().Reset();
    Engine::Loop::Reset();
}

} // namespace

// Argument 0 measures the miss, 1 the hit.
BENCHMARK(BM_SweepAgainstABody)->Arg(0)->Arg(1);
BENCHMARK(BM_FrameWithEightProjectiles)->Unit(benchmark::kMicrosecond);

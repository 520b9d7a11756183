// The physics of a busy checkpoint: 30 kinematic bone colliders (two ragdolls of
// 15 bones, animated every step), 10 small fast bullets and 20 static props. Cost
// of one step (at normal speed and in the deepest slow motion) and of 1,000 ray
// casts against that scene.
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace Engine;

namespace {

struct Checkpoint {
    std::vector<Transform*> bones;
    std::vector<glm::vec3> rest;
    std::vector<Rigidbody*> bullets;
    double time = 0.0;

    Checkpoint() {
        World::Get().Reset();
        Physics::ResetSettings();
        detail::PhysicsWorld::Get().ClearContacts();
        // Two humanoids of 15 bones, 1.8 tall: capsules for the limbs and spine, a sphere for the head.
        for (int body = 0; body < 2; ++body) {
            const float x = body == 0 ? 0.0f : 3.0f;
            for (int i = 0; i < 15; ++i) {
                GameObject* go = GameObject::Create("Bone");
                glm::vec3 at(x + 0.15f * static_cast<float>(i % 5) - 0.3f, 0.2f + 0.11f * static_cast<float>(i), 5.0f);
                go->transform()->SetPosition(at);
                go->AddComponent<Rigidbody>()->SetIsKinematic(true);
                if (i == 14) {
                    go->AddComponent<SphereCollider>()->SetRadius(0.11f);
                } else {
                    auto* c = go->AddComponent<CapsuleCollider>();
                    c->SetRadius(0.04f + 0.01f * static_cast<float>(i % 3));
                    c->SetHeight(0.35f);
                    c->SetDirection(i % 2 == 0 ? 1 : 0);
                }
                bones.push_back(go->transform());
                rest.push_back(at);
            }
        }
        // Props: crates, walls and the floor.
        for (int i = 0; i < 20; ++i) {
            GameObject* go = GameObject::Create("Prop");
            go->transform()->SetPosition({-6.0f + 0.7f * static_cast<float>(i), 0.5f, 8.0f + static_cast<float>(i % 4)});
            go->AddComponent<BoxCollider>()->SetSize({0.6f, 1.0f, 0.6f});
        }
        // Enemy bullets: trigger spheres flying at 15 units per second towards the bodies.
        for (int i = 0; i < 10; ++i) {
            GameObject* go = GameObject::Create("Bullet");
            auto* s = go->AddComponent<SphereCollider>();
            s->SetRadius(0.025f);
            s->SetIsTrigger(true);
            auto* rb = go->AddComponent<Rigidbody>();
            rb->SetUseGravity(false);
            rb->SetMass(0.05f);
            bullets.push_back(rb);
            Launch(i);
        }
        Physics::Simulate(0.02);
    }
    ~Checkpoint() { World::Get().Reset(); }

    void Launch(int i) {
        Rigidbody* rb = bullets[static_cast<size_t>(i)];
        float x = (i % 2 == 0 ? 0.0f : 3.0f) + 0.05f * static_cast<float>(i % 5);
        rb->transform()->SetPosition({x, 0.4f + 0.12f * static_cast<float>(i), 15.0f});
        rb->SetVelocity({0, 0, -15});
    }

    /// Animates the bones a little and steps once; bullets that flew past start again.
    void Step(double dt) {
        time += dt;
        for (size_t i = 0; i < bones.size(); ++i) {
            float phase = static_cast<float>(time * 3.0 + static_cast<double>(i));
            bones[i]->SetPosition(rest[i] + glm::vec3(0.05f * std::sin(phase), 0.0f, 0.05f * std::cos(phase)));
        }
        detail::PhysicsWorld::Get().Step(dt);
        detail::PhysicsWorld::Get().DeliverEvents();
        for (size_t i = 0; i < bullets.size(); ++i)
            if (bullets[i]->transform()->position().z < -2.0f) Launch(static_cast<int>(i));
    }
};

void BM_BusyCheckpointStep(benchmark::State& state) {
    const double scale = state.range(0) == 0 ? 1.0 : 1.0 / 150.0;
    Checkpoint scene;
    for (auto _ : state) scene.Step(0.02 * scale);
    state.SetLabel(state.range(0) == 0 ? "time scale 1" : "time scale 1/150");
}
BENCHMARK(BM_BusyCheckpointStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ThousandRaycasts(benchmark::State& state) {
    Checkpoint scene;
    Physics::SetAutoSyncTransforms(state.range(0) == 0);
    // From a camera behind and above, fanned over the scene: most hit something.
    std::vector<Ray> rays;
    for (int i = 0; i < 1000; ++i) {
        float u = static_cast<float>(i % 40) / 39.0f, v = static_cast<float>(i / 40) / 24.0f;
        glm::vec3 target(-6.0f + 12.0f * u, 2.2f * v, 7.0f);
        rays.emplace_back(glm::vec3(1.5f, 3.0f, -4.0f), target - glm::vec3(1.5f, 3.0f, -4.0f));
    }
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            RaycastHit hit;
            hits += Physics::Raycast(r, hit, 100.0f) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits_per_1000"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ThousandRaycasts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

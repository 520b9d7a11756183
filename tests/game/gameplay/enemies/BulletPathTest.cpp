/*
 * Checks the geometry that decides whether a projectile with a thickness will touch a collider.
 * The first test measures SegmentDistance against a sphere, a capsule and a box with distances
 * worked out by hand. The second sweeps a sphere along a ray past a head and varies radius,
 * direction and mask. Part places the bare objects on one layer, and Mask selects that same layer,
 * so a sweep sees just these shapes.
 */
#include "game/gameplay/enemies/BulletPath.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"

namespace {

class BulletPathTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs without the
    // project's physics table.
    void SetUp() override {
        Engine::World::Get().Reset();
        ASSERT_TRUE(Engine::PhysicsSettings::LoadProjectTable());
        layer_ = Engine::LayerMask::NameToLayer("PlayerRagdoll");
    }
    void TearDown() override { Engine::World::Get().Reset(); }
    Engine::GameObject* Part(const glm::vec3& at, const glm::vec3& eulerDegrees = glm::vec3(0), float scale = 1.0f) {
        Engine::GameObject* go = Engine::GameObject::Create("Part");
        go->SetLayer(layer_);
        go->transform()->SetPosition(at);
        go->transform()->SetRotation(Engine::EulerDegrees(eulerDegrees));
        go->transform()->SetLocalScale(glm::vec3(scale));
        return go;
    }
    Engine::LayerMask Mask() const { return Engine::LayerMask::GetMask({"PlayerRagdoll"}); }
    int layer_ = 0;
};

TEST_F(BulletPathTest, DistancesFromAPathToEachShapeAreExact) {
    // The first sphere row passes 0.5 above the centre: 0.5 minus the scaled radius 0.2 leaves
    // 0.3. Ignoring the scale would give 0.4.
    auto* sphere = Part({0, 0, 0}, {}, 2.0f)->AddComponent<Engine::SphereCollider>();
    sphere->SetRadius(0.1f);   // 0.2 with the scale
    auto* capsule = Part({5, 0, 0}, {0, 0, 90})->AddComponent<Engine::CapsuleCollider>();
    capsule->SetRadius(0.1f);
    // Height includes the caps, so the inner segment reaches 0.5 - 0.1 = 0.4 either side of x = 5.
    // A path at x = 5.6 is 0.2 from the cap centre and 0.1 from the surface.
    capsule->SetHeight(1.0f);   // lies along X after the roll: its caps at x = 4.6 and 5.4
    auto* box = Part({10, 0, 0}, {0, 45, 0})->AddComponent<Engine::BoxCollider>();
    // Half the side is 0.5 both ways, so the corner lies sqrt(0.25 + 0.25), about 0.707, from the
    // centre. A path 0.1 beyond it must measure 0.1; an unturned box would give about 0.307.
    box->SetSize({1, 1, 1});   // turned 45 degrees: its corner reaches sqrt(0.5) along X

    const struct {
        Engine::Collider* shape;
        glm::vec3 a, b;
        float distance;
    } cases[] = {
        {sphere, {-1, 0.5f, 0}, {1, 0.5f, 0}, 0.3f},
        {sphere, {-1, 0, 0}, {1, 0, 0}, 0.0f},
        {sphere, {1, 0, 0}, {2, 0, 0}, 0.8f},             // the segment ends short of it
        {capsule, {5.3f, 1, 0}, {5.3f, -1, 0}, 0.0f},     // across the body
        {capsule, {5.6f, 1, 0}, {5.6f, -1, 0}, 0.1f},     // past the cap centre at 5.4
        {capsule, {4, 0, 1}, {6, 0, 1}, 0.9f},            // alongside
        {box, {10 + std::sqrt(0.5f) + 0.1f, -1, 0}, {10 + std::sqrt(0.5f) + 0.1f, 1, 0}, 0.1f},
        {box, {10, -1, 0}, {10, 1, 0}, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(BulletPath::SegmentDistance(*c.shape, c.a, c.b), c.distance, 1e-4f)
            << c.shape->TypeName() << " from " << c.a.x << "," << c.a.y << "," << c.a.z;
}

TEST_F(BulletPathTest, AProjectileThatWouldGrazeALimbWithItsEdgeIsOnCourse) {
    auto* head = Part({0, 1.6f, 0})->AddComponent<Engine::SphereCollider>();
    head->SetRadius(0.11f);
    // The centre line passes 0.14 from the head's centre: a ray misses, a 0.05 projectile grazes.
    const glm::vec3 from(0.14f, 1.6f, 10), dir(0, 0, -1);
    EXPECT_FALSE(Engine::Physics::Raycast(Engine::Ray(from, dir), 100.0f, Mask()));
    // The radii add up: 0.11 + 0.05 = 0.16 exceeds the 0.14 offset, so this one hits, while 0.11 +
    // 0.02 = 0.13 on the next line falls short.
    EXPECT_EQ(BulletPath::SweepSphere(from, dir, 0.05f, 100.0f, Mask()), head);
    EXPECT_EQ(BulletPath::SweepSphere(from, dir, 0.02f, 100.0f, Mask()), nullptr);
    EXPECT_EQ(BulletPath::SweepSphere(from, -dir, 0.05f, 100.0f, Mask()), nullptr) << "behind it";
    EXPECT_EQ(BulletPath::SweepSphere(from, dir, 0.05f, 100.0f, Engine::LayerMask::GetMask({"Enemy"})), nullptr);
    EXPECT_EQ(BulletPath::SweepSphere(from, glm::vec3(0), 0.05f, 100.0f, Mask()), nullptr) << "no direction";
    // NaN compares false with everything, so a check for a too small length can let it through. It
    // must end as no hit, like the zero direction.
    EXPECT_EQ(BulletPath::SweepSphere(from, glm::vec3(NAN, 0, 0), 0.05f, 100.0f, Mask()), nullptr);
}

} // namespace

// Ray casts and sphere overlaps: what they see, in which order, and what they refuse.
#include "PhysicsFixture.h"

#include "engine/platform/Log.h"

using namespace physics_test;

namespace {

class Queries : public PhysicsTest {};

} // namespace

TEST_F(Queries, RayNearestAndAllAgainstBoxAndCapsuleSortedByDistance) {
    // Made in the "wrong" order on purpose: results must not follow creation order.
    CapsuleCollider* capsule = Capsule("Capsule", {0, 0, 10}, 0.5f, 2.0f, 1);
    BoxCollider* box = Box("Box", {0, 0, 5}, {2, 2, 2});
    auto* body = box->gameObject()->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);

    Ray ray({0, 0, 0}, {0, 0, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_EQ(hit.rigidbody, body);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);   // faces the ray

    auto all = Physics::RaycastAll(ray);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, box);
    EXPECT_EQ(all[1].collider, capsule);
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-3f);
    EXPECT_EQ(all[1].rigidbody, nullptr);

    // A ray that starts inside a collider does not hit it.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 5}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider, capsule);

    // The maximum distance cuts, and a mask without the box's layer skips it.
    EXPECT_EQ(Physics::RaycastAll(ray, 6.0f).size(), 1u);
    EXPECT_FALSE(Physics::Raycast(ray, 3.9f));
    box->gameObject()->SetLayer(8);
    ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, LayerMask(1u << 0)));
    EXPECT_EQ(hit.collider, capsule);

    // A ray along the capsule's side misses it; one grazing inside its radius hits its round side.
    EXPECT_FALSE(Physics::Raycast(Ray({0.6f, 0, 0}, {0, 0, 1}), hit, Physics::kInfinity, LayerMask(1u)));
    ASSERT_TRUE(Physics::Raycast(Ray({0.3f, 0, 0}, {0, 0, 1}), hit, Physics::kInfinity, LayerMask(1u)));
    EXPECT_NEAR(hit.distance, 10.0f - std::sqrt(0.25f - 0.09f), 1e-4f);
}

TEST_F(Queries, RaycastAllOrdersManyHitsByDistanceAndEqualDistancesByCreation) {
    // Twelve thin boxes along the ray, made in a scrambled order of distance, so neither
    // the creation order nor the broadphase's own order can pass for the sort.
    const int order[] = {7, 2, 11, 0, 9, 4, 6, 1, 10, 3, 8, 5};
    std::vector<BoxCollider*> byDistance(12, nullptr);
    for (int slot : order)
        byDistance[static_cast<size_t>(slot)] =
            Box("Box" + std::to_string(slot), {0, 0, 3.0f + 2.0f * static_cast<float>(slot)}, {4, 4, 0.5f});
    auto all = Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}));
    ASSERT_EQ(all.size(), 12u);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].collider, byDistance[i]) << "hit " << i << " is " << all[i].collider->gameObject()->name();
        EXPECT_NEAR(all[i].distance, 2.75f + 2.0f * static_cast<float>(i), 1e-3f) << "hit " << i;
    }

    // Two faces at the same distance: the one made first comes first, whatever their places.
    BoxCollider* right = Box("Right", {0.5f, 0, -5}, {2, 2, 2});
    BoxCollider* left = Box("Left", {-0.5f, 0, -5}, {2, 2, 2});
    auto tie = Physics::RaycastAll(Ray({0, 0, -1}, {0, 0, -1}), 6.0f);
    ASSERT_EQ(tie.size(), 2u);
    EXPECT_NEAR(tie[0].distance, tie[1].distance, 1e-6f);
    EXPECT_EQ(tie[0].collider, right) << "first is " << tie[0].collider->gameObject()->name();
    EXPECT_EQ(tie[1].collider, left);
}

TEST_F(Queries, TriggersAreSeenUnlessTheQueryOrTheGlobalFlagSaysNo) {
    BoxCollider* trigger = Box("Trigger", {0, 0, 3}, {1, 1, 1}, true);
    BoxCollider* wall = Box("Wall", {0, 0, 6}, {1, 1, 1});
    Ray ray({0, 0, 0}, {0, 0, 1});
    RaycastHit hit;

    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, trigger);
    ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, Physics::DefaultRaycastLayers(),
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, wall);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 3}, 0.1f, Physics::AllLayers(), QueryTriggerInteraction::Ignore).size(), 0u);

    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, wall);
    ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, Physics::DefaultRaycastLayers(),
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider, trigger);
}

TEST_F(Queries, DisabledInactiveAndIgnoreRaycastCollidersAreNeverHit) {
    BoxCollider* near = Box("Near", {0, 0, 2}, {1, 1, 1});
    BoxCollider* far = Box("Far", {0, 0, 8}, {1, 1, 1});
    Ray ray({0, 0, 0}, {0, 0, 1});
    RaycastHit hit;

    near->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, far);
    near->SetEnabled(true);
    near->gameObject()->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, far);
    near->gameObject()->SetActive(true);
    near->gameObject()->SetLayer(2);   // "Ignore Raycast" is left out of the default mask
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, far);
    ASSERT_TRUE(Physics::Raycast(ray, hit, 100.0f, Physics::AllLayers()));
    EXPECT_EQ(hit.collider, near);

    Destroy(far->gameObject());   // marked: gone from queries at once
    near->gameObject()->SetLayer(0);
    near->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(ray, hit));
}

TEST_F(Queries, SphereOverlapFindsTouchingAndInsideButNotApart) {
    BoxCollider* box = Box("Box", {0, 0, 0}, {2, 2, 2});
    SphereCollider* ball = Sphere("Ball", {4, 0, 0}, 1.0f);
    CapsuleCollider* pole = Capsule("Pole", {0, 0, 5}, 0.5f, 4.0f, 1);

    struct Case {
        glm::vec3 at;
        float radius;
        std::vector<Collider*> expected;
    } cases[] = {
        {{0, 0, 0}, 0.1f, {box}},                   // wholly inside the box
        {{2.0f, 0, 0}, 1.05f, {box, ball}},         // touches both (creation order)
        {{2.5f, 0, 0}, 0.4f, {}},                   // in the gap between them
        {{0, 1.0f, 5.65f}, 0.2f, {pole}},           // grazes the pole's side
        {{0, 0, 2.5f}, 0.9f, {}},                   // between box and pole
        {{0, 0, 0}, 20.0f, {box, ball, pole}},
    };
    for (auto& c : cases) {
        auto found = Physics::OverlapSphere(c.at, c.radius);
        EXPECT_EQ(found, c.expected) << "sphere at (" << c.at.x << ", " << c.at.y << ", " << c.at.z << ") r "
                                     << c.radius;
    }
    EXPECT_TRUE(Physics::CheckSphere({4.5f, 0, 0}, 0.1f));
    EXPECT_FALSE(Physics::CheckSphere({4.5f, 0, 0}, 0.1f, LayerMask(1u << 9)));
}

TEST_F(Queries, BrokenQueriesWarnAndFindNothing) {
    Box("Box", {0, 0, 5}, {1, 1, 1});
    LogCapture log;
    RaycastHit hit;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Physics::Raycast(Ray({nan, 0, 0}, {0, 0, 1}), hit));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 0}), hit));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, nan));
    EXPECT_TRUE(Physics::RaycastAll(Ray({0, 0, 0}, {0, std::numeric_limits<float>::infinity(), 1})).empty());
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, -1.0f).empty());
    EXPECT_EQ(log.Count("Physics.Raycast"), 4u);   // Raycast x3 and RaycastAll
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Physics.OverlapSphere"));
    // An unlimited ray still hits, precisely, from far away.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -5000}, {0, 0, 1}), hit));
    EXPECT_NEAR(hit.distance, 5004.5f, 1e-2f);
}

// The list by layer is kept between queries; each change of what it holds is seen.
TEST_F(Queries, CollidersOnLayersFollowRegistrationTriggersAndLayerChanges) {
    BoxCollider* box = Box("Box", {0, 0, 0}, {2, 2, 2});
    SphereCollider* ball = Sphere("Ball", {4, 0, 0}, 1.0f);
    const LayerMask nine(1u << 9);
    using List = std::vector<Collider*>;
    EXPECT_EQ(Physics::CollidersOnLayers(Physics::AllLayers()), (List{box, ball}));
    EXPECT_EQ(Physics::CollidersOnLayers(nine), List{});

    ball->gameObject()->SetLayer(9);
    EXPECT_EQ(Physics::CollidersOnLayers(nine), List{ball});
    ball->SetIsTrigger(true);
    EXPECT_EQ(Physics::CollidersOnLayers(nine, QueryTriggerInteraction::Ignore), List{});
    EXPECT_EQ(Physics::CollidersOnLayers(nine, QueryTriggerInteraction::Collide), List{ball});
    ball->gameObject()->SetActive(false);
    EXPECT_EQ(Physics::CollidersOnLayers(nine, QueryTriggerInteraction::Collide), List{});
    ball->gameObject()->SetActive(true);
    EXPECT_EQ(Physics::CollidersOnLayers(nine, QueryTriggerInteraction::Collide), List{ball});
    DestroyImmediate(ball->gameObject());
    EXPECT_EQ(Physics::CollidersOnLayers(Physics::AllLayers()), List{box});
}

// A query syncs only when something changed since the last one: each move, a
// child's move under a still parent, and a new collider must still be seen.
TEST_F(Queries, QueriesSeeEveryMoveBetweenThem) {
    BoxCollider* box = Box("Box", {0, 0, 5}, {2, 2, 2});
    Ray ray({0, 0, 0}, {0, 0, 1});
    RaycastHit hit;
    for (int i = 0; i < 3; ++i) {   // nothing moved: the same answer
        ASSERT_TRUE(Physics::Raycast(ray, hit));
        EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    }
    box->transform()->SetPosition({0, 0, 8});
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);

    GameObject* holder = GameObject::Create("Holder");
    BoxCollider* child = Box("Child", {0, 0, 3}, {1, 1, 1});
    child->transform()->SetParent(holder->transform(), true);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, child);
    holder->transform()->SetPosition({5, 0, 0});   // the child moves with it
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, box);
    child->transform()->SetLocalPosition({-5, 0, 1});
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, child);
    EXPECT_NEAR(hit.distance, 0.5f, 1e-3f);
}

// A query brings over only the moves on its own layers; the moves on the others
// wait for the next query that sees them (or the next step), and none is lost.
TEST_F(Queries, AQueryOnSomeLayersLeavesTheOtherLayersMovesForLater) {
    const int kA = 20, kB = 21;
    BoxCollider* a = Box("A", {0, 0, 5}, {2, 2, 2});
    a->gameObject()->SetLayer(kA);
    BoxCollider* b = Box("B", {10, 0, 5}, {2, 2, 2});
    b->gameObject()->SetLayer(kB);
    const LayerMask onA(1u << kA), onB(1u << kB);
    const Ray rayA({0, 0, 0}, {0, 0, 1}), rayB({10, 0, 0}, {0, 0, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(rayA, hit, 100, onA));
    ASSERT_TRUE(Physics::Raycast(rayB, hit, 100, onB));

    a->transform()->SetPosition({0, 0, 8});
    b->transform()->SetPosition({10, 0, 6});
    ASSERT_TRUE(Physics::Raycast(rayA, hit, 100, onA));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(rayB, hit, 100, onB));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);

    b->transform()->SetPosition({10, 0, 9});
    ASSERT_TRUE(Physics::Raycast(rayA, hit, 100, onA));   // A's query: A did not move
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(rayB, hit, 100, onB));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);

    b->transform()->SetPosition({0, 0, 3});   // in A's ray, on B's layer
    ASSERT_TRUE(Physics::Raycast(rayA, hit, 100, onA));
    EXPECT_EQ(hit.collider, a);
    ASSERT_TRUE(Physics::Raycast(rayA, hit, 100, LayerMask(onA.value | onB.value)));
    EXPECT_EQ(hit.collider, b);
    b->gameObject()->SetLayer(kA);   // a layer change is seen by every query
    ASSERT_TRUE(Physics::Raycast(rayA, hit, 100, onA));
    EXPECT_EQ(hit.collider, b);
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
}

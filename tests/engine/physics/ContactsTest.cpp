// Trigger and collision events: gathered in the step, delivered after it, once
// per crossing, to both objects, and never missed by fast small bodies.
#include "PhysicsFixture.h"

#include "engine/platform/Log.h"

using namespace physics_test;

namespace {

class Contacts : public PhysicsTest {};

} // namespace

TEST_F(Contacts, TriggerEnterAndExitOnceEachWhileABodyPassesThrough) {
    BoxCollider* gate = Box("Gate", {0, 0, 5}, {2, 2, 1}, true);
    auto* gateLog = gate->gameObject()->AddComponent<ContactLog>();
    SphereCollider* ball = Sphere("Ball", {0, 0, 0}, 0.25f);
    auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();
    Fly(ball, {0, 0, 2});

    Physics::Simulate(0.02);
    EXPECT_TRUE(gateLog->lines.empty());
    // 5 s at 2 units per second: well past the gate.
    for (int i = 0; i < 250; ++i) {
        size_t before = gateLog->lines.size();
        detail::PhysicsWorld::Get().Step(0.02);
        ASSERT_EQ(gateLog->lines.size(), before);   // nothing reaches a behaviour before delivery
        detail::PhysicsWorld::Get().DeliverEvents();
    }
    EXPECT_EQ(gateLog->lines, (std::vector<std::string>{"TriggerEnter:Ball", "TriggerExit:Ball"}));
    EXPECT_EQ(ballLog->lines, (std::vector<std::string>{"TriggerEnter:Gate", "TriggerExit:Gate"}));
    EXPECT_GT(ball->transform()->position().z, 9.0f);   // the body wrote its motion back
}

TEST_F(Contacts, EventsWaitForDeliveryAndGoToTheBodysObjectToo) {
    BoxCollider* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto* zoneLog = zone->gameObject()->AddComponent<ContactLog>();
    GameObject* root = Make("Root", {0, 0, 0});
    auto* rootLog = root->AddComponent<ContactLog>();
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    GameObject* hand = GameObject::Create("Hand", root->transform());
    hand->AddComponent<SphereCollider>()->SetRadius(0.2f);

    detail::PhysicsWorld::Get().Step(0.02);
    EXPECT_TRUE(zoneLog->lines.empty());
    EXPECT_EQ(detail::PhysicsWorld::Get().PendingEventCount(), 1u);
    detail::PhysicsWorld::Get().DeliverEvents();
    EXPECT_EQ(zoneLog->lines, (std::vector<std::string>{"TriggerEnter:Hand"}));
    EXPECT_EQ(rootLog->lines, (std::vector<std::string>{"TriggerEnter:Zone"}));   // via the attached body

    // A collider that is switched off leaves silently (no exit), and comes back with an enter.
    hand->GetComponent<SphereCollider>()->SetEnabled(false);
    Physics::Simulate(0.02);
    hand->GetComponent<SphereCollider>()->SetEnabled(true);
    Physics::Simulate(0.02);
    EXPECT_EQ(zoneLog->lines, (std::vector<std::string>{"TriggerEnter:Hand", "TriggerEnter:Hand"}));
}

TEST_F(Contacts, StaticCollidersReportNothingToEachOther) {
    Box("Zone", {0, 0, 0}, {4, 4, 4}, true)->gameObject()->AddComponent<ContactLog>();
    auto* log = Box("Crate", {0, 0, 0}, {1, 1, 1})->gameObject()->AddComponent<ContactLog>();
    Steps(5, 0.02);
    EXPECT_TRUE(log->lines.empty());
}

TEST_F(Contacts, CollisionEnterCarriesPointsAndNormalsForBothSides) {
    BoxCollider* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* floorLog = floor->gameObject()->AddComponent<ContactLog>();
    SphereCollider* ball = Sphere("Ball", {0, 1.0f, 0}, 0.5f);
    auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();
    ball->gameObject()->AddComponent<Rigidbody>();

    Steps(100, 0.02);   // two seconds: falls, lands, settles
    ASSERT_EQ(ballLog->Count("CollisionEnter:Floor"), 1);
    EXPECT_EQ(floorLog->Count("CollisionEnter:Ball"), 1);
    EXPECT_EQ(ballLog->Count("CollisionExit:Floor"), 0);
    ASSERT_FALSE(ballLog->lastContacts.empty());
    const ContactPoint& onBall = ballLog->lastContacts[0];
    EXPECT_NEAR(onBall.normal.y, 1.0f, 1e-3f);    // from the floor towards the ball
    EXPECT_NEAR(onBall.point.y, 0.0f, 0.02f);     // on the floor's surface
    EXPECT_EQ(onBall.thisCollider, ball);
    EXPECT_EQ(onBall.otherCollider, floor);
    EXPECT_NEAR(floorLog->lastContacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_GT(ballLog->lastImpulse.y, 0.0f);      // the floor pushed the ball up
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
}

// A body at rest on the floor says nothing while it sleeps, and stays touching:
// no exit, no enter again; woken, it reports its stays again.
TEST_F(Contacts, ASleepingBodyKeepsItsContactsWithoutStayEvents) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    BoxCollider* crate = Box("Crate", {0, 0.6f, 0}, {1, 1, 1});
    auto* log = crate->gameObject()->AddComponent<ContactLog>();
    auto* rb = crate->gameObject()->AddComponent<Rigidbody>();
    Steps(50, 0.02);
    ASSERT_EQ(log->lines, (std::vector<std::string>{"CollisionEnter:Floor"}));
    EXPECT_GT(log->stays, 0);

    rb->Sleep();
    log->stays = 0;
    Steps(50, 0.02);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(log->stays, 0);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"CollisionEnter:Floor"})) << "still touching";

    rb->WakeUp();
    Steps(5, 0.02);
    EXPECT_GT(log->stays, 0);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"CollisionEnter:Floor"}));
}

// Bodies of one collision group (a ragdoll's parts) pass through each other
// unreported; bodies of different groups, or of none, collide as usual.
TEST_F(Contacts, BodiesOfOneCollisionGroupNeverTouchEachOther) {
    struct Case {
        uint64_t lower, upper;
        bool collide;
    };
    for (const Case& k : {Case{7, 7, false}, Case{7, 8, true}, Case{0, 0, true}, Case{7, 0, true}}) {
        SCOPED_TRACE(std::to_string(k.lower) + " / " + std::to_string(k.upper));
        World::Get().Reset();
        detail::PhysicsWorld::Get().ClearContacts();
        Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
        BoxCollider* lower = Box("Lower", {0, 0.5f, 0}, {1, 1, 1});
        lower->gameObject()->AddComponent<Rigidbody>()->SetCollisionGroup(k.lower);
        BoxCollider* upper = Box("Upper", {0, 2.0f, 0}, {1, 1, 1});
        auto* log = upper->gameObject()->AddComponent<ContactLog>();
        upper->gameObject()->AddComponent<Rigidbody>()->SetCollisionGroup(k.upper);
        Steps(100, 0.02);
        EXPECT_EQ(log->Count("CollisionEnter:Lower"), k.collide ? 1 : 0);
        EXPECT_NEAR(upper->transform()->position().y, k.collide ? 1.5f : 0.5f, 0.05f);
    }
}

TEST_F(Contacts, LayerMatrixLetsIgnoredLayersPassThroughUnreported) {
    const int kGhost = 20;
    Physics::IgnoreLayerCollision(kGhost, 0);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, kGhost));
    EXPECT_FALSE(Physics::GetLayerCollisionMask(kGhost).Contains(0));
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* zoneLog = Box("Zone", {0, -3, 0}, {4, 2, 4}, true)->gameObject()->AddComponent<ContactLog>();
    SphereCollider* ghost = Sphere("Ghost", {0, 1, 0}, 0.25f);
    ghost->gameObject()->SetLayer(kGhost);
    auto* ghostLog = ghost->gameObject()->AddComponent<ContactLog>();
    ghost->gameObject()->AddComponent<Rigidbody>();

    Steps(40, 0.02);
    EXPECT_LT(ghost->transform()->position().y, -1.0f);   // fell through the floor, into the zone
    EXPECT_TRUE(ghostLog->lines.empty());
    EXPECT_TRUE(zoneLog->lines.empty());

    // Changing the object's layer takes effect at the next step: now it lands in the zone.
    ghost->gameObject()->SetLayer(0);
    Physics::Simulate(0.02);
    EXPECT_EQ(zoneLog->lines, (std::vector<std::string>{"TriggerEnter:Ghost"}));
}

// A 0.05-unit bullet at 15 units per second against a 0.08-unit-thick limb,
// stepped at the fixed step of each time scale (0.02 s x scale).
class FastBullet : public Contacts, public ::testing::WithParamInterface<double> {};

TEST_P(FastBullet, EntersAThinLimbsTriggerAtEveryTimeScale) {
    const double scale = GetParam();
    // The limb: a kinematic bone with a capsule across the bullet's path.
    GameObject* bone = Make("Forearm", {0.0f, 1.0f, 1.5f});
    bone->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* limb = bone->AddComponent<CapsuleCollider>();
    limb->SetRadius(0.04f);
    limb->SetHeight(0.4f);
    limb->SetDirection(0);
    auto* limbLog = bone->AddComponent<ContactLog>();
    // A miss: the same limb 0.2 units aside must not be entered.
    GameObject* other = Make("OtherArm", {0.0f, 1.2f, 1.5f});
    other->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* otherLimb = other->AddComponent<CapsuleCollider>();
    otherLimb->SetRadius(0.04f);
    otherLimb->SetHeight(0.4f);
    otherLimb->SetDirection(0);
    auto* otherLog = other->AddComponent<ContactLog>();

    // Phase chosen so that no discrete step ever lands on the limb at scale 1.
    SphereCollider* bullet = Sphere("Bullet", {0.0f, 1.0f, 0.17f}, 0.025f, true);
    auto* bulletLog = bullet->gameObject()->AddComponent<ContactLog>();
    Fly(bullet, {0, 0, 15});

    const double dt = 0.02 * scale;
    const int steps = static_cast<int>(0.2 / dt) + 2;   // 3 units of flight
    int enteredAt = -1;
    for (int i = 0; i < steps; ++i) {
        Physics::Simulate(dt);
        if (enteredAt < 0 && !limbLog->lines.empty()) enteredAt = i;
    }
    EXPECT_EQ(limbLog->lines, (std::vector<std::string>{"TriggerEnter:Bullet", "TriggerExit:Bullet"}));
    EXPECT_EQ(bulletLog->Count("TriggerEnter:Forearm"), 1);
    EXPECT_TRUE(otherLog->lines.empty());
    EXPECT_GT(bullet->transform()->position().z, 3.0f);
    // It is reported close to when it happens (within two steps of reaching the limb).
    const int reach = static_cast<int>((1.5 - 0.04 - 0.025 - 0.17) / (15.0 * dt));
    EXPECT_LE(enteredAt, reach + 2);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, FastBullet, ::testing::Values(1.0, 0.2, 1.0 / 150.0));

TEST_F(Contacts, KinematicBoneMovedByItsTransformIsHitAtItsNewPlaceAfterTheNextStep) {
    GameObject* bone = Make("Shin", {0, 1, 5});
    bone->AddComponent<Rigidbody>()->SetIsKinematic(true);
    bone->AddComponent<CapsuleCollider>()->SetRadius(0.1f);
    Physics::Simulate(0.02);
    Physics::SetAutoSyncTransforms(false);   // only the step moves it

    bone->transform()->SetPosition({3, 1, 5});   // the animation moved the bone this frame
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Ray({0, 1, 0}, {0, 0, 1}), hit));   // still at the old place
    Physics::Simulate(0.02);
    EXPECT_FALSE(Physics::Raycast(Ray({0, 1, 0}, {0, 0, 1}), hit));
    ASSERT_TRUE(Physics::Raycast(Ray({3, 1, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.transform(), bone->transform());
    EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
    // The body knows it moved: 3 units in one step.
    EXPECT_NEAR(bone->GetComponent<Rigidbody>()->velocity().x, 3.0f / 0.02f, 1.0f);
}

TEST_F(Contacts, DestroyingFromInsideACallbackIsSafe) {
    struct Killer : ContactLog {
        void OnTriggerEnter(Collider* other) override {
            ContactLog::OnTriggerEnter(other);
            DestroyImmediate(other->gameObject());
        }
    };
    auto* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    zone->gameObject()->AddComponent<Killer>();
    for (int i = 0; i < 3; ++i) {
        SphereCollider* s = Sphere("Ball" + std::to_string(i), {0, 0, 0}, 0.2f);
        s->gameObject()->AddComponent<Rigidbody>()->SetUseGravity(false);
        s->gameObject()->AddComponent<ContactLog>();
    }
    Physics::Simulate(0.02);
    EXPECT_EQ(zone->GetComponent<Killer>()->lines.size(), 3u);
    EXPECT_EQ(World::Get().ObjectCount(), 1u);
    Steps(3, 0.02);
    EXPECT_EQ(zone->GetComponent<Killer>()->lines.size(), 3u);
}

TEST_F(Contacts, AFastSmallBodyTurnedAsideBeforeItTouchesStillReportsTheCollision) {
    // An arrow's size and speed against a man-sized capsule: at 0.75 m a step the solver
    // turns it aside on a contact still centimetres away, and the next step it is gone.
    // Offsets from head-on to a graze: each one that changes the flight is a collision.
    for (const float offset : {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f}) {
        for (const float start : {0.0f, 0.25f, 0.5f}) {
        SCOPED_TRACE(offset);
        SCOPED_TRACE(start);
        World::Get().Reset();
        detail::PhysicsWorld::Get().ClearContacts();
        CapsuleCollider* man = Capsule("Man", {offset, 1.0f, 12.0f}, 0.3f, 1.8f, 1);
        auto* manLog = man->gameObject()->AddComponent<ContactLog>();
        SphereCollider* arrow = Sphere("Arrow", {0, 1.0f, start}, 0.04f);
        auto* arrowLog = arrow->gameObject()->AddComponent<ContactLog>();
        Rigidbody* body = Fly(arrow, {0, 0, 37.5f});
        body->SetMass(0.08f);
        for (int i = 0; i < 40; ++i) Physics::Simulate(0.02);
        const glm::vec3 v = body->velocity();
        const bool turned = std::abs(v.x) > 0.01f || std::abs(v.y) > 0.01f || v.z < 37.0f;
        EXPECT_TRUE(turned) << "the capsule is in the way";
        EXPECT_EQ(arrowLog->Count("CollisionEnter:Man"), 1);
        EXPECT_EQ(manLog->Count("CollisionEnter:Arrow"), 1);
        }
    }
}

// Rigid bodies: forces by mode, explosions, kinematic switches, transforms in
// step both ways, and bad input kept out of the world.
#include "PhysicsFixture.h"

#include <cmath>

#include "engine/platform/Log.h"

using namespace physics_test;

namespace {

class Bodies : public PhysicsTest {
protected:
    static Rigidbody* Ball(const std::string& name, const glm::vec3& at, float mass = 2.0f) {
        SphereCollider* s = Sphere(name, at, 0.5f);
        auto* rb = s->gameObject()->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetMass(mass);
        return rb;
    }
};

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

TEST_F(Bodies, ForceModesChangeVelocityByTheirRules) {
    struct Case {
        ForceMode mode;
        float expectedVx;   // after one 0.1 s step, mass 2, push 4
    } cases[] = {
        {ForceMode::Force, 4.0f / 2.0f * 0.1f},
        {ForceMode::Acceleration, 4.0f * 0.1f},
        {ForceMode::Impulse, 4.0f / 2.0f},
        {ForceMode::VelocityChange, 4.0f},
    };
    float x = 0.0f;
    for (auto& c : cases) {
        Rigidbody* rb = Ball(ForceModeName(c.mode), {x, 0, 0});
        x += 5.0f;
        rb->AddForce({4, 0, 0}, c.mode);
        Physics::Simulate(0.1);
        EXPECT_NEAR(rb->velocity().x, c.expectedVx, 1e-4f) << ForceModeName(c.mode);
    }
    // Impulses act at once; forces wait for the step.
    Rigidbody* rb = Ball("Now", {30, 0, 0});
    rb->AddForce({0, 0, 6}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 3.0f, 1e-5f);
    rb->AddForce({0, 0, 6}, ForceMode::Force);
    EXPECT_NEAR(rb->velocity().z, 3.0f, 1e-5f);
}

TEST_F(Bodies, ExplosionPushesAwayFromItsCentreWithFalloff) {
    Rigidbody* near = Ball("Near", {1.5f, 0, 0}, 1.0f);
    Rigidbody* far = Ball("Far", {0, 0, -3.5f}, 1.0f);
    Rigidbody* out = Ball("Out", {0, 0, 7}, 1.0f);
    for (Rigidbody* rb : {near, far, out}) rb->AddExplosionForce(10.0f, {0, 0, 0}, 5.0f, 0.0f, ForceMode::Impulse);

    glm::vec3 vNear = near->velocity(), vFar = far->velocity();
    // Away from the centre, along the line to each body.
    EXPECT_GT(vNear.x, 0.0f);
    EXPECT_NEAR(vNear.y, 0.0f, 1e-4f);
    EXPECT_LT(vFar.z, 0.0f);
    // Strength falls linearly with the distance to the nearest point: 1 - 1/5 and 1 - 3/5.
    EXPECT_NEAR(glm::length(vNear), 10.0f * 0.8f, 0.05f);
    EXPECT_NEAR(glm::length(vFar), 10.0f * 0.4f, 0.05f);
    EXPECT_EQ(out->velocity(), glm::vec3(0.0f));   // beyond the radius

    // The upward modifier lowers the blast, so the push lifts; radius 0 means no falloff.
    Rigidbody* lifted = Ball("Lifted", {0, 0, 20}, 1.0f);
    lifted->AddExplosionForce(10.0f, {0, 0, 18}, 0.0f, 2.0f, ForceMode::Impulse);
    EXPECT_GT(lifted->velocity().y, 1.0f);
    EXPECT_NEAR(glm::length(lifted->velocity()), 10.0f, 0.05f);
}

TEST_F(Bodies, KinematicBodyMadeDynamicTakesALaunchImpulseAtOnce) {
    // The shape of an enemy bullet's launch: kinematic in the pool, dynamic when fired.
    SphereCollider* s = Sphere("Bullet", {0, 1, 0}, 0.025f, true);
    auto* rb = s->gameObject()->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    rb->SetMass(0.1f);
    Physics::Simulate(0.02);

    rb->SetIsKinematic(false);
    rb->SetVelocity(glm::vec3(0.0f));
    rb->SetAngularVelocity(glm::vec3(0.0f));
    rb->AddForce(glm::vec3(0, 0, 1) * 15.0f * rb->mass(), ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 15.0f, 1e-4f);
    Steps(10, 0.02);
    EXPECT_NEAR(s->transform()->position().z, 3.0f, 1e-3f);
    EXPECT_NEAR(s->transform()->position().y, 1.0f, 1e-5f);

    rb->SetIsKinematic(true);   // back in the pool: it stays where its transform puts it
    s->transform()->SetPosition({0, 0, 0});
    Steps(3, 0.02);
    EXPECT_EQ(s->transform()->position(), glm::vec3(0.0f));
}

TEST_F(Bodies, TransformsAndBodiesStayInStepBothWays) {
    // A chain of dynamic bodies, parent and child, writes back parent first.
    Rigidbody* upper = Ball("Upper", {0, 2, 0}, 1.0f);
    GameObject* lowerGo = GameObject::Create("Lower", upper->transform());
    lowerGo->transform()->SetLocalPosition({0, -1.2f, 0});
    lowerGo->AddComponent<SphereCollider>()->SetRadius(0.5f);
    auto* lower = lowerGo->AddComponent<Rigidbody>();
    lower->SetUseGravity(false);
    upper->SetVelocity({1, 0, 0});
    lower->SetVelocity({0, 0, 1});
    Steps(10, 0.02);
    EXPECT_NEAR(upper->transform()->position().x, 0.2f, 1e-4f);
    EXPECT_NEAR(lowerGo->transform()->position().x, 0.0f, 1e-4f);   // its own motion, not its parent's
    EXPECT_NEAR(lowerGo->transform()->position().z, 0.2f, 1e-4f);
    EXPECT_NEAR(lowerGo->transform()->position().y, 0.8f, 1e-4f);

    // Something else moving a dynamic body's transform teleports it; velocity is kept.
    upper->transform()->SetPosition({10, 2, 0});
    Steps(10, 0.02);
    EXPECT_NEAR(upper->transform()->position().x, 10.2f, 1e-4f);
    EXPECT_NEAR(upper->velocity().x, 1.0f, 1e-4f);
}

TEST_F(Bodies, ConstraintsAndGravityFlags) {
    Rigidbody* rb = Ball("Crate", {0, 5, 0}, 1.0f);
    rb->SetUseGravity(true);
    rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    rb->AddTorque({0, 5, 0}, ForceMode::VelocityChange);
    Steps(10, 0.02);
    EXPECT_NEAR(rb->transform()->position().y, 5.0f, 1e-5f);
    EXPECT_NEAR(rb->transform()->position().x, 0.2f, 1e-4f);
    EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.0f, 1e-5f);

    rb->SetConstraints(RigidbodyConstraints::None);
    Steps(50, 0.02);   // one second of free fall
    EXPECT_NEAR(rb->transform()->position().y, 5.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_EQ(RigidbodyConstraintsName(RigidbodyConstraints::FreezeRotation), std::string("FreezeRotation"));
    EXPECT_EQ(RigidbodyConstraintsFromName("FreezePositionY"), RigidbodyConstraints::FreezePositionY);
    EXPECT_EQ(ForceModeFromName("VelocityChange"), ForceMode::VelocityChange);
    EXPECT_FALSE(ForceModeFromName("Shove").has_value());
}

TEST_F(Bodies, BadSizesMassesAndForcesWarnAndKeepTheWorldFinite) {
    LogCapture log;
    BoxCollider* flat = Box("FlatCrate", {0, 3, 0}, {1, 0, 1});
    auto* rb = flat->gameObject()->AddComponent<Rigidbody>();
    rb->SetMass(0.0f);
    SphereCollider* neg = Sphere("NegativeBall", {3, 3, 0}, -1.0f);
    auto* rb2 = neg->gameObject()->AddComponent<Rigidbody>();
    rb2->SetMass(std::numeric_limits<float>::quiet_NaN());
    rb2->AddForce({std::numeric_limits<float>::infinity(), 0, 0});
    rb2->AddExplosionForce(5.0f, {3, 2, 0}, -1.0f);
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Steps(100, 0.02);

    EXPECT_TRUE(log.Contains(LogLevel::Warning, "BoxCollider on 'FlatCrate': size y is 0"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SphereCollider on 'NegativeBall': radius is -1"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Rigidbody on 'FlatCrate': mass 0"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Rigidbody on 'NegativeBall': mass nan"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Rigidbody on 'NegativeBall': force is not finite"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Rigidbody on 'NegativeBall': explosion"));
    EXPECT_EQ(rb->mass(), Rigidbody::kMinMass);
    for (Rigidbody* b : {rb, rb2}) {
        EXPECT_TRUE(Finite(b->transform()->position()));
        EXPECT_TRUE(Finite(b->velocity()));
        EXPECT_GT(b->transform()->position().y, -0.1f);   // landed on the floor, not through it
    }
    EXPECT_EQ(log.Count("size y is 0"), 1u);   // warned once, not every rebuild
}

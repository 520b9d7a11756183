// The character controller: grounded on floors, sliding along walls, entering triggers.
#include "PhysicsFixture.h"

using namespace physics_test;

namespace {

class Character : public PhysicsTest {
protected:
    // The humanoid: 1.8 tall, origin at the feet.
    static CharacterController* Player(const glm::vec3& feet) {
        GameObject* go = Make("Player", feet);
        go->SetTag("Player");
        auto* cc = go->AddComponent<CharacterController>();
        cc->SetRadius(0.3f);
        cc->SetHeight(1.8f);
        cc->SetCenter({0, 0.9f, 0});
        return cc;
    }
    /// One physics frame of the running player: move, then step.
    static void Run(CharacterController* cc, const glm::vec3& speed, int frames, double dt = 0.02) {
        for (int i = 0; i < frames; ++i) {
            cc->SimpleMove(speed, dt);
            Physics::Simulate(dt);
        }
    }
};

} // namespace

TEST_F(Character, FallsOntoTheFloorAndStaysGrounded) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 40});
    CharacterController* cc = Player({0, 1.0f, 0});
    EXPECT_FALSE(cc->SimpleMove(glm::vec3(0.0f), 0.02));   // in the air
    Run(cc, glm::vec3(0.0f), 60);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->transform()->position().y, 0.0f, 0.05f);
    // Running keeps it grounded every frame and at the speed asked.
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(cc->SimpleMove({0, 0, 3}, 0.02)) << "frame " << i;
        Physics::Simulate(0.02);
    }
    EXPECT_NEAR(cc->transform()->position().z, 3.0f, 0.01f);
    EXPECT_NEAR(cc->velocity().z, 3.0f, 1e-3f);
    EXPECT_NEAR(cc->transform()->position().y, 0.0f, 0.05f);
}

TEST_F(Character, EntersATriggerVolumeOnce) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 40});
    BoxCollider* shooter = Box("ShooterTrigger", {0, 1, 5}, {6, 2, 1}, true);
    auto* log = shooter->gameObject()->AddComponent<ContactLog>();
    CharacterController* cc = Player({0, 0.02f, 0});
    auto* own = cc->gameObject()->AddComponent<ContactLog>();
    Run(cc, {0, 0, 3}, 150);   // 9 units: through the volume and on
    EXPECT_EQ(log->lines, (std::vector<std::string>{"TriggerEnter:Player", "TriggerExit:Player"}));
    EXPECT_EQ(own->Count("TriggerEnter:ShooterTrigger"), 1);
    EXPECT_GT(cc->transform()->position().z, 8.0f);
}

TEST_F(Character, SlidesAlongWallsAndNeverPassesThem) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 40});
    Box("Wall", {0, 1, 3}, {20, 2, 0.2f});
    CharacterController* cc = Player({0, 0.02f, 0});
    Run(cc, {0, 0, 3}, 100);
    float z = cc->transform()->position().z;
    EXPECT_LT(z, 3.0f - 0.1f - 0.3f + 1e-3f);   // stopped at the wall's face
    EXPECT_GT(z, 2.4f);
    EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));

    // Heading into the wall at an angle slides along it.
    float x0 = cc->transform()->position().x;
    Run(cc, {3, 0, 3}, 25);
    EXPECT_GT(cc->transform()->position().x, x0 + 1.0f);
    EXPECT_LT(cc->transform()->position().z, 2.61f);

    // Its own children (a ragdoll) never block it.
    GameObject* limb = GameObject::Create("Arm", cc->transform());
    limb->transform()->SetLocalPosition({0.5f, 1, 0});
    limb->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    float xBefore = cc->transform()->position().x;
    Run(cc, {3, 0, 0}, 10);   // the arm overlaps the capsule and leads the way
    EXPECT_NEAR(cc->transform()->position().x, xBefore + 0.6f, 0.02f);
}

TEST_F(Character, DynamicBodiesBumpIntoItButItIsNotPushed) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 40});
    CharacterController* cc = Player({0, 0.02f, 0});
    Run(cc, glm::vec3(0.0f), 5);
    SphereCollider* ball = Sphere("Ball", {0, 0.9f, -3}, 0.2f);
    auto* rb = ball->gameObject()->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({0, 0, 5});
    glm::vec3 before = cc->transform()->position();
    Steps(50, 0.02);
    EXPECT_LT(ball->transform()->position().z, 0.0f);   // bounced off, did not pass
    EXPECT_EQ(cc->transform()->position(), before);
}

// Physics driven by the frame loop: one step per fixed step of game time, of its
// length, so slow motion slows physics exactly; contacts delivered after the step.
#include "engine/FrameFixture.h"

#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace Engine;

namespace {

class PhysicsInTheLoop : public Testing::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        Physics::ResetSettings();
        detail::PhysicsWorld::Get().ClearContacts();
    }
    void TearDown() override {
        Physics::ResetSettings();
        FrameFixture::TearDown();
    }
};

// Writes down the fixed steps it saw and the contacts, in frame order.
std::vector<std::string> g_log;

class StepProbe : public Behaviour {
public:
    void FixedUpdate() override { g_log.push_back("FixedUpdate"); }
    void Update() override { g_log.push_back("Update"); }
    void OnTriggerEnter(Collider* other) override { g_log.push_back("TriggerEnter:" + other->GetName()); }
};

} // namespace

TEST_F(PhysicsInTheLoop, SlowMotionSlowsPhysicsExactly) {
    for (double scale : {1.0, 0.2, 1.0 / 150.0}) {
        World::Get().Reset();
        Loop::Reset();
        Time::SetTimeScale(scale);
        Time::SetFixedDeltaTime(0.02 * scale);
        GameObject* go = GameObject::Create("Bullet");
        go->AddComponent<SphereCollider>()->SetRadius(0.025f);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetVelocity({0, 0, 15});
        Frames(60);   // one real second
        // Exactly the game time that passed in whole fixed steps, at 15 units per second.
        double gameTime = static_cast<double>(Time::fixedStepCount()) * Time::fixedDeltaTime();
        EXPECT_NEAR(gameTime, scale, 0.02 * scale + 1e-9) << "scale " << scale;
        EXPECT_NEAR(go->transform()->position().z, 15.0 * gameTime, 1e-3 * scale + 1e-6) << "scale " << scale;
    }
}

TEST_F(PhysicsInTheLoop, TriggerEventsArriveAfterTheStepBeforeTheNextUpdate) {
    GameObject* zone = GameObject::Create("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize({2, 2, 2});
    zone->AddComponent<StepProbe>();
    g_log.clear();
    Frames(1);   // a frame of 1/60 s holds no whole 0.02 s step
    GameObject* ball = GameObject::Create("Ball");
    ball->AddComponent<SphereCollider>()->SetRadius(0.1f);
    ball->AddComponent<Rigidbody>()->SetUseGravity(false);
    g_log.clear();
    Frames(2);
    // Both frames complete a 0.02 s step (1/60 s each, after the 1/60 s gathered
    // before): FixedUpdate, the step, its contacts, then Update; the enter comes once.
    EXPECT_EQ(g_log, (std::vector<std::string>{"FixedUpdate", "TriggerEnter:Ball", "Update", "FixedUpdate", "Update"}));
}

TEST_F(PhysicsInTheLoop, SimpleMoveUsesTheFixedStepInsideFixedUpdate) {
    struct Runner : Behaviour {
        CharacterController* cc = nullptr;
        void FixedUpdate() override { cc->SimpleMove({0, 0, 3}); }
    };
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({10, 1, 40});
    GameObject* player = GameObject::Create("Player");
    auto* cc = player->AddComponent<CharacterController>();
    cc->SetRadius(0.3f);
    cc->SetHeight(1.8f);
    cc->SetCenter({0, 0.9f, 0});
    player->AddComponent<Runner>()->cc = cc;
    Time::SetTimeScale(0.2);
    Time::SetFixedDeltaTime(0.004);
    Frames(60);
    double gameTime = static_cast<double>(Time::fixedStepCount()) * Time::fixedDeltaTime();
    EXPECT_NEAR(player->transform()->position().z, 3.0 * gameTime, 0.02);
    EXPECT_TRUE(cc->isGrounded());
}

// Virtual cameras: which one is live, how it places itself, target groups, the
// brain's cut and blend, and impulses.
#include "engine/FrameFixture.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"

using namespace Engine;

namespace {

class VirtualCameras : public Testing::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        CameraImpulses::Clear();
        GameObject* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        camera = go->AddComponent<Camera>();
        brain = go->AddComponent<CameraBrain>();
        player = GameObject::Create("Player")->transform();
        player->SetPosition({0, 0, 10});
    }
    void TearDown() override {
        CameraImpulses::Clear();
        FrameFixture::TearDown();
    }
    VirtualCamera* Vcam(const std::string& name, int priority) {
        auto* v = GameObject::Create(name)->AddComponent<VirtualCamera>();
        v->priority = priority;
        v->follow = player;
        v->lookAt = player;
        v->body = CameraBody::Transposer;
        v->followOffset = {0, 2, -5};
        v->aim = CameraAim::Composer;
        return v;
    }
    static void Update(float dt = 1.0f / 60.0f) { CameraSystem::Get().Update(dt, dt); }

    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    Transform* player = nullptr;
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tol, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

} // namespace

TEST_F(VirtualCameras, OneIsLiveByPriorityThenByLastEnabledAndTheBrainCutsToIt) {
    VirtualCamera* run = Vcam("RunCamera", 10);
    VirtualCamera* dodge = Vcam("DodgeCamera", 10);
    dodge->followOffset = {3, 0, 0};
    dodge->fieldOfView = 40.0f;
    Update();
    EXPECT_EQ(brain->ActiveVirtualCamera(), dodge);   // equal priority: enabled last
    EXPECT_TRUE(dodge->IsLive());
    EXPECT_FALSE(run->IsLive());
    ExpectNear(camera->transform()->position(), {3, 0, 10}, 1e-5f);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 40.0f);
    // It looks at the player.
    ExpectNear(camera->transform()->forward(), {-1, 0, 0}, 1e-5f);

    // Hiding the live camera (the way the game switches) cuts to the other at once.
    dodge->gameObject()->SetActive(false);
    Update();
    EXPECT_EQ(brain->ActiveVirtualCamera(), run);
    ExpectNear(camera->transform()->position(), {0, 2, 5}, 1e-5f);
    EXPECT_FALSE(brain->IsBlending());
    // Showing it again makes it the newest: live again. A higher priority wins over it.
    dodge->gameObject()->SetActive(true);
    Update();
    EXPECT_EQ(brain->ActiveVirtualCamera(), dodge);
    run->priority = 11;
    Update();
    EXPECT_EQ(brain->ActiveVirtualCamera(), run);
}

TEST_F(VirtualCameras, FollowOffsetsAreInTheBindingFrame) {
    VirtualCamera* v = Vcam("Follow", 10);
    v->aim = CameraAim::DoNothing;
    player->SetEulerAngles({0, 90, 0});   // the player faces +X
    struct Case {
        BindingMode mode;
        glm::vec3 expected;
    } cases[] = {
        {BindingMode::WorldSpace, {0, 2, 5}},
        {BindingMode::LockToTarget, {-5, 2, 10}},
        {BindingMode::LockToTargetWithWorldUp, {-5, 2, 10}},
    };
    for (auto& c : cases) {
        v->bindingMode = c.mode;
        Update();
        ExpectNear(camera->transform()->position(), c.expected, 1e-4f, BindingModeName(c.mode));
    }
    // Leaning the target over changes a locked offset but not one kept upright.
    player->SetEulerAngles({0, 90, 30});
    v->bindingMode = BindingMode::LockToTargetWithWorldUp;
    Update();
    ExpectNear(camera->transform()->position(), {-5, 2, 10}, 1e-4f, "upright");
    EXPECT_EQ(CameraBodyName(CameraBody::OrbitalTransposer), std::string("OrbitalTransposer"));

    // A heading stands in for the target's turn: the camera stays where the turn
    // ends (facing -X) while the target itself still faces +X, and follows the
    // target's rotation again once the heading is cleared.
    v->heading = EulerDegrees({0, -90, 0});
    Update();
    ExpectNear(camera->transform()->position(), {5, 2, 10}, 1e-4f, "the heading's frame");
    v->heading.reset();
    Update();
    ExpectNear(camera->transform()->position(), {-5, 2, 10}, 1e-4f, "the target's frame again");
}

TEST_F(VirtualCameras, TheOrbitAxisTurnsAtItsInputTimesItsSpeedAndResets) {
    VirtualCamera* bullet = Vcam("BulletCamera", 20);
    bullet->body = CameraBody::OrbitalTransposer;
    bullet->bindingMode = BindingMode::WorldSpace;
    bullet->followOffset = {0, 0, -4};
    bullet->orbitMaxSpeed = 90.0f;
    bullet->orbitInputAxisValue = 1.0f;
    for (int i = 0; i < 60; ++i) Update(1.0f / 60.0f);   // one second
    EXPECT_NEAR(bullet->orbitValue, 90.0f, 1e-3f);
    // A quarter turn about the player's up: from behind (-Z) to the left (-X).
    ExpectNear(camera->transform()->position(), {-4, 0, 10}, 1e-3f);
    ExpectNear(camera->transform()->forward(), {1, 0, 0}, 1e-4f);
    for (int i = 0; i < 180; ++i) Update(1.0f / 60.0f);   // three more quarter turns: wraps
    EXPECT_NEAR(std::abs(bullet->orbitValue), 0.0f, 1e-2f);
    bullet->orbitValue = 0.0f;   // what the camera manager does when it activates it
    bullet->orbitInputAxisValue = 0.0f;
    Update();
    ExpectNear(camera->transform()->position(), {0, 0, 6}, 1e-4f);
}

TEST_F(VirtualCameras, ATargetGroupFramesItsWeightedMembers) {
    auto* group = GameObject::Create("TargetGroup")->AddComponent<CameraTargetGroup>();
    Transform* boss = GameObject::Create("Boss")->transform();
    Transform* raised = GameObject::Create("OnPlatform")->transform();
    Transform* grunt = GameObject::Create("Grunt")->transform();
    boss->SetPosition({-2, 2, 20});
    raised->SetPosition({2, 3.25f, 20});
    grunt->SetPosition({0, 0.25f, 24});
    group->AddMember(boss, 1.0f, 0.0f);
    group->AddMember(raised, 0.2f, 0.0f);
    group->AddMember(grunt, 1.0f, 0.0f);
    group->AddMember(grunt, 1.0f, 0.0f);   // once only
    EXPECT_EQ(group->targets.size(), 3u);

    // The light member is drawn towards the weighted average.
    glm::vec3 average = (boss->position() + raised->position() * 0.2f + grunt->position()) / 2.2f;
    glm::vec3 raisedPulled = glm::mix(average, raised->position(), 0.2f);
    Bounds box = group->BoundingBox();
    EXPECT_NEAR(box.max().y, 2.0f, 1e-4f);               // the boss is the highest full-weight member
    EXPECT_NEAR(box.max().x, std::max(raisedPulled.x, 0.0f), 1e-4f);
    Update();
    ExpectNear(group->transform()->position(), box.center, 1e-4f, "group centre");
    group->positionMode = GroupPositionMode::GroupAverage;
    Update();
    ExpectNear(group->transform()->position(), average, 1e-4f, "group average");

    // A shooting camera aims at the group and widens its lens to fit it.
    VirtualCamera* shoot = Vcam("ShootCamera", 30);
    shoot->lookAt = group->transform();
    shoot->aim = CameraAim::GroupComposer;
    shoot->maximumFieldOfView = 90.0f;
    Update();
    glm::vec3 centre;
    float radius;
    group->BoundingSphere(centre, radius);
    ExpectNear(camera->transform()->forward(), glm::normalize(centre - camera->transform()->position()), 1e-4f);
    float distance = glm::length(centre - camera->transform()->position());
    // On the portrait screen the sphere fills the framing share of the picture's width.
    ASSERT_LT(camera->aspect(), 1.0f);
    const float halfWidth = std::tan(glm::radians(camera->fieldOfView()) / 2.0f) * camera->aspect();
    EXPECT_NEAR(halfWidth, radius / (0.8f * distance), 1e-4f);
    // On a landscape screen, its height.
    Screen::SetSize(1920, 1080);
    Update();
    EXPECT_NEAR(camera->fieldOfView(), glm::degrees(2.0f * std::atan(radius / (0.8f * distance))), 1e-3f);
    Screen::SetSize(1080, 1920);

    // Members whose objects are gone drop out.
    Destroy(boss->gameObject());
    Destroy(grunt->gameObject());
    Destroy(raised->gameObject());
    EXPECT_TRUE(group->IsEmpty());
}

TEST_F(VirtualCameras, ABlendEasesFromTheOldViewToTheNewOne) {
    brain->defaultBlendStyle = BlendStyle::EaseInOut;
    brain->defaultBlendTime = 1.0f;
    VirtualCamera* a = Vcam("A", 10);
    a->aim = CameraAim::DoNothing;
    a->followOffset = {0, 0, -10};
    Update();
    ExpectNear(camera->transform()->position(), {0, 0, 0}, 1e-5f);   // the first camera is a cut
    VirtualCamera* b = Vcam("B", 20);
    b->aim = CameraAim::DoNothing;
    b->followOffset = {10, 0, -10};
    Update(0.25f);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(camera->transform()->position().x, 10.0f * (0.25f * 0.25f * (3 - 0.5f)), 1e-3f);
    Update(0.25f);
    EXPECT_NEAR(camera->transform()->position().x, 5.0f, 1e-3f);   // halfway in time is halfway
    Update(0.5f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(camera->transform()->position().x, 10.0f, 1e-4f);
}

TEST_F(VirtualCameras, AnImpulseShakesTheCameraThenSettles) {
    VirtualCamera* v = Vcam("Shoot", 10);
    v->aim = CameraAim::DoNothing;
    Update();
    const glm::vec3 rest = camera->transform()->position();
    auto* source = GameObject::Create("Gun")->AddComponent<CameraImpulseSource>();
    source->duration = 0.2f;
    source->GenerateImpulse(2.0f);   // along the default velocity (down)
    float largest = 0.0f;
    for (int i = 0; i < 12; ++i) {   // 0.2 s
        Update(1.0f / 60.0f);
        glm::vec3 off = camera->transform()->position() - rest;
        EXPECT_NEAR(off.x, 0.0f, 1e-6f);
        largest = std::max(largest, std::abs(off.y));
    }
    EXPECT_GT(largest, 0.02f);
    EXPECT_LE(largest, 0.1f + 1e-5f);   // 5 cm per unit of velocity at most
    Update(1.0f / 60.0f);
    Update(1.0f / 60.0f);
    EXPECT_EQ(CameraImpulses::ActiveCount(), 0u);
    ExpectNear(camera->transform()->position(), rest, 1e-6f, "settled");
}

TEST_F(VirtualCameras, TheLoopRunsTheBrainAfterLateUpdate) {
    struct Mover : Behaviour {
        Transform* target = nullptr;
        void LateUpdate() override { target->SetPosition(target->position() + glm::vec3(0, 0, 1)); }
    };
    VirtualCamera* v = Vcam("Run", 10);
    v->aim = CameraAim::DoNothing;
    GameObject::Create("Mover")->AddComponent<Mover>()->target = player;
    Frames(3);
    // The camera follows where LateUpdate left the player this very frame.
    ExpectNear(camera->transform()->position(), player->position() + glm::vec3(0, 2, -5), 1e-5f);
}

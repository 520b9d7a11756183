// The camera's conversions between world, viewport and screen, rays, and fingers in the world.
#include "engine/FrameFixture.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

using namespace Engine;

namespace {

// The screen size and Touch are shared by the whole process, so both are put back before and after
// each test. The pixel positions in the tests assume this 1080 x 1920 screen, whose centre is
// {540, 960}.
class CameraTest : public Testing::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        Touch::Get().Reset();
        Screen::SetSize(1080, 1920);
    }
    void TearDown() override {
        Touch::Get().Reset();
        Screen::SetSize(1080, 1920);
        FrameFixture::TearDown();
    }
    // Leaves the lens at its defaults; the expected values in the tests rest on a vertical field
    // of view of 60 degrees and a near plane at 0.3.
    static Camera* MainCamera(const glm::vec3& at, const glm::vec3& eulerDegrees = glm::vec3(0.0f)) {
        GameObject* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition(at);
        go->transform()->SetEulerAngles(eulerDegrees);
        return go->AddComponent<Camera>();
    }
};

// Compares axis by axis, so a failure names the coordinate that is off as well as the label.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

} // namespace

TEST_F(CameraTest, WorldToViewportAndBackRoundTripsKeepingDepth) {
    Camera* cam = MainCamera({1, 2, -3}, {10, 30, 0});
    // Half of the 60 degree vertical field of view; times a depth, it gives half the height of the
    // view there.
    const float tanHalf = std::tan(glm::radians(30.0f));
    // Known points: straight ahead is the centre; the top edge is at depth x tan(fov/2).
    Transform* t = cam->transform();
    ExpectNear(cam->WorldToViewportPoint(t->position() + t->forward() * 5.0f), {0.5f, 0.5f, 5.0f}, 1e-4f, "ahead");
    ExpectNear(cam->WorldToViewportPoint(t->position() + t->forward() * 5.0f + t->up() * (5.0f * tanHalf)),
               {0.5f, 1.0f, 5.0f}, 1e-4f, "top edge");
    // Half the width is half the height times the aspect, so this point sits exactly on the left
    // edge at depth 2.
    ExpectNear(cam->WorldToViewportPoint(t->position() + t->forward() * 2.0f - t->right() * (2.0f * tanHalf * cam->aspect())),
               {0.0f, 0.5f, 2.0f}, 1e-4f, "left edge");

    // The points need not be in view: the last lies behind the camera, so its negative depth has
    // to survive the round trip too.
    const glm::vec3 points[] = {{0, 0, 0}, {4, -1, 7}, {-20, 5, 30}, {1.5f, 2, -2.9f}, {1, 2, -10}};
    for (const glm::vec3& p : points) {
        glm::vec3 v = cam->WorldToViewportPoint(p);
        ExpectNear(cam->ViewportToWorldPoint(v), p, 1e-3f, "viewport round trip");
        glm::vec3 s = cam->WorldToScreenPoint(p);
        EXPECT_NEAR(s.x, v.x * 1080.0f, 1e-2f);
        EXPECT_NEAR(s.z, v.z, 1e-5f);
        ExpectNear(cam->ScreenToWorldPoint(s), p, 1e-3f, "screen round trip");
    }
    // A target size overrides the screen's.
    cam->SetTargetSize(200, 100);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    // A point straight ahead falls at half the target's width, 200 / 2 = 100, and no longer at the
    // screen's 540.
    EXPECT_NEAR(cam->WorldToScreenPoint(t->position() + t->forward() * 3.0f).x, 100.0f, 1e-3f);
}

TEST_F(CameraTest, RaysFromScreenAndViewportPointsStartOnTheNearPlane) {
    Camera* cam = MainCamera({0, 1, -10});
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 1, 0});
    // One unit thick and centred on z = 0, so the face towards the camera is at z = -0.5. It
    // reaches 10 units each way, enough for the corner ray, which lands about 5.5 up.
    wall->AddComponent<BoxCollider>()->SetSize({20, 20, 1});

    Ray centre = cam->ViewportPointToRay({0.5f, 0.5f, 0});
    ExpectNear(centre.origin, {0, 1, -10 + 0.3f}, 1e-5f, "near plane");
    ExpectNear(centre.direction, {0, 0, 1}, 1e-5f, "forward");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay({540, 960, 0}), hit));
    EXPECT_NEAR(hit.point.z, -0.5f, 1e-3f);
    // The top right corner's ray hits where that corner sees the wall.
    ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay({1080, 1920, 0}), hit));
    // The depth is the distance from the camera at z = -10 to the wall's face at z = -0.5,
    // measured along the view and not along the slanted ray.
    glm::vec3 corner = cam->ViewportToWorldPoint({1, 1, 9.5f});
    ExpectNear(hit.point, corner, 1e-3f, "corner");
}

TEST_F(CameraTest, AFingerDragAtDepthFiveMovesAWorldPointByTheMatchingDistance) {
    Camera* cam = MainCamera({0, 0, 0});
    // 10% of the screen's height at depth 5 spans 10% of 2 x 5 x tan(30 degrees).
    const float expected = 0.1f * 2.0f * 5.0f * std::tan(glm::radians(30.0f));
    // 1152 - 960 = 192 pixels, a tenth of 1920; the expected distance is about 0.577.
    EXPECT_NEAR(ScreenDeltaToWorld({540, 960}, {540, 1152}, 5.0f).y, expected, 1e-4f);

    Touch& touch = Touch::Get();
    const Finger* seen = nullptr;
    glm::vec3 delta(0.0f), start(0.0f);
    touch.SubscribeDown([&](const Finger& f) { start = f.GetWorldPosition(5.0f); });
    touch.SubscribeUpdate([&](const Finger& f) {
        seen = &f;
        // GetWorldDelta covers one frame's movement, so the steps are summed to get the whole
        // drag.
        delta += f.GetWorldDelta(5.0f);
    });
    touch.InjectDown(0, {540, 960});
    Frames(1);
    ExpectNear(start, {0, 0, 5}, 1e-4f, "finger at the centre, 5 ahead");
    // The drag is split over two frames of 96 pixels each in height, which together make the 192
    // pixels measured above; the sideways 108 all come in the second.
    touch.InjectMove(0, {540, 1056});
    Frames(1);
    touch.InjectMove(0, {540 + 108, 1152});
    Frames(1);
    ASSERT_TRUE(seen);
    EXPECT_NEAR(delta.y, expected, 1e-4f);
    EXPECT_NEAR(delta.x, expected * cam->aspect(), 1e-4f);   // 10% of the width
    EXPECT_NEAR(delta.z, 0.0f, 1e-5f);   // the point stays at its depth
}

TEST_F(CameraTest, TheMainCameraIsTheFirstEnabledOneTaggedSo) {
    GameObject* side = GameObject::Create("Side");
    side->AddComponent<Camera>();
    // An enabled camera without the tag is not taken as a substitute.
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(ScreenToWorldAtDepth({0, 0}, 5.0f), glm::vec3(0.0f));   // no camera: nothing to map through
    Camera* first = MainCamera({0, 0, 0});
    Camera* second = MainCamera({5, 0, 0});
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    // The side camera and the second one; the first is disabled and so left out.
    EXPECT_EQ(Camera::allCameras().size(), 2u);
    Destroy(second->gameObject());
    // Destroying takes the camera out at once, with no frame run in between, and the untagged side
    // camera still does not step in.
    EXPECT_EQ(Camera::main(), nullptr);
}

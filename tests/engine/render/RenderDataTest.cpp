/*
 * Checks the data that rendering works from, without drawing: primitive meshes, screen projection,
 * fog, particles, trails and lines. Particles and trails are stepped by hand through
 * RenderEffects::Advance, so each count follows from known time steps. The world, the random
 * seeds, the render settings and the camera provider are global, and the fixture resets them
 * before each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/platform/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderEffects.h"
#include "engine/render/RenderView.h"
#include "engine/render/Renderers.h"

using namespace Engine;

namespace {
class RenderData : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Reset();
        // A fixed seed gives the particles the same spread on each run, so their limits cannot
        // fail by chance.
        SeedAll(7);
        RenderSettings::Reset();
        SetMainCameraProvider({});
    }
    void TearDown() override { World::Get().Reset(); }
};
} // namespace

TEST_F(RenderData, PrimitivesAreClosedOutwardFacingAndTheirStatedSize) {
    struct Case {
        PrimitiveType type;
        // centre must lie inside the shape, as the facing test measures from it. The cone stands
        // on y = 0, so its centre is raised to 0.3; from the origin, its base triangles would give
        // a dot product of 0 and count as inward.
        glm::vec3 centre, min, max;
    };
    const Case cases[] = {
        {PrimitiveType::Box, {0, 0, 0}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Sphere, {0, 0, 0}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Capsule, {0, 0, 0}, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveType::Cylinder, {0, 0, 0}, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveType::Cone, {0, 0.3f, 0}, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PrimitiveTypeName(c.type));
        auto m = GetPrimitiveMesh(c.type);
        ASSERT_TRUE(m);
        EXPECT_NEAR(glm::length(m->boundsMin - c.min), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(m->boundsMax - c.max), 0.0f, 1e-4f);
        ASSERT_EQ(m->indices.size() % 3, 0u);
        int inward = 0, disagree = 0;
        for (size_t i = 0; i < m->indices.size(); i += 3) {
            glm::vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]], d = m->positions[m->indices[i + 2]];
            // The winding order decides which way this normal points; swapping two corners would
            // flip it.
            glm::vec3 n = glm::cross(b - a, d - a);
            if (glm::length(n) < 1e-9f) continue;   // the poles' slivers
            glm::vec3 mid = (a + b + d) / 3.0f;
            // From an inside point of a convex shape the way to a triangle leads outwards, so an
            // outward normal has a positive dot product with it.
            if (glm::dot(n, mid - c.centre) <= 0) ++inward;
            // The stored normals must point to the same side as the winding, or a face would be
            // lit as if seen from behind.
            if (glm::dot(n, m->normals[m->indices[i]] + m->normals[m->indices[i + 1]] + m->normals[m->indices[i + 2]]) <= 0) ++disagree;
        }
        EXPECT_EQ(inward, 0);
        EXPECT_EQ(disagree, 0);
        for (const glm::vec3& n : m->normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    }
    // The plane is checked apart from the others because a flat sheet has no inside to measure
    // from.
    EXPECT_EQ(GetPrimitiveMesh(PrimitiveType::Plane)->normals[0], glm::vec3(0, 1, 0));
    EXPECT_EQ(GetPrimitiveMesh(PrimitiveType::None), nullptr);
    PrimitiveType t;
    ASSERT_TRUE(PrimitiveTypeFromName("Capsule", t));
    EXPECT_EQ(t, PrimitiveType::Capsule);
}

TEST_F(RenderData, TheCameraShowsPlusXOnTheRightAndPlusYUp) {
    CameraView v;
    v.position = glm::vec3(0.0f);
    v.rotation = glm::quat(1, 0, 0, 0);   // looking along +Z
    const glm::ivec2 screen(540, 960);
    // A point straight ahead lands at half the screen, 540 / 2 = 270 and 960 / 2 = 480. z is the
    // distance along the view, 5 units here, not a depth from 0 to 1.
    glm::vec3 centre = WorldToScreenPoint(v, {0, 0, 5}, screen);
    EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 480.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 5.0f, 1e-4f);
    EXPECT_GT(WorldToScreenPoint(v, {1, 0, 5}, screen).x, 270.0f);
    EXPECT_GT(WorldToScreenPoint(v, {0, 1, 5}, screen).y, 480.0f);
    EXPECT_LT(WorldToScreenPoint(v, {0, 0, -5}, screen).z, 0.0f);   // behind
    // Turned right by 90 degrees (yaw), the camera looks along +X.
    v.rotation = EulerDegrees({0, 90, 0});
    glm::vec3 ahead = WorldToScreenPoint(v, {5, 0, 0}, screen);
    EXPECT_NEAR(ahead.x, 270.0f, 1e-3f);
    EXPECT_GT(ahead.z, 0.0f);

    // A provider stands in for the camera system; without one a default view is used.
    SetMainCameraProvider([](CameraView& out) {
        out.position = {1, 2, 3};
        return true;
    });
    EXPECT_EQ(MainCameraView().position, glm::vec3(1, 2, 3));
    // A provider may decline by returning false. There is no camera in the scene yet, so the
    // default view is what remains.
    SetMainCameraProvider([](CameraView&) { return false; });
    EXPECT_EQ(MainCameraView().position, CameraView{}.position);

    // With no provider the main camera of the scene is used.
    SetMainCameraProvider({});
    GameObject* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition({0, 3, -6});
    go->AddComponent<Camera>()->SetFieldOfView(45.0f);
    CameraView fromScene = MainCameraView();
    EXPECT_EQ(fromScene.position, glm::vec3(0, 3, -6));
    EXPECT_FLOAT_EQ(fromScene.fieldOfView, 45.0f);
    // The renderer's projection and the camera's agree on where a point lands.
    glm::vec3 p(1, 2, 4);
    // The pixel size has to be the one the camera itself uses, or the two results could not be
    // compared.
    glm::vec3 ours = WorldToScreenPoint(fromScene, p, {Screen::width(), Screen::height()});
    glm::vec3 theirs = go->GetComponent<Camera>()->WorldToScreenPoint(p);
    EXPECT_NEAR(ours.x, theirs.x, 0.05f);
    EXPECT_NEAR(ours.y, theirs.y, 0.05f);
    EXPECT_NEAR(ours.z, theirs.z, 1e-3f);
}

TEST_F(RenderData, FogThinsWithDistance) {
    RenderSettings& s = RenderSettings::Current();
    EXPECT_EQ(s.FogVisibility(500), 1.0f);   // off
    s.fog = true;
    s.fogStartDistance = 10;
    s.fogEndDistance = 30;
    EXPECT_EQ(s.FogVisibility(5), 1.0f);
    // Linear fog: (30 - 20) / (30 - 10) = 0.5. Nearer than the start it stays at 1, and past the
    // end at 0.
    EXPECT_NEAR(s.FogVisibility(20), 0.5f, 1e-5f);
    EXPECT_EQ(s.FogVisibility(40), 0.0f);
    s.fogMode = FogMode::Exponential;
    s.fogDensity = 0.1f;
    // Exponential fog uses the density and not the two distances: exp(-0.1 * 10) = exp(-1), about
    // 0.37.
    EXPECT_NEAR(s.FogVisibility(10), std::exp(-1.0f), 1e-5f);
}

TEST_F(RenderData, ConfettiBurstsFallsAndIsGoneAfterItsLifetime) {
    GameObject* go = GameObject::Create("Confetti");
    go->transform()->SetForward(glm::vec3(0, 1, 0));   // shoot upwards
    auto* ps = go->AddComponent<ParticleSystem>();
    ParticlePresets::Confetti(*ps);
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 120);   // the first burst goes out at once
    RenderEffects& fx = RenderEffects::Get();
    // One step of 0.3 s passes the second burst's time, which adds 60 to the first 120.
    fx.Advance(0.3);
    EXPECT_EQ(ps->particleCount(), 180);   // the second at 0.25 s
    float highest = 0;
    for (const Particle& p : ps->particles()) highest = std::max(highest, p.position.y);
    EXPECT_GT(highest, 0.5f);
    for (int i = 0; i < 300; ++i) fx.Advance(1.0 / 60.0);   // 5 more seconds
    EXPECT_EQ(ps->particleCount(), 0);
    // The system stops by itself once its particles are gone; nothing here calls a stop.
    EXPECT_FALSE(ps->isPlaying());

    // The muzzle flash goes along the object's forward.
    GameObject* muzzle = GameObject::Create("Muzzle");
    muzzle->transform()->SetForward(glm::vec3(1, 0, 0));
    auto* flash = muzzle->AddComponent<ParticleSystem>();
    ParticlePresets::MuzzleFlash(*flash);
    flash->Play();
    fx.Advance(0.02);
    ASSERT_GT(flash->particleCount(), 0);
    // The speed along x must be over 0.9 of the whole, which keeps each particle within about 26
    // degrees of forward.
    for (const Particle& p : flash->particles()) EXPECT_GT(p.velocity.x, 0.9f * glm::length(p.velocity));

    // Steady emission, and nothing moves in paused game time.
    GameObject* smoke = GameObject::Create("Smoke");
    auto* steady = smoke->AddComponent<ParticleSystem>();
    steady->rateOverTime = 20;
    steady->looping = true;
    // Ten seconds outlast the test, so no particle dies and the count is rate times time: 20 * 1
    // s. The tolerance of 1 allows for rounding in the summed steps.
    steady->startLifetime = {10, 10};
    steady->Play();
    for (int i = 0; i < 60; ++i) fx.Advance(1.0 / 60.0);
    EXPECT_NEAR(steady->particleCount(), 20, 1);
    // Steps of zero length must not emit anything, however many of them are made.
    for (int i = 0; i < 60; ++i) fx.Advance(0.0);
    EXPECT_NEAR(steady->particleCount(), 20, 1);
}

TEST_F(RenderData, TrailsAndLines) {
    GameObject* go = GameObject::Create("Bullet");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.22f;
    RenderEffects& fx = RenderEffects::Get();
    for (int i = 0; i < 10; ++i) {
        go->transform()->SetPosition({0, 0, static_cast<float>(i) * 0.5f});
        fx.Advance(0.05);
    }
    // Points live 0.22 s: the last five frames' worth remain.
    EXPECT_EQ(trail->points().size(), 5u);
    // The newest point is at the back: the last step has i = 9, and 9 * 0.5 = 4.5.
    EXPECT_EQ(trail->points().back().position, glm::vec3(0, 0, 4.5f));
    go->SetActive(false);
    // Switching the object off drops the points, so a bullet used again does not draw a streak
    // from where it last was.
    EXPECT_TRUE(trail->points().empty());

    GameObject* shooter = GameObject::Create("Shooter");
    shooter->transform()->SetPosition({10, 0, 0});
    auto* line = shooter->AddComponent<LineRenderer>();
    line->SetPosition(1, {0, 0, 5});
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_TRUE(line->IsVisible());
    line->useWorldSpace = false;
    // With useWorldSpace off the stored points are local to the object: (0, 0, 5) moved by (10, 0,
    // 0).
    EXPECT_EQ(line->WorldPositions()[1], glm::vec3(10, 0, 5));
    line->SetEnabled(false);
    EXPECT_FALSE(line->IsVisible());
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/HumanoidRig.h"
#include "engine/anim/HumanoidSkin.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderView.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UISystem.h"
#include "render/FrameRenderer.h"
#include "render/Offscreen.h"

using namespace Engine;

namespace {

constexpr glm::ivec2 kSize(180, 320);

// What stands on the lit white ground: a box a metre and a half above its
// middle, or a character on its feet there.
enum class Caster { Box, Character };

// The ground, the caster and a sun shining down from the left at 45 degrees, so
// that a shadow falls on the ground to the right; the camera looks down at the
// middle from behind.
void BuildShadowScene(Caster caster = Caster::Box) {
    World::Get().Reset();
    UISystem::Get().Reset();
    UISystem::Get().SetScreenSize(kSize.x, kSize.y);
    RenderSettings::Reset();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetLocalScale({20.0f, 0.1f, 20.0f});
    ground->transform()->SetPosition({0.0f, -0.05f, 0.0f});
    auto* g = ground->AddComponent<MeshRenderer>();
    g->mesh = PrimitiveType::Box;
    g->material.color = Color(0.9f, 0.9f, 0.9f, 1.0f);
    if (caster == Caster::Box) {
        GameObject* box = GameObject::Create("Box");
        box->transform()->SetPosition({0.0f, 1.5f, 0.0f});
        auto* b = box->AddComponent<MeshRenderer>();
        b->mesh = PrimitiveType::Box;
        b->material.color = Color(0.8f, 0.3f, 0.2f, 1.0f);
    } else {
        GameObject* body = GameObject::Create("Player");
        body->AddComponent<HumanoidRig>();
        GameObject::Create("fbi_mavi", body->transform())->AddComponent<HumanoidSkin>();
    }
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(LookRotation(glm::normalize(glm::vec3(1, -1, 0))));
    sun->AddComponent<Light>();
    SetMainCameraProvider([](CameraView& v) {
        v.position = glm::vec3(0.0f, 6.0f, -6.0f);
        v.rotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0.0f, -6.0f, 6.0f)), glm::vec3(0, 1, 0));
        v.fieldOfView = 60.0f;
        return true;
    });
}

void TearDownScene() {
    SetMainCameraProvider({});
    World::Get().Reset();
    UISystem::Get().Reset();
}

// Where a world point lands in the picture (top row first).
glm::ivec2 PixelOf(glm::vec3 world) {
    const CameraView view = MainCameraView();
    const float aspect = static_cast<float>(kSize.x) / static_cast<float>(kSize.y);
    glm::vec4 clip = ProjectionMatrix(view, aspect) * ViewMatrix(view) * glm::vec4(world, 1.0f);
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kSize.x), static_cast<int>((0.5f - ndc.y * 0.5f) * kSize.y)};
}

int Brightness(const std::vector<uint8_t>& px, glm::ivec2 at) {
    const size_t i = (static_cast<size_t>(at.y) * kSize.x + static_cast<size_t>(at.x)) * 4;
    return px[i] + px[i + 1] + px[i + 2];
}

struct Drawn {
    std::vector<uint8_t> pixels;
    std::string glErrors;
};

Drawn Draw(bool shadows) {
    Render::FrameRenderer renderer;
    std::string why;
    EXPECT_TRUE(renderer.Init(&why)) << why;
    renderer.Scene().shadows = shadows;
    renderer.Render(kSize, 1.0 / 60.0);
    Drawn d{Render::ReadPixels(kSize), Render::TakeGlErrors()};
    renderer.Shutdown();
    return d;
}

} // namespace

// Where the sun's light would reach the ground the box (its middle) or the
// character (its chest) is in the way: the ground there is in shadow, darker than
// the lit ground as far to the other side; with shadows off the two read the
// same (it is the shadow, not the angle).
TEST(Lighting, ABoxAndACharacterCastTheirShadowsOnTheGround) {
    Render::OffscreenContext context;
    std::string why;
    if (!context.Create(Render::GlApi::Desktop, &why)) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
    Render::Framebuffer target;
    ASSERT_TRUE(target.Create(kSize, &why)) << why;
    target.Bind();
    struct Case {
        Caster caster;
        float shadowAt;   // the casting part's height: its shadow lies this far to the right
        bool shadows;
        int leastDarker, mostDarker;
    } cases[] = {{Caster::Box, 1.5f, true, 60, 765},
                 {Caster::Box, 1.5f, false, -6, 6},
                 {Caster::Character, 1.3f, true, 60, 765},
                 {Caster::Character, 1.3f, false, -6, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caster == Caster::Box ? "a box" : "a character") +
                     (c.shadows ? ", shadows on" : ", shadows off"));
        BuildShadowScene(c.caster);
        const glm::ivec2 under = PixelOf({c.shadowAt, 0.0f, 0.0f}), beside = PixelOf({-c.shadowAt, 0.0f, 0.0f});
        Drawn d = Draw(c.shadows);
        EXPECT_EQ(d.glErrors, "");
        const int darker = Brightness(d.pixels, beside) - Brightness(d.pixels, under);
        EXPECT_GE(darker, c.leastDarker);
        EXPECT_LE(darker, c.mostDarker);
        TearDownScene();
    }
}

// The phone's API draws the same picture as the desktop's: one shader source
// behind two headers, within a small difference per pixel.
TEST(Lighting, OpenGlEsDrawsWhatDesktopGlDraws) {
    std::vector<uint8_t> pictures[2];
    const Render::GlApi apis[] = {Render::GlApi::Desktop, Render::GlApi::Es};
    for (int i = 0; i < 2; ++i) {
        Render::OffscreenContext context;
        std::string why;
        if (!context.Create(apis[i], &why)) GTEST_SKIP() << "no offscreen context for both APIs here: " << why;
        EXPECT_EQ(Render::CurrentGlApi(), apis[i]);
        Render::Framebuffer target;
        ASSERT_TRUE(target.Create(kSize, &why)) << why;
        target.Bind();
        BuildShadowScene();
        Drawn d = Draw(true);
        EXPECT_EQ(d.glErrors, "") << (i ? "ES" : "desktop");
        pictures[i] = d.pixels;
        TearDownScene();
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    int worst = 0, off = 0;
    for (size_t p = 0; p < pictures[0].size(); ++p) {
        const int diff = std::abs(pictures[0][p] - pictures[1][p]);
        worst = std::max(worst, diff);
        off += diff > 8;
    }
    EXPECT_LE(off, static_cast<int>(pictures[0].size() / 200)) << "more than half a percent of the channels differ; worst " << worst;
    // Not a blank picture on either side: the box and its shadow are there.
    EXPECT_NE(Brightness(pictures[1], PixelOf({1.5f, 0, 0})), Brightness(pictures[1], PixelOf({-1.5f, 0, 0})));
}

TEST(Lighting, TheApiComesFromTheEnvironment) {
    struct Case {
        const char* value;
        Render::GlApi api;
        bool warns;
    } cases[] = {{nullptr, Render::GlApi::Desktop, false}, {"gl", Render::GlApi::Desktop, false},
                 {"gles", Render::GlApi::Es, false}, {"vulkan", Render::GlApi::Desktop, true}};
    const char* saved = std::getenv("EVADE_GL");
    const std::string keep = saved ? saved : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) setenv("EVADE_GL", c.value, 1);
        else unsetenv("EVADE_GL");
        std::string warning;
        EXPECT_EQ(Render::RequestedGlApi(&warning), c.api);
        EXPECT_EQ(!warning.empty(), c.warns) << warning;
    }
    if (saved) setenv("EVADE_GL", keep.c_str(), 1);
    else unsetenv("EVADE_GL");
}

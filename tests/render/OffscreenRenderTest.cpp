#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/World.h"
#include "engine/render/RenderView.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "render/FrameRenderer.h"
#include "render/Offscreen.h"

using namespace Engine;

namespace {

struct Rgb {
    int r, g, b;
};

Rgb At(const std::vector<uint8_t>& px, glm::ivec2 size, int x, int yFromTop) {
    size_t i = (static_cast<size_t>(yFromTop) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4;
    return {px[i], px[i + 1], px[i + 2]};
}

MeshRenderer* Box(const char* name, glm::vec3 at, Color c, bool unlit) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = PrimitiveType::Box;
    r->material.color = c;
    r->material.unlit = unlit;
    return r;
}

} // namespace

// One known scene drawn offscreen: the expected colours at the expected places.
TEST(OffscreenRender, AKnownSceneShowsItsColoursWhereTheyBelong) {
    Render::OffscreenContext context;
    std::string why;
    if (!context.Create(&why)) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
    const glm::ivec2 size(180, 320);
    Render::Framebuffer target;
    ASSERT_TRUE(target.Create(size, &why)) << why;
    target.Bind();

    World::Get().Reset();
    UISystem::Get().Reset();
    UISystem::Get().SetScreenSize(size.x, size.y);
    RenderSettings::Reset();
    RenderSettings::Current().backgroundColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    SetMainCameraProvider([](CameraView& v) {
        v.position = glm::vec3(0, 0, 0);
        v.rotation = glm::quat(1, 0, 0, 0);   // looking along +Z
        return true;
    });

    Box("Red", {0, 0, 6}, Color(1, 0, 0, 1), true);       // in the middle
    Box("Blue", {1.6f, 0, 6}, Color(0, 0, 1, 1), true);   // +X: to the right
    Box("Lit", {0, 1.8f, 6}, Color(1, 1, 1, 1), false);   // lit by the default key light
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* panel = GameObject::Create("Panel", canvas->transform());
    auto* rt = panel->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});   // the bottom left corner
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({300, 300});
    panel->AddComponent<Image>()->color = Color(0, 1, 0, 1);

    Render::FrameRenderer renderer;
    ASSERT_TRUE(renderer.Init(&why)) << why;
    renderer.Render(size, 1.0 / 60.0);
    std::vector<uint8_t> px = Render::ReadPixels(size);
    EXPECT_EQ(Render::TakeGlErrors(), "");

    Rgb centre = At(px, size, 90, 160);
    EXPECT_GT(centre.r, 240);
    EXPECT_LT(centre.g + centre.b, 20);
    Rgb right = At(px, size, 90 + 48, 160);   // the blue box, right of the red one
    EXPECT_GT(right.b, 240);
    EXPECT_LT(right.r + right.g, 20);
    Rgb left = At(px, size, 90 - 48, 160);    // nothing to the left: background
    EXPECT_LT(left.r + left.g + left.b, 10);
    Rgb lit = At(px, size, 90, 160 - 83);     // a lit white face: bright but shaded grey
    EXPECT_GT(lit.r, 60);
    EXPECT_LT(lit.r, 250);
    EXPECT_NEAR(lit.r, lit.b, 30);   // the default key light is a little warm
    Rgb ui = At(px, size, 10, size.y - 10);   // the interface on top, bottom left
    EXPECT_GT(ui.g, 240);
    EXPECT_LT(ui.r + ui.b, 20);
    Rgb aboveUi = At(px, size, 10, size.y - 60);   // 300 reference units = 50 pixels
    EXPECT_LT(aboveUi.g, 10);

    // And the picture can be kept.
    std::string file = (std::filesystem::temp_directory_path() / "evade_render_test.png").string();
    ASSERT_TRUE(Render::WritePng(file, size, px, &why)) << why;
    EXPECT_GT(std::filesystem::file_size(file), 100u);
    if (!std::getenv("EVADE_KEEP_RENDER_TEST")) std::filesystem::remove(file);

    renderer.Shutdown();
    SetMainCameraProvider({});
    World::Get().Reset();
    UISystem::Get().Reset();
}

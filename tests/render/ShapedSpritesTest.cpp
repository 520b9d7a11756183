// Images named "Circle", "Pill" and "Rounded" are drawn as those shapes: their
// corners show what is behind them, their middles their colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/RenderView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "render/FrameRenderer.h"
#include "render/Offscreen.h"

using namespace Engine;

namespace {

int Green(const std::vector<uint8_t>& px, glm::ivec2 size, int x, int yFromTop) {
    return px[(static_cast<size_t>(yFromTop) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4 + 1];
}

TEST(ShapedSprites, CornersOfRoundShapesShowTheBackground) {
    Render::OffscreenContext context;
    std::string why;
    if (!context.Create(&why)) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
    // The canvas's reference resolution is 1080 x 1920: a sixth of it on screen.
    const glm::ivec2 size(180, 320);
    Render::Framebuffer target;
    ASSERT_TRUE(target.Create(size, &why)) << why;
    target.Bind();

    struct Case {
        const char* sprite;
        bool cornerShows;   // the shape's own corner pixel is coloured
    };
    for (const Case& c : {Case{"Circle", false}, Case{"Pill", false}, Case{"Rounded", false}, Case{"", true}}) {
        SCOPED_TRACE(c.sprite);
        World::Get().Reset();
        UISystem::Get().Reset();
        UISystem::Get().SetScreenSize(size.x, size.y);
        RenderSettings::Reset();
        RenderSettings::Current().backgroundColor = Color(0, 0, 0, 1);
        SetMainCameraProvider({});
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* shape = GameObject::Create("Shape", canvas->transform());
        auto* rt = shape->AddComponent<RectTransform>();
        rt->SetAnchors({0, 1}, {0, 1});   // the top left corner, 600 x 600 units = 100 pixels
        rt->SetPivot({0, 1});
        rt->SetSizeDelta({600, 600});
        Image* image = shape->AddComponent<Image>();
        image->color = Color(0, 1, 0, 1);
        image->sprite = c.sprite;

        Render::FrameRenderer renderer;
        ASSERT_TRUE(renderer.Init(&why)) << why;
        renderer.Render(size, 1.0 / 60.0);
        const std::vector<uint8_t> px = Render::ReadPixels(size);
        renderer.Shutdown();
        EXPECT_GT(Green(px, size, 50, 50), 240) << "the middle";
        EXPECT_EQ(Green(px, size, 2, 2) > 128, c.cornerShows) << "the corner";
    }
    World::Get().Reset();
    UISystem::Get().Reset();
}

} // namespace

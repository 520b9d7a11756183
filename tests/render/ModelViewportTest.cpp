// An interface viewport (ModelImage) shows its model in its rectangle, in the
// interface's draw order, and the world's camera never draws that model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Renderers.h"
#include "engine/render/RenderView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ModelImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "render/FrameRenderer.h"
#include "render/Offscreen.h"

using namespace Engine;

namespace {

struct Rgb {
    int r, g, b;
};
// Four bytes a pixel, top row first, the fourth skipped: in a picture 180 wide, (25, 25) starts at
// byte (25 * 180 + 25) * 4 = 18100. Nothing checks the range, so x and y must lie inside size.
Rgb At(const std::vector<uint8_t>& px, glm::ivec2 size, int x, int yFromTop) {
    const size_t i = (static_cast<size_t>(yFromTop) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4;
    return {px[i], px[i + 1], px[i + 2]};
}

// Anchors and pivot all sit at a top left corner, so pos runs from the parent's corner to this
// one's, with negative y going down. As the anchors coincide, units is the whole size and not an
// addition to the parent's.
RectTransform* TopLeft(GameObject* parent, const char* name, glm::vec2 pos, glm::vec2 units) {
    GameObject* go = GameObject::Create(name, parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(units);
    return rt;
}

// A null parent leaves the box at the scene's root, at the origin.
GameObject* RedBox(Transform* parent) {
    GameObject* box = GameObject::Create("Box", parent);
    auto* r = box->AddComponent<MeshRenderer>();
    r->mesh = PrimitiveType::Box;
    r->material.color = Color(1, 0, 0, 1);
    return box;
}

// Two like red boxes go into one frame, one under the viewport and one loose in the world, so
// where red turns up tells which of them was drawn.
TEST(ModelViewport, TheModelShowsInItsRectangleUnderLaterImagesAndNotInTheWorld) {
    Render::OffscreenContext context;
    std::string why;
    if (!context.Create(&why)) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
    // The canvas's reference resolution is 1080 x 1920: a sixth of it on screen.
    const glm::ivec2 size(180, 320);
    Render::Framebuffer target;
    ASSERT_TRUE(target.Create(size, &why)) << why;
    target.Bind();
    World::Get().Reset();
    UISystem::Get().Reset();
    UISystem::Get().SetScreenSize(size.x, size.y);
    RenderSettings::Reset();
    // Black and without fog, so that a pixel no model or image covers reads near zero in the
    // checks below.
    RenderSettings::Current().backgroundColor = Color(0, 0, 0, 1);
    RenderSettings::Current().fog = false;
    SetMainCameraProvider({});

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    // 600 x 600 units at the top left: pixels 0..99.
    RectTransform* viewport = TopLeft(canvas, "Viewport", {0, 0}, {600, 600});
    auto* view = viewport->gameObject()->AddComponent<ModelImage>();
    RedBox(viewport->transform());
    view->Adopt();
    // A later image over the viewport's lower right quarter.
    TopLeft(canvas, "Badge", {300, -300}, {300, 300})->gameObject()->AddComponent<Image>()->color = Color(0, 1, 0, 1);
    // A model on the viewports' layer where the world's camera looks: not drawn by it.
    RedBox(nullptr)->SetLayer(ModelImage::kLayer);

    Render::FrameRenderer renderer;
    ASSERT_TRUE(renderer.Init(&why)) << why;
    renderer.Render(size, 1.0 / 60.0);
    const std::vector<uint8_t> px = Render::ReadPixels(size);
    renderer.Shutdown();

    // The badge starts 300 / 6 = 50 pixels in, so (25, 25) is in the viewport's uncovered quarter
    // and (75, 75) is the badge's middle.
    const Rgb model = At(px, size, 25, 25);
    EXPECT_GT(model.r, 60) << "the box's face, lit";
    EXPECT_LT(model.g, model.r / 2);
    const Rgb edge = At(px, size, 1, 1);
    EXPECT_LT(edge.r + edge.g + edge.b, 30) << "the viewport's padding shows what is behind it";
    const Rgb badge = At(px, size, 75, 75);
    EXPECT_GT(badge.g, 200) << "a later image covers the model";
    EXPECT_LT(badge.r, 50);
    int red = 0;
    // The viewport ends at row 99; starting at 110 keeps its own red box out of the count.
    for (int y = 110; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const Rgb p = At(px, size, x, y);
            red += p.r > 60 && p.r > 2 * p.g;
        }
    EXPECT_EQ(red, 0) << "the world's camera leaves the viewports' layer out";
    World::Get().Reset();
    UISystem::Get().Reset();
}

} // namespace

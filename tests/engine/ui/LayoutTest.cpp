#include <cmath>

#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/ImageFill.h"
#include "UiFixture.h"

using namespace UiTest;

namespace {
// Area of a fan around its first point.
float FanArea(const std::vector<glm::vec2>& p) {
    float a = 0;
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        glm::vec2 u = p[i] - p[0], v = p[i + 1] - p[0];
        a += std::abs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}
glm::vec2 FanCentroid(const std::vector<glm::vec2>& p) {
    glm::vec2 c(0.0f);
    float a = 0;
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        glm::vec2 u = p[i] - p[0], v = p[i + 1] - p[0];
        float t = std::abs(u.x * v.y - u.y * v.x) * 0.5f;
        c += (p[0] + p[i] + p[i + 1]) / 3.0f * t;
        a += t;
    }
    return a > 0 ? c / a : c;
}
void ExpectNear(glm::vec2 a, glm::vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}
} // namespace

using Layout = UiFixture;

TEST_F(Layout, RectanglesLandOnTheScreenThroughAnchorsPivotsAndTheCanvasScale) {
    GameObject* canvas = MakeCanvas();
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->ScaleFactor(), 0.5f);
    RectTransform* r = MakeRect("box", canvas, {200, 100}, {100, 0});
    UIRect b = r->ScreenBounds();
    ExpectNear(b.min, {270, 455});
    ExpectNear(b.max, {370, 505});

    // Stretched across the canvas, inset by 40 units on every side.
    RectTransform* full = MakeRect("full", canvas, {0, 0});
    full->SetAnchors({0, 0}, {1, 1});
    full->SetOffsetMin({40, 40});
    full->SetOffsetMax({-40, -40});
    ExpectNear(full->ScreenBounds().min, {20, 20});
    ExpectNear(full->ScreenBounds().max, {520, 940});
    ExpectNear(full->Size(), {1000, 1840});

    // Pinned to the top right corner with its own top right pivot: it stays in
    // the corner when the screen changes.
    RectTransform* corner = MakeRect("corner", canvas, {100, 100}, {-10, -10});
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetPivot({1, 1});
    ExpectNear(corner->ScreenBounds().max, {535, 955});
    UISystem::Get().SetScreenSize(1080, 1920);
    ExpectNear(corner->ScreenBounds().max, {1070, 1910});
    ExpectNear(corner->anchoredPosition(), {-10, -10});

    // Rotation and scale come from the Transform, about the pivot.
    r->transform()->SetLocalEulerAngles({0, 0, 90});
    auto c = r->GetScreenCorners();   // screen now 1:1 with canvas units
    ExpectNear(c[0], {540 + 100 + 50, 960 - 100});   // the bottom left corner swung to the lower right
    glm::vec2 local;
    ASSERT_TRUE(r->ScreenToLocalPoint(r->LocalToScreenPoint({30, -20}), local));
    ExpectNear(local, {30, -20});
}

TEST_F(Layout, MovingTheTransformMovesTheAnchoredPosition) {
    GameObject* canvas = MakeCanvas();
    RectTransform* r = MakeRect("floating", canvas, {100, 40}, {0, 100});
    Tweens::LocalMoveY(r->transform(), 50.0f, 0.5).SetRelative().SetEase(Ease::Linear);
    TweenManager::Get().Update(0.5, 0.5);
    ExpectNear(r->anchoredPosition(), {0, 150});
    Tweens::AnchorPosX(r, -200.0f, 0.5).SetEase(Ease::Linear);
    TweenManager::Get().Update(0.25, 0.25);
    ExpectNear(r->anchoredPosition(), {-100, 150});
    // World positions under a screen canvas are screen pixels.
    ExpectNear(glm::vec2(r->transform()->position()), {270 - 50, 480 + 75});
}

TEST_F(Layout, FilledImagesShowTheRightShare) {
    const UIRect sq{{-50, -50}, {50, 50}};
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        bool clockwise;
        float area;        // share of the rectangle
        glm::vec2 centroid;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, 0.25f, true, 0.25f, {-37.5f, 0}},
        {FillMethod::Horizontal, FillOrigin::Right, 0.25f, true, 0.25f, {37.5f, 0}},
        {FillMethod::Vertical, FillOrigin::Top, 0.5f, true, 0.5f, {0, 25}},
        // A quarter from the top, clockwise: the top right quarter.
        {FillMethod::Radial360, FillOrigin::Radial360Top, 0.25f, true, 0.25f, {25, 25}},
        {FillMethod::Radial360, FillOrigin::Radial360Top, 0.25f, false, 0.25f, {-25, 25}},
        {FillMethod::Radial360, FillOrigin::Radial360Bottom, 0.5f, true, 0.5f, {-100.0f / (3 * 3.14159265f) * 2.0f, 0}},
        {FillMethod::Radial360, FillOrigin::Radial360Top, 0.75f, true, 0.75f, {8.3333f, -8.3333f}},   // all but the top left
        // About the bottom left corner, clockwise from straight up: the upper left half.
        {FillMethod::Radial90, FillOrigin::BottomLeft, 0.5f, true, 0.5f, {-50.0f / 3, 50.0f / 3}},
        {FillMethod::Radial180, FillOrigin::Radial180Bottom, 0.5f, true, 0.5f, {-25, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(FillMethodName(c.method)) + " origin " + std::to_string(c.origin) + " amount " +
                     std::to_string(c.amount));
        auto fan = FillPolygon(c.method, c.origin, c.amount, c.clockwise, sq);
        EXPECT_NEAR(FanArea(fan) / 10000.0f, c.area, 1e-3f);
        if (c.method != FillMethod::Radial360 || c.origin != FillOrigin::Radial360Bottom)
            ExpectNear(FanCentroid(fan), c.centroid, 0.05f);
    }
    EXPECT_TRUE(FillPolygon(FillMethod::Radial360, 0, 0.0f, true, sq).empty());
    EXPECT_NEAR(FanArea(FillPolygon(FillMethod::Radial360, 0, 1.5f, true, sq)), 10000.0f, 1e-2f);
}

TEST_F(Layout, RichTextSubset) {
    const Color base(1, 1, 1, 0.5f);
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    const Case cases[] = {
        {"plain", {{"plain", base, 36, false, false}}},
        {"<b>LEVEL</b> 5", {{"LEVEL", base, 36, true, false}, {" 5", base, 36, false, false}}},
        {"<color=#FF0000>hit</color>!", {{"hit", {1, 0, 0, 0.5f}, 36, false, false}, {"!", base, 36, false, false}}},
        {"<color=yellow>+30</color>", {{"+30", {1, 0.92f, 0.016f, 0.5f}, 36, false, false}}},
        {"<size=50><b>x<i>y</i></b></size>",
         {{"x", base, 50, true, false}, {"y", base, 50, true, true}}},
        // Not tags of the subset: shown as written.
        {"<u>u</u>", {{"<u>u</u>", base, 36, false, false}}},
        {"a</b>", {{"a</b>", base, 36, false, false}}},
        {"<color=#GG0000>x", {{"<color=#GG0000>x", base, 36, false, false}}},
        {"<size=-3>x", {{"<size=-3>x", base, 36, false, false}}},
        {"1 < 2", {{"1 < 2", base, 36, false, false}}},
        // Unclosed tags run to the end.
        {"<b>bold", {{"bold", base, 36, true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseRichText(c.text, base, 36), c.runs);
    }
    EXPECT_EQ(StripRichText("<b>LEVEL</b> <color=#00FF00AA>5</color>"), "LEVEL 5");
}

// The layout pass runs only when something other than a rectangle's own move
// changed; each of these changes must still reach the children it moves.
TEST_F(Layout, ChangesOfSizePivotParentAndScreenStillLayTheChildrenOut) {
    GameObject* canvas = MakeCanvas();
    RectTransform* panel = MakeRect("panel", canvas, {400, 200});
    RectTransform* child = MakeRect("child", panel->gameObject(), {10, 10});
    child->SetAnchors({1, 1}, {1, 1});   // the panel's top right corner
    UISystem& ui = UISystem::Get();
    ui.UpdateLayout();
    const auto at = [&] { return glm::vec2(child->transform()->localPosition()); };
    ExpectNear(at(), {200, 100});

    panel->SetSizeDelta({600, 200});
    ui.UpdateLayout();
    ExpectNear(at(), {300, 100});

    panel->SetPivot({0, 0});
    ui.UpdateLayout();
    ExpectNear(at(), {600, 200});

    RectTransform* other = MakeRect("other", canvas, {100, 50});
    child->transform()->SetParent(other->transform(), false);
    ui.UpdateLayout();
    ExpectNear(at(), {50, 25});

    // Moves of a rectangle of its own need no pass: its setter places it.
    other->SetAnchoredPosition({30, 0});
    ExpectNear(glm::vec2(other->transform()->localPosition()), {30, 0});
    ui.UpdateLayout();
    ExpectNear(at(), {50, 25});

    // Another screen shape resizes a rectangle stretched over the whole canvas.
    RectTransform* sheet = MakeRect("sheet", canvas, {0, 0});
    sheet->SetAnchors({0, 0}, {1, 1});
    RectTransform* tip = MakeRect("tip", sheet->gameObject(), {4, 4});
    tip->SetAnchors({1, 1}, {1, 1});
    ui.UpdateLayout();
    const glm::vec3 before = tip->transform()->localPosition();
    ui.SetScreenSize(1080, 3840);
    EXPECT_NE(tip->transform()->localPosition(), before);
    ExpectNear(glm::vec2(tip->transform()->localPosition()), sheet->Size() * 0.5f);
}

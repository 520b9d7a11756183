#include "engine/ui/Canvas.h"
#include "UiFixture.h"

using namespace UiTest;

using DrawList = UiFixture;

TEST_F(DrawList, OrderColoursFillsAndClipsAreWorkedOutForTheRenderer) {
    GameObject* top = MakeCanvas("Top", 10);
    GameObject* bottom = MakeCanvas("Bottom", 0);
    RectTransform* panel = MakeRect("Panel", bottom, {600, 600});
    panel->gameObject()->AddComponent<Image>()->color = Color(0, 0, 1, 1);
    panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    panel->gameObject()->AddComponent<RectMask>();

    Button* disabled = MakeButton("Disabled", panel->gameObject(), {0, 0}, {1000, 100});   // wider than the mask
    disabled->GetComponent<Image>()->color = Color(1, 0, 0, 1);
    disabled->interactable = false;
    disabled->gameObject()->AddComponent<UIEffect>()->effectFactor = 1.0f;

    RectTransform* timer = MakeRect("Image_DodgeTimer", top, {200, 200});
    Image* fill = timer->gameObject()->AddComponent<Image>();
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Radial360;
    fill->fillOrigin = FillOrigin::Radial360Top;
    fill->fillAmount = 0.5f;
    RectTransform* text = MakeRect("TextAmmo", top, {300, 100}, {0, -300});
    Label* label = text->gameObject()->AddComponent<Label>();
    label->text = "<b>12</b>/30";
    label->color = Color(1, 1, 1, 0.5f);

    MakeRect("Hidden", top, {10, 10})->gameObject()->AddComponent<Image>()->SetEnabled(false);

    std::vector<UIDrawCommand> list;
    UISystem::Get().BuildDrawList(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].source, panel->GetComponent<Image>());   // the lower canvas first
    EXPECT_EQ(list[1].source, disabled->GetComponent<Image>());
    EXPECT_EQ(list[2].source, fill);
    EXPECT_EQ(list[3].source, label);

    EXPECT_FLOAT_EQ(list[0].color.a, 0.5f);   // the group's alpha
    // Disabled tint (0.78) then gray: equal channels, the group's alpha on top of the tint's 0.5.
    const Color& d = list[1].color;
    EXPECT_NEAR(d.r, 0.299f * 0.78f, 1e-4f);
    EXPECT_FLOAT_EQ(d.r, d.g);
    EXPECT_FLOAT_EQ(d.g, d.b);
    EXPECT_FLOAT_EQ(d.a, 0.25f);
    ASSERT_TRUE(list[1].clipped);
    EXPECT_FLOAT_EQ(list[1].clip.min.x, 270 - 150);
    EXPECT_FLOAT_EQ(list[1].clip.max.x, 270 + 150);

    // The fill: a half from the top, clockwise, in screen pixels: the right half.
    ASSERT_TRUE(list[2].filled);
    float minX = 1e9f;
    for (glm::vec2 p : list[2].fill) minX = std::min(minX, p.x);
    EXPECT_NEAR(minX, 270.0f, 1e-3f);

    ASSERT_EQ(list[3].runs.size(), 2u);
    EXPECT_TRUE(list[3].runs[0].bold);
    EXPECT_EQ(list[3].runs[1].text, "/30");
    EXPECT_FLOAT_EQ(list[3].textScale, 0.5f);
    EXPECT_FLOAT_EQ(list[3].runs[0].color.a, 0.5f);

    // Nothing of a fully transparent group is drawn; an empty fill draws nothing.
    panel->GetComponent<CanvasGroup>()->alpha = 0.0f;
    fill->fillAmount = 0.0f;
    UISystem::Get().BuildDrawList(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].source, label);
}

// A label's shadow is drawn from the label itself: it reads whatever the label
// reads now, sits under it by the distance in canvas units (scaled like the
// label) and takes the label's fading, in its own colour.
TEST_F(DrawList, ATextShadowReadsTheLabelsOwnTextUnderIt) {
    GameObject* canvas = MakeCanvas("Hud", 0);
    RectTransform* rect = MakeRect("Title", canvas, {600, 100});
    auto* label = rect->gameObject()->AddComponent<Label>();
    label->text = "LEVEL 1";
    label->color = Color(1, 1, 1, 0.5f);
    auto* shadow = rect->gameObject()->AddComponent<TextShadow>();
    shadow->effectColor = Color(0, 0, 0, 0.5f);
    shadow->effectDistance = {4, -4};
    rect->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;

    label->text = "CHALLENGE 7";   // the game writes the title after the screen is built
    std::vector<UIDrawCommand> list;
    UISystem::Get().BuildDrawList(list);
    ASSERT_EQ(list.size(), 2u);
    const UIDrawCommand &under = list[0], &front = list[1];
    ASSERT_EQ(under.runs.size(), front.runs.size());
    EXPECT_EQ(under.runs[0].text, "CHALLENGE 7");
    EXPECT_EQ(front.runs[0].text, "CHALLENGE 7");
    const float k = front.textScale;   // canvas units to pixels
    EXPECT_NEAR(under.corners[0].x - front.corners[0].x, 4 * k, 1e-3f);
    EXPECT_NEAR(under.corners[0].y - front.corners[0].y, -4 * k, 1e-3f);
    EXPECT_FLOAT_EQ(under.runs[0].color.r, 0.0f);
    EXPECT_FLOAT_EQ(under.runs[0].color.a, 0.5f * 0.5f * 0.5f) << "its own alpha, the label's and the group's";

    shadow->SetEnabled(false);
    UISystem::Get().BuildDrawList(list);
    EXPECT_EQ(list.size(), 1u);
}

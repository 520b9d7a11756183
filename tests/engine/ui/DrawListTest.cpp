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

// The interface with content on disk and the frame loop running it.
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/scene/SceneTestSupport.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Popup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

using namespace Engine;

namespace {
class UiContent : public SceneTest::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        Loop::Reset();
        Touch::Get().Reset();
        TweenManager::Get().Reset();
        PopupManager::Get().Reset();
        UISystem::Get().Reset();
    }
    void TearDown() override {
        PopupManager::Get().Reset();
        TweenManager::Get().Reset();
        Touch::Get().Reset();
        UISystem::Get().Reset();
        ContentTest::TearDown();
    }
};
} // namespace

TEST_F(UiContent, PopupsComeFromTheirTemplateFolder) {
    WriteTemplate("Popups/Prize_Money", R"({
      "name": "Prize_Money",
      "components": [ { "type": "RectTransform", "sizeDelta": [600, 400] }, { "type": "Popup" }, { "type": "Image" } ]
    })");
    Popup* a = PopupManager::Get().GetPopup("Prize_Money");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->popupName, "Prize_Money");
    EXPECT_EQ(a->state(), ViewState::Hidden);
    EXPECT_TRUE(a->destroyWhenHidden);
    Popup* b = PopupManager::Get().GetPopup("Prize_Money");
    EXPECT_NE(a, b);   // a new copy each time
    EXPECT_NE(FindRootCanvas(a->gameObject()), nullptr);   // on the popup layer
}

TEST_F(UiContent, FingersInjectedIntoTouchInputPressButtonsThroughTheFrameLoop) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* go = GameObject::Create("Button_Claim", canvas->transform());
    go->AddComponent<RectTransform>()->SetSizeDelta({300, 120});
    go->AddComponent<Image>();
    Button* b = go->AddComponent<Button>();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });

    Touch& touch = Touch::Get();
    glm::vec2 centre(540, 960);   // the phone's screen, 1:1 with the canvas
    touch.InjectDown(0, centre);
    Loop::Tick(1.0 / 60.0);
    EXPECT_TRUE(touch.FindFinger(0)->startedOverInterface);
    EXPECT_TRUE(touch.FindFinger(0)->IsOverInterface());
    touch.InjectUp(0, centre);
    Loop::Tick(1.0 / 60.0);
    EXPECT_EQ(clicks, 1);

    // After touch input forgets its hooks (as tests do), fingers still reach
    // buttons from the next frame on; a test's own over-interface answer is kept.
    touch.Reset();
    touch.SetOverInterfaceQuery([](glm::vec2) { return false; });
    touch.InjectDown(0, centre);
    touch.InjectUp(0, centre);
    Loop::Tick(1.0 / 60.0);
    EXPECT_EQ(clicks, 2);
    touch.InjectDown(1, centre);
    Loop::Tick(1.0 / 60.0);
    EXPECT_FALSE(touch.FindFinger(1)->startedOverInterface);
    UISystem::Get().ConnectTouch();   // the interface's own answer again
    EXPECT_TRUE(touch.FindFinger(1)->IsOverInterface());
    touch.InjectDown(2, {10, 10});   // off the button: not over the interface
    Loop::Tick(1.0 / 60.0);
    EXPECT_FALSE(touch.FindFinger(2)->startedOverInterface);
}

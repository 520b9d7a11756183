#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "render/DesktopApp.h"

using namespace Engine;

// The mouse reaches buttons the way a finger does: through touch input.
TEST(MouseFinger, TheMouseIsFingerZeroOnTheGamesScreen) {
    World::Get().Reset();
    Loop::Reset();
    Touch::Get().Reset();
    UISystem::Get().Reset();
    UISystem::Get().SetScreenSize(1080, 1920);

    Render::MouseFinger mouse;
    mouse.SetWindow({540, 960}, {1080, 1920});   // a window drawn at twice its points
    EXPECT_EQ(mouse.ToScreen(0, 0), glm::vec2(0, 1920));     // top left of the window
    EXPECT_EQ(mouse.ToScreen(540, 960), glm::vec2(1080, 0));
    EXPECT_EQ(mouse.ToScreen(135, 720), glm::vec2(270, 480));

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* go = GameObject::Create("Button", canvas->transform());
    go->AddComponent<RectTransform>()->SetSizeDelta({200, 100});
    go->AddComponent<Image>();
    int clicks = 0;
    go->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    mouse.Press(270, 480);   // the window's centre
    Loop::Tick(1.0 / 60.0);
    const Finger* f = Touch::Get().FindFinger(0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->screenPosition, glm::vec2(540, 960));
    EXPECT_TRUE(f->startedOverInterface);
    mouse.Drag(275, 482);
    mouse.Release(275, 482);
    mouse.Release(275, 482);   // a second release is no second touch
    Loop::Tick(1.0 / 60.0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Touch::Get().FingerCount(), 0u);

    Touch::Get().Reset();
    UISystem::Get().Reset();
    World::Get().Reset();
}

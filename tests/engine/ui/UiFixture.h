/*
 * Gives each interface test an empty world and interface, plus helpers that build canvases,
 * rectangles and buttons, press them and let time pass. The helpers work directly on the engine's
 * singletons, which is why everything is reset both before and after a test. No frame loop runs:
 * animations move only when a test calls RealSeconds.
 */
#pragma once
// Builds small interfaces for the interface tests.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Popup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace UiTest {

using namespace Engine;

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        TweenManager::Get().Reset();
        PopupManager::Get().Reset();
        World::Get().Reset();
        UISystem::Get().Reset();
    }

    /// A 1080 x 1920 reference canvas on a 540 x 960 screen: half a pixel per unit.
    static GameObject* MakeCanvas(const char* name = "Canvas", int order = 0) {
        // With this size a 200 x 100 rectangle covers 100 x 50 pixels, so taps must use screen
        // points such as those from Centre, not canvas units.
        UISystem::Get().SetScreenSize(540, 960);
        GameObject* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        go->AddComponent<Canvas>()->sortingOrder = order;
        return go;
    }
    static RectTransform* MakeRect(const char* name, GameObject* parent, glm::vec2 size, glm::vec2 pos = {0, 0}) {
        GameObject* go = GameObject::Create(name, parent->transform());
        auto* r = go->AddComponent<RectTransform>();
        r->SetSizeDelta(size);
        r->SetAnchoredPosition(pos);
        return r;
    }
    static Button* MakeButton(const char* name, GameObject* parent, glm::vec2 pos = {0, 0}, glm::vec2 size = {200, 100}) {
        RectTransform* r = MakeRect(name, parent, size, pos);
        r->gameObject()->AddComponent<Image>();
        return r->gameObject()->AddComponent<Button>();
    }
    /// Screen point at the centre of a rectangle.
    static glm::vec2 Centre(const Component* c) { return c->GetComponent<RectTransform>()->ScreenBounds().Center(); }
    // Both events go straight to the interface system with no time between them, so a test can
    // check the click's effects right after the call.
    static void Tap(glm::vec2 p, int finger = 0) {
        UISystem::Get().PointerDown(finger, p);
        UISystem::Get().PointerUp(finger, p);
    }
    /// Real time passes; game time is stopped (views must still animate).
    static void RealSeconds(double seconds, double step = 1.0 / 60.0) {
        // The small margin stops rounding from adding a step: 0.1 s is 6 steps, not 7. Times
        // between steps round up, so 0.125 s runs 8 steps, about 0.133 s.
        for (double t = 0; t < seconds - 1e-9; t += step) TweenManager::Get().Update(0.0, step);
        World::Get().FlushDestroyed();
    }
};

} // namespace UiTest

/*
 * Checks the small animated widgets by building them in code, or for the tutorial hand by loading
 * the game scene, and then moving time on with the fixture's Frames and Seconds. The widgets take
 * their measures and starting state during the first frames, so fields are set before those frames
 * run and results are read after them. The timed checks are placed between the moments when a move
 * or fade should begin and end, which ties them to the speeds set or expected here.
 */
#include "game/ui/FeedbackWidgets.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Selectable.h"
#include "game/Seams.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Utils::UserPrefs;

namespace {

class FeedbackWidgetsTest : public LevelTesting::LevelFlowTest {
protected:
    /// A switch 200 wide with a knob 60 wide, as SetupToggle measures it.
    ToggleController* Switch(const char* name) {
        // The controller measures itself only once frames run, so a caller can still change fields
        // such as isOn after this returns.
        Engine::GameObject* o = Engine::GameObject::Create(name);
        auto* body = o->AddComponent<Engine::RectTransform>();
        body->SetSize({200, 80});
        Engine::GameObject* knob = Engine::GameObject::Create("Knob", o->transform());
        auto* knobRect = knob->AddComponent<Engine::RectTransform>();
        knobRect->SetSize({60, 60});
        ToggleController* c = o->AddComponent<ToggleController>();
        c->toggle.Reset(body);
        c->handle.Reset(knobRect);
        c->toggleBgImage.Reset(o->AddComponent<Engine::Image>());
        // The sprite names are plain tags that the tests read back; no picture has to exist.
        c->toggleOnBGImage = "On";
        c->toggleOffBGImage = "Off";
        c->speed = 2.0f;   // half a second from side to side
        return c;
    }
};

TEST_F(FeedbackWidgetsTest, EachSwitchMovesOnItsOwnProgress) {
    ToggleController* a = Switch("A");
    ToggleController* b = Switch("B");
    // Set before the first frame, so B starts on its off side while A keeps the default, on.
    b->isOn = false;
    Frames(2);   // measured at the end of the first frame
    // Half the body less half the knob less a gap of 6: 100 - 30 - 6 = 64, and the off side
    // mirrors it at -64.
    EXPECT_FLOAT_EQ(a->onPosX, 100.0f - 30.0f - 6.0f);
    EXPECT_FLOAT_EQ(a->offPosX, -a->onPosX);
    EXPECT_FLOAT_EQ(b->handle->anchoredPosition().x, b->offPosX);
    EXPECT_EQ(b->toggleBgImage->sprite, "Off");

    a->Switching();
    Seconds(0.25);
    b->Switching();   // starts when the first is half-way: it must not inherit that progress
    // Now 0.45 s in all. B has moved for 0.2 s at speed 2, so its progress is 0.4; had it taken
    // over A's 0.5 it would be at 0.9, past the middle.
    Seconds(0.2);
    // The picture changes while the knob is still travelling, not on arrival.
    EXPECT_EQ(b->toggleBgImage->sprite, "On");
    EXPECT_TRUE(b->switching);
    EXPECT_LT(b->handle->anchoredPosition().x, 0.0f) << "not yet past the middle";
    // A has had 0.65 s, more than its half second, and B only 0.4 s.
    Seconds(0.2);
    EXPECT_FALSE(a->switching);
    EXPECT_FALSE(a->isOn);
    // B reaches 0.6 s of its own time and is done as well.
    Seconds(0.2);
    EXPECT_FALSE(b->switching);
    EXPECT_TRUE(b->isOn);
    EXPECT_FLOAT_EQ(b->handle->anchoredPosition().x, b->onPosX);
}

TEST_F(FeedbackWidgetsTest, ASwitchBoundToAToggleEndsOnTheToggleSideHoweverFastItIsTapped) {
    ToggleController* c = Switch("Sound");
    Engine::GameObject* canvas = Engine::GameObject::Create("Settings");
    canvas->AddComponent<Engine::Canvas>();
    c->transform()->SetParent(canvas->transform());
    auto* toggle = c->gameObject()->AddComponent<Engine::Toggle>();
    // The toggle calls the controller by method name on the same object, so each notified change
    // of value starts a move.
    toggle->onValueChanged.AddPersistentCall(c->gameObject(), "Switching");
    // Set quietly: a notified change would call Switching and start a move before the test begins.
    toggle->SetIsOnWithoutNotify(true);
    Frames(2);
    c->ShowState(false);   // the stored choice, shown without a move
    // ShowState moves only the knob, so the toggle is set to match; from here each press flips
    // both from the same side.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FLOAT_EQ(c->handle->anchoredPosition().x, c->offPosX);
    EXPECT_FALSE(c->switching);

    ASSERT_TRUE(toggle->Press());   // on
    Seconds(0.2);
    EXPECT_TRUE(c->switching);
    ASSERT_TRUE(toggle->Press());   // off again before the knob arrived
    // 0.6 s after the first press a single half-second move would be over, so a knob still moving
    // shows that the second tap is being played out.
    Seconds(0.4);
    EXPECT_TRUE(c->switching) << "on its way back";
    // Even if the way back began only when the first move ended at 0.5 s, it is over by 1.0 s;
    // this is 1.2 s.
    Seconds(0.6);
    EXPECT_FALSE(c->switching);
    EXPECT_FALSE(c->isOn);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FLOAT_EQ(c->handle->anchoredPosition().x, c->offPosX);

    ASSERT_TRUE(toggle->Press());
    Seconds(0.6);
    EXPECT_TRUE(c->isOn);
    EXPECT_FLOAT_EQ(c->handle->anchoredPosition().x, c->onPosX);
}

TEST_F(FeedbackWidgetsTest, AFloatingTextStandsOverItsPointRisesFadesAndGoesBackToItsPool) {
    Engine::GameObject* canvas = Engine::GameObject::Create("Texts");
    canvas->AddComponent<Engine::RectTransform>()->SetSize({1080, 1920});
    UITextUpdater* updater = canvas->AddComponent<UITextUpdater>();
    updater->TextTemplate = Engine::TemplateRef("UI/FloatingText");
    ASSERT_EQ(InScene<IFloatingTexts>::Find(), updater) << "the enemies find it in the scene";

    // No main camera: the point stands in the middle of the screen.
    Engine::GameObject* text = updater->CreateTextOnScreen("HEADSHOT", {0, 1.7f, 3}, true);
    ASSERT_NE(text, nullptr);
    auto* rect = text->GetComponent<Engine::RectTransform>();
    Engine::Label* label = text->GetComponent<Engine::Label>();
    EXPECT_EQ(label->text, "HEADSHOT");
    // Copied before time moves, because the fade changes the label's own alpha.
    const Engine::Color start = label->color;
    Seconds(0.5);
    // From the middle, y = 0, to 50 in half a second; the tolerance of 0.5 leaves room for frame
    // steps.
    EXPECT_NEAR(rect->anchoredPosition().y, 50.0f, 0.5f);
    Seconds(0.3);
    EXPECT_LT(label->color.a, start.a) << "fading after its half-second delay";
    Seconds(0.3);
    // Switched off, not destroyed, which is why the text and label pointers can still be read
    // here.
    EXPECT_FALSE(text->activeSelf()) << "back in the pool";
    EXPECT_EQ(label->color.a, start.a) << "its colour restored for the next use";
}

TEST_F(FeedbackWidgetsTest, TheCanvasFlagsAreAppliedAtStartAndAtEveryEnable) {
    Engine::GameObject* o = Engine::GameObject::Create("Panel");
    Engine::CanvasGroup* group = o->AddComponent<Engine::CanvasGroup>();
    CanvasRaycastUpdater* u = o->AddComponent<CanvasRaycastUpdater>();
    u->IsInteractable = false;
    u->IsRaycastBlocked = false;
    Frames(1);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    // Undoes both flags by hand after the start has passed, so only the enable below can put them
    // back.
    group->interactable = group->blocksRaycasts = true;
    o->SetActive(false);
    // No frame runs before the checks, so the flags have to be applied within the enabling itself.
    o->SetActive(true);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
}

TEST_F(FeedbackWidgetsTest, TheTutorialHandShowsTheFirstDodgeOfLevelOneOnly) {
    player_.Uninstall();   // the scene's own player plays
    // Level 3 is the counter-case: the same dodge is reached, but the hand must stay hidden.
    for (int level : {1, 3}) {
        SCOPED_TRACE(level);
        ResetRun();
        UserPrefs::SetLevelNo(level, false);
        ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
        Frames(2);
        TutorialHand* hand = Engine::World::Get().FindObjectOfType<TutorialHand>(true);
        ASSERT_NE(hand, nullptr);
        ASSERT_NE(hand->handImage.Get(), nullptr);
        EXPECT_FALSE(hand->handImage->enabled());
        Tap();
        PlayerController* player = PlayerController::Instance();
        // The cap of 3600 frames stops an endless wait; the assert after it tells a dodge from a
        // timeout.
        for (int f = 0; f < 3600 && player->CurrPlayerState.Value() != PlayerState::Dodging; ++f) Frames(1);
        ASSERT_EQ(player->CurrPlayerState.Value(), PlayerState::Dodging);
        EXPECT_EQ(hand->handImage->enabled(), level == 1);
        const float x0 = hand->localPosition.x;
        Seconds(1.5);
        // The dodge may end within the 1.5 seconds, and then the sweep is not judged.
        if (level == 1 && player->CurrPlayerState.Value() == PlayerState::Dodging) {
            EXPECT_GT(hand->transform()->localPosition().x, x0) << "sweeping to the right";
        }
    }
}

} // namespace

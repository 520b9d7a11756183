/*
 * Builds small HUD widgets from bare objects in code, drives them by direct calls or by letting
 * time run, and reads the result from their public fields, images and labels. The progress bar,
 * the dodge countdown and the magazine take their parts through references that the test fills in
 * before the first use. Time scale, god mode and remote values are global, so a test that changes
 * the first two puts them back before it ends.
 */
#include "game/ui/HudWidgets.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/time/Time.h"
#include "game/Globals.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteSettings.h"

namespace {

using HudWidgetsTest = LevelTesting::LevelFlowTest;

TEST_F(HudWidgetsTest, TheProgressBarFillsBetweenTheStartAndTheEndAndShowsWholePercents) {
    Engine::GameObject* o = Engine::GameObject::Create("LevelProgress");
    SimpleSlider* slider = o->AddComponent<SimpleSlider>();
    Engine::Image* fill = o->AddComponent<Engine::Image>();
    Engine::Label* percent = Engine::GameObject::Create("Percent", o->transform())->AddComponent<Engine::Label>();
    slider->FillImage.Reset(fill);
    slider->TextPercentage.Reset(percent);
    slider->ShowPercentage = true;
    ProgressUpdater* progress = o->AddComponent<ProgressUpdater>();
    progress->Slider.Reset(slider);

    struct Case {
        float current, value;
    };
    // The value is the share of the way from 10 to 20, held to 0..1: 15 gives 5/10 = 0.5, while 5
    // would give -0.5 and 25 would give 1.5.
    for (const Case& c : {Case{5, 0.0f}, Case{15, 0.5f}, Case{25, 1.0f}}) {
        progress->UpdateSlider(c.current, 10, 20);
        EXPECT_FLOAT_EQ(slider->value(), c.value) << c.current;
    }
    slider->SetValue(1.2f);
    EXPECT_EQ(fill->fillAmount, 1.0f);
    EXPECT_EQ(percent->text, "100%");
    // The percentage is cut, not rounded: 99.9 shows as 99%, so 100% appears only on a full bar.
    slider->SetValue(0.999f);
    EXPECT_EQ(percent->text, "99%");
    progress->UpdateSlider(7, 7, 7);   // a track of no length is done once reached
    EXPECT_EQ(slider->value(), 1.0f);
}

TEST_F(HudWidgetsTest, TheDodgeCountdownRunsInRealSecondsUnderSlowMotion) {
    for (bool godMode : {false, true}) {
        SCOPED_TRACE(godMode ? "god mode" : "normal");
        ResetRun();
        Globals::IsGodModeOn = godMode;
        Engine::GameObject* o = Engine::GameObject::Create("DodgeTimer");
        // The timer is built on an inactive object so that its durations, image and label are in
        // place when activation below writes the first "5".
        o->SetActive(false);
        DodgeTimerUI* timer = o->AddComponent<DodgeTimerUI>();
        timer->duration = timer->initialDuration = 5.0f;
        Engine::Image* image = o->AddComponent<Engine::Image>();
        Engine::Label* label = Engine::GameObject::Create("Seconds", o->transform())->AddComponent<Engine::Label>();
        timer->Image_DodgeTimer.Reset(image);
        timer->Text_DodgeTimer.Reset(label);
        Engine::Time::SetTimeScale(0.2);
        // The fixed step shrinks with the time scale, to 0.004 s, which keeps the number of fixed
        // steps in a real second unchanged.
        Engine::Time::SetFixedDeltaTime(0.02 * 0.2);
        o->SetActive(true);
        EXPECT_EQ(label->text, "5");
        EXPECT_EQ(image->fillAmount, 1.0f);

        Seconds(2.5);
        // 2.5 real seconds are only 0.5 s of game time at scale 0.2; a countdown on game time
        // would still stand at 4.5.
        EXPECT_NEAR(timer->duration, 2.5f, 0.05f);
        EXPECT_NEAR(image->fillAmount, 0.5f, 0.01f);
        EXPECT_EQ(label->text, godMode ? "\xE2\x88\x9E" : "3");
        EXPECT_TRUE(timer->alerting) << "below the alert limit of 10 s from the start";
        // 5.1 s have now passed of 5, so the fill and the label must stop at zero.
        Seconds(2.6);
        EXPECT_EQ(image->fillAmount, 0.0f);
        EXPECT_EQ(label->text, "0");

        o->SetActive(false);   // ready for the next dodge
        EXPECT_EQ(timer->duration, 5.0f);
        EXPECT_EQ(label->text, "5");
        Engine::Time::SetTimeScale(1.0);
        Engine::Time::SetFixedDeltaTime(0.02);
    }
    Globals::IsGodModeOn = false;
}

TEST_F(HudWidgetsTest, TheMagazineShowsItsIconsAndSpendsThemInOrder) {
    Engine::GameObject* o = Engine::GameObject::Create("Bullets");
    UIBulletUpdater* magazine = o->AddComponent<UIBulletUpdater>();
    magazine->BulletTemplate = Engine::TemplateRef("UI/BulletIcon");
    // Writes the magazine as text, one letter per icon in list order: o for a loaded bullet, x for
    // a spent one.
    auto spent = [&] {
        std::string s;
        for (auto& b : magazine->uiBullets) s += b->bulletActive ? 'o' : 'x';
        return s;
    };
    // With 2 of 6 left, the first 6 - 2 = 4 icons are spent.
    magazine->UpdateUIWithBulletCount(6, 2);
    EXPECT_EQ(spent(), "xxxxoo") << "after a reload to 2 of 6";
    // A second argument of 0 stands for a full magazine, not an empty one.
    magazine->UpdateUIWithBulletCount(6, 0);
    EXPECT_EQ(spent(), "oooooo") << "a full magazine";
    magazine->DecreaseBullet();
    magazine->DecreaseBullet();
    EXPECT_EQ(spent(), "xxoooo");
    // Four bullets are left, so the last four of these eight calls find none and must change
    // nothing.
    for (int i = 0; i < 8; ++i) magazine->DecreaseBullet();
    EXPECT_EQ(spent(), "xxxxxx") << "nothing more to spend";
    EXPECT_EQ(magazine->uiBullets[0]->GetComponent<Engine::UIEffect>()->effectFactor, 1.0f);
}

TEST_F(HudWidgetsTest, AChallengesTitleIsTheEventsChallengeNameAndItsNumberNeverALevel) {
    Engine::GameObject* o = Engine::GameObject::Create("LevelProgress");
    Engine::Label* title = o->AddComponent<Engine::Label>();
    ProgressUpdater* progress = o->AddComponent<ProgressUpdater>();
    progress->LevelText_GUI.Reset(title);
    progress->UpdateMatrixModeLevelText(3);
    EXPECT_EQ(title->text, "CHALLENGE 3") << "no stored name: the localized word, not a bare number";
    Tolvar::Utils::UserPrefs::SetRemote<std::string>(Remote::matrix_event_challenge_name, "Challenge");
    progress->UpdateMatrixModeLevelText(3);
    EXPECT_EQ(title->text, "Challenge 3");
}

} // namespace

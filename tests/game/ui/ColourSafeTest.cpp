// Colour-safe lines in the shipped game scene: the setting dresses every bullet
// path by what it threatens, the crosshair and the hostage warning take the same
// palette, and turning it off gives back the game's own looks.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/render/Renderers.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Selectable.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/UICrossair.h"
#include "game/gameplay/player/UIControlPoint.h"
#include "game/persistence/UserPrefs.h"
#include "game/ui/ColourSafe.h"

using Tolvar::Utils::UserPrefs;

namespace {

// Fixture for the shipped Game scene with the colour setting in a known state. Its helpers search
// the live world or go through singletons, so a test has to load the scene and run a few frames
// before calling them.
class ColourSafeTest : public LevelTesting::LevelFlowTest {
protected:
    void SetUp() override {
        LevelFlowTest::SetUp();
        player_.Uninstall();   // the scene's own player plays
        // No run choice means the profile's stored setting decides. The choice is held outside the
        // fixture, so one test's override would otherwise reach the next.
        ColourSafe::SetRunChoice(std::nullopt);
    }
    void TearDown() override {
        ColourSafe::SetRunChoice(std::nullopt);
        LevelFlowTest::TearDown();
    }
    /// The switch on the start screen's settings panel, the panel opened with the gear.
    static Engine::Toggle* SettingsSwitch() {
        // Inactive buttons are searched too: a gear that exists but is hidden ends the helper with
        // null, as a player could not open the panel then.
        for (Engine::Button* b : Engine::World::Get().FindObjectsOfType<Engine::Button>(true))
            if (b->gameObject()->name() == "SettingsButton" && !b->gameObject()->activeInHierarchy()) return nullptr;
        for (Engine::Button* b : Engine::World::Get().FindObjectsOfType<Engine::Button>())
            if (b->gameObject()->name() == "SettingsButton") EXPECT_TRUE(b->Press());
        // Looked up only after the gear was pressed, so the caller gets the switch with its panel
        // open.
        return FindSwitch();
    }
    static Engine::Toggle* FindSwitch() {
        // The switch is known by its parent's name, and inactive toggles count, so a closed panel
        // does not hide it.
        for (Engine::Toggle* t : Engine::World::Get().FindObjectsOfType<Engine::Toggle>(true))
            if (t->gameObject()->ParentObject() && t->gameObject()->ParentObject()->name() == "ColourSafeButton") return t;
        return nullptr;
    }
    /// The head marker's centre.
    static Engine::Color MarkerColour() {
        for (Engine::Image* i : UIControlPoint::Instance()->Head_CP->gameObject()->GetComponentsInChildren<Engine::Image>(true))
            if (i->gameObject()->name() == "Dot") return i->color;
        // With no child called Dot the result is a default colour, not a failure.
        return {};
    }
    static Engine::Color OnTargetColour() {
        for (Engine::Image* i : UICrossair::Instance()->CrossairOnTarget->GetComponentsInChildren<Engine::Image>(true))
            if (i->gameObject()->name() == "Top") return i->color;
        return {};
    }
};

TEST_F(ColourSafeTest, TheSwitchDressesThreatAndSafePathsApartAndOffGivesTheGameItsLooksBack) {
    UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    Engine::Toggle* toggle = SettingsSwitch();
    ASSERT_NE(toggle, nullptr) << "the settings panel has the switch";
    EXPECT_FALSE(toggle->isOn()) << "off for a new player";
    // Taken while the setting is still off; the last two checks compare against these.
    const Engine::Color plainOnTarget = OnTargetColour(), plainMarker = MarkerColour();
    ASSERT_TRUE(toggle->Press());
    EXPECT_TRUE(UserPrefs::GetColourSafeLines()) << "kept in the profile";
    Tap();
    PlayerController* player = PlayerController::Instance();
    // Waits at most 3600 frames, so a dodge that never starts fails here instead of hanging the
    // run.
    ASSERT_TRUE(FramesUntil([&] { return player->CurrPlayerState.Value() == PlayerState::Dodging; }, 3600));
    Seconds(0.3);

    int threats = 0;
    float plainWidth = 0;
    for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>()) {
        const Engine::LineRenderer* line = b->LineRenderer.Get();
        // A bullet that is not out, or has no line, shows the player nothing and is left out of
        // the count.
        if (!line || !b->IsOut()) continue;
        const bool threat = b->isBulletTouchingPlayer();
        threats += threat;
        EXPECT_EQ(line->startColor, threat ? ColourSafe::kThreat : ColourSafe::kSafe);
        EXPECT_EQ(line->dashLength > 0.0f, threat) << "a threat is dashed, a safe path solid";
        // A threat's width only has a lower bound, while a safe path has one exact width.
        if (threat) EXPECT_GE(line->startWidth, ColourSafe::kThreatWidth);
        else EXPECT_EQ(line->startWidth, ColourSafe::kSafeWidth);
    }
    // Without this, a scene with no bullet in flight would skip every check in the loop and still
    // pass.
    ASSERT_GT(threats, 0) << "a dodge starts with a bullet on the body";
    // Only red and green are compared, so the crosshair may keep its own blue and alpha.
    EXPECT_EQ(OnTargetColour().r, ColourSafe::kThreat.r);
    EXPECT_EQ(OnTargetColour().g, ColourSafe::kThreat.g);
    EXPECT_EQ(MarkerColour(), ColourSafe::kMarker) << "a marker's yellow would read as a threat";

    // Off: the bullets' own lines, widths and colours, and the crosshair's red again.
    UserPrefs::SetColourSafeLines(false);
    // The setting is changed through the profile this time, not the switch; one frame is enough
    // for lines, crosshair and marker to follow.
    Frames(1);
    for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>()) {
        const Engine::LineRenderer* line = b->LineRenderer.Get();
        if (!line || !b->IsOut()) continue;
        EXPECT_EQ(line->dashLength, 0.0f);
        EXPECT_EQ(line->startColor, b->isBulletTouchingPlayer() ? Bullet::kTouchingColor : Bullet::kClearColor);
        // Keeps the width of the last bullet seen. It starts at 0, so if no bullet were out the
        // 0.015 check below would fail.
        plainWidth = line->startWidth;
    }
    EXPECT_FLOAT_EQ(plainWidth, 0.015f) << "the projectile template's width";
    EXPECT_EQ(OnTargetColour(), plainOnTarget);
    EXPECT_EQ(MarkerColour(), plainMarker);
}

TEST_F(ColourSafeTest, TheRunsChoiceOverridesTheProfileUntilThePlayerChooses) {
    UserPrefs::SetColourSafeLines(false);
    // Stored off against run choice on: the two disagree on purpose, so On() shows which of them
    // wins.
    ColourSafe::SetRunChoice(true);   // --color-safe
    EXPECT_TRUE(ColourSafe::On());
    EXPECT_FALSE(UserPrefs::GetColourSafeLines()) << "a run's choice is not stored";
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    Engine::Toggle* toggle = SettingsSwitch();
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isOn()) << "the switch shows what is on screen";
    // The switch stands at on because of the run's choice, so this press means off.
    ASSERT_TRUE(toggle->Press());
    // Off is also what the profile held before, so only On() proves that the run's choice was
    // dropped: were it still true, it would win again.
    EXPECT_FALSE(ColourSafe::On()) << "the player's own choice wins";
    EXPECT_FALSE(UserPrefs::GetColourSafeLines());
}

} // namespace

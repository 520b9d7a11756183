// The tornado power-up: which levels offer it, the offer's video and what a second
// tap does, the tornado itself and its end when the player starts shooting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "game/gameplay/enemies/Tornado.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerTestSupport.h"
#include "game/gameplay/player/TornadoManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/RemoteSettings.h"
#include "game/services/ads/AdMediation.h"
#include "game/ui/ScriptedAds.h"

using Engine::Time;
using Tolvar::Utils::UserPrefs;

namespace {

using TornadoOfferTest = LevelTesting::LevelFlowTest;

// The static check is called with no scene, player or manager object: the level, the Matrix event
// flag and the loaded settings are enough to decide.
TEST_F(TornadoOfferTest, TheStartLevelAndIntervalPickTheLevelsAndTheMatrixEventNever) {
    // Each row shares start level 3. With interval 2 a level is offered at 3 or later when its
    // distance from 3 is even, so 7 (3 + 2 * 2) is offered and 6 is not. Interval -1 acts like 1
    // on the levels tried.
    struct Case {
        int interval;
        std::vector<int> offered, notOffered;
    } cases[] = {
        {2, {3, 5, 7, 9}, {1, 2, 4, 6}},
        {0, {3}, {1, 2, 4, 5, 7}},     // no interval: the start level alone
        {1, {3, 4, 5}, {1, 2}},
        {-1, {3, 4, 5}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("interval " + std::to_string(c.interval));
        // Read live from the remote settings, as the game reads them.
        RemoteConfig::GetInstance().Reset();
        // The row's interval is spliced in as the last value and the brace closed after it, so the
        // first row's text ends in "tazmania_interval": 2}.
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(
            R"({"tazmania_start_level": 3, "tazmania_feature": 1, "tazmania_interval": )" + std::to_string(c.interval) + "}",
            "test"));
        for (int level : c.offered) {
            EXPECT_TRUE(TornadoManager::IsTornadoFeatureOn(level, false)) << level;
            // The same levels that were just offered are refused when the second argument is true,
            // so the event overrides a match on start level and interval.
            EXPECT_FALSE(TornadoManager::IsTornadoFeatureOn(level, true)) << level << " in the Matrix event";
        }
        for (int level : c.notOffered) EXPECT_FALSE(TornadoManager::IsTornadoFeatureOn(level, false)) << level;
    }
    // Level 3 was offered under each interval above, so a refusal here can come from the feature
    // value of 0 and not from the level choice.
    ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(R"({"tazmania_start_level": 3, "tazmania_feature": 0})", "test"));
    EXPECT_FALSE(TornadoManager::IsTornadoFeatureOn(3, false)) << "switched off";
}

// Drives the offer from tap to outcome with scripted ads: a test calls Dodging(), taps the button,
// then decides through ads_ how the video ended. Nothing is answered until the test says so, which
// leaves room to act while the video is still open.
class TornadoTest : public PlayerRunTest {
protected:
    void SetUp() override {
        PlayerRunTest::SetUp();
        ads_ = std::make_shared<ScriptedAds>();
        ads_->interstitialReady = false;   // only the tornado's videos here
        InstallScriptedAds(ads_);
        // Start level 3 makes the level used by Dodging() an offered one. The feature switch is
        // not named in this text, and the tests still expect the offer.
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(R"({"tazmania_start_level": 3, "tazmania_interval": 2})", "test"));
    }
    // Undone in reverse: the run goes first, while the scripted ads are still installed, and the
    // base fixture last.
    void TearDown() override {
        ResetRun();
        UninstallScriptedAds();
        PlayerRunTest::TearDown();
    }

    /// Level 3 running, the tornado's manager with its button and effects, the
    /// player dodging a bullet.
    void Dodging() {
        // The level and the ad manager are set up before the tornado's manager is activated and
        // before the dodge begins, since the offer depends on the level.
        UserPrefs::SetLevelNo(3, false);
        ADManager::Instance();
        Engine::GameObject* o = Engine::GameObject::Create("TornadoOffer");
        // Kept inactive until the button and both effects are assigned, so activation does not
        // meet empty references.
        o->SetActive(false);
        tornado_.Reset(o->AddComponent<TornadoManager>());
        // Children start inactive, so a later activeSelf() of true proves that the manager
        // switched that object on.
        auto child = [o](const char* name) {
            Engine::GameObject* c = Engine::GameObject::Create(name, o->transform());
            c->SetActive(false);
            return Engine::Ref<Engine::GameObject>(c);
        };
        tornado_->View_Tornado = child("Button_Tornado");
        tornado_->Effect_Tornado = child("Effect_Tornado");
        tornado_->Effect_Tornado_End = child("Effect_Tornado_End");
        o->SetActive(true);
        run_ = MakeRunningRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
        ASSERT_NE(run_.player, nullptr);
        ASSERT_TRUE(run_.player->Tr_Armature) << "the template's armature";
        if (LevelManager* lm = LevelManager::Instance()) lm->CurrentLevelNo = 3;
        run_.player->SetPlayerDodging(3.0f);
        ASSERT_EQ(run_.player->CurrentState(), PlayerState::Dodging);
        // Taken after the dodge has begun, so it holds the slowed scale that a declined video must
        // bring back, not the scale from before.
        dodgeScale_ = Time::timeScale();
    }
    glm::vec3 ArmatureScale() const { return run_.player->Tr_Armature->localScale(); }

    std::shared_ptr<ScriptedAds> ads_;
    Engine::Ref<TornadoManager> tornado_;
    Run run_;
    double dodgeScale_ = 1.0;
};

TEST_F(TornadoTest, AWatchedOfferSpinsThePlayerIntoATornadoAndShootingEndsIt) {
    Dodging();
    ASSERT_TRUE(tornado_->View_Tornado->activeSelf()) << "offered while dodging on level 3";
    ASSERT_TRUE(Tornado::IsInstalled());

    tornado_->Button_Tornado_Clicked();
    EXPECT_DOUBLE_EQ(Time::timeScale(), TornadoManager::kAdTimeScale) << "nearly stopped while the video plays";
    tornado_->Button_Tornado_Clicked();   // a second tap while the video plays
    EXPECT_EQ(ads_->rewardedShown, 1);
    // Had the second tap saved the scale again, this would hold kAdTimeScale, and the game would
    // return from the video nearly stopped.
    EXPECT_FLOAT_EQ(tornado_->game_timeScale, static_cast<float>(dodgeScale_)) << "the dodge's speed is kept";

    // No frame runs between the answer and the checks below, so the result has to take effect
    // within this call.
    ads_->Answer(RewardedAdResult::Finished);
    ASSERT_TRUE(Tornado::Get().IsTornadoOn());
    EXPECT_EQ(run_.player->CurrentState(), PlayerState::Tornado);
    EXPECT_TRUE(tornado_->Effect_Tornado->activeSelf());
    EXPECT_FALSE(tornado_->View_Tornado->activeSelf());
    EXPECT_DOUBLE_EQ(Time::timeScale(), TornadoManager::kTornadoTimeScale);
    EXPECT_EQ(EventsNamed("tazmania_rewarded").size(), 1u);
    tornado_->Button_Tornado_Clicked();   // on already
    EXPECT_EQ(ads_->rewardedShown, 1);

    Frames(30);   // 0.2 s of game time: thinning, not yet thin
    // The two bounds pin the middle of the shrink: 1 would mean it never started, 0.2 or less that
    // it had already gone too far.
    EXPECT_LT(ArmatureScale().x, 1.0f);
    EXPECT_GT(ArmatureScale().x, 0.2f);

    run_.player->SetPlayerShooting();   // the aim comes a moment later
    // The state change is waited for because SetPlayerShooting() does not switch at once; the
    // tornado must be over by the frame in which Shooting appears.
    ASSERT_TRUE(FramesUntil([&] { return run_.player->CurrentState() == PlayerState::Shooting; }));
    EXPECT_FALSE(Tornado::Get().IsTornadoOn());
    EXPECT_EQ(ArmatureScale(), glm::vec3(1.0f));
    EXPECT_FALSE(tornado_->Effect_Tornado->activeSelf());
    EXPECT_TRUE(tornado_->Effect_Tornado_End->activeSelf());
    EXPECT_DOUBLE_EQ(Time::timeScale(), 1.0) << "slow motion at scale one";
    Frames(30);
    // A shrink left running would pull the scale below one again during these 30 frames, which the
    // check right after the switch could not catch.
    EXPECT_EQ(ArmatureScale(), glm::vec3(1.0f)) << "the cut-short thinning does not go on";
    EXPECT_TRUE(tornado_->Effect_Tornado_End->activeSelf());
    // With the 30 frames before, 65 have passed since shooting began: the end effect is still on
    // at 30 and gone by 65.
    Frames(35);
    EXPECT_FALSE(tornado_->Effect_Tornado_End->activeSelf()) << "shown for a second";
}

// Whatever the answer, no tornado may start here and no offer may stay pending. The time scale
// then depends on whether the player is still dodging.
TEST_F(TornadoTest, AVideoNotWatchedReturnsToTheDodgeOrToFullSpeedOnceItEnded) {
    struct Case {
        const char* what;
        RewardedAdResult answer;
        // When true, the player is set running between the tap and the answer, so the saved dodge
        // speed is out of date by the time the video closes.
        bool dodgeEndsMeanwhile;
    } cases[] = {
        {"skipped", RewardedAdResult::Skipped, false},
        {"failed", RewardedAdResult::Failed, false},
        {"skipped after the dodge", RewardedAdResult::Skipped, true},
        {"watched after the dodge", RewardedAdResult::Finished, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so the previous run and ad manager are cleared before
        // Dodging() builds new ones; otherwise a case could inherit the last one's state.
        ResetRun();
        ADManager::ResetForTests();
        Dodging();
        tornado_->Button_Tornado_Clicked();
        if (c.dodgeEndsMeanwhile) run_.player->SetPlayerRunning();
        ads_->Answer(c.answer);
        EXPECT_FALSE(Tornado::Get().IsTornadoOn());
        EXPECT_FALSE(tornado_->IsOfferPending());
        // In "watched after the dodge" the video counts as Finished, yet the scale must be 1.0:
        // restoring dodgeScale_ would leave a running player in slow motion.
        EXPECT_DOUBLE_EQ(Time::timeScale(), c.dodgeEndsMeanwhile ? 1.0 : dodgeScale_);
    }
    // No video to show: the tap leaves the dodge as it was.
    ResetRun();
    ADManager::ResetForTests();
    // Set after the loop because it stays in force for the rest of the test. With no video there
    // will be no answer, so the tap must not leave an offer pending or time slowed.
    ads_->available = false;
    Dodging();
    tornado_->Button_Tornado_Clicked();
    EXPECT_DOUBLE_EQ(Time::timeScale(), dodgeScale_);
    EXPECT_FALSE(tornado_->IsOfferPending());
}

} // namespace

TEST_F(TornadoTest, TheDodgeTimerWaitsWhileTheVideoIsOnTheScreen) {
    for (RewardedAdResult answer : {RewardedAdResult::Finished, RewardedAdResult::Skipped}) {
        SCOPED_TRACE(answer == RewardedAdResult::Finished ? "watched" : "skipped");
        ResetRun();
        ADManager::ResetForTests();
        Dodging();
        BodyController* body = BodyController::Instance();
        ASSERT_NE(body, nullptr);
        // Dodging() alone does not start this countdown, so it is started by hand; without it
        // there would be no timer for the video to hold.
        body->DecreaseDodgeModeTimer();   // as the dodge's first volley does
        ASSERT_TRUE(body->IsTimerPending());
        const double dodgeSeconds = body->DodgeModeDuration;

        tornado_->Button_Tornado_Clicked();
        EXPECT_TRUE(body->IsDodgeTimerHeld());
        // A timer that kept counting would have run out a second before this wait ends, and the
        // player would have left the dodge.
        Seconds(dodgeSeconds + 1.0);   // a video longer than the whole dodge
        ASSERT_EQ(run_.player->CurrentState(), PlayerState::Dodging) << "the video did not use up the dodge";

        ads_->Answer(answer);
        EXPECT_FALSE(body->IsDodgeTimerHeld());
        if (answer == RewardedAdResult::Finished) {
            EXPECT_TRUE(Tornado::Get().IsTornadoOn()) << "the watched video still finds the player dodging";
            // A tornado has replaced the dodge, so the checks on its remaining seconds apply to
            // the skipped video alone.
            continue;
        }
        // Back to the dodge with the seconds it had left, which then run out as before.
        EXPECT_TRUE(body->IsTimerPending());
        // The tap came right after the timer started, so nearly the whole duration is left. For a
        // dodge of 3 seconds, it must still be pending after 2.5 and be over after 3.5, which
        // rules out both a timer that lost time and one that never resumed.
        Seconds(dodgeSeconds - 0.5);
        EXPECT_TRUE(body->IsTimerPending());
        Seconds(1.0);
        EXPECT_FALSE(body->IsTimerPending()) << "the rest of the dodge ran out";
    }
}

// The shipped screens in the game scene, played as a finger plays them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/util/Enumeration.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Selectable.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/meta/events/CountdownProtectionUI.h"
#include "game/meta/events/QuestEventManager.h"
#include "game/meta/events/RemainingTimePopupUI.h"
#include "game/services/RemoteConfig.h"
#include "game/persistence/UserPrefs.h"
#include "game/ui/HudWidgets.h"
#include "game/ui/MoneyCounters.h"
#include "game/ui/ScriptedAds.h"
#include "game/ui/UIManager.h"

using Tolvar::Utils::UserPrefs;

namespace {

// Fixture for whole-screen tests. Each test stores its level and any remote settings first, loads
// the Game scene, and lets two frames pass so the screens are set up before they are read.
class GameScreensTest : public LevelTesting::LevelFlowTest {
protected:
    void SetUp() override {
        LevelFlowTest::SetUp();
        player_.Uninstall();   // the scene's own player plays
    }
    void TearDown() override {
        // Drops the fixed clock some tests install, so the next test does not run at that date; it
        // happens here so that a test stopped by a failed assert is covered too.
        Engine::SetWallClock(nullptr);
        LevelFlowTest::TearDown();
    }
    static Engine::Button* ButtonNamed(const std::string& name) {
        // Hidden buttons are found as well, so a test can hold one and check that its press is
        // refused. The first match wins, and null means no such button.
        for (Engine::Button* b : Engine::World::Get().FindObjectsOfType<Engine::Button>(true))
            if (b->gameObject()->name() == name) return b;
        return nullptr;
    }
    // A reference that is not set counts as not shown.
    static bool Shown(const Engine::Ref<Engine::View>& v) { return v && v->IsVisible(); }
};

TEST_F(GameScreensTest, TheStartScreenShowsTheLevelAndTheTapStartsTheRun) {
    UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    UIManager* ui = UIManager::Instance();
    ASSERT_NE(ui, nullptr) << "the screens are in the scene";
    EXPECT_TRUE(Shown(ui->View_TapToRun));
    EXPECT_TRUE(Shown(ui->View_GameHUD));
    // The end screens all exist in the scene from the start, so each has to be hidden, not just
    // absent.
    for (const auto* v : {&ui->View_GameFinished, &ui->View_GameOver, &ui->View_GameOverHostage, &ui->View_NewHat,
                          &ui->View_MoneyEarned})
        EXPECT_FALSE(Shown(*v));
    ProgressUpdater* progress = ProgressUpdater::Instance();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->LevelText_GUI->text, "LEVEL 3");
    EXPECT_EQ(progress->Slider->value(), 0.0f);
    EXPECT_FALSE(ui->settingsBGGO->activeSelf()) << "the settings panel starts closed";
    EXPECT_FALSE(Shown(ui->View_BulletsUI));
    ASSERT_NE(UIBulletUpdater::Instance(), nullptr) << "the magazine can be filled before it shows";
    // Twelve bullets give twelve icons even though the magazine's view is still hidden.
    UIBulletUpdater::Instance()->UpdateUIWithBulletCount(12, 0);
    EXPECT_EQ(UIBulletUpdater::Instance()->uiBullets.size(), 12u);

    // The gear opens the panel; its switches keep the player's choice.
    ASSERT_TRUE(ButtonNamed("SettingsButton")->Press());
    EXPECT_TRUE(ui->settingsBGGO->activeSelf());
    // The toggle is found through the manager's own reference to the sound row, not by name.
    Engine::Toggle* sound = ui->butonSoundGO->GetComponentInChildren<Engine::Toggle>();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->isOn());
    ASSERT_TRUE(sound->Press());
    // The press writes to the profile at once; no frame has to pass.
    EXPECT_FALSE(UserPrefs::GetSound());

    Tap();
    EXPECT_EQ(GameManager::Instance()->GetGameState(), GameState::GameRunning) << "a tap on the start screen plays";
    // The state changes with the tap itself, while the screens get half a second to leave.
    Seconds(0.5);
    EXPECT_FALSE(Shown(ui->View_TapToRun));
    EXPECT_FALSE(ui->settingsBGGO->activeSelf());
    EXPECT_FALSE(ui->MarketAndSettings->activeSelf());
}

TEST_F(GameScreensTest, AWinShowsTheLevelsMoneyAndNoThanksPaysItOnceThenTheNextLevel) {
    UserPrefs::SetLevelNo(6, false);
    UserPrefs::IncrementIdleIncomeLevel();
    // Every weapon owned: level 6 has no gift to fill and goes straight to the claims.
    for (const std::string& name : UserPrefs::GetAllWeaponsAsList())
        if (auto gun = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(name)) UserPrefs::AddTo_Inventory_Weapon(*gun);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    Tap();
    UIManager* ui = UIManager::Instance();
    // The money of level 6: the win moves the stored level on to 7, which would pay
    // more, but the level played is still 6; what is shown is what is paid.
    const int money = UserPrefs::CalculateMoneyEarned();
    // With no money, the single and the triple sum would both read +0 and the checks below would
    // prove nothing.
    ASSERT_GT(money, 0);
    // Ends the level as a win without playing it.
    GameManager::Instance()->SetGameEnd(true);
    ASSERT_EQ(UserPrefs::GetLevelNo(), 7);
    EXPECT_EQ(UserPrefs::CalculateMoneyEarned(), money);
    Seconds(0.5);
    ASSERT_TRUE(Shown(ui->View_GameFinished)) << "every weapon owned: straight to the claims";
    EXPECT_EQ(GameFinishCollectionUpdater::Instance()->textCoin->text, "+" + std::to_string(money));
    // The claim offers three times the level's money: 100 would show as +100 on the coin text and
    // +300 here.
    EXPECT_EQ(ui->Text_Claimx3->text, "+" + std::to_string(3 * money));
    Engine::Button* noThanks = ButtonNamed("Button_GameFinished_NoThanks");
    ASSERT_NE(noThanks, nullptr);
    // Half a second after the win the button exists but refuses the press.
    EXPECT_FALSE(noThanks->Press()) << "not yet: the claim is offered first";
    // About 3.6 seconds after the win in all, when no thanks has become available.
    Seconds(3.1);
    // Read right before the press, so the difference is what no thanks pays and nothing earlier.
    const int before = UserPrefs::GetMoney();
    ASSERT_TRUE(noThanks->Press());
    // Gone within the press itself, which leaves no button for a second tap to be paid on.
    EXPECT_FALSE(noThanks->gameObject()->activeSelf());
    Seconds(2.0);
    EXPECT_EQ(UserPrefs::GetMoney(), before + money);
    // Time for the next level to load after the money has been paid.
    Seconds(1.0);
    ASSERT_NE(LevelManager::Instance(), nullptr);
    EXPECT_EQ(LevelManager::Instance()->CurrentLevelNo, 7) << "the next level was loaded";
    // The balance is checked again in the new level: neither the change of scene nor its start may
    // pay a second time.
    EXPECT_EQ(UserPrefs::GetMoney(), before + money);
}

TEST_F(GameScreensTest, TheDodgeCountdownShowsWhileThePlayerDodges) {
    // Switched on before the scene loads, so the screens find it set when they start.
    UserPrefs::SetRemote(Remote::dodge_timer_toggle, true);
    UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    UIManager* ui = UIManager::Instance();
    ASSERT_FALSE(ui->DodgeTimer->activeSelf());
    Tap();
    PlayerController* player = PlayerController::Instance();
    // Plays until the dodge begins, at most 3600 frames, so a level that never gets there fails at
    // the assert.
    for (int frame = 0; frame < 3600 && player->CurrPlayerState.Value() != PlayerState::Dodging; ++frame) Frames(1);
    ASSERT_EQ(player->CurrPlayerState.Value(), PlayerState::Dodging);
    // Read in the same frame in which the dodge was seen; the timer may not lag behind the state.
    EXPECT_TRUE(ui->DodgeTimer->activeSelf());
    EXPECT_FALSE(Shown(ui->View_BulletsUI)) << "no magazine while dodging";
    // The length of the dodge is not fixed here: the text is kept and compared with itself one
    // second later, so a start of 5 must become 4.
    const std::string start = ui->Text_DodgeTimer->text;
    Seconds(1.0);   // one real second, whatever the slow motion
    // Were the dodge already over, the timer's text would no longer be counting and the comparison
    // would mean nothing.
    ASSERT_EQ(player->CurrPlayerState.Value(), PlayerState::Dodging) << "a dodge lasts longer than a second";
    EXPECT_EQ(std::stoi(ui->Text_DodgeTimer->text), std::stoi(start) - 1) << start;
    EXPECT_LT(ui->Image_DodgeTimer->fillAmount, 1.0f);
    // Waits for the dodge to end by itself, with the same cap on frames.
    for (int frame = 0; frame < 3600 && player->CurrPlayerState.Value() == PlayerState::Dodging; ++frame) Frames(1);
    EXPECT_FALSE(ui->DodgeTimer->activeSelf()) << "gone with the dodge";
}

TEST_F(GameScreensTest, ShootingShowsTheMagazineAndTheAssistRingRunningHidesThem) {
    UserPrefs::SetRemote(Remote::shoot_tutorial_active, true);
    UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    Tap();
    UIManager* ui = UIManager::Instance();
    PlayerController* player = PlayerController::Instance();
    // The state is set by hand, idle and then shooting, so the test need not survive a dodge to
    // reach the guns.
    player->SetPlayerIdle();
    player->SetPlayerShooting();
    Seconds(0.5);
    ASSERT_EQ(player->CurrPlayerState.Value(), PlayerState::Shooting);
    EXPECT_TRUE(Shown(ui->View_BulletsUI));
    EXPECT_TRUE(ui->ShootAssistRing->activeSelf());
    EXPECT_FALSE(ui->DodgeTimer->activeSelf());
    // The count is given directly, so the text is checked without firing a shot.
    ui->UpdateAmmoCount(11);
    EXPECT_EQ(ui->TextAmmo->text, "11");

    player->SetPlayerRunning();
    // No frame runs after the change to running, so magazine and ring have to go within that call.
    EXPECT_FALSE(Shown(ui->View_BulletsUI));
    EXPECT_FALSE(ui->ShootAssistRing->activeSelf());
}

TEST_F(GameScreensTest, ADeathOffersTenRealSecondsOfSecondChanceEvenInSlowMotionThenTryAgainReplaysTheLevel) {
    UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    Tap();
    // A player who never drags is hit by the first bullets.
    for (int frame = 0; frame < 3600 && GameManager::Instance()->GetGameState() == GameState::GameRunning; ++frame)
        Frames(1);
    // The loop also ends after 3600 frames; this tells a death from a player who was never hit.
    ASSERT_EQ(GameManager::Instance()->GetGameState(), GameState::GameFailed);
    UIManager* ui = UIManager::Instance();
    // The fail screen is read one frame after the death.
    Frames(1);
    ASSERT_TRUE(Shown(ui->View_GameOver));
    EXPECT_FALSE(Shown(ui->View_GameFinished));
    auto* chance = ui->View_GameOver->GetComponent<CountdownProtectionUI>();
    ASSERT_NE(chance, nullptr) << "the second chance sits on the fail screen";
    EXPECT_EQ(chance->Text_Countdown->text, "10");
    EXPECT_TRUE(ButtonNamed("SecondChance")->gameObject()->activeInHierarchy());
    // The button can be found, but its press is refused while the second chance is open.
    EXPECT_FALSE(ButtonNamed("TryAgain")->Press()) << "only the second chance and no thanks at first";

    // The countdown is real time: slow motion as deep as the tornado's does not stretch it.
    Engine::Time::SetTimeScale(0.0001);
    // Five real seconds are only 0.0005 seconds of game time at this scale, so a countdown in game
    // time would still read 10.
    Seconds(5.0);
    EXPECT_EQ(chance->Text_Countdown->text, "5");
    // Five of ten seconds left, so the ring is half full.
    EXPECT_FLOAT_EQ(chance->FillImage->fillAmount, 0.5f);
    // Ten seconds in all: the offer is over, and the timer and both of its buttons are gone.
    Seconds(5.0);
    EXPECT_FALSE(chance->Timer->activeSelf());
    EXPECT_FALSE(chance->Button_GetProtection->activeSelf());
    EXPECT_FALSE(chance->Button_NoThanks->activeSelf());
    // Normal speed again before the replay, so the reload and whatever follows do not run in slow
    // motion.
    Engine::Time::SetTimeScale(1.0);

    // A Ref turns empty when its object is destroyed, which a plain pointer could not show; that
    // is how the reload is detected.
    Engine::Ref<UIManager> before(ui);
    ASSERT_TRUE(ButtonNamed("TryAgain")->Press());
    // The result is ignored on purpose; what counts is that one replay and one LevelFailed event
    // come out of two taps.
    ButtonNamed("TryAgain")->Press();   // a second tap in the same frame
    Frames(2);
    EXPECT_FALSE(before) << "the scene was loaded afresh";
    EXPECT_EQ(LevelManager::Instance()->CurrentLevelNo, 3);
    EXPECT_EQ(EventsNamed("LevelFailed").size(), 1u);
}

TEST_F(GameScreensTest, ASecondChanceWatchedRevivesThePlayerInTheLevelASkippedOneLeavesOnlyTryAgain) {
    auto ads = std::make_shared<ScriptedAds>();
    // Installed before the scenes load and used for both passes, so the test itself decides how
    // each video ends.
    InstallScriptedAds(ads);
    // The watched video comes first; the second pass relies on the one event it leaves behind.
    for (const RewardedAdResult answer : {RewardedAdResult::Finished, RewardedAdResult::Skipped}) {
        SCOPED_TRACE(std::string(Tolvar::Core::EnumName(answer)));
        UserPrefs::SetLevelNo(3, false);
        ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
        Frames(2);
        Tap();
        for (int frame = 0; frame < 3600 && GameManager::Instance()->GetGameState() == GameState::GameRunning; ++frame)
            Frames(1);
        ASSERT_EQ(GameManager::Instance()->GetGameState(), GameState::GameFailed);
        UIManager* ui = UIManager::Instance();
        Frames(1);
        ASSERT_TRUE(Shown(ui->View_GameOver));
        // The ads object counts over both passes, so the check is for one more than before, not
        // for a fixed number.
        const int videos = ads->rewardedShown;
        ASSERT_TRUE(ButtonNamed("SecondChance")->Press());
        EXPECT_EQ(ads->rewardedShown, videos + 1);
        // The press only shows the video; nothing is decided until this answer arrives.
        ads->Answer(answer);
        Seconds(1.0);
        // Fetched after the answer, so it is the player as the revival or the refusal left it.
        const PlayerController* player = PlayerController::Instance();
        ASSERT_NE(player, nullptr);
        if (answer == RewardedAdResult::Finished) {
            // Revived in place: the fail screen gives way to the HUD and the same run goes on,
            // with the player protected.
            EXPECT_FALSE(Shown(ui->View_GameOver));
            EXPECT_TRUE(Shown(ui->View_GameHUD));
            EXPECT_EQ(GameManager::Instance()->GetGameState(), GameState::GameRunning) << "the level goes on";
            EXPECT_TRUE(player->isPlayerProtected);
            EXPECT_EQ(EventsNamed("secondchance_rewarded").size(), 1u);
        } else {
            // Skipped: the fail screen stays without protection, and the second chance is not
            // offered again.
            EXPECT_TRUE(Shown(ui->View_GameOver));
            EXPECT_FALSE(player->isPlayerProtected);
            EXPECT_TRUE(ButtonNamed("TryAgain")->gameObject()->activeInHierarchy());
            EXPECT_FALSE(ButtonNamed("SecondChance")->gameObject()->activeInHierarchy());
            // Still the one event from the first pass; a reward for the skipped video would make
            // it two.
            EXPECT_EQ(EventsNamed("secondchance_rewarded").size(), 1u) << "nothing more for a skipped video";
        }
    }
    UninstallScriptedAds();
}

/// Thursday 31 December 2026, noon, on a clock whose local time is UTC.
std::shared_ptr<Engine::ManualWallClock> ThursdayNoon() {
    // Minutes and seconds are left unset, so the countdowns in these tests start from the full
    // hour.
    Engine::DateTime t;
    t.year = 2026, t.month = 12, t.day = 31, t.hour = 12;
    auto wall = std::make_shared<Engine::ManualWallClock>(Engine::FromDateTime(t), 0);
    // Installed for the whole engine until TearDown removes it, so tests call this before they
    // load a scene.
    Engine::SetWallClock(wall);
    return wall;
}

Engine::View* ViewNamed(const std::string& name) {
    // Hidden views are included, since the tests also ask for popups that have not opened; null
    // means the scene has no view of that name.
    for (Engine::View* v : Engine::World::Get().FindObjectsOfType<Engine::View>(true))
        if (v->gameObject()->name() == name) return v;
    return nullptr;
}

TEST_F(GameScreensTest, TheQuestWelcomeGreetsAPlayerReachingItsLevelAndItsJoinGivesBulletsAndStartsTheRun) {
    const auto wall = ThursdayNoon();
    RemoteConfig::GetInstance().LoadFromText(
        R"({"quest_event_feature": 1, "quest_event_welcomepopup": 1, "quest_event_unlocks_at": 3})", "test");
    UserPrefs::SetLevelNo(3, false);
    // Level 3 reached in this launch, not at its start: its second scene.
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    // Level and settings already fit, so the popup stays away only because this is the launch's
    // first scene.
    EXPECT_FALSE(ViewNamed("View_QuestWelcome")->IsVisible()) << "not at the start of a launch";
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    // Looked up anew, because the second load replaced the objects of the first.
    Engine::View* welcome = ViewNamed("View_QuestWelcome");
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(welcome->IsVisible());
    const auto* ui = welcome->GetComponent<PopUpQuestWelcomeUI>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->Text_CurrentQuest->text, "WELCOME TO\nDODGE CHAMPION");
    EXPECT_EQ(ui->Text_GrandPrize->text, "100000");
    // From Thursday noon, 48 hours lead to Saturday 2 January, noon.
    EXPECT_EQ(ui->Text_Countdown->text, "48:00:00") << "to Saturday's quest";
    Seconds(2.0);
    EXPECT_EQ(ui->Text_Countdown->text, "47:59:58");

    ASSERT_TRUE(ButtonNamed("Button_QuestWelcomeJoin")->Press());
    // One press does three things, checked without a frame in between: the run starts, the
    // unlimited bullets begin, and the start is logged as coming from the welcome.
    EXPECT_EQ(GameManager::Instance()->GetGameState(), GameState::GameRunning);
    EXPECT_TRUE(QuestEvent::Get().IsUnlimitedBulletActive()) << "the welcome's 30 seconds";
    EXPECT_EQ(EventsNamed("level_started_welcomepopup").size(), 1u);
    // The view is given half a second to close, though the run has already begun.
    Seconds(0.5);
    EXPECT_FALSE(welcome->IsVisible());
}

TEST_F(GameScreensTest, TheClosedMatrixEventsButtonTellsHowLongUntilItOpens) {
    const auto wall = ThursdayNoon();
    RemoteConfig::GetInstance().LoadFromText(R"({"matrix_event_feature": true})", "test");
    Engine::DateTime saturday;
    // No hour is set, so the opening is Saturday at midnight, 36 hours after Thursday noon.
    saturday.year = 2027, saturday.month = 1, saturday.day = 2;
    UserPrefs::SetMatrixModeIsAvailable(false, saturday);
    UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    // The button takes the press although the event is closed, and answers with a popup.
    ASSERT_TRUE(ButtonNamed("MatrixModeButton")->Press());
    Frames(1);
    Engine::View* popup = ViewNamed("PopupEventNotExist");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsVisible());
    const auto* remaining = popup->GetComponentInChildren<RemainingTimePopupUI>();
    ASSERT_NE(remaining, nullptr);
    // 36 hours are split into one day and 12 hours, with no minutes left over.
    EXPECT_EQ(remaining->Text_RemainingTime->text, "1D 12H 0M");
}

// The events' buttons belong to the start screen: left over the level, a press meant for
// the aim landed on the Matrix event's button and the gun never fired.
TEST_F(GameScreensTest, TheEventsButtonsLeaveWithTheStartScreen) {
    const auto wall = ThursdayNoon();
    RemoteConfig::GetInstance().LoadFromText(R"({"matrix_event_feature": true, "quest_event_feature": 1})", "test");
    UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    // The same pointer is used after the tap, since starting the run does not load a new scene.
    Engine::Button* matrix = ButtonNamed("MatrixModeButton");
    ASSERT_NE(matrix, nullptr);
    // Makes sure the button was there first; otherwise its absence after the tap would prove
    // nothing.
    ASSERT_TRUE(matrix->gameObject()->activeInHierarchy()) << "offered on the start screen";
    Tap();
    ASSERT_EQ(GameManager::Instance()->GetGameState(), GameState::GameRunning);
    Seconds(0.5);
    EXPECT_FALSE(matrix->gameObject()->activeInHierarchy());
    // Being out of sight is not enough: the press itself has to be refused.
    EXPECT_FALSE(matrix->Press()) << "nothing of the event can be opened mid-level";
}

TEST_F(GameScreensTest, TheQuestBarOpensTheQuestsInfoWhoseJoinStartsTheRun) {
    const auto wall = ThursdayNoon();
    RemoteConfig::GetInstance().LoadFromText(R"({"quest_event_feature": 1})", "test");
    UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    // The quest bar's own view carries the button, so it is found by the view's name.
    ASSERT_TRUE(ButtonNamed("View_QuestEvent")->Press());
    Engine::View* info = ViewNamed("View_QuestInfo");
    // The pointer is tested first, so a missing view fails the assert instead of crashing it.
    ASSERT_TRUE(info && info->IsVisible());
    EXPECT_EQ(QuestEventManager::Instance()->Text_InfoObjective->text, "Dodge bullets to win prizes!");
    // Despite its name, this button starts the run as well as leaving the info.
    ASSERT_TRUE(ButtonNamed("Button_QuestInfoClose")->Press());
    EXPECT_EQ(GameManager::Instance()->GetGameState(), GameState::GameRunning);
    // Logged under another name than the welcome's join, so the two ways into a level can be told
    // apart.
    EXPECT_EQ(EventsNamed("level_started_infopopup").size(), 1u);
}

} // namespace

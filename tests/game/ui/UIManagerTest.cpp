/*
 * Checks which screens a level shows and what their buttons pay, on a UIManager whose views and
 * objects are built in code. A test sets remote values first, calls Scene for a running set of
 * flow, ads and screens, then ends the level through the GameManager or calls a button's method
 * directly. The scripted ad network holds its answer until the test gives it, so double taps, late
 * taps and repeated reports can be placed in an exact order. Results are read from the views, the
 * stored profile and the recorded events.
 */
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/util/EnumNames.h"
#include "core/util/Enumeration.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Selectable.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/ads/AdMediation.h"
#include "game/ui/EnemyFreezeFeatureUI.h"
#include "game/ui/GiftUnlock.h"
#include "game/ui/NoThanksUI.h"
#include "game/ui/ScriptedAds.h"

using Tolvar::Utils::UserPrefs;

namespace {

/// The screens of one level, built in code: every view the manager names, hidden,
/// and the objects its operations switch.
class ScreensTest : public LevelTesting::LevelFlowTest {
protected:
    void SetUp() override {
        LevelFlowTest::SetUp();
        // The test keeps its own share of the network it hands to the game, to count the videos
        // shown and to answer them.
        ads_ = std::make_shared<ScriptedAds>();
        InstallScriptedAds(ads_);
        Engine::Time::SetTimeScale(1.0);
    }
    // Undoes the set-up from the inside out: the run is reset while the scripted network is still
    // installed, then the network and the time scale go, and the base fixture comes last.
    void TearDown() override {
        ResetRun();
        UninstallScriptedAds();
        Engine::Time::SetTimeScale(1.0);
        LevelFlowTest::TearDown();
    }

    /// A level of one checkpoint played as `levelNo`, its flow, the ad manager
    /// and the screens; the first frame has run (the screens have started).
    UIManager* Scene(int levelNo, bool matrix = false, int enemies = 1) {
        // May be called several times in one test, so it clears the previous run first. The
        // counters in ads_ and the recorded events are not cleared here; a loop that counts them
        // anew has to reset them itself.
        ResetRun();
        player_.Install();
        ADManager::ResetForTests();
        // The result is dropped on purpose: the call makes sure an ad manager exists before the
        // flow and the screens are built.
        ADManager::Instance();
        LevelTesting::BuiltLevel built = BuildLevel({enemies});
        built_ = built;
        LevelManager* lm = StandInManager(built.level);
        lm->CurrentLevelNo = levelNo;
        gm_.Reset(MakeManager());
        // The mode is set before any frame runs, so the flow and the screens already start in the
        // event.
        gm_->IsMatrixModeOn = matrix;

        Engine::GameObject* root = Engine::GameObject::Create("Screens");
        // The root sleeps while its parts are added; otherwise the manager would wake with its
        // references still empty. Activating the root below wakes everything at once.
        root->SetActive(false);
        UIManager* ui = root->AddComponent<UIManager>();
        auto view = [&](const char* name) {
            Engine::GameObject* o = Engine::GameObject::Create(name, root->transform());
            o->SetActive(false);
            return Engine::Ref<Engine::View>(o->AddComponent<Engine::View>());
        };
        // Makes a hidden object under the given parent, or directly under the screens' root when
        // none is given.
        auto object = [&](const char* name, Engine::GameObject* parent = nullptr) {
            Engine::GameObject* o = Engine::GameObject::Create(name, (parent ? parent : root)->transform());
            o->SetActive(false);
            return Engine::Ref<Engine::GameObject>(o);
        };
        ui->View_TapToRun = view("View_TapToRun");
        ui->View_IncrementalIdle = view("View_IncrementalIdle");
        ui->View_GameHUD = view("View_GameHUD");
        ui->View_BulletsUI = view("View_BulletsUI");
        ui->View_GameFinished = view("View_GameFinished");
        ui->View_GameOver = view("View_GameOver");
        ui->View_GameOverHostage = view("View_GameOverHostage");
        ui->View_GiftOpen = view("View_GiftOpen");
        ui->View_CharacterNew = view("View_CharacterNew");
        ui->View_NewHat = view("View_NewHat");
        ui->View_MoneyEarned = view("View_MoneyEarned");
        ui->View_Market = view("View_Market");
        ui->View_StoreLanding = view("View_StoreLanding");
        noThanks_.Reset(ui->View_GameFinished->gameObject()->AddComponent<NoThanksUI>());
        ui->View_CharacterNew->gameObject()->AddComponent<PlayerUnlockUI>();
        Engine::Ref<Engine::GameObject> container = object("DeathMachineGunContainer");
        container->SetActive(true);
        ui->DeathMachineGun = object("DeathMachineGun", container.Get());
        // This container stays inactive. The tests read activeSelf, which reports the object's own
        // switch whatever its parents do.
        ui->DeathMachineGun_NewStore = object("DeathMachineGun_NewStore", object("NewStoreContainer").Get());
        ui->settingsBGGO = object("Settings");
        ui->butonSoundGO = object("Sound");
        ui->butonVibrationGO = object("Vibration");
        ui->settingsButonMini = true;   // the scene starts with the panel closed
        ui->GoAmmoReloadButton = object("Reload");
        ui->GoAmmoReloadShinyButton = object("ReloadShiny");
        ui->Button_GameFinished_Claim = object("Claim");
        ui->Button_GameFinished_NoThanks = object("NoThanks");
        ui->Button_GameFinished_NextLevel = object("NextLevel");
        ui->NormalClaim = object("NormalClaim");
        noThanks_->NoThanksButton = ui->Button_GameFinished_NoThanks;
        root->SetActive(true);
        Frames(2);   // the screens and the flow start
        return ui;
    }

    /// A new player: nothing owned, nothing stored.
    void FreshProfile() const {
        // The loaded profile is dropped before both files are deleted, so the next read starts
        // from nothing stored.
        LocalPrefs::Unload();
        std::filesystem::remove(PlainPath());
        std::filesystem::remove(EncPath());
    }
    // An unset reference counts as not shown.
    bool Shown(const Engine::Ref<Engine::View>& v) const { return v && v->IsVisible(); }
    // Ends the level the way a victory does: first the run stops, then the end is reported as a
    // success, which starts the success sequence.
    void Win() {
        gm_->SetGameRunning(false);
        gm_->SetGameEnd(true);
    }
    int Count(const std::string& event) const { return static_cast<int>(EventsNamed(event).size()); }

    // Turns each catalogue name into its enum value and adds it. A name without a value is
    // skipped, which the check at the end would reveal. A failed ASSERT leaves only this helper;
    // the calling test runs on.
    static void OwnAllWeapons() {
        for (const std::string& name : UserPrefs::GetAllWeaponsAsList())
            if (auto gun = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(name)) UserPrefs::AddTo_Inventory_Weapon(*gun);
        ASSERT_TRUE(UserPrefs::IsAllWeaponsUnlocked());
    }
    static void OwnAllSkins() {
        // The catalogue of characters is written over the inventory as a whole, so whatever was
        // owned before does not matter.
        UserPrefs::Set_Inventory_PlayerSkin(UserPrefs::GetAllChars());
        ASSERT_TRUE(UserPrefs::IsAllSkinsUnlocked());
    }
    // Moves the unlock order on until no hat is offered any more; it ends because the order runs
    // out at HatType::None.
    static void NoHatLeft() {
        while (UserPrefs::GetUnlockableHat() != HatType::None) UserPrefs::IncreaseHatUnlockOrder();
    }

    std::shared_ptr<ScriptedAds> ads_;
    Engine::Ref<GameManager> gm_;
    // Kept from the last Scene so that a test can reach the enemies, listed by checkpoint.
    LevelTesting::BuiltLevel built_;
    Engine::Ref<NoThanksUI> noThanks_;
};

TEST_F(ScreensTest, TheSuccessSequenceFollowsTheLevelNumberAndWhatIsOwned) {
    // The values are also indices into the views array below, so both must keep the same order.
    enum Which { GiftOpen, CharacterNew, MoneyEarned, NewHat, GameFinished };
    struct Case {
        int level;
        bool owned;   // every weapon (6, 14), every skin (8, 13), no hat left (10)
        Which shown;
        double after;   // seconds before it shows
    };
    // Levels 6 and 14 offer a gift, 8 and 13 a character, 10 a hat. With nothing left to give, 6,
    // 10 and 14 go straight to the success screen, while 8 and 13 offer money instead.
    const Case cases[] = {
        {6, false, GiftOpen, 0.5},      {6, true, GameFinished, 0},  {8, false, CharacterNew, 1.5},
        {8, true, MoneyEarned, 0},      {10, false, NewHat, 0},      {10, true, GameFinished, 0},
        {13, false, CharacterNew, 1.5}, {13, true, MoneyEarned, 0},  {14, false, GiftOpen, 0.5},
        {14, true, GameFinished, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.owned ? " owned" : " not owned"));
        FreshProfile();
        // Each level gets just the ownership that decides its own branch, and gets it before the
        // screens are built.
        if (c.owned && (c.level == 6 || c.level == 14)) OwnAllWeapons();
        if (c.owned && (c.level == 8 || c.level == 13)) OwnAllSkins();
        if (c.owned && c.level == 10) NoHatLeft();
        UIManager* ui = Scene(c.level);
        const Engine::Ref<Engine::View>* views[] = {&ui->View_GiftOpen, &ui->View_CharacterNew, &ui->View_MoneyEarned,
                                                    &ui->View_NewHat, &ui->View_GameFinished};
        Win();
        // A case with no delay runs no time at all: its view must be up as soon as Win returns.
        if (c.after > 0) {
            // The delay is tested from both sides: for 1.5 s the view is still hidden at 1.4 s and
            // shown at 1.6 s.
            Seconds(c.after - 0.1);
            EXPECT_FALSE(Shown(*views[c.shown])) << "not before " << c.after << " s";
            Seconds(0.2);
        }
        // Goes through all five views, so a second one left open beside the expected one fails
        // too.
        for (int w = GiftOpen; w <= GameFinished; ++w)
            EXPECT_EQ(Shown(*views[w]), w == c.shown) << "view " << w;
        EXPECT_FALSE(Shown(ui->View_GameOver));
    }
}

TEST_F(ScreensTest, TheUpgradeLandingFollowsTheStartLevelTheIntervalAndTheCaps) {
    struct Case {
        int start, interval;
        std::vector<int> allowed;   // among levels 1..12
    };
    // A level is allowed when its distance from the start is not negative and is a multiple of the
    // interval. For start 5 and interval 2, level 7 is 2 away and passes, 6 is 1 away and does
    // not, and 4 lies before the start. Interval 0 leaves the start level alone, and -1 allows
    // every level from the start on.
    const Case cases[] = {
        {1, 3, {1, 4, 7, 10}},
        {1, 0, {1}},
        {1, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {5, 2, {5, 7, 9, 11}},
        // Remote extremes: the distance from the start is taken without overflow.
        {INT_MIN, 3, {1, 4, 7, 10}},   // 1 - INT_MIN = 2^31 + 1, a multiple of 3
        {INT_MIN, INT_MIN, {}},
        {INT_MIN, 2, {2, 4, 6, 8, 10, 12}},
        {INT_MAX, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " interval " + std::to_string(c.interval));
        std::vector<int> allowed;
        for (int level = 1; level <= 12; ++level)
            if (UIManager::IsLandingAllowed(level, c.start, c.interval, false)) allowed.push_back(level);
        EXPECT_EQ(allowed, c.allowed);
        // The start level is at distance 0 from itself, so it is the event flag that has to refuse
        // it here.
        EXPECT_FALSE(UIManager::IsLandingAllowed(c.start, c.start, c.interval, true)) << "never in the Matrix event";
    }

    // The live defaults (start 1, interval 3), then each upgrade track at its cap.
    UIManager* ui = Scene(4);
    // Level 4 is 4 - 1 = 3 past the default start, exactly one interval, so the schedule lets the
    // landing through and the caps below are what can stop it.
    EXPECT_TRUE(ui->isLandingOk());
    EXPECT_FALSE(ui->isStoreLandingActive()) << "upgrade_land_feature is off by default";
    // Carries one upgrade track as functions, so that the same climb to the cap runs for all
    // three.
    struct Cap {
        const char* track;
        std::function<void()> raise;
        std::function<int()> level, total;
    };
    const Cap caps[] = {
        {"ammo", UserPrefs::IncrementIdleAmmoLevel, UserPrefs::GetIdleAmmoLevel, UserPrefs::GetEconomy_Ammo_TotalLevel},
        {"dodge", UserPrefs::IncrementIdleDodgeTimeLevel, UserPrefs::GetIdleDodgeTimeLevel,
         UserPrefs::GetEconomy_Dodge_TotalLevel},
        {"damage (bounded by the income total)", UserPrefs::IncrementIdleDamageLevel, UserPrefs::GetIdleDamageLevel,
         UserPrefs::GetEconomy_Income_TotalLevel},
    };
    for (const Cap& cap : caps) {
        SCOPED_TRACE(cap.track);
        // Every track starts from an empty profile; a track still at its cap from the previous
        // round would refuse the landing by itself. The screens are not rebuilt, so isLandingOk
        // has to read the levels at each call.
        FreshProfile();
        while (cap.level() < cap.total() - 1) cap.raise();
        EXPECT_TRUE(ui->isLandingOk()) << "one step below the cap";
        // One raise takes the level from total - 1 to total, which is enough to end the landing
        // although the other tracks are still low.
        cap.raise();
        EXPECT_FALSE(ui->isLandingOk()) << "at the cap";
    }
}

TEST_F(ScreensTest, LevelOneNeverShowsTheUpgradeButtons) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        UIManager* ui = Scene(level);
        if (level == 1) {
            EXPECT_FALSE(Shown(ui->View_IncrementalIdle)) << "at the start";
        }
        // Switched off first, so that the result of the next call does not depend on what the
        // start had shown.
        ui->Toggle_IncrementalIdle(false);
        ui->Toggle_IncrementalIdle(true);
        EXPECT_EQ(Shown(ui->View_IncrementalIdle), level != 1) << "asked for";
        ui->OpenMarket();
        EXPECT_FALSE(Shown(ui->View_IncrementalIdle));
        EXPECT_TRUE(Shown(ui->View_Market));
        // Closing the market asks for the upgrade buttons again, which must pass the same level 1
        // rule as a direct request.
        ui->CloseMarket();
        EXPECT_EQ(Shown(ui->View_IncrementalIdle), level != 1) << "back from the market";
        EXPECT_TRUE(Shown(ui->View_GameHUD));
    }
}

TEST_F(ScreensTest, TheMatrixEventShowsNeitherTheSuccessSequenceNorTheFailScreens) {
    for (bool success : {true, false}) {
        SCOPED_TRACE(success ? "success" : "failure");
        UIManager* ui = Scene(5, true);
        gm_->SetGameRunning(false);
        // The second argument marks a failure caused by a shot hostage, so the failing round would
        // bring up the hostage screen outside the event.
        gm_->SetGameEnd(success, !success);
        // Two seconds outlast the longest delay of the success sequence, 1.5 s, so a view that was
        // merely late would be caught.
        Seconds(2.0);
        for (const auto* v : {&ui->View_GiftOpen, &ui->View_CharacterNew, &ui->View_MoneyEarned, &ui->View_NewHat,
                              &ui->View_GameFinished, &ui->View_GameOver, &ui->View_GameOverHostage})
            EXPECT_FALSE(Shown(*v)) << (*v)->gameObject()->name();
    }
    // Outside the event a failure by a shot hostage shows its own screen.
    UIManager* ui = Scene(5);
    gm_->SetGameRunning(false);
    gm_->SetGameEnd(false, true);
    EXPECT_TRUE(Shown(ui->View_GameOverHostage));
    EXPECT_FALSE(Shown(ui->View_GameOver));
}

TEST_F(ScreensTest, TwoTapsOnTheDeathMachineGunOfferOpenOneAdAndPayOnce) {
    UserPrefs::SetRemote(Remote::rewarded_death_machine_gun, true);
    UIManager* ui = Scene(3);
    ASSERT_TRUE(ui->DeathMachineGun->activeSelf()) << "the remote switch shows the offer";
    // Both taps come before the network has answered, so the second one meets a video that is
    // still open.
    ui->DeathMachineGunClicked();
    ui->DeathMachineGunClicked();
    EXPECT_EQ(ads_->rewardedShown, 1);

    ads_->Answer(RewardedAdResult::Finished);
    ads_->Answer(RewardedAdResult::Finished);   // a second report of the same video
    EXPECT_TRUE(UserPrefs::GetDeathMachineGun());
    EXPECT_FALSE(ui->DeathMachineGun->activeSelf());
    // The same offer stands in two places, and one payment has to take down both.
    EXPECT_FALSE(ui->DeathMachineGun_NewStore->activeSelf());
    EXPECT_EQ(Count("death_machinegun_rewarded"), 1);

    Seconds(1.0);   // the guard is released, but the offer is paid
    ui->DeathMachineGunClicked();
    EXPECT_EQ(ads_->rewardedShown, 1);
}

TEST_F(ScreensTest, ASkippedDeathMachineGunVideoCanBeTriedAgainAfterHalfASecond) {
    UserPrefs::SetRemote(Remote::rewarded_death_machine_gun, true);
    UIManager* ui = Scene(3);
    ui->DeathMachineGunClicked();
    // A skipped video pays nothing and leaves the offer up. The tap that follows comes in the same
    // instant and is still held back by the guard of the first one.
    ads_->Answer(RewardedAdResult::Skipped);
    ui->DeathMachineGunClicked();
    EXPECT_EQ(ads_->rewardedShown, 1) << "within 0.5 s of the tap";
    // 0.6 s is past the half second of the guard, so this tap may open a second video.
    Seconds(0.6);
    ui->DeathMachineGunClicked();
    EXPECT_EQ(ads_->rewardedShown, 2);
    EXPECT_FALSE(UserPrefs::GetDeathMachineGun());
}

TEST_F(ScreensTest, TheReloadButtonIsReportedOnceWhenItComesUp) {
    UserPrefs::SetRemote(Remote::reload_feature, 2);
    UIManager* ui = Scene(3);
    ui->Toggle_AmmoReloadButton(true);
    // Asking for a button that is already up is not a new appearance and must not be reported
    // again.
    ui->Toggle_AmmoReloadButton(true);
    EXPECT_TRUE(ui->GoAmmoReloadShinyButton->activeSelf());
    EXPECT_FALSE(ui->GoAmmoReloadButton->activeSelf()) << "mode 2 is the shiny button";
    const auto appeared = EventsNamed("reload_appeared");
    ASSERT_EQ(appeared.size(), 1u);
    EXPECT_EQ(appeared[0].level, 3);

    // Hiding the button ends its appearance, so showing it again is reported as a second one.
    ui->Toggle_AmmoReloadButton(false);
    ui->Toggle_AmmoReloadButton(true);
    EXPECT_EQ(Count("reload_appeared"), 2) << "it came up again";

    // One offer per appearance: two taps, one video, one reload.
    ui->GetMoreAmmo();
    ui->GetMoreAmmo();
    EXPECT_EQ(ads_->rewardedShown, 1);
    // The paid reload takes the button down. The tap a second later is past any short guard and is
    // refused because the offer itself is gone.
    ads_->Answer(RewardedAdResult::Finished);
    Seconds(1.0);
    ui->GetMoreAmmo();
    EXPECT_EQ(ads_->rewardedShown, 1) << "the button went with the reload";
    EXPECT_EQ(Count("reload_rw_clicked"), 1);
    EXPECT_FALSE(ui->GoAmmoReloadShinyButton->activeSelf());

    // Mode 0 has no reload button. The mode is set before a new Scene, as the screens read it when
    // they start.
    UserPrefs::SetRemote(Remote::reload_feature, 0);
    UIManager* none = Scene(3);
    // Drops the events of the first half, so the count of 0 below speaks for this mode alone.
    Quillon::ClearRecorded();
    none->Toggle_AmmoReloadButton(true);
    EXPECT_FALSE(none->GoAmmoReloadButton->activeSelf());
    EXPECT_FALSE(none->GoAmmoReloadShinyButton->activeSelf());
    EXPECT_EQ(Count("reload_appeared"), 0);
}

TEST_F(ScreensTest, TheSettingsPanelClosesAfterThreeRealSecondsInSlowMotion) {
    UIManager* ui = Scene(3);
    ASSERT_FALSE(ui->settingsBGGO->activeSelf()) << "the start toggle closed the panel the scene left open";
    ui->Toggle_SettingsButton();
    EXPECT_TRUE(ui->settingsBGGO->activeSelf());
    EXPECT_TRUE(ui->butonSoundGO->activeSelf());
    // At scale 0.05 three real seconds are 0.15 s of game time; a close timed in game time would
    // take a whole minute. The panel is looked at after 2.9 s and again after 3.1 s.
    gm_->ToggleSlowMotion(true, 0.05f);
    Seconds(2.9);
    EXPECT_TRUE(ui->settingsBGGO->activeSelf());
    Seconds(0.2);
    EXPECT_FALSE(ui->settingsBGGO->activeSelf());
    EXPECT_FALSE(ui->butonVibrationGO->activeSelf());
    EXPECT_FALSE(ui->settingsButonMini);

    // Closing it by hand drops the pending close: a new opening gets its full 3 s.
    ui->Toggle_SettingsButton();
    Seconds(2.0);
    // Closes and reopens 2 s after the first opening. Had the first close stayed pending it would
    // strike 1 s from now, and the panel would be gone at the check 2 s later. The new one is due
    // after 3 s, so 3.1 s finds it closed.
    ui->Toggle_SettingsButton();
    ui->Toggle_SettingsButton();
    Seconds(2.0);
    EXPECT_TRUE(ui->settingsBGGO->activeSelf());
    Seconds(1.1);
    EXPECT_FALSE(ui->settingsBGGO->activeSelf());
}

TEST_F(ScreensTest, BonusMoneyIsPaidOnceUnderADoubleTap) {
    // With every skin owned, level 8 has no character to give and offers the bonus money instead.
    OwnAllSkins();
    UIManager* ui = Scene(8);
    Win();
    ASSERT_TRUE(Shown(ui->View_MoneyEarned));
    const int before = UserPrefs::GetMoney();
    ui->EarnedMoney_TakeIt();
    ui->EarnedMoney_TakeIt();
    EXPECT_EQ(ads_->rewardedShown, 1);
    ads_->Answer(RewardedAdResult::Finished);
    // The network reports the same video twice, and the two taps after it come too late; the
    // balance may still grow by 5000 just once.
    ads_->Answer(RewardedAdResult::Finished);
    ui->EarnedMoney_TakeIt();
    ui->EarnedMoney_NoThanks();
    EXPECT_EQ(ads_->rewardedShown, 1);
    EXPECT_EQ(UserPrefs::GetMoney(), before + 5000);
    EXPECT_EQ(Count("bonusmoney_rewarded"), 1);

    // The view goes half a second later, and its end leads on to the success screen.
    Seconds(1.5);
    EXPECT_FALSE(Shown(ui->View_MoneyEarned));
    // The end of the hide animation is reported by hand here, as no animation calls it in this
    // scene.
    ui->Event_MoneyEarned_Hide_Finished();
    Seconds(1.0);
    EXPECT_TRUE(Shown(ui->View_GiftOpen) || Shown(ui->View_GameFinished));
}

TEST_F(ScreensTest, TheNewHatIsGivenOnceAndTheUnlockOrderMovesOnOnce) {
    UIManager* ui = Scene(10);
    // The hat and the order are noted before the win, because taking the offer moves the order on
    // to another hat.
    const HatType hat = UserPrefs::GetUnlockableHat();
    ASSERT_NE(hat, HatType::None);
    const int order = UserPrefs::GetHatUnlockOrder();
    Win();
    ASSERT_TRUE(Shown(ui->View_NewHat));
    ui->NewHat_TakeIt();
    ui->NewHat_TakeIt();
    EXPECT_EQ(ads_->rewardedShown, 1);
    ads_->Answer(RewardedAdResult::Finished);
    ui->NewHat_NoThanks();   // a late tap on the button under the video
    EXPECT_EQ(UserPrefs::GetPlayerHat(), hat);
    EXPECT_TRUE(UserPrefs::IsHatInInventory(std::string(Tolvar::Core::EnumName(hat))));
    EXPECT_EQ(UserPrefs::GetHatUnlockOrder(), order + 1);
    EXPECT_EQ(Count("hat_rewarded"), 1);
    EXPECT_FALSE(Shown(ui->View_NewHat));
    EXPECT_TRUE(Shown(ui->View_GameFinished));
    Seconds(1.0);
    ui->NewHat_TakeIt();
    EXPECT_EQ(ads_->rewardedShown, 1) << "the offer is gone";

    // Declined: no hat, but the order still moves on, once.
    FreshProfile();
    UIManager* declined = Scene(10);
    Win();
    // The order of a new profile starts at 0, so 1 after two taps means that the second one did
    // not move it again.
    declined->NewHat_NoThanks();
    declined->NewHat_NoThanks();
    EXPECT_EQ(UserPrefs::GetHatUnlockOrder(), 1);
    EXPECT_EQ(UserPrefs::GetPlayerHat(), HatType::None);
}

TEST_F(ScreensTest, FreezeWidgetsArePlacedOnTheHud) {
    UIManager* ui = Scene(3);
    // Without a template there is nothing to copy, and the call gives null instead of a widget.
    EXPECT_EQ(ui->CreateFreezeFeature(nullptr), nullptr) << "no template in the flow";
    gm_->FreezeFeatureUITemplate = Engine::TemplateRef("UI/FreezeCountdown");
    Engine::GameObject* widget = ui->CreateFreezeFeature(nullptr);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->ParentObject(), ui->View_GameHUD->gameObject());
    const EnemyFreezeFeatureUI* countdown = widget->GetComponent<EnemyFreezeFeatureUI>();
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(countdown->isTimerOn && countdown->simpleSlider) << "counting on its own slider";
    // Another call makes another copy; reusing a widget is left to the enemy that holds it, as the
    // next test shows.
    EXPECT_NE(widget, ui->CreateFreezeFeature(nullptr)) << "one copy per enemy";
}

// Ten seconds of countdown over each of two enemies: both bars fill in the same
// step, a little before ten seconds of running game time, and their two ends make
// the enemies fire again once (one "freeze_ended", one reload). A state other than
// running in between starts a countdown from ten again.
TEST_F(ScreensTest, FreezeCountdownsEndTogetherOnceAndStartAgainWhenTheGameStops) {
    UIManager* ui = Scene(3, false, 2);
    ui->View_GameHUD->gameObject()->SetActive(true);   // on the screen while the player shoots
    gm_->FreezeFeatureUITemplate = Engine::TemplateRef("UI/FreezeCountdown");
    gm_->IsFreezeFeatureOn = true;
    gm_->FreezeSecondInterval = 10.0f;
    gm_->TappedToStart();
    ASSERT_EQ(gm_->GetGameState(), GameState::GameRunning);
    std::vector<LevelTesting::EnemyDouble*> enemies = built_.enemies[0];
    ASSERT_EQ(enemies.size(), 2u);
    for (auto* e : enemies) e->CreateFreezeFeature();
    // Reads the enemy's field anew at each use, since the widget goes away at the end of a
    // countdown and a later one brings another.
    auto widget = [](const Enemy* e) { return e->myFreezeFeatureUI; };
    ASSERT_TRUE(widget(enemies[0]) && widget(enemies[1]));
    const Engine::Ref<Engine::GameObject> first = widget(enemies[0]);
    enemies[0]->CreateFreezeFeature();
    EXPECT_EQ(widget(enemies[0]), first) << "a second creation reuses the widget";
    const int reloads = player_.reloads;

    Seconds(9.8);
    ASSERT_TRUE(widget(enemies[0]) && widget(enemies[1]));
    const SimpleSlider* bar = widget(enemies[0])->GetComponent<SimpleSlider>();
    // 9.8 of 10 s fill the bar to 0.98, just short of the 0.99 that ends the countdown.
    EXPECT_NEAR(bar->value(), 0.98f, 0.005f);
    // The bar passes 0.99 at about 9.9 s, so both widgets are gone by the tenth second.
    Seconds(0.2);
    EXPECT_FALSE(widget(enemies[0]) || widget(enemies[1])) << "both full past 0.99";
    // Two countdowns ended, yet the enemies are released once: one event and one reload, not one
    // for each widget.
    EXPECT_EQ(Count("freeze_ended"), 1);
    EXPECT_EQ(player_.reloads, reloads + 1);

    enemies[0]->CreateFreezeFeature();
    Seconds(5.0);
    // Five seconds are already counted when the game stops. If the countdown merely paused, the
    // 9.8 s that follow would bring it to 14.8 and end it; the widget is still there because it
    // began again from ten.
    gm_->CurrentGameState.SetValue(GameState::GameWaitingForInput);
    Seconds(1.0);   // no countdown while not running
    gm_->CurrentGameState.SetValue(GameState::GameRunning);
    Seconds(9.8);
    EXPECT_TRUE(widget(enemies[0])) << "counting from ten again";
    Seconds(0.2);
    EXPECT_FALSE(widget(enemies[0]));
    EXPECT_EQ(Count("freeze_ended"), 2);
}

TEST_F(ScreensTest, TheLevelsMoneyIsPaidOncePlainOrTripled) {
    struct Case {
        const char* name;
        RewardedAdResult video;   // the x3 claim's video; Failed: answered no, then no thanks
        int times;
    };
    for (const Case& c : {Case{"x3 watched", RewardedAdResult::Finished, 3},
                          Case{"x3 failed, then no thanks", RewardedAdResult::Failed, 1}}) {
        SCOPED_TRACE(c.name);
        FreshProfile();
        UserPrefs::IncrementIdleIncomeLevel();   // some income, so the amounts differ
        UIManager* ui = Scene(6);
        // With every weapon owned, level 6 skips the gift and goes straight to the success screen
        // with its claim buttons.
        OwnAllWeapons();
        const int money = UserPrefs::CalculateMoneyEarned();   // the level won, not the next one
        ASSERT_GT(money, 0);
        Win();
        ASSERT_TRUE(Shown(ui->View_GameFinished));
        EXPECT_EQ(UserPrefs::CalculateMoneyEarned(), money) << "the level played, though the stored one moved on";
        const int before = UserPrefs::GetMoney();

        EXPECT_FALSE(ui->Button_GameFinished_NoThanks->activeSelf()) << "no thanks comes later";
        ui->Claimx3();
        ui->Claimx3();
        EXPECT_EQ(ads_->rewardedShown, 1) << "one video for two taps";
        ads_->Answer(c.video);
        if (c.video != RewardedAdResult::Finished) {
            // The failed video paid nothing and freed the claim, so the plain amount can still be
            // taken; the second tap must not take it again.
            ui->Claim_NoThanks();
            ui->Claim_NoThanks();
        }
        ui->Claim_NoThanks();   // too late: the money is on its way
        Seconds(2.0);           // the coins fly, then the money lands
        EXPECT_EQ(UserPrefs::GetMoney(), before + c.times * money);
        const auto rewards = EventsNamed("level_end_reward");
        ASSERT_EQ(rewards.size(), 1u);
        // The event carries the amount really paid, so for the watched video it is three times the
        // level's money.
        EXPECT_EQ(rewards[0].params["money"], c.times * money);
        EXPECT_EQ(Count("claimx3_rewarded"), c.times == 3 ? 1 : 0);
        if (c.times == 1) {
            // The plain claim goes on to the next level a second after paying.
            Engine::Ref<UIManager> screens(ui);
            // The reference turns false when the next level replaces the scene. From then on ui
            // points to a destroyed object and must not be used, so just the stored money is read.
            Frames(70);
            EXPECT_FALSE(screens) << "the next level was loaded";
            EXPECT_EQ(UserPrefs::GetMoney(), before + money);
        } else {
            EXPECT_TRUE(ui->Button_GameFinished_NextLevel->activeSelf()) << "shown after a rewarded claim";
            // A claim after the payment opens no way to be paid again, even once every earlier
            // guard has run out.
            ui->Claimx3();
            Seconds(2.0);
            EXPECT_EQ(UserPrefs::GetMoney(), before + c.times * money) << "nothing more after it was paid";
            EXPECT_FALSE(ui->Button_GameFinished_NoThanks->activeSelf()) << "paid: the late no thanks stays away";
        }
        // Scene does not clear the events or the video counter, so the next case would otherwise
        // count those of this one.
        Quillon::ClearRecorded();
        ads_->rewardedShown = 0;
    }
}

TEST_F(ScreensTest, TheTripledClaimOfMoneyAtTheLimitIsHeldToIt) {
    // The factor drives the level's money to INT_MAX before anything is tripled.
    UserPrefs::SetRemote(Remote::level_coin_katsayi, 1.0e6f);   // a remote factor gone wild
    UIManager* ui = Scene(6);
    OwnAllWeapons();
    ASSERT_EQ(UserPrefs::CalculateMoneyEarned(), INT_MAX);
    Win();
    ASSERT_TRUE(Shown(ui->View_GameFinished));
    ui->Claimx3();
    ads_->Answer(RewardedAdResult::Finished);
    Seconds(2.0);
    // Three times 2147483647 does not fit in an int, and neither would adding it to a balance
    // above zero; the balance and the reported amount both have to stop at INT_MAX.
    EXPECT_EQ(UserPrefs::GetMoney(), INT_MAX);
    const auto rewards = EventsNamed("level_end_reward");
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].params["money"], INT_MAX);
}

TEST_F(ScreensTest, AfterAPaidHostageRewindClearingTheCheckpointSavesTheHostageAndRunsOn) {
    UserPrefs::SetRemote(Remote::hostage_mod, 1);   // level 3 is the first with hostages
    UserPrefs::SetLevelNo(3, false);
    UIManager* ui = Scene(3);
    Checkpoint* cp = gm_->CurrentCheckpoint.Get();
    ASSERT_NE(cp, nullptr);
    ASSERT_EQ(cp->Hostages.size(), 1u);
    Engine::Ref<Hostage> hostage(cp->Hostages[0]);
    gm_->TappedToStart();
    ASSERT_EQ(gm_->GetGameState(), GameState::GameRunning);
    // The player enters the checkpoint's trigger by a direct call, which begins the fight there
    // without running the way to it.
    cp->ShooterTrigger->TriggerEntered(PlayerObject());

    hostage->KillHostage(nullptr);
    ASSERT_EQ(gm_->GetGameState(), GameState::GameFailed);
    Frames(2);
    EXPECT_TRUE(Shown(ui->View_GameOverHostage));
    ui->RewindHostage();
    // The paid rewind has to clear the failure in both places, the flow and the hostage itself,
    // and bring the game back to running.
    ads_->Answer(RewardedAdResult::Finished);
    EXPECT_EQ(gm_->GetGameState(), GameState::GameRunning);
    EXPECT_FALSE(gm_->IsHostageKilled);
    EXPECT_FALSE(hostage->IsHostageKilled) << "revived with the rewind";
    EXPECT_FALSE(Shown(ui->View_GameOverHostage));

    // The runs are counted from here, so the ones made before the rewind do not matter.
    const int runsBefore = player_.runs;
    // With the last enemy gone the checkpoint counts as cleared, which saves the hostage, sends
    // the player running once more and switches the trigger off.
    for (Enemy* e : cp->Enemies()) e->Kill();
    Seconds(2.0);
    EXPECT_TRUE(hostage->IsHostageSaved) << "the checkpoint is cleared, not failed for good";
    EXPECT_EQ(player_.runs, runsBefore + 1) << "the run goes on";
    EXPECT_FALSE(cp->ShooterTrigger->enabled());
}

TEST_F(ScreensTest, ANextLevelAskedFromInsideAnAdsCallbackLoadsAtTheEndOfTheFrame) {
    UIManager* ui = Scene(6);
    // This reference would turn false if the scene were torn down, which makes it the witness for
    // whether the load waited.
    Engine::Ref<UIManager> before(ui);
    bool aliveInCallback = false;
    // The callback runs inside Answer, with the ad manager still at work beneath it. Loading the
    // level at once would destroy the screens while their own method is still running.
    ADManager::Instance()->ShowRewardAds([&] {
        before->CallNextLevel(true);
        aliveInCallback = static_cast<bool>(before) && GameManager::Instance() != nullptr;
        before->CallNextLevel(true);   // a second ask does not queue another load
    });
    ads_->Answer(RewardedAdResult::Finished);
    EXPECT_TRUE(aliveInCallback) << "the scene stays under the callback";
    EXPECT_TRUE(before) << "and under its caller";
    EXPECT_EQ(gm_->GetGameState(), GameState::GameRestarting);
    // No frame has run since the request, so the load is still waiting and the state already says
    // that the game is restarting.
    EXPECT_TRUE(Engine::SceneManager::HasPendingLoad());
}

} // namespace

/*
 * Checks what AppStart does when the game scene creates it and when the remote values arrive:
 * profile migrations, defaults, stored preferences, the quest reset, the weekend event window and
 * local notifications. The fixture supplies an empty data folder, a wall clock set by hand and a
 * recorder in place of the notification platform. The usual path is Create, then Load or a direct
 * call to one of the Prepare methods, with the outcome read from UserPrefs, Globals and the
 * recorder. Much of that state is static, so Fresh clears it before and after each test.
 */
#include "game/services/AppStart.h"

#include <gtest/gtest.h>

#include "engine/FrameFixture.h"
#include "engine/TestDataDir.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "game/Globals.h"
#include "game/persistence/DateText.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/ProfileMigration.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/NotificationTestSupport.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteConfig.h"

using Tolvar::Utils::UserPrefs;

namespace {

// Unix seconds of a UTC calendar time.
double Utc(int y, int mo, int d, int h = 12, int mi = 0) {
    Engine::DateTime t;
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi;
    return Engine::FromDateTime(t);
}

class AppStartTest : public Engine::Testing::FrameFixture {
protected:
    // The order matters. Fresh runs before the recorder is installed, so its removal of pending
    // notifications is not counted in platform_->removals, and before the save counter is added,
    // because it clears the onSaveFinish listeners.
    void SetUp() override {
        FrameFixture::SetUp();
        data_ = std::make_unique<Engine::Testing::TestDataDir>();
        Fresh();
        wall_ = std::make_shared<Engine::ManualWallClock>(Utc(2026, 12, 28), 0);   // a Monday, noon, UTC zone
        Engine::SetWallClock(wall_);
        platform_ = std::make_unique<RecordingNotifications>();
        installed_ = std::make_unique<NotificationPlatform::Scope>(*platform_);
        saves_ = LocalPrefs::onSaveFinish.Add([this] { ++saveCount_; });
    }
    // The recorder is uninstalled before Fresh, so the clean-up does not reach it, and the data
    // folder goes last because Fresh still loads the settings. Fresh also drops the listener that
    // captured this, which must not outlive the fixture.
    void TearDown() override {
        FrameFixture::TearDown();
        installed_.reset();
        Fresh();
        Engine::SetWallClock(nullptr);
        data_.reset();
    }
    static void Fresh() {
        NativeManager::RemovePendingNotifications();   // the held-back queue of an earlier test
        LocalPrefs::Unload();
        LocalPrefs::onSaveFinish.Clear();
        RemoteConfig::GetInstance().Reset();
        Quillon::Reset();
        Globals::Reset();
        Engine::Settings::Get().Load();
    }
    /// The game scene's start-up object, created as the scene load creates it.
    AppStart& Create() { return *Engine::GameObject::Create("AppStart")->AddComponent<AppStart>(); }
    /// The service's values arrive (as the frame delivers them).
    void Load(const std::string& json = "{}") {
        RemoteConfig::GetInstance().LoadFromText(json, "remote.json");
        // Taking the values in and telling the listeners are separate steps; the tests run the
        // second one by hand instead of waiting for a frame.
        RemoteConfig::GetInstance().DispatchPendingNotifications();
    }

    std::unique_ptr<Engine::Testing::TestDataDir> data_;
    std::shared_ptr<Engine::ManualWallClock> wall_;
    std::unique_ptr<RecordingNotifications> platform_;
    // Installed with a reference to *platform_, so it is declared after it and destroyed first.
    std::unique_ptr<NotificationPlatform::Scope> installed_;
    // saves_ keeps what Add returned for the listener; saveCount_ is the number of finished saves
    // since SetUp.
    int saves_ = 0, saveCount_ = 0;
};

// Each read passes a default that differs from the start-up one, so the result shows which was
// used: reload_after_ammo gives the caller's 50 before Load and 100 after it. Load sends an empty
// object, so the later values cannot come from the service.
TEST_F(AppStartTest, BeforeTheValuesArriveReadersSeeTheirReadDefaultsAfterwardsTheStartUpDefaults) {
    Create();
    EXPECT_EQ(UserPrefs::GetRemoteInt(Remote::reload_after_ammo, 50), 50);
    EXPECT_EQ(UserPrefs::GetRemoteInt(Remote::aim_location, 2), 2);
    Load();
    EXPECT_EQ(UserPrefs::GetRemoteInt(Remote::reload_after_ammo, 50), 100);
    EXPECT_EQ(UserPrefs::GetRemoteInt(Remote::aim_location, 2), 0);
    EXPECT_EQ(UserPrefs::GetRemoteBool(Remote::dodge_timer_toggle, false), true);
    EXPECT_EQ(UserPrefs::GetRemoteInt(Remote::headshot_bullet, 0), 1);
    EXPECT_EQ(UserPrefs::GetDailyLoginReward_Coin(), UserPrefs::defaultDailyRewardCoins);
    EXPECT_TRUE(UserPrefs::GetNextLevelButtonClicked());
}

TEST_F(AppStartTest, TheLoadedBurstIsOneSaveAndCarriesTheServiceValues) {
    Create();
    UserPrefs::SetUnlimitedBulletTime(30);
    Globals::IsGodModeOn = true;
    // Counted from here so that saves made by Create and by the lines above do not enter the
    // difference.
    const int before = saveCount_;
    Load(R"({"interstitial_interval": 99, "new_store": 0, "moveSensitivity": 25, "all_weapons_v218": "AK47,SMG",
             "all_levels_v201": "3,2,1", "dodge_elasticity_head_coefficient": 0.75, "push_notification_time": "9",
             "daily_login_coin": "1,2"})");
    EXPECT_EQ(saveCount_ - before, 1);
    EXPECT_EQ(UserPrefs::GetInterstitialInterval(), 99);
    EXPECT_FALSE(UserPrefs::IsNewStoreOn());
    // The service sends the sensitivity in tenths: 25 is stored as 2.5.
    EXPECT_FLOAT_EQ(UserPrefs::GetMoveSensitivity(), 2.5f);
    EXPECT_EQ(UserPrefs::GetAllWeapons(), "AK47,SMG");
    EXPECT_EQ(UserPrefs::GetLevelOrder(), "3,2,1");
    EXPECT_FLOAT_EQ(Globals::DistanceHead, 0.75f);
    EXPECT_EQ(LocalPrefs::GetString("notification_hours", ""), "9");
    EXPECT_EQ(UserPrefs::GetDailyLoginReward_Coin(), UserPrefs::defaultDailyRewardCoins) << "never the service's";
    // The power-ups of the last run are gone.
    EXPECT_EQ(UserPrefs::GetUnlimitedBulletTime(), 0.0f);
    EXPECT_FALSE(Globals::IsGodModeOn);
}

TEST_F(AppStartTest, AGameSceneLoadedAgainDoesNotStartTheGameAgain) {
    Create();
    Create();   // the next level's copy of the scene object
    // Lets both copies run a frame before the values arrive. If the second one also listened, Load
    // would ask for notification permission twice and requests would be 2.
    Frames(1);
    Load();
    EXPECT_EQ(platform_->requests, 1);
}

// The table covers the traps of a plain text replace. "Helmet" inside "ArmyHelmet" or "BikeHelmet"
// must stay, spaces around an entry are trimmed, and when the new name is already listed the old
// entry is dropped, so "hitman,spiderman," becomes "hitman,".
TEST_F(AppStartTest, MigrationsRenameWholeEntriesAndNeverListAnItemTwice) {
    struct Case { const char* list; const char* from; const char* to; const char* expected; };
    for (const Case& c : {Case{"ArmyHelmet,Helmet,", "Helmet", "FeatherHat", "ArmyHelmet,FeatherHat,"},
                          Case{"Helmet,FeatherHat,", "Helmet", "FeatherHat", "FeatherHat,"},
                          Case{"BikeHelmet,BigHornedHelmet,", "Helmet", "FeatherHat", "BikeHelmet,BigHornedHelmet,"},
                          Case{"fbi_mavi, spiderman,", "spiderman", "hitman", "fbi_mavi,hitman,"},
                          Case{"hitman,spiderman,", "spiderman", "hitman", "hitman,"}})
        EXPECT_EQ(ProfileMigration::RenameEntry(c.list, c.from, c.to), c.expected) << c.list;

    // The old names are stored before Create, and no Load follows, so the migration has to happen
    // at creation. The leading space in the selected character shows that single values are
    // trimmed as well.
    UserPrefs::Set_Inventory_PlayerSkin("fbi_mavi,spiderman,");
    UserPrefs::SetSelectedChar(" spiderman");
    UserPrefs::Set_Inventory_PlayerHats("ArmyHelmet,Helmet,");
    UserPrefs::SetPlayerHat(HatType::Helmet);
    Create();
    EXPECT_EQ(UserPrefs::Get_Inventory_PlayerSkin(), "fbi_mavi,hitman,");
    EXPECT_EQ(UserPrefs::GetSelectedChar(), "hitman");
    EXPECT_EQ(UserPrefs::Get_Inventory_PlayerHats(), "ArmyHelmet,FeatherHat,");
    EXPECT_EQ(UserPrefs::GetPlayerHat(), HatType::FeatherHat);
}

TEST_F(AppStartTest, TheQuestStateIsResetWhenTodaysEventIsMoreThanThreeDaysOld) {
    struct Case { int daysAgo; bool reset; };
    for (const Case& c : {Case{4, true}, Case{3, false}}) {
        SCOPED_TRACE(c.daysAgo);
        wall_->Set(Utc(2026, 12, 29));   // a Tuesday: BulletFestival
        UserPrefs::SetQuestActiveSource([] { return true; });
        UserPrefs::ActivateQuest(QuestEventType::BulletFestival, DateText::AddDays(DateText::TodayMidnight(), -c.daysAgo));
        // A second quest, activated today, acts as the witness: it is cleared only when the whole
        // quest state is reset.
        UserPrefs::ActivateQuest(QuestEventType::HeadshotMaster, DateText::TodayMidnight());
        UserPrefs::UpdateKillCount(5, false);
        UserPrefs::UpdateQuestProgress(false);
        AppStart& start = Create();
        // With today at 29 December, a start four days back (25 December) is past the limit and
        // resets everything, while three days back (26 December) keeps the 5 kills and the
        // progress of 1.
        start.UpdateQuestProperties();
        EXPECT_EQ(UserPrefs::IsQuestActivated(QuestEventType::HeadshotMaster), !c.reset);
        EXPECT_EQ(UserPrefs::GetKillCount(), c.reset ? 0 : 5);
        EXPECT_EQ(UserPrefs::GetQuestProgress(), c.reset ? 0 : 1);
        UserPrefs::SetQuestActiveSource(nullptr);
        // Each case needs its own profile and world. The closing SetUp also leaves a complete
        // fixture for the TearDown that the test framework calls at the end.
        TearDown();
        SetUp();
    }
}

// One event is followed through three launches by moving the wall clock. The stored start date
// identifies the event: while it matches the current window the five statuses are kept, and when
// it changes they start over.
TEST_F(AppStartTest, TheWeekendEventWindowFromMondayToSaturdayToTheNextWindow) {
    AppStart& start = Create();
    UserPrefs::SetMatrixModeValues({{{1, MatrixModeStatus::Finished}, {2, MatrixModeStatus::Failed},
                                     {3, MatrixModeStatus::NotEntered}, {4, MatrixModeStatus::NotEntered},
                                     {5, MatrixModeStatus::NotEntered}}});
    // Monday: outside; the coming Saturday is stored and the notification is held for it.
    ASSERT_TRUE(start.PrepareMatrixMode("saturday", "sunday", "Dodge Event!"));
    EXPECT_FALSE(UserPrefs::GetMatrixModeAvailability());
    EXPECT_EQ(UserPrefs::GetMatrixModeStartDate(), "2027-01-02T00:00:00");
    EXPECT_EQ(UserPrefs::GetMatrixModeList()[0].Status, MatrixModeStatus::Finished);
    // Prepared notifications are held back until this call, so the recorder has nothing to show
    // before it.
    NativeManager::RequestNotification();
    ASSERT_EQ(platform_->Ids(), std::vector<int>{AppStart::MatrixId});
    EXPECT_DOUBLE_EQ(platform_->scheduled[0].fireUnix, Utc(2027, 1, 2, 0));

    // That Saturday: inside, the same event, so the statuses stay.
    wall_->Set(Utc(2027, 1, 2, 9));
    ASSERT_TRUE(start.PrepareMatrixMode("saturday", "sunday", "Dodge Event!"));
    EXPECT_TRUE(UserPrefs::GetMatrixModeAvailability());
    EXPECT_EQ(UserPrefs::GetMatrixModeStartDate(), "2027-01-02T00:00:00");
    EXPECT_EQ(UserPrefs::GetMatrixModeList()[1].Status, MatrixModeStatus::Failed);
    EXPECT_FALSE(UserPrefs::GetMatrixModeIsOn());

    // Not launched through the next week: the next window's first launch finds the old date.
    wall_->Set(Utc(2027, 1, 10, 9));   // Sunday a week later
    ASSERT_TRUE(start.PrepareMatrixMode("saturday", "sunday", "Dodge Event!"));
    // Sunday 10 January belongs to the window that opened on Saturday the 9th. The stored date was
    // the 2nd, so this counts as a new event, and entries 1 to 5 are all NotEntered again.
    EXPECT_EQ(UserPrefs::GetMatrixModeStartDate(), "2027-01-09T00:00:00");
    const auto list = UserPrefs::GetMatrixModeList();
    ASSERT_EQ(list.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i], (MatrixMode{i + 1, MatrixModeStatus::NotEntered}));
}

TEST_F(AppStartTest, AMondayToWednesdayWindowAndDayNamesThatAreNoDays) {
    AppStart& start = Create();
    // 2026-12-28 is a Monday.
    for (int day = 0; day < 7; ++day) {
        // The day count runs past 31, so the last three passes ask for December 32 to 34, meaning
        // 1 to 3 January. Days 0 to 2 are Monday to Wednesday, with the last day of the window
        // included.
        wall_->Set(Utc(2026, 12, 28 + day));
        ASSERT_TRUE(start.PrepareMatrixMode(" monday", "wednesday ", "E"));
        EXPECT_EQ(UserPrefs::GetMatrixModeAvailability(), day <= 2) << "day " << day;
    }
    Engine::LogCapture log;
    // Availability is switched on first, so that the check below proves a rejected window turns it
    // off. Day names are case-sensitive: "Saturday" is refused where "saturday" works, though the
    // spaces in " monday" are accepted.
    UserPrefs::SetMatrixModeIsAvailable(true, DateText::TodayMidnight());
    EXPECT_FALSE(start.PrepareMatrixMode("Saturday", "sunday", "E"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "\"Saturday\" to \"sunday\""));
    EXPECT_FALSE(UserPrefs::GetMatrixModeAvailability());
    // The later steps still run.
    Load(R"({"matrix_event_start_day": "samedi"})");
    EXPECT_TRUE(UserPrefs::GetNextLevelButtonClicked());
    EXPECT_EQ(platform_->requests, 1);
}

TEST_F(AppStartTest, DailyRemindersHaveDistinctIdsAndSkipImpossibleHours) {
    AppStart& start = Create();
    Engine::LogCapture log;
    start.PrepareQuestNotifications("A_B", "x_y_z");   // too short: the built-in texts
    start.PrepareLocalNotifications("10,25,18", 1, "", "Body");
    NativeManager::RequestNotification();
    const auto& s = platform_->scheduled;
    // Three quest reminders plus 30 daily ones: the two usable hours, 10 and 18, on each of 15
    // days from 29 December to 12 January. Hour 25 is skipped with a warning and does not stop the
    // hours after it.
    ASSERT_EQ(s.size(), 33u);
    EXPECT_EQ(s[0].title, "QUEST MASTER");
    std::vector<int> ids = platform_->Ids();
    // Sorting brings equal ids side by side, which is what adjacent_find needs to detect a repeat.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "no id twice";
    EXPECT_EQ(s[3].title, "Dodging Time!") << "an empty title list falls back to the built-in one";
    EXPECT_EQ(s[3].fireUnix, Utc(2026, 12, 29, 10));
    EXPECT_EQ(s[4].fireUnix, Utc(2026, 12, 29, 18));
    EXPECT_EQ(s.back().fireUnix, Utc(2027, 1, 12, 18));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "hour 25"));

    // Nothing for a non-positive interval or no usable hour.
    platform_->scheduled.clear();
    start.PrepareLocalNotifications("10", 0, "T", "B");
    start.PrepareLocalNotifications("x,99", 1, "T", "B");
    NativeManager::RequestNotification();
    EXPECT_TRUE(platform_->scheduled.empty());
}

TEST_F(AppStartTest, LocalNotificationsOffRemovesThePendingOnesAndAsksNothing) {
    Create();
    Load(R"({"local_notifications": 0})");
    EXPECT_EQ(platform_->requests, 0);
    // The single removal comes from AppStart, since the one in Fresh ran before the recorder was
    // installed.
    EXPECT_EQ(platform_->removals, 1);
    EXPECT_EQ(NativeManager::HeldBack(), 0u) << "the held-back ones never run";
}

TEST_F(AppStartTest, TheDayOneReminderIsScheduledOnce) {
    Create();
    Load();
    // A Monday: the weekend event's notification, then the day-one reminder 25 hours on.
    ASSERT_EQ(platform_->Ids(), (std::vector<int>{AppStart::MatrixId, AppStart::DayOneId}));
    // The clock stands at noon on 28 December, so 25 hours later is 13:00 on the 29th.
    EXPECT_EQ(platform_->scheduled[1].fireUnix, Utc(2026, 12, 29, 13));
    EXPECT_TRUE(UserPrefs::GetNotification());

    // The next launch, on the same profile.
    platform_->scheduled.clear();
    // Imitates a restart: objects, remote values and cached preferences go, but the data folder
    // stays, so the saved flag is read back. The weekend notification is scheduled on each launch;
    // the day-one reminder is held off by that flag.
    Engine::World::Get().Reset();
    RemoteConfig::GetInstance().Reset();
    LocalPrefs::Unload();
    Create();
    Load();
    EXPECT_EQ(platform_->Ids(), (std::vector<int>{AppStart::MatrixId}));
}

} // namespace

/*
 * Checks local and push notifications through NativeManager and PushManager, and the desktop's
 * notification centre that keeps its schedule in notifications.json. The first fixture installs a
 * recording platform, which shows that requests are held until RequestNotification is granted and
 * what then reaches the device. The second fixture inherits the same set-up but works on
 * LocalNotificationCenter directly and reads the file back. Fire times are absolute Unix seconds,
 * so both rely on a manual wall clock, and static state is cleared around each test.
 */
#include "game/services/NativeManager.h"

#include <fstream>

#include <gtest/gtest.h>

#include "engine/FrameFixture.h"
#include "engine/TestDataDir.h"
#include "engine/core/GameObject.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/LocalNotifications.h"
#include "game/services/NotificationTestSupport.h"
#include "game/services/Quillon.h"

using Tolvar::Utils::UserPrefs;

namespace {

class NativeManagerTest : public Engine::Testing::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        data_ = std::make_unique<Engine::Testing::TestDataDir>();
        // Comes after the data folder is made, because it loads the settings and these should come
        // from this test's folder.
        Fresh();
        wall_ = std::make_shared<Engine::ManualWallClock>(1798459200.0, 0);   // 2026-12-28 12:00 UTC
        Engine::SetWallClock(wall_);
    }
    void TearDown() override {
        FrameFixture::TearDown();
        Fresh();
        Engine::SetWallClock(nullptr);
        // The folder goes last, since Fresh still loads the settings while it exists.
        data_.reset();
    }
    // These services keep static state that outlasts a test: held notifications, preferences,
    // recorded events and settings. A leftover held notification would be scheduled by the next
    // test's grant.
    static void Fresh() {
        NativeManager::RemovePendingNotifications();
        LocalPrefs::Unload();
        Quillon::Reset();
        Engine::Settings::Get().Load();
    }
    std::vector<std::string> Events() const {
        std::vector<std::string> names;
        for (const AnalyticsEvent& e : Quillon::Recorded()) names.push_back(e.name);
        return names;
    }

    std::unique_ptr<Engine::Testing::TestDataDir> data_;
    std::shared_ptr<Engine::ManualWallClock> wall_;
    RecordingNotifications platform_;
    // Declared after platform_, so it is built from an existing object and ends before that object
    // is destroyed.
    NotificationPlatform::Scope installed_{platform_};
};

TEST_F(NativeManagerTest, HeldBackNotificationsAreScheduledInOrderOnceWhenPermissionIsGranted) {
    int completed = 0;
    NativeManager::CreateLocalNotification("A", "a", 60, 7, [&] { ++completed; });
    NativeManager::CreateLocalNotification("B", "b", 120, 8);
    // The overload with a date takes an absolute time, while the two calls above give a delay in
    // seconds.
    Engine::DateTime at = Engine::ToDateTime(wall_->UnixSeconds() + 3600);
    NativeManager::CreateLocalNotification("C", "c", at, 9);
    EXPECT_TRUE(platform_.scheduled.empty()) << "nothing reaches the device before permission";

    Engine::LogCapture log;
    // The grant releases the three held requests in the order they were made. Only the first
    // carries a completion, hence a count of one.
    NativeManager::RequestNotification();
    EXPECT_EQ(platform_.Ids(), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(platform_.scheduled[2].fireUnix, wall_->UnixSeconds() + 3600);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(log.Count("Notifs invoked"), 1u);
    EXPECT_TRUE(NativeManager::IsAuthorized());
    EXPECT_TRUE(UserPrefs::GetIfNotifAccepted());

    // A second grant schedules nothing again; with nothing held only the grant is logged.
    log.Clear();
    NativeManager::RequestNotification();
    EXPECT_EQ(platform_.scheduled.size(), 3u);
    EXPECT_TRUE(log.Contains("Authorization granted"));
    EXPECT_FALSE(log.Contains("Notifs invoked"));
}

TEST_F(NativeManagerTest, ARefusalOrAFailureSchedulesNothing) {
    platform_.grant = false;
    NativeManager::CreateLocalNotification("A", "a", 60, 7);
    Engine::LogCapture log;
    NativeManager::RequestNotification();
    EXPECT_TRUE(log.Contains("User declined: The operation couldn't be completed (denied)"));
    EXPECT_TRUE(platform_.scheduled.empty());
    EXPECT_FALSE(NativeManager::IsAuthorized());

    // The device fails to schedule: logged, and the completion never runs.
    platform_.grant = true;
    // The recorder returns this text from Schedule and leaves its list alone; a non-empty return
    // is how a platform reports failure.
    platform_.scheduleError = "no room";
    bool completed = false;
    NativeManager::CreateLocalNotification("B", "b", 60, 8, [&] { completed = true; });
    NativeManager::RequestNotification();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no room"));
    EXPECT_FALSE(completed);
}

TEST_F(NativeManagerTest, DelaysRoundToWholeSecondsAndADatePastIsNotScheduled) {
    struct Case { double fire, now, seconds; };
    // Halves go to the even second: 3600.5 becomes 3600, while 3601.5 becomes 3602. A remainder of
    // 100.4 simply rounds down to 100.
    for (const Case& c : {Case{36000.5, 32400.0, 3600}, Case{36001.5, 32400.0, 3602}, Case{100.4, 0, 100}})
        EXPECT_EQ(NativeManager::SecondsUntil(c.fire, c.now), c.seconds) << c.fire;

    Engine::LogCapture log;
    NativeManager::CreateLocalNotification("Past", "p", Engine::ToDateTime(wall_->UnixSeconds() - 60), 3);
    // A delay of zero counts as too late as well, so neither of the two requests reaches the
    // platform.
    NativeManager::CreateLocalNotification("Now", "n", 0.0, 4);
    NativeManager::RequestNotification();
    EXPECT_TRUE(platform_.scheduled.empty());
    EXPECT_TRUE(log.Contains("Notification 3 not scheduled: its date has passed"));
}

TEST_F(NativeManagerTest, PushConsentIsReportedOncePerInstallationAndATapWithItsTexts) {
    // Stands for the notification whose tap opened the game; the recorder hands it out from
    // LastOpened.
    platform_.opened = ScheduledNotification{2, "Dodge Event!", "Event is on!", 0, "none"};
    Engine::GameObject::Create("Push")->AddComponent<PushManager>();
    Engine::GameObject::Create("Push again")->AddComponent<PushManager>();   // the next level's copy goes
    Frames(1);
    PushManager::OnPermissionChanged(false);   // the observer fires a second time
    // The tap is reported ahead of the consent. The last name is built from the recorder's push
    // user id, abc.
    EXPECT_EQ(Events(), (std::vector<std::string>{"push_notification_tapped", "push_notification_accepted",
                                                  "push_notification_accepted", "onesig_abc"}));
    const AnalyticsEvent tap = Quillon::Recorded()[0];
    EXPECT_EQ(tap.params["header"], "Dodge Event!");
    EXPECT_EQ(tap.params["text"], "Event is on!");
    // The mark that consent was reported lives in the settings and not in the component, so a
    // later copy can find it.
    EXPECT_EQ(Engine::Settings::Get().GetInt(PushManager::NOTIFICATION_EVENT_SENT, 0), 1);
}

// --- the desktop's notification centre ---------------------------------------------------------

class LocalNotificationCenterTest : public NativeManagerTest {
protected:
    // A missing file reads as an empty text, so a search in it fails as an ordinary expectation.
    std::string FileText() const { return Engine::Files().Read(Engine::DataPath("notifications.json")).value_or(""); }
};

TEST_F(LocalNotificationCenterTest, KeepsTheScheduleInTheFileInFireOrderAndTheSameIdReplaces) {
    {
        LocalNotificationCenter center;
        EXPECT_TRUE(center.RequestAuthorization().granted) << "the desktop's first request is granted";
        std::string result;
        const double now = wall_->UnixSeconds();
        EXPECT_EQ(center.Schedule({5, "Later", "l", now + 7200, "none"}, result), "");
        EXPECT_EQ(center.Schedule({2, "Sooner", "s", now + 60, "none"}, result), "");
        // Replaces the first request with id 5, both its text and its time: the list below shows
        // 13:00, not 14:00. The newline in the body is listed as an escape, which keeps one
        // notification on one line.
        EXPECT_EQ(center.Schedule({5, "Later again", "l2\nline", now + 3600, "none"}, result), "");
    }
    LocalNotificationCenter reopened({false, std::nullopt});
    EXPECT_FALSE(reopened.RequestAuthorization().granted) << "this run's answer wins";
    const auto pending = LocalNotificationCenter::ReadFile(nullptr);
    ASSERT_EQ(pending.size(), 2u);
    std::ostringstream listed;
    LocalNotificationCenter::List(pending, listed);
    EXPECT_EQ(listed.str(),
              "2026-12-28 12:01:00 Mon  id 2  Sooner: s\n2026-12-28 13:00:00 Mon  id 5  Later again: l2\\nline\n");
    EXPECT_NE(FileText().find("\"permission\": \"granted\""), std::string::npos) << "the kept answer is not changed";

    // Delivered ones go at the next change; removing all empties the file's list.
    wall_->Advance(120);
    std::string result;
    reopened.Schedule({9, "N", "n", wall_->UnixSeconds() + 10, "none"}, result);
    EXPECT_EQ(reopened.Pending().size(), 2u);
    reopened.RemoveAllPending();
    EXPECT_TRUE(LocalNotificationCenter::ReadFile(nullptr).empty());
}

TEST_F(LocalNotificationCenterTest, ADamagedFileIsReportedAndReplaced) {
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(Engine::DataPath("notifications.json")) << "{ not json";
    std::string error;
    EXPECT_TRUE(LocalNotificationCenter::ReadFile(&error).empty());
    EXPECT_NE(error.find("is not valid JSON"), std::string::npos);
    Engine::LogCapture log;
    LocalNotificationCenter center;
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "notifications.json"));
    std::string result;
    // The next change writes a whole new file over the damaged text, after which it can be read
    // again.
    EXPECT_EQ(center.Schedule({1, "T", "B", wall_->UnixSeconds() + 60, "none"}, result), "");
    EXPECT_EQ(LocalNotificationCenter::ReadFile(&error).size(), 1u);
}

} // namespace

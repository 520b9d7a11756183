/*
 * Runs the weekday quests against a wall clock that the test sets by hand, so any date can be
 * played without waiting for it. A test loads the remote settings, creates the manager and gives
 * it a frame, then imitates play by raising counters in UserPrefs; UpdateProgress turns those
 * counters into prizes. Progress, money and stored unlimited times live in UserPrefs, while the
 * manager runs the countdowns. The date comes from the wall clock, but countdowns are driven by
 * advancing the game with Seconds.
 */
#include "game/meta/events/QuestEventManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/GameRunFixture.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteConfig.h"

using Tolvar::Utils::UserPrefs;

namespace {

// Noon is the default hour to stay well away from midnight. The weekday is not filled in, so tests
// that pass the result on directly set it themselves.
Engine::DateTime At(int y, int mo, int d, int h = 12) {
    Engine::DateTime t;
    t.year = y, t.month = mo, t.day = d, t.hour = h;
    return t;
}

class QuestEventTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        // Thursday, 31 December 2026.
        wall_ = std::make_shared<Engine::ManualWallClock>(Engine::FromDateTime(At(2026, 12, 31)), 0);
        // The clock must be in place before a manager starts, because the quest is chosen by the
        // day. The fixture keeps its own pointer so that a test can move the date later.
        Engine::SetWallClock(wall_);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order; left out, the fixed date would stay installed for later
        // tests.
        Engine::SetWallClock(nullptr);
        GameRunTest::TearDown();
    }
    // Shares its name with the scope holding the remote keys. Inside this fixture Remote(...)
    // calls the function, while Remote::key still finds the scope, since lookup before :: ignores
    // functions.
    static void Remote(const std::string& json) { RemoteConfig::GetInstance().LoadFromText(json, "test"); }
    /// The scene's quest manager, started on today's quest.
    QuestEventManager* Start() {
        // Remote settings have to be loaded before this call, as the frame below is what starts
        // the quest from them.
        QuestEventManager* m = Engine::GameObject::Create("QuestEvent")->AddComponent<QuestEventManager>();
        Frames(1);
        return m;
    }
    std::shared_ptr<Engine::ManualWallClock> wall_;
};

TEST_F(QuestEventTest, ThursdaysQuestCountsDodgedBulletsOnlyWhileActiveAndPaysEachReachedObjectiveAtOnce) {
    Remote(R"({"quest_event_feature": 1})");
    UserPrefs::UpdateDodgeBulletCount(5, false);   // no quest active yet: not counted
    EXPECT_EQ(UserPrefs::GetDodgeBulletCount(), 0);

    QuestEventManager* m = Start();
    EXPECT_EQ(m->CurrentEvent.EventType, QuestEventType::DodgeChampion);
    EXPECT_EQ(m->CurrentEvent.MissionObjectiveAmount, (std::vector<int>{3, 4, 5, 10, 4, 5, 10, 5, 10, 20, 40}));
    ASSERT_FALSE(m->CurrentEvent.PrizeList.empty());
    EXPECT_EQ(m->CurrentEvent.PrizeList[0], "UB60");
    ASSERT_TRUE(m->IsQuestActive);
    EXPECT_TRUE(UserPrefs::IsQuestActive());
    EXPECT_TRUE(QuestEvent::IsInstalled());

    // Seven dodged bullets against the objective 3: 60 s of unlimited bullets, then 4
    // against the next objective 4 pays the 2000 at once; nothing waits for a popup.
    UserPrefs::UpdateDodgeBulletCount(7, false);
    // The balance is noted before the update so that only the difference paid by the prize is
    // tested.
    const int64_t money0 = UserPrefs::GetMoney();
    m->UpdateProgress();
    EXPECT_EQ(UserPrefs::GetQuestProgress(), 2);
    EXPECT_EQ(UserPrefs::GetDodgeBulletCount(), 0);
    EXPECT_EQ(UserPrefs::GetMoney(), money0 + 2000);
    EXPECT_TRUE(m->IsUnlimitedBulletActive());
    EXPECT_TRUE(QuestEvent::Get().IsUnlimitedBulletActive());

    // A second bullet prize replaces the first countdown: the older one ending cannot clear it.
    Seconds(30);
    // This countdown runs from 30 s to 90 s. The check at 70 s lies after the first prize's end at
    // 60 s, and the one at 95 s after its own end.
    UserPrefs::SetUnlimitedBulletTime(60);
    m->CheckForCountDowns();
    Seconds(40);   // past the first prize's end
    EXPECT_TRUE(m->IsUnlimitedBulletActive());
    Seconds(25);
    EXPECT_FALSE(m->IsUnlimitedBulletActive());
    EXPECT_EQ(UserPrefs::GetUnlimitedBulletTime(), 0.0f);

    // Removing the manager has to clear both the stored active flag and the installed quest
    // interface; the frame lets the destruction take effect first.
    Engine::Destroy(m->gameObject());
    Frames(1);
    EXPECT_FALSE(UserPrefs::IsQuestActive());
    EXPECT_FALSE(QuestEvent::IsInstalled());
}

TEST_F(QuestEventTest, TheQuestEndsWithItsPrizeListAndFinishesOnce) {
    // Each objective is 1 and 100 dodges are far more than enough, so the length of the prize list
    // alone sets the limit.
    Remote(R"({"quest_event_feature": 1, "dodge_champion_obj_list": "1,1,1,1,1,1,1,1,1,1,1,1"})");
    QuestEventManager* m = Start();
    UserPrefs::UpdateDodgeBulletCount(100, false);
    m->UpdateProgress();
    // The second call comes after the end and must not send the finished event again.
    m->UpdateProgress();
    EXPECT_EQ(UserPrefs::GetQuestProgress(), 11);   // twelve objectives, eleven prizes
    EXPECT_EQ(EventsNamed("dodgechampion_all_event_finished").size(), 1u);
    EXPECT_EQ(m->GetPrizeString(), "");
    // Ten objectives: the eleventh prize asks the first objective again.
    EXPECT_EQ(QuestEventManager::ObjectiveFor(10, {7, 2, 2, 2, 2, 2, 2, 2, 2, 2}), 7);
}

TEST_F(QuestEventTest, BrokenRemoteListsTurnTheQuestOffOrAreDroppedNeverTakingMoney) {
    // Only positive numbers survive, with spaces ignored: 0, x and -2 are dropped. A zero kept
    // here would later be a divisor.
    EXPECT_EQ(QuestEventManager::ParseObjectives("3, 0,x,-2, 5"), (std::vector<int>{3, 5}));
    // The negative amount and the empty entry are dropped and the order of the rest is kept, so a
    // broken entry moves later prizes forward.
    EXPECT_EQ(QuestEventManager::ParsePrizes("C-500, UB60,, C2000"), (std::vector<std::string>{"UB60", "C2000"}));
    EXPECT_EQ(QuestEventManager::PrizeAmountOf("Cabc"), 0);
    EXPECT_EQ(QuestEventManager::PrizeTypeOf("X10"), QuestPrize::None);
    // An empty list gives 0 instead of taking an index modulo zero.
    EXPECT_EQ(QuestEventManager::ObjectiveFor(3, {}), 0);

    Remote(R"({"quest_event_feature": 1, "dodge_champion_obj_list": "0, x"})");
    // Neither "0" nor "x" is a usable objective, so the quest stays off although the feature flag
    // is 1.
    QuestEventManager* m = Start();
    EXPECT_FALSE(m->IsQuestEventOn);
    // The flag is set to 1 again so that the empty objective list, not the flag, has to stop the
    // payout.
    UserPrefs::SetRemote<int>(Remote::quest_event_feature, 1);
    m->UpdateProgress();   // nothing to divide by: no prize, no crash
    EXPECT_EQ(UserPrefs::GetQuestProgress(), 0);
}

TEST_F(QuestEventTest, AStoredUnlimitedTimeOfOneStartsNothing) {
    Remote(R"({"quest_event_feature": 1})");
    // A stored 1 is the boundary that counts as no time left. Both values are written before
    // Start, which would otherwise begin their countdowns.
    UserPrefs::SetUnlimitedBulletTime(1);
    UserPrefs::SetUnlimitedDodgeTime(1);
    QuestEventManager* m = Start();
    EXPECT_FALSE(m->IsUnlimitedBulletActive());
    EXPECT_FALSE(m->IsUnlimitedDodgeActive());
}

TEST_F(QuestEventTest, TheWelcomeCountdownOnSundayAfternoonShowsADayToMondaysQuest) {
    // At 15:00 on Sunday the text still shows a full 24 hours, not the 9 left until midnight:
    // whole days are counted and the hour is ignored.
    Engine::DateTime sunday = At(2027, 1, 3, 15);
    sunday.weekday = 0;
    EXPECT_EQ(QuestEventManager::ClockText(QuestEventManager::SecondsToNextQuest(sunday)), "24:00:00");
    // Thursday's quest also covers Friday, so the next one begins on Saturday, two whole days on.
    Engine::DateTime thursday = At(2026, 12, 31, 15);
    thursday.weekday = 4;
    EXPECT_EQ(QuestEventManager::SecondsToNextQuest(thursday), 2 * 86400.0);
}

TEST_F(QuestEventTest, AWeekdayBoundaryCrossedInPlayStartsTheNewTypesPeriodFromItsFirstPrize) {
    Remote(R"({"quest_event_feature": 1})");
    QuestEventManager* m = Start();
    // Exactly the first objective of 3, which leaves a progress of 1 to be kept on Friday and
    // cleared on Saturday.
    UserPrefs::UpdateDodgeBulletCount(3, false);
    m->UpdateProgress();
    ASSERT_EQ(UserPrefs::GetQuestProgress(), 1);
    // Friday keeps the quest; Saturday brings the headshots from prize 0.
    wall_->Set(Engine::FromDateTime(At(2027, 1, 1)));
    // Nothing calls the manager about the new date; it has to notice by itself during this stretch
    // of play.
    Seconds(1.5);
    EXPECT_EQ(m->CurrentEvent.EventType, QuestEventType::DodgeChampion);
    EXPECT_EQ(m->CurrentPrizeNo, 1);
    wall_->Set(Engine::FromDateTime(At(2027, 1, 2)));
    Seconds(1.5);
    EXPECT_EQ(m->CurrentEvent.EventType, QuestEventType::HeadshotMaster);
    EXPECT_EQ(m->CurrentPrizeNo, 0);
    EXPECT_EQ(UserPrefs::GetQuestProgress(), 0);
    EXPECT_TRUE(UserPrefs::IsQuestActivated(QuestEventType::HeadshotMaster));
}

} // namespace

// Hostages and the boss fight in a level built in code: the shots a hostage takes,
// its rewind, its invulnerable mode, the checkpoint freeing it; the boss hidden
// behind its guards until the last of them falls.
#include <gtest/gtest.h>

#include "engine/time/Scheduler.h"
#include "game/gameplay/enemies/BossManager.h"
#include "game/gameplay/enemies/Hostage.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Utils::UserPrefs;

namespace LevelTesting {
namespace {

// Every test gets its own manager and level. gm_ and built_ stay empty until StartRun, or the test
// itself, fills them. The boss test does that by hand because it has to mark the boss between
// building the level and its first frame.
class HostageBossTest : public LevelFlowTest {
protected:
    // enemiesPer holds one enemy count per checkpoint, so {1, 3} would build two. The level number
    // is stored before the manager and the level are made, and one frame passes before the tap. A
    // failed ASSERT here leaves only this helper, and the calling test goes on.
    void StartRun(const std::vector<int>& enemiesPer, int levelNo) {
        UserPrefs::SetLevelNo(levelNo, false);
        gm_ = MakeManager();
        built_ = BuildLevel(enemiesPer);
        StandInManager(built_.level);
        Frames(1);
        gm_->TappedToStart();
        ASSERT_EQ(gm_->GetGameState(), GameState::GameRunning);
    }
    void EnterShooter(size_t k) { built_.shooters[k]->TriggerEntered(PlayerObject()); }

    GameManager* gm_ = nullptr;
    BuiltLevel built_;
};

// With three shots, two leave the hostage standing, the third kills it and fails the game, and a
// fourth changes nothing. The second round repeats this after the rewind.
TEST_F(HostageBossTest, TheLastOfItsShotsKillsAHostageAndTheRewindReloadsThem) {
    for (int shots : {1, 3}) {
        SCOPED_TRACE("hostage_shot_count " + std::to_string(shots));
        ResetRun();
        // The new double drops the state left by the previous pass, and has to be installed again
        // after the assignment.
        player_ = PlayerDouble();
        player_.Install();
        UserPrefs::SetRemote(Remote::hostage_mod, 1);
        UserPrefs::SetRemote(Remote::hostage_shot_count, shots);
        StartRun({1}, 3);
        Engine::Ref<Hostage> hostage(built_.hostages[0]);
        ASSERT_TRUE(hostage);
        EnterShooter(0);
        const size_t eventsBefore = EventsNamed("hostage_killed").size();

        for (int round = 0; round < 2; ++round) {   // before and after the rewind
            // Fires one shot fewer than the setting. For a setting of 1 the loop does not run, and
            // the checks below see an untouched hostage.
            for (int i = 1; i < shots; ++i) hostage->KillHostage(nullptr);
            EXPECT_FALSE(hostage->IsHostageKilled) << shots - 1 << " shots leave it standing";
            EXPECT_EQ(gm_->GetGameState(), GameState::GameRunning);
            hostage->KillHostage(nullptr);
            EXPECT_TRUE(hostage->IsHostageKilled);
            EXPECT_EQ(gm_->GetGameState(), GameState::GameFailed);
            EXPECT_TRUE(gm_->IsHostageKilled) << "the hostage game-over view";
            hostage->KillHostage(nullptr);   // the dead take no more shots
            if (round == 0) {
                hostage->ReviveHostage();
                EXPECT_FALSE(hostage->IsHostageKilled);
                EXPECT_EQ(hostage->shotCount, shots) << "the count starts again from the setting";
                // The next round expects GameRunning and has to earn its own failure, so the
                // manager's state and flag are put back by hand.
                gm_->SetGameRunning(false);
                gm_->IsHostageKilled = false;
            }
        }
        const auto killed = EventsNamed("hostage_killed");
        // Two rounds give two deaths. The extra shot at the dead hostage in each round would show
        // up here as a third or fourth event.
        ASSERT_EQ(killed.size(), eventsBefore + 2) << "once per death";
        EXPECT_EQ(killed.back().level, 3);
    }
}

TEST_F(HostageBossTest, AnInvulnerableOrSavedHostageIgnoresShots) {
    struct Case {
        const char* what;
        int mode;
        bool saved;
    } cases[] = {{"hostage_mod 2", 2, false}, {"freed with the checkpoint", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRun();
        player_ = PlayerDouble();
        player_.Install();
        UserPrefs::SetRemote(Remote::hostage_mod, c.mode);
        StartRun({1}, 3);
        Engine::Ref<Hostage> hostage(built_.hostages[0]);
        ASSERT_TRUE(hostage);
        EnterShooter(0);
        if (c.saved) {
            // This is the checkpoint's only enemy, so its death clears the checkpoint and frees
            // the hostage within the same call, with no frame in between.
            built_.enemies[0][0]->Kill();
            ASSERT_TRUE(hostage->IsHostageSaved);
        }
        for (int i = 0; i < 3; ++i) hostage->KillHostage(nullptr);
        EXPECT_FALSE(hostage->IsHostageKilled);
        EXPECT_NE(gm_->GetGameState(), GameState::GameFailed);
        EXPECT_TRUE(EventsNamed("hostage_killed").empty());
    }
}

TEST_F(HostageBossTest, ALevelWithoutHostagesRemovesEveryHostageOfItsCheckpoints) {
    UserPrefs::SetRemote(Remote::hostage_mod, 0);
    UserPrefs::SetLevelNo(3, false);
    MakeManager();
    BuiltLevel b = BuildLevel({1});
    Engine::Ref<Hostage> first(b.hostages[0]);
    // A second hostage is hung under the checkpoint and listed by hand, so that a removal stopping
    // after the first entry is caught.
    Engine::Ref<Hostage> second(
        Engine::GameObject::Create("Hostage2", b.checkpoints[0]->transform())->AddComponent<Hostage>());
    Checkpoint* cp = b.checkpoints[0];
    cp->Hostages.emplace_back(second.Get());
    cp->SetHostageOff();
    // The list and both Refs are read a frame after the call, so removal need not be complete
    // inside SetHostageOff.
    Frames(1);
    EXPECT_TRUE(cp->Hostages.empty());
    EXPECT_FALSE(first);
    EXPECT_FALSE(second) << "not only the first";
}

TEST_F(HostageBossTest, TheBossWaitsHiddenForItsGuardsThenEntersAndFiresHalfASecondLater) {
    RemoteConfig::GetInstance().LoadFromText(R"({"boss_fight_onoff": 1})", "test");
    Engine::GameObject::Create("BossManager")->AddComponent<BossManager>();
    UserPrefs::SetLevelNo(5, false);
    gm_ = MakeManager();
    built_ = BuildLevel({1, 3});
    EnemyDouble* boss = built_.enemies[1][2];
    // The mark is set before the level is handed over and the first frame runs, as the boss must
    // already be hidden when the run starts.
    boss->GetEnemyRoot()->IsBOSS = true;
    StandInManager(built_.level);
    Frames(1);
    gm_->TappedToStart();
    BossManager* manager = BossManager::Instance();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->boss.Get(), boss);
    EXPECT_FALSE(boss->GetEnemyRoot()->gameObject()->activeSelf()) << "hidden from the start";

    // The first checkpoint is cleared and passed so that the second is the current one when its
    // shooter trigger is entered.
    built_.enemies[0][0]->Kill();
    built_.checkpoints[0]->TriggerEntered(PlayerObject());
    EnterShooter(1);
    // Counted after the trigger, so a shot from that opening scene could not pass for the boss's
    // entrance shot.
    const int shotsBefore = boss->shots;
    built_.enemies[1][0]->Kill();
    EXPECT_FALSE(boss->GetEnemyRoot()->gameObject()->activeSelf()) << "one guard still stands";
    EXPECT_FALSE(manager->IsBossActivated);
    built_.enemies[1][1]->Kill();
    EXPECT_TRUE(boss->GetEnemyRoot()->gameObject()->activeSelf());
    EXPECT_TRUE(manager->IsBossActivated);
    // The two waits bracket the half second: no shot after 0.4 s, one after 0.6 s.
    Seconds(0.4);
    EXPECT_EQ(boss->shots, shotsBefore);
    Seconds(0.2);
    EXPECT_EQ(boss->shots, shotsBefore + 1) << "the shooting scene again, the boss alone";
}

TEST_F(HostageBossTest, WithoutABossTheFinalCheckpointHidesNobodyAndNobodyEnters) {
    RemoteConfig::GetInstance().LoadFromText(R"({"boss_fight_onoff": 1})", "test");
    Engine::GameObject::Create("BossManager")->AddComponent<BossManager>();
    StartRun({2}, 2);
    BossManager* manager = BossManager::Instance();
    EXPECT_FALSE(manager->boss);
    for (EnemyDouble* e : built_.enemies[0]) EXPECT_TRUE(e->GetEnemyRoot()->gameObject()->activeSelf());
    EnterShooter(0);
    // Killing one of two leaves a single enemy at the final checkpoint, the same count that brings
    // in a boss when there is one.
    built_.enemies[0][0]->Kill();   // one left: the checkpoint asks for the boss
    EXPECT_FALSE(manager->IsBossActivated) << "the player's run is not held for a boss that is not there";
}

} // namespace
} // namespace LevelTesting

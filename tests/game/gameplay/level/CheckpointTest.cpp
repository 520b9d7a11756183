#include "game/gameplay/level/Checkpoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/Scheduler.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/BossManager.h"
#include "game/gameplay/level/Chest.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Utils::UserPrefs;

namespace LevelTesting {
namespace {

// A run of a level built in code, with enemy doubles and the player stand-in:
// the game started, the player running to the first checkpoint.
class CheckpointFlowTest : public LevelFlowTest {
protected:
    // enemiesPer holds one enemy count per checkpoint: {2, 1} gives two enemies at the first and
    // one at the second. The manager is made before the level, and a frame passes before the tap.
    // A failed ASSERT returns from this helper only, so the test would carry on with a run that
    // did not start.
    void StartRun(const std::vector<int>& enemiesPer, int levelNo = 1) {
        UserPrefs::SetLevelNo(levelNo, false);
        gm_ = MakeManager();
        built_ = BuildLevel(enemiesPer);
        StandInManager(built_.level);
        Frames(1);
        gm_->TappedToStart();
        ASSERT_EQ(gm_->GetGameState(), GameState::GameRunning);
        ASSERT_EQ(player_.state, PlayerState::Running);
    }
    /// The player runs into the shooter trigger of checkpoint k.
    void EnterShooter(size_t k) { built_.shooters[k]->TriggerEntered(PlayerObject()); }
    // The checkpoint has a trigger of its own, apart from the shooter's. Entering it is what moves
    // the run on to the next checkpoint or, at the last one, wins the level.
    void EnterCheckpoint(size_t k) { built_.checkpoints[k]->TriggerEntered(PlayerObject()); }
    // The kills follow each other with no time between them, so whatever the last one sets off
    // starts from the moment this returns.
    void KillAll(size_t k) {
        for (EnemyDouble* e : built_.enemies[k]) e->Kill();
    }
    // Builds a bullet at one point facing another and registers it with shooter k. Both flags
    // start true, so it counts as in flight and as touching the player until a test clears them.
    // The two points must differ, or LookAt has no direction to face.
    Bullet* MakeBullet(size_t k, glm::vec3 at, glm::vec3 target) {
        Engine::GameObject* o = Engine::GameObject::Create("Bullet");
        o->transform()->SetPosition(at);
        o->transform()->LookAt(target);
        Bullet* b = o->AddComponent<Bullet>();
        b->targetPosition = target;
        b->IsBulletActive = true;
        b->_isBulletTouchingPlayer = true;
        built_.shooters[k]->AddBullet(b);
        return b;
    }

    // Null until StartRun, or the boss finale test in its place, makes the manager. Settings on it
    // can therefore only be changed after that.
    GameManager* gm_ = nullptr;
    BuiltLevel built_;
};

// Two checkpoints on level 4: the first is fought, while the second has lost its only enemy before
// the player gets there.
TEST_F(CheckpointFlowTest, ClearingEveryCheckpointWinsTheLevelAndAdvancesTheStoredLevel) {
    StartRun({2, 1}, 4);

    EnterShooter(0);
    for (EnemyDouble* e : built_.enemies[0]) {
        EXPECT_EQ(e->EnemyAwareness, EnemyAwareness::Aware);
        EXPECT_EQ(e->shots, 1);
    }
    EXPECT_EQ(built_.enemies[1][0]->EnemyAwareness, EnemyAwareness::UnAware) << "only the current checkpoint's";
    EXPECT_EQ(player_.state, PlayerState::Idle) << "DodgeFirst: the player waits for the bullets";
    EXPECT_TRUE(built_.shooters[0]->ShotFired);

    // This early death is counted by the second checkpoint alone, which is why nobody is left to
    // fire when its trigger is entered later.
    built_.enemies[1][0]->Kill();   // a stray shot further on does not clear this checkpoint
    built_.enemies[0][0]->Kill();
    built_.enemies[0][0]->Kill();   // two hits in one step count once
    EXPECT_EQ(built_.checkpoints[0]->killedEnemies.size(), 1u);
    built_.enemies[0][1]->Kill();
    // The two waits bracket the delay after the last kill: still idle at 0.9 s, running by 1.1 s.
    Seconds(0.9);
    EXPECT_EQ(player_.state, PlayerState::Idle) << "the player waits WaitBeforeRunToCheckpoint";
    Seconds(0.2);
    EXPECT_EQ(player_.state, PlayerState::Running);
    EXPECT_FALSE(built_.shooters[0]->enabled());
    EXPECT_EQ(EventsNamed("shooting_completed").size(), 1u);

    EnterCheckpoint(0);
    EnterCheckpoint(0);   // entered once
    EXPECT_EQ(player_.onCheckpoint, 1);
    EXPECT_EQ(gm_->CurrentCheckpoint.Get(), built_.checkpoints[1]);

    EXPECT_EQ(built_.checkpoints[1]->killedEnemies.size(), 1u) << "counted by its own checkpoint";
    EnterShooter(1);
    EXPECT_FALSE(built_.shooters[1]->ShotFired) << "nobody left to fire";
    player_.SetPlayerRunning();   // what the player's guards do then
    EnterCheckpoint(1);
    EXPECT_EQ(gm_->GetGameState(), GameState::GameSuccess);
    EXPECT_EQ(UserPrefs::GetLevelNo(), 5);
    EXPECT_EQ(player_.dances, 1);
    // Read after the win, when the stored level is already 5. The event still says 4, the level
    // the shooting took place in.
    const auto completed = EventsNamed("shooting_completed");
    ASSERT_EQ(completed.size(), 1u) << "the second checkpoint had no shooting to complete";
    EXPECT_EQ(completed[0].level, 4);
}

// The finale has to end the level without the checkpoint trigger being entered and without relying
// on a call left in the scheduler.
TEST_F(CheckpointFlowTest, TheBossFinaleEndsTheLevelEvenWhenThePlayersGuardCancelsEveryScheduledCall) {
    RemoteConfig::GetInstance().LoadFromText(R"({"boss_fight_onoff": 1})", "test");
    ASSERT_TRUE(BossManager::IsBossFightOn());
    Engine::GameObject::Create("BossManager")->AddComponent<BossManager>();
    UserPrefs::SetLevelNo(1, false);
    gm_ = MakeManager();
    built_ = BuildLevel({2});
    // StartRun is not used here because the boss has to be marked after the level is built and
    // before its first frame.
    built_.enemies[0][1]->GetEnemyRoot()->IsBOSS = true;
    StandInManager(built_.level);
    Frames(1);
    gm_->TappedToStart();
    EnterShooter(0);

    built_.enemies[0][0]->Kill();
    EXPECT_TRUE(BossManager::Instance()->IsBossActivated) << "one enemy left at the final checkpoint: the boss";
    built_.enemies[0][1]->Kill();
    // What the player controller does on its next guarded call with no enemy alive.
    Seconds(0.5);
    // Half a second after the boss falls, everything scheduled is thrown away. An ending that
    // waited in the scheduler would be lost, and the state would not reach GameSuccess in the 0.6
    // s that follow.
    Engine::Scheduler::Get().CancelAll();
    Seconds(0.6);
    EXPECT_EQ(gm_->GetGameState(), GameState::GameSuccess);
    EXPECT_EQ(player_.onCheckpoint, 1);
    // The single run is the one from the first tap.
    EXPECT_EQ(player_.runs, 1) << "the player is not sent running at a boss finale";
    EXPECT_EQ(UserPrefs::GetLevelNo(), 2);
}

TEST_F(CheckpointFlowTest, HostagesAreSavedWithTheLastEnemyUnlessOneWasShot) {
    UserPrefs::SetRemote(Remote::hostage_mod, 1);   // level 3 is the first with hostages
    for (bool shot : {false, true}) {
        SCOPED_TRACE(shot ? "a hostage was shot" : "no hostage was shot");
        ResetRun();
        player_ = PlayerDouble();
        player_.Install();
        StartRun({1, 1}, 3);
        Engine::Ref<Hostage> hostage(built_.hostages[0]);
        ASSERT_TRUE(hostage) << "the first checkpoint keeps its hostage";
        EnterShooter(0);
        // Only the flag is set. Going through KillHostage could also fail the game, and the test
        // is about what the checkpoint does while the run goes on.
        hostage->IsHostageKilled = shot;
        KillAll(0);
        // Two seconds is well past the delay before the player runs on, so a run count still at 1
        // means the checkpoint was not cleared.
        Seconds(2);
        EXPECT_EQ(hostage->IsHostageSaved, !shot);
        EXPECT_EQ(player_.runs, shot ? 1 : 2) << "only the first tap's run when the checkpoint stays";
        EXPECT_EQ(built_.shooters[0]->enabled(), shot);
    }
}

TEST_F(CheckpointFlowTest, TheNearestBulletWithinRangeStartsDodgingOnceAndHarmlessBulletsEndItEarly) {
    StartRun({1});
    MakeBodyController();
    UserPrefs::SetQuestActiveSource([] { return true; });   // so that the dodged bullets count
    EnterShooter(0);
    TriggerShooter* s = built_.shooters[0];
    // The bullets are placed straight along z from this point, so each offset is also the distance
    // to the target.
    const glm::vec3 target{0.0f, 1.5f, 16.0f};
    Bullet* far = MakeBullet(0, target + glm::vec3(0, 0, 5), target);
    Frames(2);
    EXPECT_TRUE(player_.dodges.empty()) << "5 units away";
    const int reportsBefore = player_.bulletTimeUps;

    far->transform()->SetPosition(target + glm::vec3(0, 0, 2.5f));
    // Measured to the point 0.3 short of the target, this bullet is 2.6 away and the other 2.5 -
    // 0.3 = 2.2. The nearer one decides the dodge, hence the 2.2 expected below.
    MakeBullet(0, target + glm::vec3(0, 0, 2.9f), target);
    Frames(1);
    ASSERT_EQ(player_.dodges.size(), 1u) << "two bullets within range in one frame dodge once";
    EXPECT_NEAR(player_.dodges[0], 2.2f, 1e-4f) << "the distance to a point 0.3 short of the target";
    EXPECT_FALSE(s->ShotFired);
    EXPECT_TRUE(s->isCheckingBullets);

    Frames(3);
    EXPECT_EQ(DodgesCompleted(), 0u) << "a bullet still touches the body";
    // Only the touching flag is cleared and the bullets stay active. This keeps the early end of
    // the dodge apart from the end of bullet time, which is checked further down.
    for (auto& b : s->AllBullets) b->_isBulletTouchingPlayer = false;
    Frames(1);
    EXPECT_EQ(DodgesCompleted(), 1u);
    EXPECT_EQ(UserPrefs::GetDodgeBulletCount(), 2) << "both bullets dodged";
    // More frames with harmless bullets must not complete the same dodge again.
    Frames(3);
    EXPECT_EQ(DodgesCompleted(), 1u);
    // The source is set through a static call, so it is taken out again rather than left to answer
    // after this test.
    UserPrefs::SetQuestActiveSource(nullptr);

    // Bullet time is up once every bullet has flown past.
    EXPECT_EQ(player_.bulletTimeUps, reportsBefore) << "bullets still on their way";
    for (auto& b : s->AllBullets) b->IsBulletActive = false;
    Frames(3);
    EXPECT_EQ(player_.bulletTimeUps, reportsBefore + 1);
    EXPECT_TRUE(s->bulletTimeUp);
}

// Counterpart of the test above: a bullet 2 units away starts the dodge and then turns harmless,
// but with the switch off five frames pass without the dodge completing.
TEST_F(CheckpointFlowTest, WithoutEndDodgeWhenAllGreenDodgingNeverEndsEarly) {
    StartRun({1});
    MakeBodyController();
    gm_->EndDodgeWhenAllGreen = false;
    EnterShooter(0);
    const glm::vec3 target{0.0f, 1.5f, 16.0f};
    Bullet* b = MakeBullet(0, target + glm::vec3(0, 0, 2), target);
    Frames(1);
    ASSERT_EQ(player_.dodges.size(), 1u);
    b->_isBulletTouchingPlayer = false;
    Frames(5);
    EXPECT_EQ(DodgesCompleted(), 0u);
}

TEST_F(CheckpointFlowTest, ShootFirstLetsThePlayerShootBeforeTheEnemiesFire) {
    StartRun({2});
    // Changed once the run has started but before the trigger, whose scene depends on it.
    gm_->PlayerDodgeType = PlayerDodge::ShootFirst;
    EnterShooter(0);
    EXPECT_EQ(player_.shootings, 1);
    EXPECT_EQ(built_.enemies[0][0]->shots, 0);
    built_.shooters[0]->CreateShootingScene();   // the magazine ran empty
    // The count stays at 1: the repeated scene gives the enemies their turn instead of starting
    // the player's shooting again.
    EXPECT_EQ(player_.shootings, 1);
    EXPECT_EQ(built_.enemies[0][0]->shots, 1);
    EXPECT_EQ(built_.enemies[0][1]->shots, 1);
    EXPECT_EQ(player_.idles, 0) << "no idle before a repeated ShootFirst scene";
}

// With a 2 s animation the enemies turn aware at 2 - 0.75 = 1.25 s, between the checks at 1.2 s
// and 1.3 s. The shot comes once the animation is over, and is checked at 2.05 s.
TEST_F(CheckpointFlowTest, AStartAnimationDelaysAwarenessAndTheShootingScene) {
    StartRun({1});
    gm_->PlayerStartType = PlayerStart::Twerk;
    gm_->AnimationLength_BeforeDodge = 2.0f;
    EnterShooter(0);
    EnemyDouble* e = built_.enemies[0][0];
    EXPECT_EQ(player_.animations, 1);
    Seconds(1.2);
    EXPECT_EQ(e->EnemyAwareness, EnemyAwareness::UnAware);
    Seconds(0.1);
    EXPECT_EQ(e->EnemyAwareness, EnemyAwareness::Aware) << "0.75 s before the animation ends";
    EXPECT_EQ(e->shots, 0);
    Seconds(0.75);
    EXPECT_EQ(e->shots, 1);
}

TEST_F(CheckpointFlowTest, ATriggerIgnoresOthersThanThePlayerAndASceneWithoutLivingEnemies) {
    StartRun({1});
    Engine::GameObject* stranger = Engine::GameObject::Create("Crate");
    built_.shooters[0]->TriggerEntered(stranger);
    EXPECT_FALSE(built_.shooters[0]->isTriggered);
    KillAll(0);
    // Drops whatever clearing the checkpoint has scheduled, so that the checks below see only what
    // entering the trigger does.
    Engine::Scheduler::Get().CancelAll();
    EnterShooter(0);
    // The trigger is still used up by the player even though no scene follows.
    EXPECT_TRUE(built_.shooters[0]->isTriggered);
    EXPECT_FALSE(built_.shooters[0]->ShotFired) << "nobody left to fire";
    EXPECT_EQ(built_.enemies[0][0]->shots, 0);
}

// The final checkpoint's looks, by level number and run.
TEST_F(CheckpointFlowTest, TheFinalCheckpointShowsConfettiAndOpensTheChestByLevel) {
    // The first three fields set up the run. The last four are the looks expected: the chest
    // before the checkpoint is entered, confetti and the opening lid after it, and the booth
    // before it.
    struct Case {
        int level;
        bool matrix;
        bool hatsAllUnlocked;
        bool chestAtStart, confetti, chestOpens, booth;
    };
    // Levels 3 and 13 both leave 3 when divided by 5 and show the chest. Level 10 appears twice to
    // show that only the hats decide its confetti, and level 3 again to show matrix mode
    // overriding the chest.
    const Case cases[] = {
        {3, false, false, true, true, true, false},
        {13, false, false, true, true, true, false},
        {10, false, false, false, false, false, false},   // a hat is still locked: the hat screen comes first
        {10, false, true, false, true, false, false},
        {7, false, false, false, true, false, false},
        {3, true, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.matrix ? " matrix" : ""));
        ResetRun();
        player_.Install();
        UserPrefs::SetMatrixModeOnOff(c.matrix);
        UserPrefs::Set_Inventory_PlayerHats(c.hatsAllUnlocked ? UserPrefs::GetAllHats() : "");
        StartRun({1}, c.level);
        Checkpoint* cp = built_.checkpoints[0];
        auto child = [&](const char* name) {
            Engine::GameObject* o = Engine::GameObject::Create(name, cp->transform());
            return o;
        };
        // The looks of a checkpoint as the templates carry them, attached after the start.
        cp->ConfettiGO.Reset(child("Confetti"));
        cp->ChestGO.Reset(child("ChestGO"));
        cp->ParaciklerGO.Reset(child("Coins"));
        cp->PhoneBooth.Reset(child("PhoneBooth"));
        Chest* chest = cp->ChestGO->AddComponent<Chest>();
        chest->ChestKapak.Reset(Engine::GameObject::Create("Lid", cp->ChestGO->transform()));
        cp->Chest.Reset(chest);
        // Switched off first, so that confetti found active later can only have been turned on
        // after this point.
        cp->ConfettiGO->SetActive(false);
        // Called by hand because the looks were attached after the level had started.
        cp->SetParaciklarveSandik();
        EXPECT_EQ(LevelManager::LevelNoOfThisRun(), c.level);
        EXPECT_EQ(cp->ChestGO->activeSelf(), c.chestAtStart);
        // Coins and chest exclude each other: level 7 leaves 2 and shows coins, level 13 leaves 3
        // and does not. Matrix mode hides both.
        EXPECT_EQ(cp->ParaciklerGO->activeSelf(), !c.matrix && c.level % 5 != 3);
        EXPECT_EQ(cp->PhoneBooth->activeSelf(), c.booth);

        EnterCheckpoint(0);
        EXPECT_EQ(cp->ConfettiGO->activeSelf(), c.confetti);
        EXPECT_EQ(chest->IsOpening(), c.chestOpens);
        if (c.chestOpens) {
            // The lid needs time to swing. After half a second its rotation from the closed pose
            // must be within half a degree of the full angle.
            Seconds(0.5);
            const glm::quat lid = chest->ChestKapak->transform()->localRotation();
            EXPECT_NEAR(glm::degrees(glm::angle(lid)), Chest::kLidDegrees, 0.5f);
        }
    }
}

} // namespace
} // namespace LevelTesting

// A bystander at a checkpoint: seated or dancing until the player's first shot,
// then it turns towards its run point and runs there, and keeps running.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "game/gameplay/enemies/EnemyRunForLife.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerShooter.h"
#include "game/gameplay/player/PlayerTestSupport.h"

namespace {

// Runs bystanders next to a real player run, since what sets them off is the player's shot and not
// a call on them.
class BystanderTest : public PlayerRunTest {
protected:
    // Everything is set while the object is inactive, so the component wakes with its dance
    // choice, its run point and its animator controller in place. The capsule is 1.8 high and
    // centred, so a y of 0.92 puts its foot 0.02 above ground at height 0.
    static EnemyRunForLife* MakeBystander(glm::vec3 at, bool dancing, glm::vec3 runTo) {
        Engine::GameObject* o = Engine::GameObject::Create("Bystander");
        o->SetActive(false);
        o->transform()->SetPosition(at);
        Engine::CharacterController* body = o->AddComponent<Engine::CharacterController>();
        body->SetHeight(1.8f);
        body->SetRadius(0.3f);
        o->AddComponent<Engine::Animator>()->SetControllerPath("Animators/Bystander");
        EnemyRunForLife* b = o->AddComponent<EnemyRunForLife>();
        b->IsDancing = dancing;
        // Set for seated bystanders too; IsDancing alone decides whether it is used.
        b->DanceMove = EnemyRunForLife::DanceMovesRun4Life::Samba;
        Engine::GameObject* point = Engine::GameObject::Create("RunPoint");
        point->transform()->SetPosition(runTo);
        b->EnemyRunPoint.Reset(point->transform());
        o->SetActive(true);
        return b;
    }
    static std::string StateOf(const EnemyRunForLife* b) {
        return b->_animator->GetCurrentAnimatorStateInfo(0).name;
    }
};

TEST_F(BystanderTest, SeatedOrDancingUntilTheFirstShotThenItRunsToItsPoint) {
    MakeGround();
    Run run = MakeRunningRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
    ASSERT_NE(run.player, nullptr);
    ASSERT_NE(run.player->Shooter(), nullptr);
    // Standing on the ground (the controller's capsule is centred on its object).
    EnemyRunForLife* seated = MakeBystander({3.5f, 0.92f, 14}, false, {3.5f, 0, -10});
    // The two run points lie in different directions, one along -Z and one along -X, so a turn to
    // a fixed direction could not satisfy both checks.
    EnemyRunForLife* dancer = MakeBystander({-3.5f, 0.92f, 14}, true, {-8, 0, 14});
    // Gives the animators time to settle in their waiting states before these are read.
    Frames(40);
    EXPECT_EQ(StateOf(seated), "Sit");
    EXPECT_EQ(StateOf(dancer), "Samba");

    run.player->SetPlayerShooting();   // the aim comes a moment later
    ASSERT_TRUE(FramesUntil([&] { return run.player->CurrentState() == PlayerState::Shooting; }));
    Frames(10);
    EXPECT_FALSE(seated->isEnemyRunning) << "aiming is no shot";
    // The flag is raised by hand, so the test depends on neither the gun nor its target. The frame
    // after it lets the bystanders see it.
    run.player->Shooter()->IsGunShot = true;
    Frames(1);
    ASSERT_TRUE(seated->isEnemyRunning);
    ASSERT_TRUE(dancer->isEnemyRunning);
    EXPECT_GT(glm::dot(seated->transform()->forward(), glm::vec3(0, 0, -1)), 0.99f) << "turned to its point";
    // The point is 0.92 lower and only 4.5 away, so a turn that kept the height would give a dot
    // of about 0.98 and fail. The turn has to be level.
    EXPECT_GT(glm::dot(dancer->transform()->forward(), glm::vec3(-1, 0, 0)), 0.99f);
    const glm::vec3 from = seated->transform()->position();
    Frames(60);
    EXPECT_EQ(StateOf(seated), "Run");
    // Measured from the place where it turned. Sideways drift is held to 0.1, so it must run
    // straight at its point.
    const glm::vec3 moved = seated->transform()->position() - from;
    EXPECT_LT(moved.z, -1.0f) << "Speed 3, a second of the game's time";
    EXPECT_NEAR(moved.x, 0.0f, 0.1f);

    run.player->SetPlayerRunning();   // the player leaves: it runs on regardless
    Frames(30);
    // The bound continues from the last position: had it moved -3, it must now be beyond from.z -
    // 4. Stopping when the player runs would leave it short.
    EXPECT_LT(seated->transform()->position().z, from.z + moved.z - 1.0f);
}

} // namespace

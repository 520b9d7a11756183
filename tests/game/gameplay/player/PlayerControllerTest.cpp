/*
 * Drives a player controller through running, dodging, shooting, dying and being revived, and
 * reads back what each operation leaves behind: its state, the two animators, the live camera, the
 * time scale, the log and the recorded events. Profile settings such as level, weapon and skin are
 * stored before the run is built, because the controller picks them up while it starts. Table
 * tests call ResetRun before each case so that scheduled calls and events of one case do not reach
 * the next. Many checks come in pairs, one right after a call and one after some seconds, because
 * several operations finish through a delayed call.
 */
#include "game/gameplay/player/PlayerController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/util/EnumNames.h"
#include "core/util/Enumeration.h"
#include "engine/anim/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/ik/AimIK.h"
#include "engine/platform/Log.h"
#include "engine/ragdoll/Ragdoll.h"
#include "game/cosmetics/Hat.h"
#include "game/gameplay/enemies/EnemyPlayer.h"
#include "game/gameplay/level/FlowPlayer.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/ControlPointMaster.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerShooter.h"
#include "game/gameplay/player/PlayerTestSupport.h"
#include "game/gameplay/player/RigEvents.h"
#include "game/persistence/UserPrefs.h"
#include "game/ui/UIManager.h"

using Engine::Time;
using Tolvar::Utils::UserPrefs;

namespace {

// The 28 stars on each side, the single spaces and the bold tags must match the controller's log
// text exactly, since the guard test counts this string and expects 0 or 1 hits. The string
// constructor takes the count first and the character second.
std::string Stated(const std::string& message) {
    const std::string stars(28, '*');
    return "<b> " + stars + " " + message + " " + stars + " </b>";
}

// The helpers read the controller's own members and return plain strings, numbers and bools, so a
// failed expectation prints something readable. Shown has two overloads: for an object it reads
// the active flag, for a view it asks the view whether it is visible.
class PlayerControllerTest : public PlayerRunTest {
protected:
    // Reads the state name on layer 0 only, so poses on layers 1 and 2 (shooting and the hat) do
    // not show here. The animator needs frames to leave its old state, which is why tests let time
    // pass before comparing.
    static std::string BodyState(const PlayerController* p) { return p->_animator->GetCurrentAnimatorStateInfo(0).name; }
    // The weapon rig has an animator of its own, so its state changes independently of the body's:
    // a running player can be in Run on one and unequipped on the other.
    static std::string RigState(const PlayerController* p) {
        return p->RigController->GetCurrentAnimatorStateInfo(0).name;
    }
    // Looks at the object's own flag and ignores its parents, so a gun model can count as shown
    // while its holder is off. An empty reference counts as hidden.
    static bool Shown(const Engine::Ref<Engine::GameObject>& o) { return o && o->activeSelf(); }
    // Gives an empty string when there is no camera manager or no active camera, so a missing
    // camera appears as a wrong name in the test output instead of a crash.
    static std::string LiveCamera(const CamManager* cams) {
        const Engine::VirtualCamera* cam = cams ? cams->activeCamera.Get() : nullptr;
        return cam ? cam->gameObject()->name() : "";
    }
    // Turns to the left come out just below 360 rather than below zero; a turn of -22.6 degrees is
    // compared as 337.4.
    static float Yaw(const PlayerController* p) { return Engine::ToEulerDegrees(p->transform()->rotation()).y; }
    // Sets the killed flag directly, without a shot or a hit, so a test can empty a checkpoint
    // while the player's state stays as it was.
    static void KillAll(const TestCheckpoint& c) {
        for (Enemy* e : c.enemies) e->isKilled = true;
    }
    /// The screens' two prompts the controller asks for, hidden: drag to shoot and tap to run.
    struct Prompts {
        Engine::Ref<Engine::View> drag, tap;
    };
    // The root stays inactive until both views are assigned, so the manager first becomes active
    // with its references in place. The two views are switched off on their own as well, so
    // activating the root does not show them. Call this after the run is built and before the
    // operation whose prompt is checked.
    static Prompts MakePrompts() {
        Engine::GameObject* root = Engine::GameObject::Create("Screens");
        root->SetActive(false);
        UIManager* ui = root->AddComponent<UIManager>();
        auto view = [root](const char* name) {
            Engine::GameObject* o = Engine::GameObject::Create(name, root->transform());
            o->SetActive(false);
            return Engine::Ref<Engine::View>(o->AddComponent<Engine::View>());
        };
        ui->View_DragToShoot = view("View_DragToShoot");
        ui->View_TapToRun = view("View_TapToRun");
        root->SetActive(true);
        return {ui->View_DragToShoot, ui->View_TapToRun};
    }
    static bool Shown(const Engine::Ref<Engine::View>& v) { return v && v->IsVisible(); }
    /// A running game at a checkpoint 12 units ahead with two enemies alive.
    Run StandardRun() { return MakeRunningRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 2)}); }
};

// --- The run -----------------------------------------------------------------------------------------

TEST_F(PlayerControllerTest, RunsFromTheStartIntoTheFirstShooterTriggerWhereTheShootingSceneStarts) {
    MakeGround();
    // Only a checkpoint made with a volume can be run into. Most other tests leave the volume out
    // and call the controller's operations themselves, so nothing starts a shooting scene behind
    // their back.
    TestCheckpoint first = MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 2, /*withVolume=*/true);
    Run run = MakeRun({first});
    PlayerController* p = run.player;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Idle);
    EXPECT_EQ(LiveCamera(run.cams), "PlayerCamera") << "level 1 starts on the player camera";

    Seconds(1);
    EXPECT_NEAR(p->Position().z, 0.0f, 1e-3f) << "nobody runs before the first tap";

    run.gm->TappedToStart();
    EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Running);
    Seconds(1);
    EXPECT_EQ(BodyState(p), "Run");
    EXPECT_EQ(RigState(p), "unequipped");
    EXPECT_TRUE(p->RigController->GetBool("Holster"));
    EXPECT_NEAR(p->Position().z, 3.0f, 0.15f) << "PlayerSpeed 3 units per second";
    EXPECT_NEAR(p->Position().y, 0.0f, 0.05f) << "on the ground";

    // Together with the first second this makes 3.5 s of running, enough for 10.5 units at 3 units
    // per second. Ending below 8.7 therefore shows that the trigger stopped the player, not that
    // time ran out.
    Seconds(2.5);
    EXPECT_TRUE(first.trigger->isTriggered);
    EXPECT_TRUE(first.trigger->ShotFired) << "the shooting scene started";
    EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Idle) << "DodgeFirst: the player waits for the bullets";
    const float stoppedAt = p->Position().z;
    EXPECT_GT(stoppedAt, 7.5f);
    EXPECT_LT(stoppedAt, 8.7f) << "stopped at the trigger, 9 units ahead";
    Seconds(1);
    EXPECT_NEAR(p->Position().z, stoppedAt, 1e-3f);
    EXPECT_EQ(BodyState(p), "Idle");
}

// The checkpoint lies diagonally at (12, 0, 12), so both the heading and the split of the speed
// over the two axes can be checked. In one second the 3 units divide into 3 / sqrt(2), about 2.12,
// along x and along z.
TEST_F(PlayerControllerTest, RunningTurnsTowardsTheCurrentCheckpointAndStopsWhenTheGameDoes) {
    MakeGround();
    Run run = MakeRunningRun({MakeCheckpoint("01_Checkpoint", {12, 0, 12}, 1)});
    PlayerController* p = run.player;
    EXPECT_NEAR(Yaw(p), 45.0f, 0.5f) << "faces the first checkpoint from the first frame";
    Seconds(1);
    EXPECT_NEAR(p->Position().x, 3.0f / std::sqrt(2.0f), 0.15f);
    EXPECT_NEAR(p->Position().z, 3.0f / std::sqrt(2.0f), 0.15f);

    run.gm->SetGameEnd(false);
    // Sampled after the game has ended, so the distance run before does not count and the
    // comparison sees only movement that should no longer happen.
    const glm::vec3 at = p->Position();
    Seconds(1);
    EXPECT_NEAR(glm::distance(p->Position(), at), 0.0f, 1e-3f) << "a failed game does not run on";
}

// --- The state table ------------------------------------------------------------------------------------

TEST_F(PlayerControllerTest, EachOperationEntersItsStateWithItsAnimationsAndCamera) {
    struct Case {
        const char* name;
        std::function<void(PlayerController*, GameManager*)> op;
        PlayerState state;
        const char* body;     // base-layer state half a second later ("" not checked)
        const char* rig;      // weapon-rig state ("" not checked)
        const char* camera;   // live managed camera ("" not checked)
        float speed;          // body animator speed
    };
    // The two dances and the start move leave the state at Idle, so only the body animation tells
    // them apart; the break dance number and the start type are set on the game manager first
    // because the clip is chosen from them. The matrix run shares state and clip with the ordinary
    // run.
    const Case cases[] = {
        {"idle", [](PlayerController* p, GameManager*) { p->SetPlayerIdle(); }, PlayerState::Idle, "Idle", "unequip",
         "PlayerCamera", 1.0f},
        {"running", [](PlayerController* p, GameManager*) { p->SetPlayerRunning(); }, PlayerState::Running, "Run", "",
         "PlayerCamera", 1.0f},
        {"dodging", [](PlayerController* p, GameManager*) { p->SetPlayerDodging(3.0f); }, PlayerState::Dodging, "",
         "", "DodgeCamera", 0.1f},
        {"bullet camera", [](PlayerController* p, GameManager*) { p->SetPlayerBulletCam(); }, PlayerState::BulletCamera,
         "", "", "BulletCamera", 0.1f},
        {"shooting", [](PlayerController* p, GameManager*) { p->SetPlayerShooting(); }, PlayerState::Shooting,
         "Aim_Pistol", "equip_DesertEagle", "ShootPistolCamera", 1.0f},
        {"dance", [](PlayerController* p, GameManager*) { p->SetPlayerDance(); }, PlayerState::Idle, "Finish",
         "unequipped", "PlayerCamera", 1.0f},
        {"break dance",
         [](PlayerController* p, GameManager* gm) {
             gm->BreakDanceNo = 2;
             p->SetPlayerBreakDance();
         },
         PlayerState::Idle, "BreakDance_2", "", "", 1.0f},
        {"start move",
         [](PlayerController* p, GameManager* gm) {
             gm->PlayerStartType = PlayerStart::Twerk;
             p->SetPlayerAnimationBeforeDodge();
         },
         PlayerState::Idle, "Twerk", "", "", 1.0f},
        {"tornado", [](PlayerController* p, GameManager*) { p->SetPlayerTornado(); }, PlayerState::Tornado, "Tornado",
         "", "TornadoCamera", 0.0f},
        {"fighting", [](PlayerController* p, GameManager*) { p->SetPlayerFighting(); }, PlayerState::Fighting, "", "",
         "", 1.0f},
        {"matrix run", [](PlayerController* p, GameManager*) { p->SetPlayerMatrixMode(); }, PlayerState::Running, "Run",
         "", "PlayerCamera", 1.0f},
        {"dead", [](PlayerController* p, GameManager*) { p->SetPlayerDead(); }, PlayerState::Dead, "", "unequip",
         "PlayerCamera", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRun();
        Run run = StandardRun();
        PlayerController* p = run.player;
        ASSERT_NE(p, nullptr);
        // Starting from Idle gives the operations a common starting point: the run begins in
        // Running, so without this the running and matrix rows would already be in their expected
        // state before the call.
        p->SetPlayerIdle();
        Frames(1);

        c.op(p, run.gm);
        // Half a second is longer than the quarter second that shooting waits before it enters its
        // state, so one wait serves all rows. It also gives the animators time to reach the named
        // clips.
        Seconds(0.5);
        EXPECT_EQ(p->CurrPlayerState.Value(), c.state);
        EXPECT_EQ(p->currentState, c.state) << "the logged copy follows";
        // An empty string's first character is zero, so a row with "" skips the check. The rig and
        // camera columns work the same way.
        if (*c.body) {
            EXPECT_EQ(BodyState(p), c.body);
        }
        if (*c.rig) {
            EXPECT_EQ(RigState(p), c.rig);
        }
        if (*c.camera) {
            EXPECT_EQ(LiveCamera(run.cams), c.camera);
        }
        // The tornado row's speed of 0.0 is never compared; it only fills the column.
        if (c.state != PlayerState::Tornado) {
            EXPECT_FLOAT_EQ(p->_animator->speed, c.speed);
        }
    }
}

// With every enemy of the checkpoint dead, an operation that would start a fight makes the player
// run on instead. The guard also stops calls already scheduled, so a delayed shot or state change
// from before cannot pull the player out of the run.
TEST_F(PlayerControllerTest, GuardedOperationsRunOnWhenNoEnemyOfTheCheckpointIsAlive) {
    using Op = std::function<void(PlayerController*)>;
    const std::pair<const char*, Op> ops[] = {
        {"dodging", [](PlayerController* p) { p->SetPlayerDodging(); }},
        {"bullet camera", [](PlayerController* p) { p->SetPlayerBulletCam(); }},
        {"bullet time up", [](PlayerController* p) { p->BulletTimeUp(); }},
        {"shooting", [](PlayerController* p) { p->SetPlayerShooting(); }},
        {"fighting", [](PlayerController* p) { p->SetPlayerFighting(); }},
    };
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        ResetRun();
        Run run = StandardRun();
        PlayerController* p = run.player;
        p->SetPlayerIdle();
        KillAll(run.checkpoints[0]);
        bool pendingCallRan = false;
        // Stands in for any call left over from the fight. It is due after 0.1 s and the test
        // waits 0.5 s, so the flag can stay false only if the operation cancelled it.
        Engine::Scheduler::Get().CallAfter(0.1, [&] { pendingCallRan = true; });
        Engine::LogCapture log;

        op(p);
        EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Running);
        Seconds(0.5);
        EXPECT_FALSE(pendingCallRan) << "every scheduled call was stopped";
        EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Running);
        // Of the five operations only dodging reports the dead enemies in the log; the other four
        // switch to running without this message. The missing Dodge event below shows that the
        // guard acts before a dodge is recorded.
        EXPECT_EQ(log.Count(Stated("Enemies are not alive")), std::string(name) == "dodging" ? 1u : 0u);
        EXPECT_TRUE(EventsNamed("Dodge").empty());
    }
}

TEST_F(PlayerControllerTest, RunningIsRefusedOnceTheGameHasEnded) {
    for (const bool success : {true, false}) {
        SCOPED_TRACE(success ? "won" : "lost");
        ResetRun();
        Run run = StandardRun();
        PlayerController* p = run.player;
        p->SetPlayerIdle();
        run.gm->SetGameEnd(success);
        Frames(1);
        // The run that was started earlier may have left this trigger set. Clearing it first means
        // that finding it set later could only come from the call that should be refused.
        p->_animator->ResetTrigger("Run");

        p->SetPlayerRunning();
        EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Idle);
        EXPECT_FALSE(p->_animator->IsTriggerSet("Run"));
    }
}

TEST_F(PlayerControllerTest, DodgingStartsDodgeModeOnceAndTurnsTowardsTheEnemies) {
    Run run = MakeRunningRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 2)});
    PlayerController* p = run.player;
    BodyController* body = BodyController::Instance();
    ASSERT_NE(body, nullptr) << "the player template's body controller";
    ASSERT_NE(p->Shooter(), nullptr);
    // Set to true beforehand so that the false expected below must have been written by the dodge
    // and is not just the starting value.
    p->Shooter()->playerShotAgain = true;
    // The enemies stand 6 units beyond the checkpoint, 2 units either side of the track.
    p->transform()->SetPosition({4, 0, 6});

    Engine::LogCapture log;
    p->SetPlayerDodging(2.5f);
    p->SetPlayerDodging(1.0f);
    EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Dodging);
    EXPECT_EQ(log.Count("Decrease Dodge Mode Timer started!"), 1u) << "a second dodge is ignored";
    EXPECT_NEAR(Time::timeScale(), 2.5 / 15.0 / 30.0, 1e-9) << "the first dodge's distance sets the scale";
    EXPECT_TRUE(body->ControlPointMaster->_isControlActive);
    EXPECT_FALSE(p->Shooter()->playerShotAgain) << "a dodge allows the automatic refill again";
    ASSERT_EQ(EventsNamed("Dodge").size(), 1u);
    EXPECT_EQ(EventsNamed("Dodge")[0].level, 1);

    // At a time scale of about 0.0056 the half-second turn would last some 90 real seconds. Back
    // at normal speed the two waits below add up to 0.75 s, which covers it.
    run.gm->ToggleSlowMotion(false);   // the turn counts game time
    Seconds(0.25);
    const float halfway = Yaw(p);
    Seconds(0.5);
    // From (4, 0, 6) the enemies' average (-1, 0, 18) lies 12 ahead and 5 to the left.
    const float wanted = glm::degrees(std::atan2(-5.0f, 12.0f)) + 360.0f;
    // The angle to the enemies is atan2(-5, 12), about -22.6 degrees, and adding 360 gives 337.4
    // to match the yaw's range. The player turns left from near 360 down to it, so a yaw still
    // above the target after 0.25 s means the turn was under way and not a jump.
    EXPECT_NEAR(Yaw(p), wanted, 0.5f);
    EXPECT_GT(halfway, wanted) << "the turn takes half a second";
}

TEST_F(PlayerControllerTest, TheBulletCameraSlowsTimeAndIsRefusedToTheDead) {
    Run run = StandardRun();
    PlayerController* p = run.player;
    ControlPointMaster* master = BodyController::Instance()->ControlPointMaster.Get();
    ASSERT_NE(master, nullptr);
    p->SetPlayerDodging();
    EXPECT_TRUE(master->_isControlActive);

    p->SetPlayerBulletCam();
    EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::BulletCamera);
    // The fixed step shrinks with the time scale: 0.02 s times 0.2 gives 0.004 s, so physics keeps
    // the same number of steps per unit of game time as at full speed.
    EXPECT_NEAR(Time::timeScale(), 0.2, 1e-6);
    EXPECT_NEAR(Time::fixedDeltaTime(), 0.004, 1e-8);
    EXPECT_FALSE(master->_isControlActive) << "the points cannot be dragged any more";
    EXPECT_TRUE(run.cams->bulletCameraActive);

    // Normal speed has to be restored before the refused call. Only then does a scale of exactly
    // 1.0 at the end prove that the dead player's bullet camera left time alone.
    run.gm->ToggleSlowMotion(false);
    p->SetPlayerDead();
    p->SetPlayerBulletCam();
    EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Dead);
    EXPECT_DOUBLE_EQ(Time::timeScale(), 1.0);
}

// Runs the end of bullet time once for each of three dodge orders. What ends dodge mode is the
// same for all of them; the order only decides whether the player shoots next or waits in Idle for
// a new volley.
TEST_F(PlayerControllerTest, BulletTimeUpEndsDodgeModeThenShootsOrLetsTheEnemiesFireAgain) {
    for (const PlayerDodge order : {PlayerDodge::DodgeFirst, PlayerDodge::ShootFirst, PlayerDodge::DodgeAlways}) {
        SCOPED_TRACE(std::string(Tolvar::Core::EnumName(order)));
        ResetRun();
        Run run = StandardRun();
        PlayerController* p = run.player;
        BodyController* body = BodyController::Instance();
        run.gm->PlayerDodgeType = order;
        p->SetPlayerDodging();
        run.gm->ToggleSlowMotion(true, 0.01f);
        TriggerShooter* trigger = run.checkpoints[0].trigger;
        // Cleared here so that a true value at the end can only come from a shooting scene started
        // after the bullet time. For the two orders that go on to shooting it has to remain false.
        trigger->ShotFired = false;

        p->BulletTimeUp();
        EXPECT_FALSE(body->ControlPointMaster->_isControlActive) << "dodge mode is off";
        EXPECT_FALSE(body->IsTimerPending());
        EXPECT_DOUBLE_EQ(Time::timeScale(), 1.0);
        EXPECT_FLOAT_EQ(p->_animator->speed, 1.0f);
        // Long enough for the slowest effect, the body weights' fade of about one second, and also
        // for the quarter second before the shooting state and for the enemies' new shooting
        // scene.
        Seconds(1.1);
        EXPECT_FLOAT_EQ(body->myBody->weight, 0.0f) << "the body has let go of the points";
        if (order == PlayerDodge::DodgeAlways) {
            EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Idle) << "the enemies fire again instead";
            EXPECT_TRUE(trigger->ShotFired) << "a new shooting scene";
        } else {
            EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Shooting);
            EXPECT_FALSE(trigger->ShotFired);
        }
    }
}

// For each gun the call shows the hand model and sets at most one aim trigger at once, while the
// state changes only about 0.25 s later. The test therefore looks twice: right after the call,
// when the state is still Idle, and 0.3 s later, when it is Shooting.
TEST_F(PlayerControllerTest, ShootingAimsByGunFamilyAndEntersTheStateAQuarterSecondLater) {
    struct Case {
        PlayerGunType gun;
        const char* trigger;   // "" none
        const char* rig;
    };
    const Case cases[] = {
        {PlayerGunType::DesertEagle, "Aim_Pistol", "equip_DesertEagle"},
        {PlayerGunType::Glock, "Aim_Pistol", "equip_Glock"},
        {PlayerGunType::Tec9, "Aim_Pistol", "equip_Tec9"},
        {PlayerGunType::Arrow, "Aim_Arrow", "equip_Arrow"},
        {PlayerGunType::Uzi, "Aim_Uzi", "equip_Uzi"},
        {PlayerGunType::DoubleUzi, "Aim_DoubleUzi", "equip_DoubleUzi"},
        {PlayerGunType::Shotgun, "Aim_Shotgun", "equip_Shotgun"},
        {PlayerGunType::XM1014, "Aim_Shotgun", "equip_XM1014"},
        {PlayerGunType::Revolver, "Aim_Revolver", "equip_Revolver"},
        {PlayerGunType::Revolver2, "Aim_Revolver", "equip_Revolver2"},
        {PlayerGunType::Revolver3, "Aim_Revolver", "equip_Revolver3"},
        {PlayerGunType::SciFiRevolver, "Aim_Revolver", "equip_SciFiRevolver"},
        {PlayerGunType::DoubleDeagle, "Aim_DoubleDeagle", "equip_DoubleDeagle"},
        {PlayerGunType::Famas, "Aim_Famas", "equip_Famas"},
        {PlayerGunType::Negev, "Aim_Negev", "equip_Negev"},
        {PlayerGunType::ElectricGun, "Aim_ElectricGun", "equip_ElectricGun"},
        {PlayerGunType::M4A1, "Aim_MachineGun", "equip_M4A1"},
        {PlayerGunType::AK47, "Aim_MachineGun", "equip_AK47"},
        {PlayerGunType::Thompson, "Aim_MachineGun", "equip_Thompson"},
        {PlayerGunType::M4A1Silenced, "", "equip_M4A1Silenced"},
    };
    // Lists the possible aim triggers so that the loop can also prove which ones are not set.
    // Aim_DMG belongs to no row of the table, so it must stay unset for all of these guns.
    const char* const aims[] = {"Aim_Pistol", "Aim_Arrow", "Aim_Uzi", "Aim_DoubleUzi", "Aim_Shotgun", "Aim_Revolver",
                                "Aim_DoubleDeagle", "Aim_Famas", "Aim_Negev", "Aim_ElectricGun", "Aim_MachineGun",
                                "Aim_DMG"};
    for (const Case& c : cases) {
        const std::string gunName(Tolvar::Core::EnumName(c.gun));
        SCOPED_TRACE(gunName);
        ResetRun();
        UserPrefs::SetCurrentWeapon(c.gun);
        // Above level 5, the last level with the drag hint, so the hint has to stay hidden in
        // these cases.
        UserPrefs::SetLevelNo(7, false);
        Run run = StandardRun();
        PlayerController* p = run.player;
        ASSERT_EQ(p->CurrentGunType, c.gun);
        p->SetPlayerIdle();
        const Prompts prompts = MakePrompts();
        Engine::LogCapture log;

        p->SetPlayerShooting();
        // Must run before any frame passes, because the animator takes a trigger when it uses it.
        // Both sides are bools: the expected trigger must be set and the others must not, and with
        // an empty expected name none may be set.
        for (const char* aim : aims) EXPECT_EQ(p->_animator->IsTriggerSet(aim), std::string(aim) == c.trigger) << aim;
        EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Idle);
        EXPECT_EQ(p->AimTriggerFor(c.gun), c.trigger);
        EXPECT_FALSE(Shown(prompts.drag)) << "the hint is for the first five levels";
        // The silenced rifle has no models of its own, so there is no hand model of that gun to
        // look for.
        if (c.gun != PlayerGunType::M4A1Silenced) {
            EXPECT_TRUE(Shown(p->currentGunReal)) << "the hand model is shown";
        }
        Seconds(0.3);
        EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Shooting);
        EXPECT_EQ(RigState(p), c.rig);
        EXPECT_EQ(EventsNamed("shooting_started").size(), 1u);
        EXPECT_EQ(log.Count("ŞU AN ELDE SHOTGUN VAR"),
                  c.gun == PlayerGunType::Shotgun || c.gun == PlayerGunType::XM1014 ? 1u : 0u);
        // This gun has no aim trigger, yet shooting still goes through: the state and the rig
        // change as for the others, and the log records the upper-case aim name next to an empty
        // animation.
        if (c.gun == PlayerGunType::M4A1Silenced) {
            EXPECT_EQ(log.Count("<b>Aim value : ANIM_AIM_M4A1SILENCED</b>"), 1u);
            EXPECT_EQ(log.Count("<b>Aim animation : </b>"), 1u);
        }
    }
}

// This gun is switched on by a profile flag rather than by the stored weapon name. Its aim comes
// later than the other guns': the checks at 2.4 s and 2.6 s enclose the moment at which the
// first-use flag turns true.
TEST_F(PlayerControllerTest, TheDeathMachineGunAimsOnceAfterItsWindUp) {
    UserPrefs::SetDeathMachineGun(true);
    Run run = StandardRun();
    PlayerController* p = run.player;
    ASSERT_EQ(p->CurrentGunType, PlayerGunType::DeathMachineGun);
    EXPECT_EQ(p->currentGunReal.Get(), p->DMGReal.Get());

    p->SetPlayerShooting();
    Seconds(2.4);
    EXPECT_FALSE(p->_animator->IsTriggerSet("Aim_DMG"));
    EXPECT_FALSE(p->isDeathMachineGunUsedFirstTime);
    Seconds(0.2);
    EXPECT_TRUE(p->isDeathMachineGunUsedFirstTime);
    // Gives the animator time to take the trigger and reach the heavy aim pose. The state name
    // shows that the trigger worked, since the trigger itself is gone once it has been used.
    Seconds(0.5);
    EXPECT_EQ(BodyState(p), "Aim_Heavy") << "the aim trigger was set once and taken";
    EXPECT_EQ(RigState(p), "equip_dmg");
}

// Level 5 is the last one that shows the hint, which makes it the value to test; the gun table
// uses level 7 for the opposite case. The second half starts a new run in Matrix mode, where a
// call to shoot leads to running and records no shooting event.
TEST_F(PlayerControllerTest, UpToLevelFiveShootingShowsTheDragHintAndAMatrixRunOnlyRuns) {
    UserPrefs::SetLevelNo(5, false);
    Run run = StandardRun();
    PlayerController* p = run.player;
    const Prompts prompts = MakePrompts();
    p->SetPlayerShooting();
    EXPECT_TRUE(Shown(prompts.drag));
    p->SetPlayerRunning();
    EXPECT_FALSE(Shown(prompts.drag)) << "running takes the hint away";

    ResetRun();
    UserPrefs::SetMatrixModeOnOff(true);
    Run matrix = StandardRun();
    PlayerController* m = matrix.player;
    m->SetPlayerIdle();
    // Remembered instead of assumed, because the check is that shooting leaves the hand model as
    // it was, whichever way that is.
    const bool handShown = Shown(m->currentGunReal);
    m->SetPlayerShooting();
    EXPECT_EQ(m->CurrPlayerState.Value(), PlayerState::Running);
    EXPECT_EQ(Shown(m->currentGunReal), handShown) << "the gun models never change in a Matrix run";
    EXPECT_TRUE(EventsNamed("shooting_started").empty());
}

// Compares the three ways on from a checkpoint: turn and run, turn and wait for a tap, or, in a
// Matrix run, face the next checkpoint and run without delay.
TEST_F(PlayerControllerTest, AtACheckpointThePlayerTurnsToTheNextOneThenRunsOrWaitsForTheTap) {
    struct Case {
        const char* name;
        bool waitForTap;
        bool matrix;
    };
    for (const Case& c : {Case{"turn then run", false, false}, Case{"turn then wait", true, false},
                          Case{"matrix: at once", false, true}}) {
        SCOPED_TRACE(c.name);
        ResetRun();
        UserPrefs::SetMatrixModeOnOff(c.matrix);
        Run run = MakeRunningRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1),
                                  MakeCheckpoint("02_Checkpoint", {12, 0, 12}, 1)});
        PlayerController* p = run.player;
        run.gm->WaitForTapOnCheckpoints = c.waitForTap;
        const Prompts prompts = MakePrompts();
        Frames(1);   // the screens start (the running game hides the prompt)
        prompts.tap->HideQuietly();
        // Places the player on the first checkpoint. The second lies 12 units away along x at the
        // same z, so the way to it is a quarter turn, from yaw 0 to 90.
        p->transform()->SetPosition({0, 0, 12});

        // The order matters: the turn aims at the current checkpoint, so the game manager has to
        // move on to the second one before the player is told it has arrived.
        run.gm->SetNextCheckpoint();
        p->SetPlayerOnCheckpoint();
        if (c.matrix) {
            EXPECT_NEAR(Yaw(p), 90.0f, 0.5f);
            EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Running);
            continue;
        }
        EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Idle);
        // After 0.25 s the 0.55 s turn is under way, and the next 0.4 s bring the total to 0.65 s,
        // just past its end. The wide bounds of 5 and 85 degrees leave the turn free to speed up
        // or slow down on the way.
        Seconds(0.25);
        EXPECT_GT(Yaw(p), 5.0f);
        EXPECT_LT(Yaw(p), 85.0f) << "turning over 0.55 s";
        EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Idle);
        Seconds(0.4);
        EXPECT_NEAR(Yaw(p), 90.0f, 0.5f);
        EXPECT_EQ(p->CurrPlayerState.Value(), c.waitForTap ? PlayerState::Idle : PlayerState::Running);
        EXPECT_EQ(Shown(prompts.tap), c.waitForTap);
    }
}

// --- Death and protection ---------------------------------------------------------------------------------

TEST_F(PlayerControllerTest, ABulletHitKillsAtOnceAndThrowsTheBodyBackOnlyOnce) {
    MakeGround();
    Run run = StandardRun();
    PlayerController* p = run.player;
    p->SetPlayerDodging();
    Engine::Ragdoll* puppet = p->_puppet.Get();
    ASSERT_NE(puppet, nullptr);
    // The path spells out the bones from the animator down to the chest, so renaming or moving one
    // of them in the template makes this lookup fail. The chest serves as the body part the bullet
    // hits.
    Engine::Rigidbody* chest = p->_animator->transform()->Find("Armature/Hips/Spine/Chest")->GetComponent<Engine::Rigidbody>();
    ASSERT_NE(chest, nullptr);
    int slowMoOff = 0;
    // Adds one for each switch-off and nothing for a switch-on. The counter is captured by
    // reference and compared before and after the repeated deaths.
    run.gm->Event_SlowMoToggled.Subscribe([&](bool on) { slowMoOff += on ? 0 : 1; });
    Engine::LogCapture log;

    p->SetPlayerDead(chest);
    EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Dead);
    EXPECT_EQ(run.gm->GetGameState(), GameState::GameFailed) << "the game ends at once";
    EXPECT_FALSE(puppet->IsAlive());
    EXPECT_FALSE(p->RigController->enabled());
    EXPECT_FALSE(Shown(p->currentGunReal));
    EXPECT_EQ(LiveCamera(run.cams), "PlayerCamera");
    const int slowMoOffAfterDeath = slowMoOff;   // the death, the game end and the failure each switch it off

    // Tries death again both with and without a hit body, since either form could start a second
    // one. Nothing may be left in the scheduler afterwards, and the log must hold a single change
    // to Dead.
    p->SetPlayerDead(chest);
    p->SetPlayerDead();
    EXPECT_EQ(Engine::Scheduler::Get().PendingCount(), 0u) << "no second death is on its way";
    // Physics needs a step before the push shows up as a velocity. The player faces the checkpoint
    // along +z, so being thrown back means a negative z.
    Frames(2);
    EXPECT_LT(chest->velocity().z, -1.0f) << "thrown backwards, against the player's forward";
    EXPECT_EQ(slowMoOff, slowMoOffAfterDeath) << "the second death did nothing";
    EXPECT_EQ(log.Count("Player State :Dead"), 1u);
}

// A fall happens in two stages. As soon as the second foot is free the state is Dead, but the
// ragdoll and the end of the game follow 0.1 s later, unlike a bullet hit, which does all of it at
// once.
TEST_F(PlayerControllerTest, BothFeetOffABeamKillAfterATenthOfASecond) {
    Run run = StandardRun();
    PlayerController* p = run.player;
    p->SetOnBeam(true);
    EXPECT_TRUE(p->_animator->applyRootMotion) << "the beam walk moves the character";
    p->ToggleRootMotion(false);
    EXPECT_TRUE(p->_animator->applyRootMotion) << "never off on a beam";

    p->SetLeftFootFree(true);
    EXPECT_NE(p->CurrPlayerState.Value(), PlayerState::Dead) << "one foot is not a fall";
    p->SetRightFootFree(true);
    EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Dead);
    EXPECT_TRUE(p->_puppet->IsAlive());
    EXPECT_EQ(run.gm->GetGameState(), GameState::GameRunning);
    // Taken while the fall is already scheduled, so an equal count after the repeated call means
    // that no second fall was added.
    const size_t pending = Engine::Scheduler::Get().PendingCount();
    p->SetRightFootFree(true);   // the foot is dragged on: still one fall
    EXPECT_EQ(Engine::Scheduler::Get().PendingCount(), pending) << "no second fall is on its way";
    Seconds(0.15);
    EXPECT_FALSE(p->_puppet->IsAlive());
    EXPECT_EQ(run.gm->GetGameState(), GameState::GameFailed);
    EXPECT_EQ(Engine::Scheduler::Get().PendingCount(), 0u);
}

// Covers one skin that gets the man's armour and one that gets the woman's. A revival has to undo
// the parts of death one by one: the ragdoll is alive and kinematic again, the weapon rig is
// enabled, the game runs, and the checkpoint's shooting scene can start once more.
TEST_F(PlayerControllerTest, TheRevivalArmoursTheCharacterRestartsTheSceneAndProtectsItForTheRun) {
    for (const char* skin : {"fbi_mavi", "wonder_woman"}) {
        SCOPED_TRACE(skin);
        ResetRun();
        Run run = StandardRun();
        PlayerController* p = run.player;
        p->PlayerType = Tolvar::Core::Enumeration<PlayerType>::GetEnum(skin).value();
        ASSERT_NE(p->Shooter(), nullptr);
        p->Shooter()->playerShotAgain = false;
        TriggerShooter* trigger = run.checkpoints[0].trigger;
        p->SetPlayerDead(nullptr);
        ASSERT_EQ(run.gm->GetGameState(), GameState::GameFailed);
        bool staleCallRan = false;
        // A leftover call due after 0.2 s, inside the 0.5 s waited below. The revival has to
        // cancel what was pending and still get its own restart of the enemies through at 0.4 s,
        // so cancelling must come before scheduling.
        Engine::Scheduler::Get().CallAfter(0.2, [&] { staleCallRan = true; });

        p->SetProtection();
        const bool man = std::string(skin) == "fbi_mavi";
        EXPECT_EQ(Shown(p->KevlarMan), man);
        EXPECT_EQ(Shown(p->KevlarWoman), !man);
        EXPECT_TRUE(p->IsPlayerProtected());
        EXPECT_TRUE(p->_puppet->IsAlive());
        EXPECT_EQ(p->_puppet->mode(), Engine::RagdollMode::Kinematic);
        EXPECT_TRUE(p->RigController->enabled());
        EXPECT_TRUE(p->Shooter()->playerShotAgain) << "the revival uses up the automatic refill";
        EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Idle);
        EXPECT_EQ(run.gm->GetGameState(), GameState::GameRunning);
        EXPECT_FALSE(trigger->ShotFired);
        Seconds(0.5);
        EXPECT_FALSE(staleCallRan);
        EXPECT_TRUE(trigger->ShotFired) << "the enemies fire again 0.4 s later";
        EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Idle) << "and the player does not run";

        // The same steps that kill an unprotected player on a beam. The wait of 0.2 s is twice the
        // fall's delay of 0.1 s, so a fall would have shown by then.
        p->SetOnBeam(true);
        p->SetLeftFootFree(true);
        p->SetRightFootFree(true);
        Seconds(0.2);
        EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Idle) << "a protected player does not fall off";
        EXPECT_EQ(run.gm->GetGameState(), GameState::GameRunning);
    }
}

// --- Appearance and animator switches -------------------------------------------------------------------------

TEST_F(PlayerControllerTest, TheSelectedSkinIsShownWithTheThirdAsFallbackAndJohnWickInMatrixRuns) {
    struct Case {
        const char* selected;
        bool matrix;
        const char* shown;
        bool fallback;
    };
    const Case cases[] = {
        {"spiderman", false, "spiderman", false},
        {"  neo ", false, "johnwick", true},   // names are not trimmed on the profile's side
        {"nobody", false, "johnwick", true},
        {"spiderman", true, "johnwick", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        ResetRun();
        UserPrefs::SetSelectedChar(c.selected);
        UserPrefs::SetMatrixModeOnOff(c.matrix);
        // Starts listening before the run is built, because the skin is chosen and logged during
        // start-up.
        Engine::LogCapture log;
        Run run = MakeRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
        // Collects all visible skins instead of checking only the expected one, so the test also
        // fails when two are shown together or none is.
        std::vector<std::string> shown;
        for (const auto& skin : run.player->PlayerTypes)
            if (Shown(skin)) shown.push_back(skin->name());
        EXPECT_EQ(shown, std::vector<std::string>{c.shown});
        // In a Matrix run the log names the skin that replaces the selection, with no fallback.
        // Otherwise it repeats the stored name as it is, including the spaces around it, even when
        // the fallback skin is shown.
        const std::string name = c.matrix ? "johnwick" : c.selected;
        EXPECT_EQ(log.Count("<b>Selected Char : " + name + " Fallback: " + (c.fallback ? "True" : "False") + "</b>"),
                  1u);
        EXPECT_EQ(log.Count("<b>Can't find player char, falling back</b>"), c.fallback ? 1u : 0u);
    }
}

// Each gun has a hand model under a holder and a holstered model. At the start only the current
// gun's holder is active, its hand model stays off until aiming, and its holstered model is on
// except in a Matrix run.
TEST_F(PlayerControllerTest, OnlyTheCurrentGunsModelsAreShownAndAnUnknownWeaponNameArmsTheDefault) {
    struct Case {
        const char* stored;
        bool matrix;
        PlayerGunType gun;
    };
    const Case cases[] = {
        {"Uzi", false, PlayerGunType::Uzi},
        {"Scar", true, PlayerGunType::Scar},
        {"Laser3000", false, PlayerGunType::DesertEagle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ResetRun();
        // Goes through the text version of the setter, which can store a name that belongs to no
        // gun, as a damaged or outdated profile might. The version taking a gun type could not
        // produce that case.
        UserPrefs::SetCurrentWeapon(std::string(c.stored));
        UserPrefs::SetMatrixModeOnOff(c.matrix);
        Engine::LogCapture log;
        Run run = MakeRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
        PlayerController* p = run.player;
        EXPECT_EQ(p->CurrentGunType, c.gun);
        // The expected count depends on the unknown name being the only row that ends with the
        // DesertEagle. A row that stores that gun by its real name would need its own expectation
        // here.
        EXPECT_EQ(log.Count("is not a weapon; using DesertEagle"), c.gun == PlayerGunType::DesertEagle ? 1u : 0u);
        for (PlayerGunType type : Tolvar::Core::Enumeration<PlayerGunType>::GetList()) {
            const auto [real, fake] = p->GunModels(type);
            if (type == PlayerGunType::M4A1Silenced) {
                EXPECT_EQ(real, nullptr);
                continue;
            }
            SCOPED_TRACE(std::string(Tolvar::Core::EnumName(type)));
            ASSERT_NE(real, nullptr);
            ASSERT_NE(fake, nullptr);
            const bool current = type == c.gun;
            EXPECT_EQ(real->ParentObject()->activeSelf(), current) << "the gun's holder";
            EXPECT_FALSE(real->activeSelf()) << "hand models wait for the aim";
            EXPECT_EQ(fake->activeSelf(), current && !c.matrix) << "holstered models are left alone in a Matrix run";
        }
        EXPECT_EQ(p->currentGunReal.Get(), p->GunModels(c.gun).first);
        EXPECT_EQ(p->currentGunFake.Get(), p->GunModels(c.gun).second);
    }

    // The silenced rifle has no models: the previous pair stays current.
    ResetRun();
    Run run = MakeRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
    PlayerController* p = run.player;
    ASSERT_NE(p->Shooter(), nullptr);
    EXPECT_EQ(p->Shooter()->GunType, PlayerGunType::DesertEagle);
    // Changes the type directly and assigns it, without restarting. The models and the shooter are
    // updated separately: with no models to switch to, the pair stays the pistol's, while the
    // shooter takes over the new type.
    p->CurrentGunType = PlayerGunType::M4A1Silenced;
    p->AssignGun();
    EXPECT_EQ(p->currentGunReal.Get(), p->PistolReal.Get());
    EXPECT_EQ(p->Shooter()->GunType, PlayerGunType::M4A1Silenced) << "the shooter still gets the gun";
}

// Tests both sides of the limit without tapping to start, so the rig state, the log line and the
// visible hand model all come from start-up alone.
TEST_F(PlayerControllerTest, FromLevelTwoTheNewStoreEquipsTheGunAtTheStart) {
    for (const int level : {1, 2}) {
        SCOPED_TRACE(level);
        ResetRun();
        UserPrefs::SetLevelNo(level, false);
        Engine::LogCapture log;
        Run run = MakeRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
        EXPECT_EQ(RigState(run.player), level == 1 ? "unequipped" : "equip_DesertEagle");
        EXPECT_EQ(log.Count("<b>Equipping Gun : DesertEagle</b>"), level == 1 ? 0u : 1u);
        EXPECT_EQ(Shown(run.player->currentGunReal), level == 2);
    }
}

TEST_F(PlayerControllerTest, AnimatorSwitchesForTheTornadoTheShootingPoseAndTheHat) {
    Run run = StandardRun();
    PlayerController* p = run.player;
    Engine::Animator* body = p->_animator.Get();

    run.gm->ToggleSlowMotion(true, 0.4f);
    p->SwitchAnimatorUpdateMode(Engine::AnimatorUpdateMode::UnscaledTime, false, true);
    EXPECT_EQ(body->updateMode, Engine::AnimatorUpdateMode::UnscaledTime);
    EXPECT_FLOAT_EQ(body->speed, 1.25f) << "1 / (2 x 0.4)";
    // Going back to the normal mode resets the speed to 1 although slow motion is still switched
    // on, so the raised speed does not remain after the unscaled phase.
    p->SwitchAnimatorUpdateMode(Engine::AnimatorUpdateMode::Normal);
    EXPECT_FLOAT_EQ(body->speed, 1.0f);

    // Extra poses are layers whose weight is switched between 0 and 1: layer 1 for shooting, which
    // also needs the Shoot flag, and layer 2 for showing off the hat.
    p->ToggleShootingAnimation(true);
    EXPECT_FLOAT_EQ(body->GetLayerWeight(1), 1.0f);
    EXPECT_TRUE(body->GetBool("Shoot"));
    p->ToggleShootingAnimation(false);
    EXPECT_FLOAT_EQ(body->GetLayerWeight(1), 0.0f);
    EXPECT_FALSE(body->GetBool("Shoot"));
    p->Animation_ShowOffNewHat();
    EXPECT_FLOAT_EQ(body->GetLayerWeight(2), 1.0f);
    p->Animation_ShowOffNewHat(false);
    EXPECT_FLOAT_EQ(body->GetLayerWeight(2), 0.0f);
    p->OverrideAnimatorSpeedWhenShot(0.3f);
    EXPECT_FLOAT_EQ(body->speed, 0.3f);

    // The hand model and the holstered model trade places, so exactly one of the two is visible
    // after each call.
    p->ToggleRealMachineGun(true);
    EXPECT_TRUE(Shown(p->currentGunReal));
    EXPECT_FALSE(Shown(p->currentGunFake));
    p->ToggleRealMachineGun(false);
    EXPECT_FALSE(Shown(p->currentGunReal));
    EXPECT_TRUE(Shown(p->currentGunFake));
}

// A shot can be asked for by a direct call or by the animation clip's event, and both have to be
// refused unless the state is Shooting. The head's aim weight follows the same state, dropping to
// 0 as soon as the player goes idle.
TEST_F(PlayerControllerTest, OnlyAShootingPlayerFiresAndTheHeadAimsOnlyThen) {
    Run run = StandardRun();
    PlayerController* p = run.player;
    PlayerShooter* shooter = p->Shooter();
    ASSERT_NE(shooter, nullptr);
    Gun* gun = shooter->CurrentGun.Get();
    ASSERT_NE(gun, nullptr);
    const int full = gun->CurrentAmmoCount;
    // Measures shots by the drop in ammunition, which works as long as the gun is not refilled
    // during the test; here a single round is fired.
    auto shots = [&] { return full - gun->CurrentAmmoCount; };
    Engine::AimIK* head = p->GetComponent<RigEvents>()->HeadRig.Get();
    ASSERT_NE(head, nullptr);

    // Sends the message by the method's name, the way a clip event does, so the text has to stay
    // equal to the name of ShootGun.
    p->gameObject()->SendMessage("ShootGun");
    EXPECT_EQ(shots(), 0) << "running";
    p->SetPlayerShooting();
    p->ShootGun();
    EXPECT_EQ(shots(), 0) << "the aim is still coming up";
    EXPECT_FLOAT_EQ(head->weight, 0.0f);
    Seconds(0.3);
    EXPECT_FLOAT_EQ(head->weight, 1.0f);
    p->gameObject()->SendMessage("ShootGun");   // the shooting clip's event
    EXPECT_EQ(shots(), 1);
    EXPECT_TRUE(shooter->IsGunShot);
    p->SetPlayerIdle();
    EXPECT_FLOAT_EQ(head->weight, 0.0f);
}

TEST_F(PlayerControllerTest, SlowMotionStopsTheRagdollDead) {
    Run run = StandardRun();
    PlayerController* p = run.player;
    MakeGround();
    p->_puppet->Kill();
    Frames(2);
    Engine::Rigidbody* hips = p->_puppet->muscles().front().rigidbody.Get();
    // Gives the first muscle's body a clear speed and switches slow motion on with no frame in
    // between. The zero read afterwards therefore comes from the switch itself and not from
    // friction or a landing.
    hips->SetVelocity({0, 0, 5});
    run.gm->ToggleSlowMotion(true);
    EXPECT_NEAR(glm::length(hips->velocity()), 0.0f, 1e-5f);
}

} // namespace

// --- Falling off the track -------------------------------------------------------------------------------

TEST_F(PlayerControllerTest, RunningOffTheEndOfTheTrackFailsTheLevelOnceAndAFullTrackNever) {
    struct Case {
        const char* name;
        float groundLength;   // from the start along +Z
        bool falls;
    };
    for (const Case& c : {Case{"the track ends 4 units ahead", 4.0f, true}, Case{"the track goes on", 80.0f, false}}) {
        SCOPED_TRACE(c.name);
        ResetRun();
        Engine::LogCapture log;
        Engine::GameObject* ground = Engine::GameObject::Create("Ground");
        // A height of 1 centred at -0.5 puts the top surface at y = 0, where the player stands,
        // and the shift by -1 leaves a unit of ground behind the start so the run does not begin
        // on an edge. The long ground reaches z = 79, far beyond the 15 units that five seconds of
        // running cover.
        ground->transform()->SetPosition({0, -0.5f, c.groundLength / 2.0f - 1.0f});
        ground->AddComponent<Engine::BoxCollider>()->SetSize({6, 1, c.groundLength});
        // Far enough that the run never reaches the shooter trigger in the time given.
        Run run = MakeRunningRun({MakeCheckpoint("01_Checkpoint", {0, 0, 60}, 1)});
        PlayerController* p = run.player;

        Seconds(1);
        EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Running) << "still on the track";
        Seconds(4);
        if (c.falls) {
            EXPECT_LT(p->Position().y, -3.0f) << "went off the end";
            EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Dead);
            EXPECT_EQ(run.gm->GetGameState(), GameState::GameFailed) << "the fail screen's path";
            EXPECT_FALSE(p->_puppet->IsAlive());
            // Lets the body drop further below the level at which the fall was noticed; the count
            // of one shows that the fall is not reported again while it sinks.
            Seconds(2);   // the body falls on
            EXPECT_EQ(log.Count("Fell off the track"), 1u) << "one death";

            p->SetProtection();   // the revival puts it back where it last stood
            EXPECT_NEAR(p->Position().y, 0.0f, 0.05f);
            EXPECT_LT(p->Position().z, 4.0f);
            // Shorter than the 0.4 s after which a revival restarts the enemies, so the check
            // looks at the moments right after the player is put back, when a fall measured from
            // the old position would strike.
            Seconds(0.3);
            EXPECT_EQ(run.gm->GetGameState(), GameState::GameRunning) << "no second fall at once";
            EXPECT_EQ(log.Count("Fell off the track"), 1u);
        } else {
            EXPECT_NEAR(p->Position().y, 0.0f, 0.05f);
            EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Running);
            EXPECT_EQ(run.gm->GetGameState(), GameState::GameRunning);
            EXPECT_EQ(log.Count("Fell off the track"), 0u);
        }
    }
}

namespace {

// The controller is the player the enemies and the level flow talk to, and it wears
// the profile's hat on its own Hat.
TEST_F(PlayerControllerTest, WearsTheProfilesHatAndAnswersTheEnemiesAndTheFlowAsThePlayer) {
    MakeGround();
    Run run = MakeRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 2, /*withVolume=*/true)});
    PlayerController* p = run.player;
    ASSERT_NE(p, nullptr);
    // The character's own holder, which loads the shipped models as they are asked for.
    Hat* hat = p->PlayerHat();
    ASSERT_NE(hat, nullptr);
    UserPrefs::SetPlayerHat(HatType::CowboyHat2);
    // Storing a hat in the profile changes nothing on the character by itself; SetHat has to be
    // called after each change to read it and switch the model.
    p->SetHat();
    ASSERT_NE(hat->currentHatGO.Get(), nullptr);
    // Kept as a plain pointer and read again after the second hat is on, so the test relies on the
    // old model being hidden and not destroyed.
    Engine::GameObject* cowboy = hat->currentHatGO.Get();
    EXPECT_EQ(cowboy->name(), "CowboyHat2");
    UserPrefs::SetPlayerHat(HatType::PirateHat);
    p->SetHat();
    EXPECT_EQ(hat->CurrentHatType, HatType::PirateHat);
    ASSERT_NE(hat->currentHatGO.Get(), nullptr);
    EXPECT_EQ(hat->currentHatGO->name(), "PirateHat");
    EXPECT_TRUE(hat->currentHatGO->activeSelf());
    EXPECT_FALSE(cowboy->activeSelf());

    EXPECT_EQ(EnemyPlayer::PlayerHat(), hat);
    ASSERT_TRUE(EnemyPlayer::Position().has_value());
    EXPECT_EQ(*EnemyPlayer::Position(), p->Position());
    int changes = 0;
    // The test object itself is the key under which the callback is stored and later removed. The
    // callback refers to a local counter, so it must be unsubscribed before this test ends.
    EnemyPlayer::SubscribeState([&] { ++changes; }, this);
    run.gm->TappedToStart();
    EXPECT_EQ(FlowPlayer::State(), std::optional<PlayerState>(PlayerState::Running));
    EXPECT_EQ(changes, 1);
    EnemyPlayer::UnsubscribeState(this);
    // Goes through the level flow's entry point to show that it reaches the same controller. The
    // state does change here, so an unchanged counter proves that the callback was removed.
    FlowPlayer::SetPlayerIdle();
    EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Idle);
    EXPECT_EQ(changes, 1) << "unsubscribed";
    // Without a gun the answer must be an empty optional, not 0, so that having no gun and having
    // no ammunition left stay different.
    EXPECT_EQ(FlowPlayer::GunTotalAmmoCount(), p->CurrentGun() ? std::optional<int>(p->CurrentGun()->TotalAmmoCount)
                                                               : std::nullopt);
}

} // namespace

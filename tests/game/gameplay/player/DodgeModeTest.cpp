// Dodge mode: the body controller's dodge time, slow motion, timer and IK
// weights; dragging the control points with a finger; and a dodge in the real
// game scene, where bending the head out of a bullet's path saves the player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/platform/Log.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "game/Globals.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/ControlPoint.h"
#include "game/gameplay/player/ControlPointMaster.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerTestSupport.h"
#include "game/gameplay/player/UIControlPoint.h"
#include "game/gameplay/player/UICrossair.h"
#include "game/persistence/UserPrefs.h"
#include "game/ui/HudWidgets.h"
#include "game/ui/UIManager.h"

using Engine::Time;
using Tolvar::Utils::UserPrefs;

namespace {

ControlPoint* PointTagged(const BodyController* body, const std::string& tag) {
    for (const auto& ref : body->_controlPoints)
        if (ref && ref->gameObject()->CompareTag(tag)) return ref.Get();
    return nullptr;
}

glm::vec2 ScreenOf(const glm::vec3& world) {
    const glm::vec3 s = Engine::Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

float PositionWeightSum(const Engine::FullBodyBipedIK* ik) {
    return ik->body.positionWeight + ik->rightHand.positionWeight + ik->leftHand.positionWeight +
           ik->rightFoot.positionWeight + ik->leftFoot.positionWeight + ik->rightShoulder.positionWeight +
           ik->leftShoulder.positionWeight;
}

class DodgeModeTest : public PlayerRunTest {
protected:
    /// A running level with one checkpoint of one enemy, the player dodging a bullet 3 units away.
    Run Dodging() {
        Run run = MakeRunningRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
        body_ = BodyController::Instance();
        EXPECT_NE(body_, nullptr) << "the player template's body controller";
        run.player->SetPlayerDodging(3.0f);
        EXPECT_EQ(run.player->CurrPlayerState.Value(), PlayerState::Dodging);
        return run;
    }
    /// Puts a point on a round position and starts its drag there.
    static void StartAt(ControlPoint* point, const glm::vec3& position) {
        point->transform()->SetPosition(position);
        point->ToggleControlPoint(true);
    }
    BodyController* body_ = nullptr;
};

TEST_F(DodgeModeTest, EachPointMovesUpToItsLimitAndAFootIsFreeOnlyBeyondOneFifth) {
    Run run = Dodging();
    ASSERT_NE(body_, nullptr);
    EXPECT_EQ(body_->_controlPoints.size(), 6u);
    struct Case {
        const char* tag;
        float offset;
        bool moves;
    };
    const Case cases[] = {
        {"Head", 0.5f, true},      {"Head", 0.6f, false},      {"Spine", 0.375f, true},
        {"Spine", 0.45f, false},   {"RightHand", 1.0f, true},  {"LeftHand", 1.125f, false},
        {"RightFoot", 0.5f, true}, {"LeftFoot", 1.25f, false},
        // At each limit and just past it (5-6% out), so a limit loosened by a tenth shows.
        {"Head", 0.5f, true},      {"Head", 0.53f, false},     {"Spine", 0.395f, true},
        {"Spine", 0.42f, false},   {"RightHand", 1.0f, true},  {"RightHand", 1.05f, false},
        {"LeftHand", 1.0f, true},  {"LeftHand", 1.05f, false}, {"RightFoot", 1.0f, true},
        {"RightFoot", 1.05f, false}, {"LeftFoot", 1.0f, true}, {"LeftFoot", 1.05f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.offset));
        ControlPoint* point = PointTagged(body_, c.tag);
        ASSERT_NE(point, nullptr);
        const glm::vec3 start{0.0f, 1.0f, 0.25f};
        StartAt(point, start);
        const glm::vec3 wanted = start + glm::vec3(c.offset, 0.0f, 0.0f);
        point->UpdatePosition(wanted);
        EXPECT_EQ(point->transform()->position(), c.moves ? wanted : start) << "refused, not clamped";
    }

    struct Foot {
        float offset;
        bool free;
    };
    for (const Foot f : {Foot{0.2f, false}, Foot{0.21f, true}, Foot{0.0f, false}}) {
        SCOPED_TRACE(f.offset);
        ControlPoint* right = PointTagged(body_, "RightFoot");
        ControlPoint* left = PointTagged(body_, "LeftFoot");
        StartAt(right, {0.25f, 0.0f, 0.0f});
        StartAt(left, {-0.25f, 0.0f, 0.0f});
        right->UpdatePosition({0.25f + f.offset, 0.0f, 0.0f});
        left->UpdatePosition({-0.25f, 0.0f, f.offset});
        EXPECT_EQ(run.player->RightFootFree(), f.free);
        EXPECT_EQ(run.player->LeftFootFree(), f.free);
    }

    // Outside dodge mode nothing moves.
    ControlPoint* head = PointTagged(body_, "Head");
    StartAt(head, {0.0f, 1.5f, 0.0f});
    run.player->SetPlayerBulletCam();
    head->UpdatePosition({0.25f, 1.5f, 0.0f});
    EXPECT_EQ(head->transform()->position(), glm::vec3(0.0f, 1.5f, 0.0f));
}

TEST_F(DodgeModeTest, TheDodgeTimeComesFromTheProfileAndSetsTheTimeScale) {
    struct Case {
        const char* name;
        int initial;
        int upgrades;
        bool matrix;
        bool godMode;
        float seconds;
    };
    // In this order: the upgrades stay in the profile from case to case.
    const Case cases[] = {
        {"plain", 30, 0, false, false, 30.0f},
        {"god mode", 30, 0, false, true, 600.0f},
        // A remote dodge time of nothing would stop time for ever (or run it backwards).
        {"zero from the remote", 0, 0, false, false, BodyController::kMinimumDodgeSeconds},
        {"negative from the remote", -4, 0, false, false, BodyController::kMinimumDodgeSeconds},
        {"two upgrades of 5", 30, 2, false, false, 40.0f},
        {"a Matrix run", 30, 2, true, false, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRun();
        if (c.godMode) UserPrefs::ActivateGodMode();
        UserPrefs::SetRemote(Remote::dodge_initial, c.initial);
        while (UserPrefs::GetIdleDodgeTimeLevel() < c.upgrades) UserPrefs::IncrementIdleDodgeTimeLevel();
        Run run = MakeRunningRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
        BodyController* body = BodyController::Instance();
        ASSERT_NE(body, nullptr);
        if (c.matrix) {
            run.gm->IsMatrixModeOn = true;
            body->UpdateDodgeTime();
        }
        EXPECT_FLOAT_EQ(body->DodgeModeDuration, c.seconds);

        run.player->SetPlayerDodging(3.0f);
        const double expected = std::min(1.0, 3.0 / 15.0 / c.seconds);
        EXPECT_NEAR(Time::timeScale(), expected, expected * 1e-5);
        EXPECT_GT(Time::timeScale(), 0.0);
        EXPECT_LE(Time::timeScale(), 1.0);
        EXPECT_NEAR(Time::fixedDeltaTime(), 0.02 * expected, expected * 1e-6);
        UserPrefs::DeactivateGodMode();
        UserPrefs::SetRemote(Remote::dodge_initial, 30);
    }
}

TEST_F(DodgeModeTest, TheTimerCountsRealSecondsAndEveryDodgeGetsItsOwn) {
    Run run = Dodging();
    ASSERT_NE(body_, nullptr);
    // The screens' dodge countdown, switched on by the remote setting.
    UserPrefs::SetRemote(Remote::dodge_timer_toggle, true);
    Engine::GameObject* screens = Engine::GameObject::Create("Screens");
    screens->SetActive(false);
    UIManager* ui = screens->AddComponent<UIManager>();
    Engine::GameObject* timerObject = Engine::GameObject::Create("DodgeTimer", screens->transform());
    timerObject->SetActive(false);
    DodgeTimerUI* countdown = timerObject->AddComponent<DodgeTimerUI>();
    ui->DodgeTimer.Reset(timerObject);
    screens->SetActive(true);
    Frames(1);   // the screens start
    PlayerController* p = run.player;
    ASSERT_TRUE(body_->IsTimerPending());

    // 30 s on the clock although the game's time runs 150 times slower.
    Seconds(29.5);
    EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::Dodging);
    Seconds(1.0);
    EXPECT_EQ(p->CurrPlayerState.Value(), PlayerState::BulletCamera) << "the timer fired";
    EXPECT_FALSE(body_->handle) << "cleared when it fired";

    // The next dodge of the scene is timed again, and its display is shown.
    p->BulletTimeUp();
    run.checkpoints[0].trigger->ShotFired = false;
    p->SetPlayerIdle();
    Engine::LogCapture log;
    p->SetPlayerDodging(3.0f);
    EXPECT_EQ(log.Count("Decrease Dodge Mode Timer started!"), 1u);
    EXPECT_TRUE(timerObject->activeSelf()) << "the countdown is shown";
    EXPECT_EQ(countdown->initialDuration, 30.0f) << "from the dodge's own time";

    // Ended by bullet time (every bullet gone): cancelled, so it cannot fire into a later dodge.
    p->BulletTimeUp();
    EXPECT_FALSE(body_->IsTimerPending());
    EXPECT_FALSE(body_->handle);
    p->SetPlayerIdle();
    p->SetPlayerDodging(3.0f);
    EXPECT_EQ(log.Count("Decrease Dodge Mode Timer started!"), 2u);

    // Ended by death: cancelled too.
    p->SetPlayerDead();
    EXPECT_FALSE(body_->IsTimerPending());
}

TEST_F(DodgeModeTest, AnEarlyEndCancelsTheTimerAndShowsTheBulletsWithoutOneItOnlyReports) {
    Run run = Dodging();
    ASSERT_NE(body_, nullptr);
    Quillon::ClearRecorded();
    body_->EndDodgeModeImmediately(2);
    EXPECT_EQ(run.player->CurrPlayerState.Value(), PlayerState::BulletCamera);
    EXPECT_FALSE(body_->IsTimerPending());
    ASSERT_EQ(EventsNamed("dodge_completed").size(), 1u);
    EXPECT_EQ(EventsNamed("dodge_completed")[0].level, 1);

    run.player->BulletTimeUp();
    run.player->SetPlayerIdle();
    Quillon::ClearRecorded();
    body_->EndDodgeModeImmediately(0);
    EXPECT_EQ(run.player->CurrPlayerState.Value(), PlayerState::Idle) << "no pending timer: no bullet camera";
    EXPECT_EQ(EventsNamed("dodge_completed").size(), 1u);

    // The tornado's end only stops a pending timer, quietly without one.
    run.player->SetPlayerDodging(3.0f);
    ASSERT_TRUE(body_->IsTimerPending());
    body_->EndDodgeMode();
    EXPECT_FALSE(body_->IsTimerPending());
    EXPECT_EQ(run.player->CurrPlayerState.Value(), PlayerState::Dodging);
}

TEST_F(DodgeModeTest, TheWeightsFadeOverOneSecondThenTheSolverLetsGo) {
    Run run = Dodging();
    ASSERT_NE(body_, nullptr);
    Engine::FullBodyBipedIK* ik = body_->myBody.Get();
    ASSERT_NE(ik, nullptr);
    EXPECT_FLOAT_EQ(ik->weight, 1.0f);
    EXPECT_FLOAT_EQ(PositionWeightSum(ik), 7.0f);

    run.player->BulletTimeUp();
    Seconds(0.5);
    EXPECT_FLOAT_EQ(ik->weight, 1.0f) << "the solver holds on while the weights fade";
    EXPECT_GT(PositionWeightSum(ik), 0.3f);
    EXPECT_LT(PositionWeightSum(ik), 6.7f);
    Seconds(0.55);
    EXPECT_FLOAT_EQ(PositionWeightSum(ik), 0.0f);
    EXPECT_FLOAT_EQ(ik->weight, 0.0f);

    // A new dodge during a fade starts from full weights and keeps them.
    run.player->SetPlayerRunning();
    run.player->SetPlayerDodging(3.0f);
    Seconds(1.5);
    EXPECT_FLOAT_EQ(ik->weight, 1.0f);
    EXPECT_FLOAT_EQ(PositionWeightSum(ik), 7.0f);
}

TEST_F(DodgeModeTest, OnlyTheFirstFingerDragsAndShootingEndsTheDrag) {
    Run run = Dodging();
    ASSERT_NE(body_, nullptr);
    ASSERT_NE(Engine::Camera::main(), nullptr);
    Seconds(0.5);   // the dodge camera has settled
    ControlPoint* head = PointTagged(body_, "Head");
    ControlPoint* spine = PointTagged(body_, "Spine");
    ControlPointMaster* master = body_->ControlPointMaster.Get();
    const glm::vec3 headStart = head->transform()->position();
    const glm::vec3 spineStart = spine->transform()->position();
    Engine::Touch& touch = Engine::Touch::Get();

    touch.InjectDown(0, ScreenOf(headStart));
    Frames(1);
    ASSERT_EQ(master->selectedControlPoint.Get(), head);
    EXPECT_TRUE(head->handIndicator->activeSelf()) << "the hand shows on the grabbed point";

    touch.InjectDown(1, ScreenOf(spineStart));
    Frames(1);
    EXPECT_EQ(master->selectedControlPoint.Get(), head) << "a second finger is ignored";
    touch.InjectMove(1, ScreenOf(spineStart) + glm::vec2(80, 0));
    Frames(1);
    EXPECT_EQ(spine->transform()->position(), spineStart);
    EXPECT_NEAR(glm::distance(head->transform()->position(), headStart), 0.0f, 1e-4f);

    touch.InjectMove(0, ScreenOf(headStart + 0.2f * Engine::Camera::main()->transform()->right()));
    Frames(1);
    EXPECT_GT(glm::distance(head->transform()->position(), headStart), 0.1f) << "the first finger drags";
    EXPECT_EQ(spine->transform()->position(), spineStart);

    touch.InjectUp(0);
    touch.InjectUp(1);
    Frames(1);
    EXPECT_FALSE(master->myFinger.has_value());
    EXPECT_FALSE(head->handIndicator->activeSelf());

    // Shooting takes over a finger that is still dragging: the drag ends as if it had lifted.
    touch.InjectDown(0, ScreenOf(head->transform()->position()));
    Frames(1);
    ASSERT_TRUE(master->myFinger.has_value());
    run.player->CurrPlayerState.SetValue(PlayerState::Shooting);
    EXPECT_FALSE(master->myFinger.has_value());
    EXPECT_FALSE(head->handIndicator->activeSelf());
}

} // namespace

// --- The real game scene -------------------------------------------------------------------------

namespace LevelTesting {
namespace {

using GameSceneDodgeTest = LevelFlowTest;

TEST_F(GameSceneDodgeTest, BendingTheHeadOutOfABulletsPathTurnsItGreenAndThePlayerLives) {
    UserPrefs::SetLevelNo(2, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    PlayerController* player = PlayerController::Instance();
    BodyController* body = BodyController::Instance();
    UIControlPoint* markers = UIControlPoint::Instance();
    ASSERT_TRUE(player && body && markers);
    GameManager* gm = GameManager::Instance();
    TriggerShooter* trigger = gm->CurrentCheckpoint->ShooterTrigger.Get();
    ASSERT_NE(trigger, nullptr);
    EXPECT_FALSE(markers->Head_CP->gameObject()->activeSelf()) << "no markers while running";
    const char* parts[] = {"Head", "Spine", "RightHand", "LeftHand", "RightFoot", "LeftFoot"};
    ASSERT_EQ(markers->rectTransforms.size(), 6u);
    ASSERT_EQ(markers->hands.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_TRUE(markers->rectTransforms[i] && markers->hands[i]) << parts[i];
        EXPECT_TRUE(markers->rectTransforms[i]->gameObject()->CompareTag(parts[i]));
        EXPECT_TRUE(markers->hands[i]->CompareTag(parts[i]));
        EXPECT_FALSE(markers->hands[i]->activeSelf());
    }

    Tap();
    for (int i = 0; i < 900 && player->CurrPlayerState.Value() != PlayerState::Dodging; ++i) Frames(1);
    ASSERT_EQ(player->CurrPlayerState.Value(), PlayerState::Dodging);
    ASSERT_FALSE(trigger->AllBullets.empty());
    Bullet* bullet = trigger->AllBullets[0].Get();
    ASSERT_NE(bullet, nullptr);
    Seconds(0.5);   // the dodge camera has settled
    ASSERT_TRUE(bullet->isBulletTouchingPlayer()) << "aimed at the head of a player standing still";
    EXPECT_EQ(bullet->AimLineColor, Bullet::kTouchingColor);

    ControlPoint* head = nullptr;
    for (const auto& ref : body->_controlPoints)
        if (ref && ref->GetBodyEffector() == BodyEffectors::Head) head = ref.Get();
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(markers->Head_CP->gameObject()->activeInHierarchy()) << "the markers show in slow motion";
    EXPECT_TRUE(head->indicator->activeSelf());
    const glm::vec3 viewport = Engine::Camera::main()->WorldToViewportPoint(head->transform()->position());
    EXPECT_NEAR(markers->Head_CP->anchorMin().x, viewport.x, 1e-3f) << "the marker sits over the point";
    EXPECT_NEAR(markers->Head_CP->anchorMin().y, viewport.y, 1e-3f);

    // Drag the head 0.45 units sideways across the screen, through the main camera, in small steps.
    const glm::vec3 start = head->transform()->position();
    const glm::vec3 headBoneStart = body->Head->position();
    const glm::vec3 side = Engine::Camera::main()->transform()->right();
    Engine::Touch& touch = Engine::Touch::Get();
    touch.InjectDown(0, ScreenOf(start));
    Frames(1);
    EXPECT_TRUE(markers->Head_CP_HAND_GO->activeSelf()) << "the hand icon on the grabbed point";
    EXPECT_FALSE(markers->Spine_CP_HAND_GO->activeSelf());
    constexpr int kSteps = 9;
    float lastWhileDodging = 0.0f;
    for (int i = 1; i <= kSteps; ++i) {
        const float along = 0.45f * static_cast<float>(i) / kSteps;
        const bool dodging = player->CurrPlayerState.Value() == PlayerState::Dodging;
        touch.InjectMove(0, ScreenOf(start + side * along));
        Frames(1);
        if (dodging) lastWhileDodging = along;
    }
    const glm::vec3 moved = head->transform()->position() - start;
    // The point follows the finger until the path is clear; then dodge mode ends
    // early (every bullet green) and the rest of the drag moves nothing. The finger
    // holds the sphere's near side, a few percent closer to the camera than its centre.
    EXPECT_NEAR(glm::dot(moved, side), lastWhileDodging, 0.06f * lastWhileDodging) << "the point follows the finger";
    EXPECT_NEAR(glm::length(moved - side * glm::dot(moved, side)), 0.0f, 0.01f) << "straight sideways";
    // Seen from behind the player, the screen's sideways runs across the bullet's path:
    // the head is clear of it a little more than its own width away.
    EXPECT_GE(glm::dot(moved, side), 0.12f) << "clear only after a real move";
    EXPECT_GT(glm::dot(body->Head->position() - headBoneStart, side), 0.1f) << "the body bends after the point";
    EXPECT_FALSE(bullet->isBulletTouchingPlayer()) << "the body bent out of its path";
    EXPECT_EQ(bullet->AimLineColor, Bullet::kClearColor);
    EXPECT_EQ(player->CurrPlayerState.Value(), PlayerState::BulletCamera) << "all green ends dodge mode early";
    touch.InjectUp(0);
    Frames(1);
    EXPECT_FALSE(markers->Head_CP_HAND_GO->activeSelf());

    for (int i = 0; i < 900 && player->CurrPlayerState.Value() != PlayerState::Shooting; ++i) Frames(1);
    EXPECT_EQ(player->CurrPlayerState.Value(), PlayerState::Shooting) << "the bullets flew past";
    EXPECT_EQ(gm->GetGameState(), GameState::GameRunning) << "not killed";
    EXPECT_FALSE(markers->Head_CP->gameObject()->activeSelf()) << "the markers are gone";
    Seconds(1.0);
    EXPECT_FLOAT_EQ(body->myBody->weight, 0.0f) << "the body is the animation's again";
}

// Hit in slow motion: the points and their markers go with the player, and a
// late call to show them cannot bring them back over the failure screen.
TEST_F(GameSceneDodgeTest, TheMarkersLeaveWithTheDeadPlayerAndStayAwayFromTheEndScreen) {
    UserPrefs::SetLevelNo(2, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    PlayerController* player = PlayerController::Instance();
    BodyController* body = BodyController::Instance();
    UIControlPoint* markers = UIControlPoint::Instance();
    GameManager* gm = GameManager::Instance();
    ASSERT_TRUE(player && body && markers && gm);
    Tap();
    for (int i = 0; i < 900 && player->CurrPlayerState.Value() != PlayerState::Dodging; ++i) Frames(1);
    ASSERT_EQ(player->CurrPlayerState.Value(), PlayerState::Dodging);
    Seconds(0.3);
    ASSERT_TRUE(markers->Head_CP->gameObject()->activeInHierarchy());

    auto anyShown = [&] {
        for (const auto& m : markers->rectTransforms)
            if (m && m->gameObject()->activeInHierarchy()) return true;
        for (const auto& ref : body->_controlPoints)
            if (ref && ref->indicator && ref->indicator->activeInHierarchy()) return true;
        return false;
    };
    player->SetPlayerDead(nullptr);
    Frames(1);
    EXPECT_FALSE(anyShown()) << "hidden the moment the player is down";
    Seconds(2.0);
    EXPECT_EQ(gm->GetGameState(), GameState::GameFailed);
    body->ControlPointMaster->ToggleControl(true);
    Frames(1);
    EXPECT_FALSE(anyShown()) << "nothing to steer over the failure screen";
}

// The crosshair shows from the moment shooting starts, before any frame has
// cast a ray from it, and goes when shooting ends.
TEST_F(GameSceneDodgeTest, TheCrosshairShowsFromTheFirstFrameOfShooting) {
    UserPrefs::SetLevelNo(2, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    PlayerController* player = PlayerController::Instance();
    UICrossair* crosshair = UICrossair::Instance();
    ASSERT_TRUE(player && crosshair);
    Tap();
    Frames(2);
    auto shown = [&] {
        for (const auto* look : {&crosshair->CrossairOnTarget, &crosshair->CrossairOffTarget})
            if (look->Get() && look->Get()->activeInHierarchy()) return true;
        return false;
    };
    ASSERT_FALSE(shown()) << "no crosshair while running";
    player->CurrPlayerState.SetValue(PlayerState::Shooting);
    EXPECT_TRUE(shown());
    player->CurrPlayerState.SetValue(PlayerState::Running);
    EXPECT_FALSE(shown());
}

} // namespace
} // namespace LevelTesting

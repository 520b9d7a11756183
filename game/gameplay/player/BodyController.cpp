/*
 * Bends the player's body towards draggable control points during a dodge and times that dodge.
 * ToggleDodgeMode is the main path: it puts the points on the bones, raises the IK weights, hands
 * over control, sets slow motion and starts the timer, or undoes this on the way out. The time
 * scale and the timer both derive from DodgeModeDuration, so Start or UpdateDodgeTime has to
 * settle it before a dodge begins. The timer has three states, pending, held and idle, kept in
 * handle and heldSeconds_, and leaving the Dodging state stops it. Two further methods give
 * shooters a point to aim at.
 */
#include "game/gameplay/player/BodyController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/util/Enumeration.h"
#include "core/util/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "game/Globals.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/ControlPoint.h"
#include "game/gameplay/player/ControlPointMaster.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/QuestEvent.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/Quillon.h"
#include "game/gameplay/level/Screens.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(BodyController, "BodyController",
    field(&BodyController::DodgeModeDuration, "DodgeModeDuration"),
    field(&BodyController::EffectorWeightDuration, "EffectorWeightDuration"),
    field(&BodyController::ControlPoints, "ControlPoints"),
    field(&BodyController::ControlPointMaster, "ControlPointMaster"),
    field(&BodyController::myBody, "myBody"),
    field(&BodyController::Head, "Head"),
    field(&BodyController::Spine, "Spine"),
    field(&BodyController::RightHand, "RightHand"),
    field(&BodyController::LeftHand, "LeftHand"),
    field(&BodyController::RightFoot, "RightFoot"),
    field(&BodyController::LeftFoot, "LeftFoot"))

namespace {

// The body-root aim rises by up to this much.
constexpr float kRootAimRise = 0.3f;

bool IsMatrixRun() {
    const GameManager* gm = GameManager::Instance();
    return gm && gm->IsMatrixModeOn;
}

bool UnlimitedDodge() {
    return QuestEvent::Get().IsUnlimitedDodgeActive();
}

} // namespace

// NaN, infinity and anything below the minimum all become 0.1 s, so callers can divide by the
// result.
float BodyController::SafeDodgeSeconds(float seconds) {
    if (!std::isfinite(seconds) || seconds < kMinimumDodgeSeconds) return kMinimumDodgeSeconds;
    return seconds;
}

void BodyController::Start() {
    if (!myBody) myBody.Reset(gameObject()->GetComponentInChildren<Engine::FullBodyBipedIK>(true));
    // The leading :: is needed because the member of the same name hides the class inside this
    // scope.
    if (!ControlPointMaster && ControlPoints)
        ControlPointMaster.Reset(ControlPoints->GetComponent<::ControlPointMaster>());
    // Needs myBody and ControlPoints resolved first: without the IK the points are collected but
    // never become its targets.
    AssignTransforms();
    if (Engine::FullBodyBipedIK* ik = myBody.Get()) ik->SetEnabled(true);
    else Log::Warning(this, "No full-body IK found: the body will not bend");

    // Not instant: the weights the component starts with fade to zero over EffectorWeightDuration.
    ToggleWeights(false, true, false);

    initialDodgeModeDuration = static_cast<float>(UserPrefs::GetRemoteInt(Remote::dodge_initial, 30));
    matrixModeDodgeDuration = static_cast<float>(UserPrefs::GetRemoteInt(Remote::matrix_event_dodge_second, 5));
    DodgeModeDuration = SafeDodgeSeconds(initialDodgeModeDuration);
    _dodgeModeDuration = DodgeModeDuration;
    UpdateDodgeTime();

    // Comes after UpdateDodgeTime, which writes DodgeModeDuration and would otherwise replace the
    // unlimited time.
    if (Globals::IsGodModeOn || UnlimitedDodge()) DodgeModeDuration = kUnlimitedDodgeSeconds;

    SubscribePlayer();
}

void BodyController::OnEnable() { SubscribePlayer(); }

// Called from both OnEnable and Start, since either may come before the player exists; the guard
// at the top prevents a second subscription. The player is remembered so that OnDisable
// unsubscribes from the same object.
void BodyController::SubscribePlayer() {
    if (subscribedPlayer_) return;
    PlayerController* player = PlayerController::Instance();
    if (!player) return;   // Start tries again: the player may wake after us
    subscribedPlayer_.Reset(player);
    player->CurrPlayerState.OnValueChange.Subscribe([this] { PlayerStateChanged(); }, this);
}

void BodyController::OnDisable() {
    if (PlayerController* player = subscribedPlayer_.Get()) player->CurrPlayerState.OnValueChange.Unsubscribe(this);
    subscribedPlayer_.Reset(nullptr);
}

void BodyController::OnDestroy() { StopTimer(); }

void BodyController::PlayerStateChanged() {
    const PlayerController* player = subscribedPlayer_.Get();
    if (player && player->CurrPlayerState.Value() != PlayerState::Dodging) StopTimer();
}

// With a base of 30 s, level 4 and an increment of 5, the dodge lasts 30 + 4 x 5 = 50 s. A Matrix
// run uses its own time for DodgeModeDuration, while _dodgeModeDuration still gets the upgraded
// value.
void BodyController::UpdateDodgeTime() {
    const int level = UserPrefs::GetIdleDodgeTimeLevel();
    const int increment = UserPrefs::GetRemoteInt(Remote::dodge_increment_amount, 5);
    _dodgeModeDuration = SafeDodgeSeconds(initialDodgeModeDuration + static_cast<float>(level) * increment);
    DodgeModeDuration = IsMatrixRun() ? SafeDodgeSeconds(matrixModeDodgeDuration) : _dodgeModeDuration;
}

// Starts from an empty list, so running it again does not duplicate points. Each point is matched
// to its effector by the tag of its object.
void BodyController::AssignTransforms() {
    _controlPoints.clear();
    if (!ControlPoints) {
        Log::Warning(this, "ControlPoints is not assigned");
        return;
    }
    Engine::FullBodyBipedIK* ik = myBody.Get();
    for (ControlPoint* point : ControlPoints->GetComponentsInChildren<ControlPoint>(true)) {
        _controlPoints.emplace_back(point);
        if (!ik) continue;
        Engine::Transform* t = point->transform();
        const std::string& tag = point->gameObject()->tag();
        if (tag == "Spine") ik->body.target.Reset(t);
        else if (tag == "LeftHand") ik->leftHand.target.Reset(t);
        else if (tag == "RightHand") ik->rightHand.target.Reset(t);
        else if (tag == "LeftFoot") ik->leftFoot.target.Reset(t);
        else if (tag == "RightFoot") ik->rightFoot.target.Reset(t);
        else if (tag == "Head") {
            // The first child is the point's indicator; the next two carry the shoulders.
            if (t->childCount() > 1) ik->rightShoulder.target.Reset(t->GetChild(1));
            // Index 2 exists only with at least three children, hence a separate count test for
            // each shoulder.
            if (t->childCount() > 2) ik->leftShoulder.target.Reset(t->GetChild(2));
        }
    }
}

// Moves the targets onto the bones' current positions. It has to run before the weights rise to 1,
// or the body would snap to wherever the points were left after the last dodge.
void BodyController::PlaceControlPoints() {
    const Engine::FullBodyBipedIK* ik = myBody.Get();
    if (!ik || !ik->rig()) return;
    // A missing bone yields the world origin instead of a null access.
    auto at = [](const Engine::Transform* bone) { return bone ? bone->position() : glm::vec3(0.0f); };
    for (const auto& ref : _controlPoints) {
        ControlPoint* point = ref.Get();
        if (!point) continue;
        Engine::Transform* t = point->transform();
        switch (point->GetBodyEffector()) {
        case BodyEffectors::Head: {
            const glm::vec3 right = at(ik->rightUpperArm()), left = at(ik->leftUpperArm());
            const glm::vec3 mid = (right + left) * 0.5f;
            // The point sits at head height, midway between the upper arms. It is moved before its
            // children because moving a parent carries them along; the shoulder targets are then
            // put back on the arms.
            t->SetPosition({mid.x, at(ik->head()).y, mid.z});
            if (t->childCount() > 1) t->GetChild(1)->SetPosition(right);
            if (t->childCount() > 2) t->GetChild(2)->SetPosition(left);
            break;
        }
        case BodyEffectors::Spine: t->SetPosition(at(ik->rootNode())); break;
        case BodyEffectors::RightHand: t->SetPosition(at(ik->rightHandBone())); break;
        case BodyEffectors::LeftHand: t->SetPosition(at(ik->leftHandBone())); break;
        case BodyEffectors::RightFoot: t->SetPosition(at(ik->rightFootBone())); break;
        case BodyEffectors::LeftFoot: t->SetPosition(at(ik->leftFootBone())); break;
        case BodyEffectors::None: break;
        }
    }
}

// Flight time is distance / force, and dividing by the dodge time gives the scale. For 3 units,
// force 15 and 30 s: 3 / 15 = 0.2 s of game time, 0.2 / 30 = 1/150, so the flight takes 30 real
// seconds.
float BodyController::DodgeTimeScale(float bulletDistance) const {
    const GameManager* gm = GameManager::Instance();
    // Zero, the default argument of ToggleDodgeMode, stands for "no distance given" and picks the
    // distance at which dodging starts.
    if (bulletDistance == 0.0f) bulletDistance = gm ? gm->BulletDistanceToStartDodging : 3.0f;
    const float force = gm ? gm->BulletForce : 15.0f;
    const float scale = bulletDistance / force / SafeDodgeSeconds(DodgeModeDuration);
    // A bullet already at the body, a bad force or a distance beyond a second's
    // flight would stop time, run it backwards or speed it up.
    constexpr float kSmallest = 1e-6f;
    // A zero force with a positive distance gives infinity and so normal speed; NaN and negative
    // infinity fail the comparison and give the smallest scale.
    if (!std::isfinite(scale)) return scale > 0 ? 1.0f : kSmallest;
    return std::clamp(scale, kSmallest, 1.0f);
}

void BodyController::ToggleDodgeMode(bool isActive, bool wholeBodyOnDeactivate, float bulletDistance) {
    if (isActive) PlaceControlPoints();
    ToggleWeights(isActive, wholeBodyOnDeactivate, false);
    if (::ControlPointMaster* master = ControlPointMaster.Get()) master->ToggleControl(isActive);

    // Also on the way out: the caller then switches slow motion off.
    if (GameManager* gm = GameManager::Instance()) gm->ToggleSlowMotion(true, DodgeTimeScale(bulletDistance));

    if (isActive) {
        DecreaseDodgeModeTimer();
    } else {
        // However dodge mode ended, its timer must not fire into the next scene of events.
        StopTimer();
        _dodgeModeDuration = DodgeModeDuration;
    }
}

// Fades one effector to zero. The raw pointer refers to a member of the IK component, so the
// callback touches it only while the captured reference still holds that component.
void BodyController::FadeWeight(Engine::IKEffector& effector, bool completesSolver) {
    Engine::Ref<Engine::FullBodyBipedIK> ik(myBody.Get());
    Engine::IKEffector* e = &effector;
    auto tween = Engine::Tweens::Float(effector.positionWeight, 0.0f, EffectorWeightDuration, [ik, e](float v) {
        if (ik) e->positionWeight = v;
    });
    // Tagging the tween with the IK component is what lets ToggleWeights find and kill it.
    tween.SetTarget(myBody.Get());
    if (completesSolver)
        tween.OnComplete([ik] {
            if (Engine::FullBodyBipedIK* body = ik.Get()) body->weight = 0.0f;
        });
}

// Switching on is immediate; switching off either fades or, when instant, jumps. Without
// wholeBodyOnDeactivate only the right hand is released, while the other effectors and the solver
// weight keep their values.
void BodyController::ToggleWeights(bool isActive, bool wholeBodyOnDeactivate, bool isInstant) {
    Engine::FullBodyBipedIK* ik = myBody.Get();
    if (!ik) return;
    Engine::IKEffector* all[] = {&ik->body,     &ik->rightHand,     &ik->leftHand,    &ik->rightFoot,
                                 &ik->leftFoot, &ik->rightShoulder, &ik->leftShoulder};
    // A fade still running from the last dodge must not pull the new one down.
    Engine::TweenManager::Get().Kill(ik);
    for (Engine::IKEffector* e : all) e->rotationWeight = 0.0f;

    if (isActive) {
        ik->weight = 1.0f;
        for (Engine::IKEffector* e : all) e->positionWeight = 1.0f;
        return;
    }
    if (isInstant) {
        if (!wholeBodyOnDeactivate) {
            ik->rightHand.positionWeight = 0.0f;
            return;
        }
        ik->weight = 0.0f;
        for (Engine::IKEffector* e : all) e->positionWeight = 0.0f;
        return;
    }
    if (!wholeBodyOnDeactivate) {
        FadeWeight(ik->rightHand, false);
        return;
    }
    // All fades last equally long, so one of them is enough to switch the solver off at the end;
    // the body effector's does it.
    for (Engine::IKEffector* e : all) FadeWeight(*e, e == &ik->body);
}

void BodyController::DecreaseDodgeModeTimer() {
    const PlayerController* player = PlayerController::Instance();
    if (!(player && player->IsPlayerProtected()))
        if (IGameScreens* ui = Screens::Game()) ui->ToggleDodgeTimer(true, DodgeModeDuration);

    // A running timer keeps its original end. A held one is not pending, so this call replaces it
    // with a fresh full-length timer.
    if (IsTimerPending()) return;

    Log::Info(this, "Decrease Dodge Mode Timer started!");
    _dodgeModeDuration = DodgeModeDuration;
    heldSeconds_ = -1.0;
    ScheduleDodgeEnd(SafeDodgeSeconds(DodgeModeDuration));
}

// Keeps the remaining time: a timer due at 130 and held at 112 stores 18 s, and resuming at 200
// makes it due at 218.
void BodyController::HoldDodgeTimer() {
    if (!IsTimerPending() || IsDodgeTimerHeld()) return;
    // A timer can be due but not yet fired. Clamping to zero keeps the value from going negative,
    // which would mean "not held".
    const double left = std::max(0.0, timerEndsAt_ - Engine::Time::unscaledTime());
    StopTimer();
    // Written after StopTimer, which resets heldSeconds_ to -1.
    heldSeconds_ = left;
}

void BodyController::ResumeDodgeTimer() {
    if (!IsDodgeTimerHeld()) return;
    const double left = heldSeconds_;
    heldSeconds_ = -1.0;
    ScheduleDodgeEnd(left);
}

// Unscaled time is used for both the call and timerEndsAt_, because HoldDodgeTimer subtracts the
// same clock to get the seconds left.
void BodyController::ScheduleDodgeEnd(double seconds) {
    Engine::CallOptions options;
    options.owner = gameObject();
    options.segment = Engine::UpdateSegment::FixedUpdate;
    options.timeMode = Engine::TimeMode::Unscaled;
    timerEndsAt_ = Engine::Time::unscaledTime() + seconds;
    handle = Engine::Scheduler::Get().CallAfter(
        seconds,
        [self = Engine::Ref<BodyController>(this)] {
            BodyController* body = self.Get();
            if (!body) return;
            // Cleared before the player is told: if that call changes the player's state,
            // PlayerStateChanged reaches StopTimer and must find no finished call to cancel.
            body->handle = {};
            Log::Info(body, "Dodge mode timer ended!");
            if (PlayerController* p = PlayerController::Instance()) p->SetPlayerBulletCam();
        },
        options);
}

bool BodyController::IsTimerPending() const {
    return handle && Engine::Scheduler::Get().IsPending(handle);
}

// Can be called repeatedly: with nothing pending it only resets the two fields.
void BodyController::StopTimer() {
    if (handle) Engine::Scheduler::Get().Cancel(handle);
    handle = {};
    heldSeconds_ = -1.0;   // a way out of dodge mode ends a held timer too
}

// The bullet camera is requested only if a timer was still pending, so a dodge whose timer has
// already fired does not ask twice. The event is sent either way, and the profile's count changes
// only for a positive bulletCount.
void BodyController::EndDodgeModeImmediately(int bulletCount) {
    if (IsTimerPending()) {
        StopTimer();
        if (PlayerController* p = PlayerController::Instance()) p->SetPlayerBulletCam();
    }
    handle = {};
    heldSeconds_ = -1.0;
    if (bulletCount > 0) UserPrefs::UpdateDodgeBulletCount(bulletCount, false);
    Quillon::Event("dodge_completed", LevelManager::LevelNoOfThisRun());
}

// Cancels the timer without touching the camera, unlike EndDodgeModeImmediately.
void BodyController::EndDodgeMode() {
    if (!IsTimerPending()) {
        handle = {};
        return;
    }
    Log::Info(this, "Dodge mode routine stopped");
    StopTimer();
}

// Without isRandom the aim is the IK root bone, or else Spine, or else this object, raised by 0 to
// 0.3. With it, a point is drawn from a box in the player's local space.
glm::vec3 BodyController::GetBodyRootPosition(bool isRandom) const {
    Engine::RandomSource& random = Engine::GameRandom();
    if (!isRandom) {
        const Engine::FullBodyBipedIK* ik = myBody.Get();
        const Engine::Transform* root = ik ? ik->rootNode() : nullptr;
        glm::vec3 p = root ? root->position() : (Spine ? Spine->position() : transform()->position());
        p.y += random.Range(0.0f, kRootAimRise);
        return p;
    }
    const int level = LevelManager::LevelNoOfThisRun();
    float x, y;
    // The sideways spread shrinks with the level: level 10 still draws x from -0.7 to 0.7, level
    // 11 from -0.6 to 0.6, and level 21 from -0.5 to 0.5.
    if (level <= 10) {
        x = random.Range(-0.7f, 0.7f);
        y = random.Range(0.5f, 1.9f);
    } else if (level <= 20) {
        x = random.Range(-0.6f, 0.6f);
        y = random.Range(1.2f, 1.7f);
    } else {
        x = random.Range(-0.5f, 0.5f);
        y = random.Range(1.0f, 1.7f);
    }
    const PlayerController* player = PlayerController::Instance();
    const Engine::Transform* space = player ? player->transform() : transform();
    // Turns the local offset into world space, so the box follows the player's position and
    // facing.
    const glm::vec3 point = space->TransformPoint({x, y, 0.0f});
    Log::InfoBold(this, "BULLET GO TO POSITION : " + std::to_string(point.x) + ", " + std::to_string(point.y) + ", " +
                            std::to_string(point.z));
    return point;
}

// isRandom overrides the bodyPart passed in. None counts as Spine, and an unassigned bone gives
// the world origin.
glm::vec3 BodyController::GetBodyPartPosition(BodyEffectors bodyPart, bool isRandom) const {
    if (isRandom) bodyPart = Tolvar::Core::Enumeration<BodyEffectors>::GetRandom(Engine::GameRandom());
    const Engine::Ref<Engine::Transform>* bone = nullptr;
    switch (bodyPart) {
    case BodyEffectors::None:
    case BodyEffectors::Spine: bone = &Spine; break;
    case BodyEffectors::Head: bone = &Head; break;
    case BodyEffectors::RightHand: bone = &RightHand; break;
    case BodyEffectors::LeftHand: bone = &LeftHand; break;
    case BodyEffectors::RightFoot: bone = &RightFoot; break;
    case BodyEffectors::LeftFoot: bone = &LeftFoot; break;
    }
    if (!bone || !*bone) return glm::vec3(0.0f);
    return (*bone)->position();
}

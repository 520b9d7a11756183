#pragma once
// Dodge mode: the character's full-body IK, the dodge timer and the slow motion
// that makes an incoming bullet take exactly the dodge time (in real seconds) to
// arrive. The player controller switches dodge mode on and off; the shooter
// triggers and bullets end it early; enemy shooters ask it where to aim.
//
//   off --ToggleDodgeMode(true)--> on: points on the bones, weights 1, control on,
//        slow motion, timer shown and scheduled
//   on  --EndDodgeModeImmediately / timer fires--> bullet camera
//   --ToggleDodgeMode(false)--> weights fade out over EffectorWeightDuration, control off
//
// The timer counts real seconds, as its display does: at a time scale of 1/150 a
// 30 s timer in game time would outlast the bullet by hours. Its handle means "a
// call is pending": it is cleared when the call fires, is cancelled or is
// stopped, and every way out of dodge mode cancels it, so each dodge gets a timer.
#include <vector>

#include <glm/glm.hpp>

#include "core/behaviour/Singleton.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/time/Scheduler.h"
#include "game/GameTypes.h"

class ControlPoint;
class PlayerController;
class ControlPointMaster;

class BodyController : public Tolvar::Core::Singleton<BodyController> {
public:
    /// A remote dodge time of zero or less would make the time scale infinite or
    /// negative: it is raised to this.
    static constexpr float kMinimumDodgeSeconds = 0.1f;
    /// God mode and the quest's unlimited dodging.
    static constexpr float kUnlimitedDodgeSeconds = 600.0f;

    /// Dodge time of the current run, seconds.
    float DodgeModeDuration = 5.0f;
    /// Fade time of the effector weights when dodge mode ends, seconds.
    float EffectorWeightDuration = 1.0f;
    /// Parent of the six control points; carries the ControlPointMaster.
    Engine::Ref<Engine::GameObject> ControlPoints;
    Engine::Ref<::ControlPointMaster> ControlPointMaster;
    std::vector<Engine::Ref<ControlPoint>> _controlPoints;
    Engine::Ref<Engine::FullBodyBipedIK> myBody;
    /// Bones the enemies aim at.
    Engine::Ref<Engine::Transform> Head, Spine, RightHand, LeftHand, RightFoot, LeftFoot;
    float _dodgeModeDuration = 5.0f;
    float initialDodgeModeDuration = 30.0f;
    float matrixModeDodgeDuration = 5.0f;
    /// The pending dodge-timer call; empty when none is pending.
    Engine::TimerHandle handle;

    void ToggleDodgeMode(bool isActive = true, bool wholeBodyOnDeactivate = true, float bulletDistance = 0.0f);
    void ToggleWeights(bool isActive = true, bool wholeBodyOnDeactivate = true, bool isInstant = false);
    /// Dodge time from the profile: base + upgrade level x increment (the Matrix
    /// run's own time in a Matrix run).
    void UpdateDodgeTime();
    void DecreaseDodgeModeTimer();
    void EndDodgeModeImmediately(int bulletCount = 0);
    void EndDodgeMode();
    glm::vec3 GetBodyRootPosition(bool isRandom = false) const;
    glm::vec3 GetBodyPartPosition(BodyEffectors bodyPart, bool isRandom = false) const;
    /// The time scale that lets a bullet `bulletDistance` away arrive in
    /// DodgeModeDuration real seconds, within (0, 1].
    float DodgeTimeScale(float bulletDistance) const;
    /// True while the dodge timer's call is pending.
    bool IsTimerPending() const;
    /// Holds the dodge timer (a video on the screen stops the game, not the real clock
    /// the timer counts) and starts it again with the seconds it had left; nothing
    /// without a pending timer, or when it is already held or not held.
    void HoldDodgeTimer();
    void ResumeDodgeTimer();
    bool IsDodgeTimerHeld() const { return heldSeconds_ >= 0.0; }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void AssignTransforms();
    void PlaceControlPoints();
    Engine::Ref<PlayerController> subscribedPlayer_;
    void FadeWeight(Engine::IKEffector& effector, bool completesSolver);
    void StopTimer();
    /// Death, the tornado or a cleared checkpoint also end dodge mode: the timer goes with it.
    void PlayerStateChanged();
    void SubscribePlayer();
    static float SafeDodgeSeconds(float seconds);
    /// Schedules the timer's end `seconds` of real time from now.
    void ScheduleDodgeEnd(double seconds);
    double timerEndsAt_ = 0.0;    ///< unscaled time the pending timer fires
    double heldSeconds_ = -1.0;   ///< seconds left of a held timer; negative when none is held
};

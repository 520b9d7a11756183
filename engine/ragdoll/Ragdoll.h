#pragma once
// The active ragdoll of a humanoid. Every bone of the rig is a body part (a
// "muscle"): a collider shaped as the rig defines it, a rigid body with its
// share of the body's mass, and a hit receiver, on the bone's own object, tagged
// and layered as the game asks ("RagdollPlayer", "RagdollEnemy", "RagdollHostage").
//
// Alive, the parts are kinematic: they follow the animated and IK-solved pose,
// and the physics world syncs them before each step. In active mode a hit
// also makes the struck part (and, less, the ones above it) flinch and spring
// back; in kinematic mode hits are ignored while alive.
//
// Kill makes the body limp: the parts turn dynamic and, from the next physics
// step on, are joined at the rig's joints by cone-twist limits, so the body
// falls as one piece. Animation and IK let go of the bones until SetAlive brings
// it back.
//
// The joints are made once and stay while the body is limp, so it settles; the
// parts of one body never touch each other (the joints keep them apart). Once
// the body's motion (the speed of its fastest point, smoothed over about
// kRestSeconds so that a twitch of a hand does not start the watch again) is
// under kRestSpeed, the body is put to sleep as a whole (a sleeping body costs
// the world nothing) until a hit, a touch of something awake or a move of its
// object wakes it. Should the physics world rebuild one of
// the parts (a change of its colliders), it takes the joints out first and the
// ragdoll joins the parts again before the next step.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Systems.h"
#include "engine/ik/IKMath.h"
#include "engine/physics/JointOwner.h"

namespace Engine {

class Animator;
class Collider;
class Rigidbody;
class Ragdoll;

enum class RagdollMode { Kinematic, Active };
/// "Kinematic", "Active".
const char* RagdollModeName(RagdollMode mode);
std::optional<RagdollMode> RagdollModeFromName(std::string_view name);

enum class RagdollState { Alive, Dead };
/// "Alive", "Dead".
const char* RagdollStateName(RagdollState state);
std::optional<RagdollState> RagdollStateFromName(std::string_view name);

/// One body part.
struct Muscle {
    HumanBone bone = HumanBone::Hips;
    Ref<Transform> target;                 ///< the bone it moves with
    Ref<Rigidbody> rigidbody;
    Ref<Collider> collider;
    int parent = -1;                       ///< index of the part it hangs from
    float swingLimit = 45;                 ///< degrees the joint above it may bend
    float twistLimit = 20;                 ///< degrees it may twist about the bone
    // Flinch of a hit while alive: a turn (world rotation vector, radians) and its rate.
    glm::vec3 flinch{0};
    glm::vec3 flinchVelocity{0};
    // The pose's own motion (kept on the hips), so a body killed mid-run falls on with it.
    glm::vec3 lastPosition{0};
    glm::vec3 poseVelocity{0};
    bool tracked = false;
    /// Farthest point of the part's shape from its centre (metres): how fast its turning moves it.
    float reach = 0;
};

/// Receives hits on one body part; sits on the part's rigid body object.
class RagdollHitReceiver : public Behaviour {
public:
    const char* TypeName() const override { return "RagdollHitReceiver"; }
    /// A hit: `unpin` is how hard it knocks the part out of its pose while alive,
    /// `force` (newtons over one physics step) and the world point it lands on.
    void Hit(float unpin, const glm::vec3& force, const glm::vec3& point);
    Ragdoll* ragdoll() const { return ragdoll_.Get(); }

private:
    friend class Ragdoll;
    Ref<Ragdoll> ragdoll_;
    int muscle_ = -1;
};

class Ragdoll : public Behaviour, public IPoseModifier, public detail::IJointOwner {
public:
    Ragdoll();
    /// The parts' tag and layer (templates set the fields instead).
    Ragdoll(std::string tag, int layer);
    ~Ragdoll() override;
    const char* TypeName() const override { return "Ragdoll"; }

    /// Tag of every body part.
    std::string partTag = "RagdollEnemy";
    /// Layer of every body part.
    int partLayer = 0;
    /// Kilograms of the whole body; 0 takes the rig's own.
    float mass = 0;
    /// Mode at wake-up.
    RagdollMode startMode = RagdollMode::Active;
    /// How strongly a flinch springs back (per second squared) and how far a hit throws it.
    float flinchStiffness = 160.0f;
    float flinchGain = 1.5f;

    /// Puts a collider, a rigid body and a hit receiver on every bone (or takes
    /// the ones a copied character already has). Idempotent; false without a rig.
    bool Build();
    bool IsBuilt() const { return !muscles_.empty(); }

    RagdollMode mode() const { return mode_; }
    void SetKinematicMode();
    void SetActiveMode();

    RagdollState state() const { return state_; }
    bool IsAlive() const { return state_ == RagdollState::Alive; }
    /// Goes limp: the body falls under gravity, joined at its joints.
    void Kill();
    /// Back on its feet, following the animation again.
    void SetAlive();

    std::vector<Muscle>& muscles() { return muscles_; }
    const std::vector<Muscle>& muscles() const { return muscles_; }
    /// The part whose rigid body this is, or -1.
    int FindMuscle(const Rigidbody* body) const;
    /// The bone the first part follows (the hips).
    Transform* rootTarget() const;
    HumanoidRig* rig() const { return rig_.Get(); }

    /// Stops every part: flinches settle at once and limp bodies lose their speed.
    void ClearVelocities();
    /// A hit on part `muscle` (see RagdollHitReceiver::Hit).
    void Hit(int muscle, float unpin, const glm::vec3& force, const glm::vec3& point);

    // IPoseModifier: the flinches go on top of animation and IK.
    int PoseOrder() const override { return 200; }
    void RestorePose() override { guard_.Restore(); }
    void ModifyPose(double deltaTime) override;

    /// Joins the limp body's parts (the ragdoll system, before each physics step); nothing when joined.
    void AddJoints();
    void RemoveJoints();
    size_t JointCount() const { return joints_.size(); }
    /// A limp body's rest watch, once per physics step: asleep once its smoothed motion is under kRestSpeed.
    void Settle(double fixedDeltaTime);
    static constexpr float kRestSpeed = 0.3f;
    static constexpr double kRestSeconds = 0.5;
    /// The motion a body starts with when it goes limp: it lies still for about
    /// kRestSeconds before it can sleep.
    static constexpr float kLimpMotion = 2.2f;
    // IJointOwner: a part is being rebuilt; the parts are joined again before the next step.
    void JointLost(btTypedConstraint* joint) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void HoldAnimation(bool held);

    Ref<HumanoidRig> rig_;
    std::vector<Muscle> muscles_;
    std::vector<std::unique_ptr<btTypedConstraint>> joints_;
    PoseGuard guard_;
    RagdollMode mode_ = RagdollMode::Active;
    RagdollState state_ = RagdollState::Alive;
    // The body's motion: the fastest point of its awake parts (metres per second,
    // a part's speed plus its spin times its reach), smoothed over kRestSeconds.
    float motion_ = 0;
};

/// Joins the parts of limp ragdolls before each physics step (once per death,
/// again only after the world rebuilt a part).
class RagdollSystem final : public ISystem {
public:
    static RagdollSystem& Get();
    const char* SystemName() const override { return "Ragdoll"; }
    void OnFixedStep(double fixedDeltaTime) override;

    void Add(Ragdoll* r);
    void Remove(Ragdoll* r);

private:
    RagdollSystem() = default;
    std::vector<Ref<Ragdoll>> ragdolls_;
};

/// After animation (-100), before physics (0).
inline constexpr int kRagdollSystemOrder = -50;

} // namespace Engine

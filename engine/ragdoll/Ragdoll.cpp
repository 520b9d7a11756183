/*
 * Turns a humanoid rig into physical body parts, lays hit flinches over the animated pose while
 * the character lives, and leaves the bones to Bullet once it dies. Build fills muscles_ in the
 * order of the rig's bones, so one index names the same part in the rig definition, the hit
 * receivers and the parent links. Alive, ModifyPose runs the springs that Hit sets going; after
 * Kill it stands aside, and RagdollSystem calls AddJoints and then Settle on fixed steps. Joints
 * are dropped as a set, never singly. SetAlive undoes Kill: joints out, parts kinematic, pose
 * reset, animation released.
 */
#include "engine/ragdoll/Ragdoll.h"

#include <algorithm>
#include <cmath>

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>

#include "engine/anim/Animator.h"
#include "engine/core/Finite.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/platform/NameTables.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

using detail::PhysicsWorld;
using detail::ToBt;

namespace {

// Names stand in the order of the enumerators. Nothing else ties a name to its value, so a new
// mode or state must go in the same place in both lists.
constexpr const char* kModeNames[] = {"Kinematic", "Active"};
constexpr const char* kStateNames[] = {"Alive", "Dead"};

// How far each joint may bend (swing) and twist, in degrees: a spine that
// curls a little, limbs that swing wide, hands and feet that flop less.
struct JointLimits {
    // Half-angles from the rest pose: a swing of 30 lets the part lean 30 degrees to any side, a
    // twist of 20 lets it turn 20 degrees either way.
    float swing, twist;
};
// Bones not listed, the hips among them, take the default. For a part without a parent the limits
// go unused, since AddJoints makes no joint for it.
JointLimits LimitsOf(HumanBone b) {
    switch (b) {
        case HumanBone::Spine:
        case HumanBone::Chest: return {30, 20};
        case HumanBone::Neck: return {35, 30};
        case HumanBone::Head: return {40, 40};
        case HumanBone::LeftUpperArm:
        case HumanBone::RightUpperArm: return {80, 45};
        case HumanBone::LeftLowerArm:
        case HumanBone::RightLowerArm: return {70, 20};
        case HumanBone::LeftHand:
        case HumanBone::RightHand: return {50, 20};
        case HumanBone::LeftUpperLeg:
        case HumanBone::RightUpperLeg: return {70, 20};
        case HumanBone::LeftLowerLeg:
        case HumanBone::RightLowerLeg: return {70, 10};
        case HumanBone::LeftFoot:
        case HumanBone::RightFoot: return {35, 10};
        default: return {30, 20};
    }
}

// Keeps the direction and shortens only what is too long: with max 12, a vector of length 24 is
// halved and one of length 5 comes back unchanged. A zero vector never reaches the division as
// long as max is not negative.
glm::vec3 ClampLength(const glm::vec3& v, float max) {
    const float len = glm::length(v);
    return len > max ? v * (max / len) : v;
}

Collider* MakeCollider(GameObject* go, const RigShape& s) {
    switch (s.type) {
        case RigShapeType::Box: {
            auto* c = go->AddComponent<BoxCollider>();
            c->SetSize(s.size);
            c->SetCenter(s.center);
            return c;
        }
        case RigShapeType::Sphere: {
            auto* c = go->AddComponent<SphereCollider>();
            c->SetRadius(s.radius);
            c->SetCenter(s.center);
            return c;
        }
        case RigShapeType::Capsule: {
            auto* c = go->AddComponent<CapsuleCollider>();
            c->SetRadius(s.radius);
            c->SetHeight(s.height);
            c->SetDirection(s.axis);
            c->SetCenter(s.center);
            return c;
        }
    }
    return nullptr;
}

} // namespace

const char* RagdollModeName(RagdollMode mode) { return NameIn(kModeNames, mode); }
std::optional<RagdollMode> RagdollModeFromName(std::string_view name) {
    return ValueIn<RagdollMode>(kModeNames, name);
}
const char* RagdollStateName(RagdollState state) { return NameIn(kStateNames, state); }
std::optional<RagdollState> RagdollStateFromName(std::string_view name) {
    return ValueIn<RagdollState>(kStateNames, name);
}

// --- Hit receiver ------------------------------------------------------------------------

void RagdollHitReceiver::Hit(float unpin, const glm::vec3& force, const glm::vec3& point) {
    // The receiver holds only a reference to the ragdoll and the part index that Build gave it;
    // when the reference yields nothing, the hit is dropped.
    if (Ragdoll* r = ragdoll_.Get()) r->Hit(muscle_, unpin, force, point);
}

// --- Ragdoll -------------------------------------------------------------------------------

Ragdoll::Ragdoll() = default;
Ragdoll::Ragdoll(std::string tag, int layer) : partTag(std::move(tag)), partLayer(layer) {}

Ragdoll::~Ragdoll() {
    // The world drops a joint when either of its bodies goes, so any joint left
    // still holds bodies that exist now.
    RemoveJoints();
}

// Without a rig Build fails and no mode is set; mode_ keeps its default, and a later Kill tries
// Build again.
void Ragdoll::Awake() {
    if (Build()) {
        if (startMode == RagdollMode::Kinematic) SetKinematicMode();
        else SetActiveMode();
    }
}

// Two registrations with separate jobs: the animation system drives ModifyPose and RestorePose,
// the ragdoll system drives AddJoints and Settle.
void Ragdoll::OnEnable() {
    AnimationSystem::Get().AddModifier(this, this);
    RagdollSystem::Get().Add(this);
}

// A limp body loses its joints here but stays Dead with its parts dynamic. Once enabled again, the
// next fixed step finds joints_ empty and joins the parts anew.
void Ragdoll::OnDisable() {
    RemoveJoints();
    AnimationSystem::Get().RemoveModifier(this);
    RagdollSystem::Get().Remove(this);
}

void Ragdoll::OnDestroy() { RemoveJoints(); }

// Looks for the rig above this object first, then below, and builds it if needed. On failure
// muscles_ stays empty, which is what IsBuilt tests, so the call can be repeated.
bool Ragdoll::Build() {
    if (IsBuilt()) return true;
    HumanoidRig* r = GetComponentInParent<HumanoidRig>(true);
    if (!r) r = GetComponentInChildren<HumanoidRig>(true);
    if (r && !r->IsBuilt()) r->Build();
    if (!r || !r->IsBuilt()) {
        LogError("Ragdoll on '" + gameObject()->name() + "': no humanoid rig above or below it; it has no body parts");
        return false;
    }
    rig_ = Ref<HumanoidRig>(r);
    const RigDefinition& def = *r->Definition();
    // The rig stores each bone's mass as a share of the whole: with mass 80, a bone with share 0.1
    // weighs 8 kg.
    const float total = mass > 0 ? mass : def.mass;
    guard_.Clear();
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const RigBone& rb = def.bones[i];
        Transform* bone = r->GetBone(rb.bone);
        GameObject* go = bone->gameObject();
        go->SetTag(partTag);
        go->SetLayer(partLayer);
        // A copy of a built character brings its parts along; take them as they are.
        Collider* collider = go->GetComponent<Collider>();
        if (!collider) collider = MakeCollider(go, rb.collider);
        Rigidbody* body = go->GetComponent<Rigidbody>();
        if (!body) body = go->AddComponent<Rigidbody>();
        body->SetMass(rb.mass * total);
        // Parts start kinematic so that they follow the bones; only Kill makes them dynamic.
        body->SetIsKinematic(true);
        body->SetDrag(0.05f);
        body->SetAngularDrag(0.8f);
        // The joints keep the parts apart: parts that also pushed on each other
        // (a hand on a thigh) would fight the limits, never come to rest, and
        // cost a contact each step.
        body->SetCollisionGroup(GetInstanceID());
        RagdollHitReceiver* receiver = go->GetComponent<RagdollHitReceiver>();
        if (!receiver) receiver = go->AddComponent<RagdollHitReceiver>();
        receiver->ragdoll_ = Ref<Ragdoll>(this);
        // The receiver's index must equal the part's place in muscles_. One part is pushed per
        // pass, so i is that place, and AddJoints relies on the same match when it reads
        // def.bones[i].
        receiver->muscle_ = i;

        Muscle m;
        m.bone = rb.bone;
        m.target = Ref<Transform>(bone);
        m.rigidbody = Ref<Rigidbody>(body);
        m.collider = Ref<Collider>(collider);
        m.parent = rb.parent;
        const JointLimits limits = LimitsOf(rb.bone);
        m.swingLimit = limits.swing;
        m.twistLimit = limits.twist;
        muscles_.push_back(m);
        guard_.Add(bone);
    }
    state_ = RagdollState::Alive;
    return true;
}

Transform* Ragdoll::rootTarget() const { return muscles_.empty() ? nullptr : muscles_[0].target.Get(); }

int Ragdoll::FindMuscle(const Rigidbody* body) const {
    for (size_t i = 0; i < muscles_.size(); ++i)
        if (body && muscles_[i].rigidbody.Get() == body) return static_cast<int>(i);
    return -1;
}

// Flinches are wiped because ModifyPose ignores them in this mode; left in place, they would play
// on from where they stopped once active mode came back.
void Ragdoll::SetKinematicMode() {
    mode_ = RagdollMode::Kinematic;
    for (auto& m : muscles_) m.flinch = m.flinchVelocity = glm::vec3(0);
}

void Ragdoll::SetActiveMode() { mode_ = RagdollMode::Active; }

// Animators may sit below or above the rig's object, so both directions are walked. One found by
// both walks just gets the same value twice.
void Ragdoll::HoldAnimation(bool held) {
    HumanoidRig* r = rig_.Get();
    if (!r) return;
    r->SetPhysicsDriven(held);
    for (Animator* a : r->GetComponentsInChildren<Animator>(true)) a->SetPoseHeld(held);
    for (Animator* a : r->GetComponentsInParent<Animator>(true)) a->SetPoseHeld(held);
}

// Builds first if that has not happened yet, and does nothing to a body already dead, so a second
// call neither resets its speed nor restarts the rest watch.
void Ragdoll::Kill() {
    if (!IsBuilt() && !Build()) return;
    if (state_ == RagdollState::Dead) return;
    // Takes the flinch turns off the bones while the body still counts as alive; from Dead on,
    // ModifyPose returns before it touches the guard.
    RestorePose();
    state_ = RagdollState::Dead;
    // Starting well above kRestSpeed keeps Settle from putting the body to sleep before it has
    // begun to fall.
    motion_ = kLimpMotion;
    HoldAnimation(true);
    for (auto& m : muscles_) {
        m.flinch = m.flinchVelocity = glm::vec3(0);
        Rigidbody* body = m.rigidbody.Get();
        if (!body) continue;
        body->SetIsKinematic(false);
        // Rebuilt as dynamic now, so that it keeps the speed the animation gave it.
        PhysicsWorld::Get().BulletBody(body);
        // All parts get the hips' speed, so the body sets off as one piece. The cap of 12 m/s
        // keeps a sudden jump of the hips, such as a teleport just before death, from flinging it
        // away.
        body->SetVelocity(ClampLength(muscles_[0].poseVelocity, 12.0f));
    }
}

// The mode is left alone, so a character that was active before it died flinches again afterwards.
void Ragdoll::SetAlive() {
    if (!IsBuilt() || state_ == RagdollState::Alive) return;
    state_ = RagdollState::Alive;
    // Joints go before the parts turn kinematic, as they are only ever made between dynamic
    // bodies.
    RemoveJoints();
    for (auto& m : muscles_) {
        if (Rigidbody* body = m.rigidbody.Get()) body->SetIsKinematic(true);
        m.flinch = m.flinchVelocity = m.poseVelocity = glm::vec3(0);
        // Makes the next ModifyPose only record the hips' position. Otherwise the jump from where
        // the body lay to where it stands up would count as speed.
        m.tracked = false;
    }
    // Physics left the bones wherever the body lay; the rig starts again from rest
    // and the animation takes it from there.
    if (HumanoidRig* r = rig_.Get()) r->ResetPose();
    HoldAnimation(false);
}

void Ragdoll::ClearVelocities() {
    for (auto& m : muscles_) {
        m.flinch = m.flinchVelocity = m.poseVelocity = glm::vec3(0);
        if (Rigidbody* body = m.rigidbody.Get(); body && !body->isKinematic()) {
            body->SetVelocity(glm::vec3(0));
            body->SetAngularVelocity(glm::vec3(0));
        }
    }
}

void Ragdoll::Hit(int muscle, float unpin, const glm::vec3& force, const glm::vec3& point) {
    if (muscle < 0 || muscle >= static_cast<int>(muscles_.size())) return;
    // A single NaN or infinity would stay in the flinch and spread to the bone's rotation on later
    // frames.
    if (!std::isfinite(unpin) || !IsFinite(force) || !IsFinite(point)) return;
    Muscle& m = muscles_[muscle];
    // A dead part takes the force directly, whatever the mode, and unpin plays no role.
    if (state_ == RagdollState::Dead) {
        if (Rigidbody* body = m.rigidbody.Get()) body->AddForceAtPosition(force, point, ForceMode::Force);
        return;
    }
    if (mode_ == RagdollMode::Kinematic) return;
    Transform* bone = m.target.Get();
    Rigidbody* body = m.rigidbody.Get();
    if (!bone || !body) return;
    // The part turns away from the blow about its joint; the parts above it go along, less and less.
    const glm::vec3 torque = glm::cross(point - bone->position(), force);
    // Heavier parts turn less, and masses under 0.5 kg count as 0.5 so that small parts do not
    // spin wildly. With unpin 1, gain 1.5 and a 3 kg part, the torque is scaled by 0.5. A negative
    // unpin gives no kick.
    const glm::vec3 kick = torque * (std::max(0.0f, unpin) * flinchGain / std::max(body->mass(), 0.5f));
    float share = 1.0f;
    // Shares run 1, 0.5, 0.25, 0.125; the next, 0.0625, is under the limit, so a hit moves at most
    // four parts. The walk ends early at a part without a parent. Repeated hits add up, but only
    // to 20 radians per second.
    for (int i = muscle; i >= 0 && share > 0.1f; i = muscles_[i].parent, share *= 0.5f)
        muscles_[i].flinchVelocity = ClampLength(muscles_[i].flinchVelocity + kick * share, 20.0f);
}

void Ragdoll::ModifyPose(double deltaTime) {
    if (!IsBuilt() || !isActiveAndEnabled()) return;
    const float dt = static_cast<float>(deltaTime);
    if (state_ == RagdollState::Dead) return;
    // The body's own motion, from the hips: a body killed mid-run falls on with it.
    if (Transform* hips = muscles_[0].target.Get()) {
        Muscle& root = muscles_[0];
        const glm::vec3 p = hips->position();
        // Needs an earlier position and a dt above zero; on the first frame, or a paused one, the
        // old speed stands.
        if (root.tracked && dt > 0) root.poseVelocity = (p - root.lastPosition) / dt;
        root.lastPosition = p;
        root.tracked = true;
    }
    bool flinching = false;
    if (mode_ == RagdollMode::Active)
        for (const auto& m : muscles_)
            if (glm::length(m.flinch) > 1e-6f || glm::length(m.flinchVelocity) > 1e-6f) flinching = true;
    if (!flinching) {
        guard_.Forget();   // the pose is the animation's own: nothing to put back
        return;
    }
    // Begin and Commit enclose the bone turns made below, which is what lets RestorePose take them
    // off again.
    guard_.Begin();
    // A critically damped spring per part, in small steps so slow and fast frames settle alike.
    const float k = std::max(1.0f, flinchStiffness), c = 2.0f * std::sqrt(k);
    for (auto& m : muscles_) {
        // Tiny remains are set to exact zero, so the spring comes to an end instead of fading
        // forever.
        if (glm::length(m.flinch) < 1e-6f && glm::length(m.flinchVelocity) < 1e-6f) {
            m.flinch = m.flinchVelocity = glm::vec3(0);
            continue;
        }
        // After a long hitch only a quarter of a second is simulated, which bounds the loop at
        // about 30 steps.
        float left = std::min(dt, 0.25f);
        while (left > 0) {
            const float h = std::min(left, 1.0f / 120.0f);
            // Speed is updated first and the new speed moves the flinch, which keeps the stepping
            // stable. The turn is held to 1 radian, about 57 degrees.
            m.flinchVelocity += (-k * m.flinch - c * m.flinchVelocity) * h;
            m.flinch = ClampLength(m.flinch + m.flinchVelocity * h, 1.0f);
            left -= h;
        }
        const float angle = glm::length(m.flinch);
        // The axis comes from dividing by the angle, so a turn this close to zero has no usable
        // direction.
        if (angle < 1e-5f) continue;
        // The flinch is a world-space turn, hence it multiplies from the left of the bone's world
        // rotation.
        if (Transform* bone = m.target.Get()) bone->SetRotation(glm::angleAxis(angle, m.flinch / angle) * bone->rotation());
    }
    guard_.Commit();
}

// --- Joints --------------------------------------------------------------------------------

void Ragdoll::AddJoints() {
    // Works only on an empty joint list, so calling it each step is cheap and never joins a pair
    // twice.
    if (state_ != RagdollState::Dead || !IsBuilt() || !joints_.empty()) return;
    HumanoidRig* r = rig_.Get();
    if (!r) return;
    PhysicsWorld& pw = PhysicsWorld::Get();
    const RigDefinition& def = *r->Definition();
    for (Muscle& m : muscles_) {
        const btRigidBody* b = pw.BulletBody(m.rigidbody.Get());
        if (!b) continue;
        btVector3 centre;
        btScalar radius = 0;
        b->getCollisionShape()->getBoundingSphere(centre, radius);
        // Distance to the bounding sphere's centre plus its radius: 0.2 m and 0.25 m give a reach
        // of 0.45 m. Settle multiplies spin by it.
        m.reach = static_cast<float>(centre.length() + radius);
    }
    for (size_t i = 0; i < muscles_.size(); ++i) {
        const Muscle& m = muscles_[i];
        if (m.parent < 0) continue;
        const Muscle& p = muscles_[m.parent];
        Rigidbody* rbA = p.rigidbody.Get();
        Rigidbody* rbB = m.rigidbody.Get();
        Transform* boneA = p.target.Get();
        Transform* boneB = m.target.Get();
        if (!rbA || !rbB || !boneA || !boneB) continue;
        btRigidBody* a = pw.BulletBody(rbA);
        btRigidBody* b = pw.BulletBody(rbB);
        if (!a || !b || a->isStaticOrKinematicObject() || b->isStaticOrKinematicObject()) continue;

        // The joint's frame: the child's rest place on the parent, with its X axis
        // (the twist axis) along the child bone. At rest both frames coincide.
        const RigBone& rb = def.bones[i];
        glm::vec3 axis = rb.collider.center;
        // A collider centred on the joint gives no bone direction, so the twist axis falls back to
        // the bone's own Y.
        if (glm::length(axis) < 1e-4f) axis = glm::vec3(0, 1, 0);
        const glm::quat basis = FromToRotation(glm::vec3(1, 0, 0), axis);
        const glm::vec3 anchor = boneA->TransformPoint(rb.position);
        // Each frame takes its rotation from its own bone. If the body dies with a bent elbow, the
        // two frames differ by that bend, so the limits still count from the rest pose and not
        // from the pose at death.
        const btTransform worldA(ToBt(boneA->rotation() * basis), ToBt(anchor));
        const btTransform worldB(ToBt(boneB->rotation() * basis), ToBt(boneB->position()));
        // Bullet wants joint frames relative to each body's centre of mass, not to the bone.
        const btTransform frameA = a->getCenterOfMassTransform().inverse() * worldA;
        const btTransform frameB = b->getCenterOfMassTransform().inverse() * worldB;
        auto joint = std::make_unique<btConeTwistConstraint>(*a, *b, frameA, frameB);
        const float swing = glm::radians(m.swingLimit), twist = glm::radians(m.twistLimit);
        joint->setLimit(swing, swing, twist);
        // The world gets a plain pointer; joints_ keeps ownership, so a joint must leave the world
        // before it is freed.
        pw.AddJoint(joint.get(), this);   // joined parts never collide
        joints_.push_back(std::move(joint));
    }
}

void Ragdoll::RemoveJoints() {
    if (joints_.empty()) return;
    // Moved out first: taking one out may tell this ragdoll of another.
    auto joints = std::move(joints_);
    joints_.clear();
    PhysicsWorld& pw = PhysicsWorld::Get();
    // The joints are freed when the local list goes out of scope, after the world has let go of
    // all of them.
    for (auto& j : joints) pw.RemoveJoint(j.get());
}

// Drops the whole set, not just the lost joint, because AddJoints rebuilds only from an empty
// list.
void Ragdoll::JointLost(btTypedConstraint*) { RemoveJoints(); }

// Follows the fastest point of the awake parts. With the whole body asleep it returns early, and
// motion_ keeps its last value until something wakes a part.
void Ragdoll::Settle(double dt) {
    PhysicsWorld& pw = PhysicsWorld::Get();
    bool awake = false;
    float fastest = 0;
    for (const Muscle& m : muscles_) {
        const btRigidBody* b = pw.BuiltBody(m.rigidbody.Get());
        if (!b || b->isStaticOrKinematicObject() || b->getActivationState() == ISLAND_SLEEPING) continue;
        awake = true;
        // An upper bound for any point of the part: moving at 0.1 m/s and spinning at 2 rad/s with
        // a reach of 0.15 m counts as 0.4 m/s.
        fastest = std::max(fastest, b->getLinearVelocity().length() + b->getAngularVelocity().length() * m.reach);
    }
    if (!awake) return;
    // Smoothed rather than watched for a quiet stretch: a lying body's hands and
    // feet twitch now and then, and each twitch would start the watch again.
    const float k = static_cast<float>(std::min(1.0, dt / (0.5 * kRestSeconds)));
    motion_ += (fastest - motion_) * k;
    if (motion_ >= kRestSpeed) return;
    for (Muscle& m : muscles_)
        if (Rigidbody* body = m.rigidbody.Get()) body->Sleep();
}

// --- System ----------------------------------------------------------------------------------

RagdollSystem& RagdollSystem::Get() {
    // Never destroyed: the systems registry keeps a pointer to it.
    static RagdollSystem* system = [] {
        auto* s = new RagdollSystem();
        Systems::Register(s, kRagdollSystemOrder);
        return s;
    }();
    return *system;
}

// Skips a ragdoll already listed, so that it is not settled twice in one step.
void RagdollSystem::Add(Ragdoll* r) {
    for (auto& e : ragdolls_)
        if (e.Get() == r) return;
    ragdolls_.emplace_back(r);
}

void RagdollSystem::Remove(Ragdoll* r) {
    // Also clears out references whose ragdoll no longer exists.
    ragdolls_.erase(std::remove_if(ragdolls_.begin(), ragdolls_.end(),
                                   [&](const Ref<Ragdoll>& e) { return !e || e.Get() == r; }),
                    ragdolls_.end());
}

void RagdollSystem::OnFixedStep(double fixedDeltaTime) {
    for (auto& ref : ragdolls_)
        if (Ragdoll* r = ref.Get(); r && !r->IsAlive() && r->isActiveAndEnabled()) {
            // AddJoints comes first because it measures the reach that Settle uses. Neither may
            // enable or disable a ragdoll, as Add and Remove would change the list under this
            // loop.
            r->AddJoints();
            r->Settle(fixedDeltaTime);
        }
}

} // namespace Engine

// The mode names are spelled out here apart from kModeNames, so a new mode needs an entry in both.
// The flinch settings are not registered and keep their defaults unless code sets them.
EVADE_REGISTER_COMPONENT(Engine::Ragdoll, "Ragdoll",
    field(&Engine::Ragdoll::partTag, "partTag"),
    layerField(&Engine::Ragdoll::partLayer, "partLayer"),
    field(&Engine::Ragdoll::mass, "mass"),
    field(&Engine::Ragdoll::startMode, "startMode",
          {{Engine::RagdollMode::Kinematic, "Kinematic"}, {Engine::RagdollMode::Active, "Active"}}))

EVADE_REGISTER_COMPONENT(Engine::RagdollHitReceiver, "RagdollHitReceiver")

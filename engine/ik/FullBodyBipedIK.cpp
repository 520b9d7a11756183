/*
 * Adjusts a humanoid pose towards weighted goals in a fixed order: the pelvis first, then the
 * spine, then arms and legs. Each step reads the bone positions the previous one left, so the
 * limbs come last and reach from shoulders and hips that have settled. FindRig supplies the rig
 * and the guarded bone list, either on Awake or on the first Solve that lacks them. ModifyPose
 * runs Solve while the component is enabled, and the guard brackets the changes so that
 * RestorePose can work from it. The end of the code reads, writes and copies effectors for the
 * component registry.
 */
#include "engine/ik/FullBodyBipedIK.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/GameObject.h"
#include "engine/platform/NameTables.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

namespace {
// The names follow the order of the FullBodyEffector values. The assertion below checks only their
// number, so a reordered enum needs this table reordered by hand.
constexpr const char* kEffectorNames[] = {"Body",      "LeftShoulder", "RightShoulder", "LeftHand",
                                           "RightHand", "LeftFoot",     "RightFoot"};
static_assert(std::size(kEffectorNames) == kFullBodyEffectorCount, "one name for every effector");

// Goes from a to b by the fraction u: zero or less returns a untouched, and more than 1 stops at
// b. Since q and -q are the same rotation, b is flipped when needed to take the shorter way round.
glm::quat SlerpTo(const glm::quat& a, const glm::quat& b, float u) {
    if (u <= 0) return a;
    glm::quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(glm::slerp(a, bb, std::min(u, 1.0f)));
}

// Scales a turn by starting from no rotation: a 90 degree turn with u at 0.5 becomes 45 degrees.
glm::quat Partial(const glm::quat& q, float u) { return SlerpTo(glm::quat(1, 0, 0, 0), q, u); }
} // namespace

const char* FullBodyEffectorName(FullBodyEffector effector) { return NameIn(kEffectorNames, effector); }

std::optional<FullBodyEffector> FullBodyEffectorFromName(std::string_view name) {
    return ValueIn<FullBodyEffector>(kEffectorNames, name);
}

// A target is read on each call, so a moving one is followed without copying its position into the
// effector.
glm::vec3 IKEffector::GoalPosition() const {
    if (Transform* t = target.Get()) return t->position();
    return position;
}

glm::quat IKEffector::GoalRotation() const {
    if (Transform* t = target.Get()) return t->rotation();
    return rotation;
}

FullBodyBipedIK::FullBodyBipedIK() {
    // Elbows fold backwards and a little out, knees forwards.
    leftArm.bendDirection = glm::normalize(glm::vec3(-0.3f, 0, -1));
    rightArm.bendDirection = glm::normalize(glm::vec3(0.3f, 0, -1));
    leftLeg.bendDirection = rightLeg.bendDirection = glm::vec3(0, 0, 1);
}

IKEffector& FullBodyBipedIK::Effector(FullBodyEffector e) {
    switch (e) {
        case FullBodyEffector::Body: return body;
        case FullBodyEffector::LeftShoulder: return leftShoulder;
        case FullBodyEffector::RightShoulder: return rightShoulder;
        case FullBodyEffector::LeftHand: return leftHand;
        case FullBodyEffector::RightHand: return rightHand;
        case FullBodyEffector::LeftFoot: return leftFoot;
        case FullBodyEffector::RightFoot: return rightFoot;
    }
    // Reached only by a value outside the enum; the caller still gets a valid reference.
    return body;
}

// Gives null while no rig is held, so callers outside Solve must be ready for that.
Transform* FullBodyBipedIK::Bone(HumanBone bone) const {
    HumanoidRig* r = rig_.Get();
    return r ? r->GetBone(bone) : nullptr;
}

Transform* FullBodyBipedIK::root() const {
    HumanoidRig* r = rig_.Get();
    return r ? r->transform() : nullptr;
}

void FullBodyBipedIK::Awake() { FindRig(); }

void FullBodyBipedIK::OnEnable() { AnimationSystem::Get().AddModifier(this, this); }
void FullBodyBipedIK::OnDisable() { AnimationSystem::Get().RemoveModifier(this); }

// Only a built rig is kept in rig_, which lets the other methods treat a set reference as ready to
// use. The guard is rebuilt after rig_ is assigned because it looks its bones up through it; on
// failure this just empties the list.
bool FullBodyBipedIK::FindRig() {
    HumanoidRig* r = GetComponentInParent<HumanoidRig>(true);
    if (!r) r = GetComponentInChildren<HumanoidRig>(true);
    if (r && !r->IsBuilt()) r->Build();
    rig_ = Ref<HumanoidRig>(r && r->IsBuilt() ? r : nullptr);
    BuildGuard();
    return static_cast<bool>(rig_);
}

// The list covers the bones that Solve and its helpers turn or move. A new solving step that
// writes to another bone needs that bone added here.
void FullBodyBipedIK::BuildGuard() {
    guard_.Clear();
    if (!rig_) return;
    // The hips are the one bone Solve shifts as well as turns, hence the extra argument.
    guard_.Add(Bone(HumanBone::Hips), true);
    for (HumanBone b : {HumanBone::Spine, HumanBone::Chest, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm,
                        HumanBone::LeftHand, HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand,
                        HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot, HumanBone::RightUpperLeg,
                        HumanBone::RightLowerLeg, HumanBone::RightFoot})
        guard_.Add(Bone(b));
}

// Weights are left alone, so this by itself does not switch an effector on. It is a way to start
// from goals that ask for no change before moving some of them.
void FullBodyBipedIK::PlaceGoalsOnPose() {
    if (!rig_ && !FindRig()) return;
    auto place = [](IKEffector& e, Transform* bone) {
        if (!bone) return;
        e.position = bone->position();
        e.rotation = bone->rotation();
    };
    place(body, rootNode());
    // The body effector is split: its position is that of the spine bone, but Solve applies its
    // rotation to the pelvis. Keeping the spine's rotation here would twist the pelvis as soon as
    // the rotation weight rose.
    body.rotation = pelvis() ? pelvis()->rotation() : body.rotation;
    place(leftShoulder, leftUpperArm());
    place(rightShoulder, rightUpperArm());
    place(leftHand, leftHandBone());
    place(rightHand, rightHandBone());
    place(leftFoot, leftFootBone());
    place(rightFoot, rightFootBone());
}

void FullBodyBipedIK::RestorePose() { guard_.Restore(); }

void FullBodyBipedIK::ModifyPose(double) {
    if (isActiveAndEnabled()) Solve();
}

void FullBodyBipedIK::Solve() {
    // Past this line the rig is present and built, so the bones below are used without null
    // checks.
    if (!rig_ && !FindRig()) return;
    HumanoidRig* r = rig_.Get();
    if (r->physicsDriven()) return;   // a limp body belongs to physics
    guard_.Begin();
    // A NaN or infinite weight is taken as zero, which skips the steps below but still reaches
    // Commit.
    const float w = std::clamp(std::isfinite(weight) ? weight : 0.0f, 0.0f, 1.0f);
    if (w > 0) {
        Transform* hips = pelvis();
        Transform* node = rootNode();

        // 1. Body: the pelvis carries the root node to its goal.
        const float bw = std::clamp(body.positionWeight, 0.0f, 1.0f) * w;
        // The spine bone rides on the pelvis, so shifting the pelvis by the spine's missing
        // distance brings the spine to the goal. With the goal 0.2 above it and a combined weight
        // of 0.5, the pelvis rises 0.1.
        if (bw > 0) hips->SetPosition(hips->position() + (body.GoalPosition() - node->position()) * bw);
        const float brw = std::clamp(body.rotationWeight, 0.0f, 1.0f) * w;
        if (brw > 0) hips->SetRotation(SlerpTo(hips->rotation(), body.GoalRotation(), brw));

        // Planted feet hold the pelvis within reach, so a sideways body sinks rather than hovers.
        for (int pass = 0; pass < 2; ++pass) {
            // Both legs are measured from the same pelvis position and their pulls are added
            // before it moves. The move changes both distances, so a second pass measures again.
            glm::vec3 pull(0);
            struct Leg {
                HumanBone thigh, calf, foot;
                const IKLimb* limb;
                const IKEffector* effector;
            };
            for (const Leg& leg : {Leg{HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot, &leftLeg, &leftFoot},
                                   Leg{HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot, &rightLeg, &rightFoot}}) {
                const float fw = std::clamp(leg.effector->positionWeight, 0.0f, 1.0f) * w;
                // A foot without position weight is not planted and must not hold the body back.
                if (fw <= 0) continue;
                const glm::vec3 a = Bone(leg.thigh)->position(), b = Bone(leg.calf)->position(), c = Bone(leg.foot)->position();
                // Bone lengths come from the current pose, so no stored measurements are needed.
                // With thigh and calf at 0.45 each and a limit of 1, the reach is 0.9; a foot goal
                // 1.0 from the hip joint then pulls the pelvis 0.1 towards it at full weight.
                const float reach = (glm::length(b - a) + glm::length(c - b)) * leg.limb->reachLimit;
                const glm::vec3 toGoal = leg.effector->GoalPosition() - a;
                const float len = glm::length(toGoal);
                if (len > reach && len > 1e-6f) pull += toGoal / len * (len - reach) * fw;
            }
            // With every weighted foot within reach there is nothing left to correct.
            if (glm::length(pull) < 1e-6f) break;
            hips->SetPosition(hips->position() + pull);
        }

        // 2. Shoulders: bend and twist the spine.
        const float lsw = std::clamp(leftShoulder.positionWeight, 0.0f, 1.0f) * w;
        const float rsw = std::clamp(rightShoulder.positionWeight, 0.0f, 1.0f) * w;
        if (lsw > 0 || rsw > 0) {
            const glm::vec3 ls = leftUpperArm()->position(), rs = rightUpperArm()->position();
            // Each goal is blended from where the shoulder is now, so a shoulder with zero weight
            // asks to stay put while the other one moves. The larger weight sets the strength of
            // the twist.
            BendSpine(glm::mix(ls, leftShoulder.GoalPosition(), lsw), glm::mix(rs, rightShoulder.GoalPosition(), rsw),
                      std::max(lsw, rsw));
        }

        // 3. Limbs, from the shoulders and hips where they now are.
        SolveLimb(HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand, leftHand, leftArm, w);
        SolveLimb(HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand, rightHand, rightArm, w);
        SolveLimb(HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot, leftFoot, leftLeg, w);
        SolveLimb(HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot, rightFoot, rightLeg, w);
    }
    guard_.Commit();
}

// The goals arrive already blended by weight; amount scales only the twist. The bend turns joints
// without stretching them, so it matches the direction to the goal, not the distance.
void FullBodyBipedIK::BendSpine(const glm::vec3& leftGoal, const glm::vec3& rightGoal, float amount) {
    Transform* spine = Bone(HumanBone::Spine);
    Transform* chest = Bone(HumanBone::Chest);
    Transform* la = leftUpperArm();
    Transform* ra = rightUpperArm();

    // Twist first: turn the chest by how far the goal line of the shoulders has
    // turned from the line they form now (parallel goals: no twist at all).
    const glm::vec3 line = ra->position() - la->position();
    const glm::vec3 goalLine = rightGoal - leftGoal;
    // Shoulder goals that coincide form no line to turn towards, so the twist is skipped.
    if (glm::length(goalLine) > 1e-6f) chest->SetRotation(Partial(FromToRotation(line, goalLine), amount) * chest->rotation());

    // Then bend: each joint from the pelvis up takes its share of what is left,
    // so the curve spreads over the spine instead of kinking at the chest.
    const glm::vec3 goal = (leftGoal + rightGoal) * 0.5f;
    Transform* joints[2] = {spine, chest};
    for (int iter = 0; iter < std::max(1, spineIterations); ++iter) {
        for (int j = 0; j < 2; ++j) {
            const glm::vec3 p = joints[j]->position();
            // The twist and each earlier joint move the shoulders, so the midpoint is read again
            // every time.
            const glm::vec3 mid = (la->position() + ra->position()) * 0.5f;
            const glm::vec3 from = mid - p, to = goal - p;
            // A point lying on the joint gives no direction to rotate from or to.
            if (glm::length(from) < 1e-6f || glm::length(to) < 1e-6f) continue;
            // The spine (j = 0) takes 1/2 of the remaining turn and the chest (j = 1) takes 1/1,
            // all that is left. Of a 40 degree bend the spine makes 20 and the chest closes the
            // rest.
            joints[j]->SetRotation(Partial(FromToRotation(from, to), 1.0f / static_cast<float>(2 - j)) * joints[j]->rotation());
        }
    }
}

// Position and rotation weights act separately: with only a rotation weight the end bone turns in
// place and the limb keeps its pose.
void FullBodyBipedIK::SolveLimb(HumanBone upper, HumanBone lower, HumanBone end, const IKEffector& e, const IKLimb& limb,
                                float w) {
    Transform* u = Bone(upper);
    Transform* l = Bone(lower);
    Transform* t = Bone(end);
    const float pw = std::clamp(e.positionWeight, 0.0f, 1.0f) * w;
    if (pw > 0) {
        const glm::vec3 goal = glm::mix(t->position(), e.GoalPosition(), pw);
        // The bend direction is stored in the character's space, so the rig's own transform turns
        // it into world space and it follows the character's facing.
        SolveTwoBone(u, l, t, goal, root()->TransformDirection(limb.bendDirection), limb.reachLimit);
    }
    const float rw = std::clamp(e.rotationWeight, 0.0f, 1.0f) * w;
    // This comes after the two-bone solve because turning the upper bones carries the hand or foot
    // along and would spoil a rotation set earlier.
    if (rw > 0) t->SetRotation(SlerpTo(t->rotation(), e.GoalRotation(), rw));
}

} // namespace Engine

namespace Engine {

// Templates write an effector as { "target": <id>, "position": [x, y, z], "rotation": [...],
// "positionWeight": 1, "rotationWeight": 0 }, every member optional.
template <>
struct FieldCodec<IKEffector> {
    // Members that are absent keep the value already in out. Reading stops at the first bad
    // member, so the ones before it have been stored even when this returns false.
    static bool Read(const Json& j, IKEffector& out, const ReadScope& s) {
        if (!j.is_object())
            return s.Fail("expected an object with target, position, rotation, positionWeight and rotationWeight, got " +
                          DescribeJson(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            // The member name is added to the path so that a failure points at the exact value,
            // such as "leftHand/position" rather than the whole effector.
            const ReadScope at{s.ctx, s.path + "/" + it.key(), s.options};
            bool ok;
            if (it.key() == "target") ok = FieldCodec<Ref<Transform>>::Read(it.value(), out.target, at);
            else if (it.key() == "position") ok = FieldCodec<glm::vec3>::Read(it.value(), out.position, at);
            else if (it.key() == "rotation") ok = FieldCodec<glm::quat>::Read(it.value(), out.rotation, at);
            else if (it.key() == "positionWeight") ok = FieldCodec<float>::Read(it.value(), out.positionWeight, at);
            else if (it.key() == "rotationWeight") ok = FieldCodec<float>::Read(it.value(), out.rotationWeight, at);
            else ok = at.Fail("unknown member");
            if (!ok) return false;
        }
        return true;
    }
    // Writes all five members, defaults included, under the same names Read accepts. A new
    // effector member has to be added to Read, Write and Copy together.
    static OrderedJson Write(const IKEffector& v, WriteContext& ctx, const FieldOptions& o) {
        OrderedJson j = OrderedJson::object();
        j["target"] = FieldCodec<Ref<Transform>>::Write(v.target, ctx, o);
        j["position"] = FieldCodec<glm::vec3>::Write(v.position, ctx, o);
        j["rotation"] = FieldCodec<glm::quat>::Write(v.rotation, ctx, o);
        j["positionWeight"] = v.positionWeight;
        j["rotationWeight"] = v.rotationWeight;
        return j;
    }
    static void Copy(const IKEffector& src, IKEffector& dst, const CloneRemap& m) {
        // The target goes through its codec with the clone map because it refers to another
        // object; the rest are plain values.
        FieldCodec<Ref<Transform>>::Copy(src.target, dst.target, m);
        dst.position = src.position;
        dst.rotation = src.rotation;
        dst.positionWeight = src.positionWeight;
        dst.rotationWeight = src.rotationWeight;
    }
};

} // namespace Engine

// The registration follows the FieldCodec specialization because C++ needs a specialization
// declared before its first use. The limb settings and spineIterations are not registered, so they
// start from the constructor and the member defaults.
EVADE_REGISTER_COMPONENT(Engine::FullBodyBipedIK, "FullBodyBipedIK",
    field(&Engine::FullBodyBipedIK::weight, "weight"),
    field(&Engine::FullBodyBipedIK::body, "body"),
    field(&Engine::FullBodyBipedIK::leftShoulder, "leftShoulder"),
    field(&Engine::FullBodyBipedIK::rightShoulder, "rightShoulder"),
    field(&Engine::FullBodyBipedIK::leftHand, "leftHand"),
    field(&Engine::FullBodyBipedIK::rightHand, "rightHand"),
    field(&Engine::FullBodyBipedIK::leftFoot, "leftFoot"),
    field(&Engine::FullBodyBipedIK::rightFoot, "rightFoot"))

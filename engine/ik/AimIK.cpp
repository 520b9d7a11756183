/*
 * Points one axis of a transform at a goal by giving each bone in a list a share of the turn still
 * missing, measured again after every bone. Awake can fill that list from a humanoid rig, and
 * enabling adds the component to the animation system as a pose modifier. Solve then works on the
 * current pose between the guard's Begin and Commit, and RestorePose uses the same guard.
 */
#include "engine/ik/AimIK.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/HumanoidRig.h"
#include "engine/platform/NameTables.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

namespace {
constexpr const char* kChainNames[] = {"UpperBody", "Head", "Custom"};
}

const char* AimChainName(AimChain chain) { return NameIn(kChainNames, chain); }

std::optional<AimChain> AimChainFromName(std::string_view name) {
    return ValueIn<AimChain>(kChainNames, name);
}

// Bones listed beforehand win over the chain setting. If no rig turns up, the setup call returns
// false and leaves the list empty.
void AimIK::Awake() {
    if (!bones.empty() || chain == AimChain::Custom) return;
    HumanoidRig* rig = GetComponentInParent<HumanoidRig>(true);
    if (!rig) rig = GetComponentInChildren<HumanoidRig>(true);
    if (chain == AimChain::Head) UseHumanoidHead(rig);
    else UseHumanoidUpperBody(rig);
}

void AimIK::OnEnable() { AnimationSystem::Get().AddModifier(this, this); }
void AimIK::OnDisable() { AnimationSystem::Get().RemoveModifier(this); }

bool AimIK::UseHumanoidUpperBody(HumanoidRig* rig) {
    if (!rig || (!rig->IsBuilt() && !rig->Build())) return false;
    rig_ = Ref<HumanoidRig>(rig);
    // Shares apply to what is left: of a 100 degree turn the spine takes about 25, the chest 26 of
    // the remaining 75, the neck 24, and the head the rest.
    bones = {{Ref<Transform>(rig->GetBone(HumanBone::Spine)), 0.25f},
             {Ref<Transform>(rig->GetBone(HumanBone::Chest)), 0.35f},
             {Ref<Transform>(rig->GetBone(HumanBone::Neck)), 0.5f},
             {Ref<Transform>(rig->GetBone(HumanBone::Head)), 1.0f}};
    aimTransform = Ref<Transform>(rig->GetBone(HumanBone::Head));
    axis = {0, 0, 1};
    // No list has this size, so the next Solve rebuilds the guard even if the new bones are as
    // many as the old.
    guardedBones_ = SIZE_MAX;
    return true;
}

bool AimIK::UseHumanoidHead(HumanoidRig* rig) {
    if (!rig || (!rig->IsBuilt() && !rig->Build())) return false;
    rig_ = Ref<HumanoidRig>(rig);
    bones = {{Ref<Transform>(rig->GetBone(HumanBone::Neck)), 0.5f}, {Ref<Transform>(rig->GetBone(HumanBone::Head)), 1.0f}};
    aimTransform = Ref<Transform>(rig->GetBone(HumanBone::Head));
    axis = {0, 0, 1};
    guardedBones_ = SIZE_MAX;
    return true;
}

glm::vec3 AimIK::GoalPosition() const {
    if (Transform* t = target.Get()) return t->position();
    return targetPosition;
}

void AimIK::Solve() {
    if (HumanoidRig* r = rig_.Get(); r && r->physicsDriven()) return;
    if (guardedBones_ != bones.size()) {
        guard_.Clear();
        for (auto& b : bones) guard_.Add(b.transform.Get());
        guardedBones_ = bones.size();
    }
    guard_.Begin();
    // Clamping alone would let NaN through, so a non-finite weight counts as zero.
    const float w = std::clamp(std::isfinite(weight) ? weight : 0.0f, 0.0f, 1.0f);
    Transform* aim = aimTransform.Get();
    if (w > 0 && aim && glm::length(axis) > 1e-6f) {
        // Solve at full strength, then fade between the animated and the aimed pose,
        // so half the weight means half the turn rather than a compounded share.
        inputs_.clear();
        // An empty bone still gets an entry, which keeps inputs_ in step with bones for the fade
        // below.
        for (auto& b : bones) inputs_.push_back(b.transform ? b.transform->localRotation() : glm::quat(1, 0, 0, 0));
        const glm::vec3 goal = GoalPosition();
        for (int iter = 0; iter < std::max(1, iterations); ++iter) {
            for (auto& b : bones) {
                Transform* t = b.transform.Get();
                if (!t) continue;
                // Turning a lower bone also moves the aim transform, so direction and position are
                // read afresh for each bone.
                const glm::vec3 dir = aim->TransformDirection(axis);
                const glm::vec3 to = goal - aim->position();
                if (glm::length(to) < 1e-4f) continue;
                const glm::quat turn = FromToRotation(dir, to);
                const float share = std::clamp(b.weight, 0.0f, 1.0f);
                t->SetRotation(glm::normalize(glm::slerp(glm::quat(1, 0, 0, 0), turn, share)) * t->rotation());
            }
        }
        if (w < 1)
            for (size_t i = 0; i < bones.size(); ++i)
                if (Transform* t = bones[i].transform.Get()) {
                    glm::quat out = t->localRotation();
                    if (glm::dot(out, inputs_[i]) < 0) out = -out;
                    // Blending local rotations keeps a parent's fade from counting again in its
                    // children: at weight 0.5, a local turn of 20 degrees becomes 10.
                    t->SetLocalRotation(glm::slerp(inputs_[i], out, w));
                }
    }
    guard_.Commit();
}

} // namespace Engine

EVADE_REGISTER_COMPONENT(Engine::AimIK, "AimIK",
    field(&Engine::AimIK::target, "target"),
    field(&Engine::AimIK::targetPosition, "targetPosition"),
    field(&Engine::AimIK::weight, "weight"),
    field(&Engine::AimIK::axis, "axis"),
    field(&Engine::AimIK::iterations, "iterations"),
    field(&Engine::AimIK::chain, "chain", Engine::NamePairs(&Engine::AimChainName)))

#pragma once
// Full-body IK for the humanoid rig, solved after animation every pass.
//
// Seven effectors, each with a goal (a target transform, or a world position
// when it has none), a position weight and a rotation weight, all scaled by the
// overall `weight`:
//   body            moves the pelvis so that the root node (the spine bone) reaches its goal;
//   shoulders       bend and twist the spine between pelvis and chest so the upper arms
//                   reach their goals: chest, neck and head move together;
//   hands, feet     two-bone arms and legs, bent in their own plane (or towards the limb's
//                   bend direction when straight), limited to a share of their full reach.
// With every goal on the current pose at weight 1 the pose does not change.
//
// The bone references come from the HumanoidRig on this object (or above it).
#include <optional>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Behaviour.h"
#include "engine/ik/IKMath.h"

namespace Engine {

enum class FullBodyEffector { Body, LeftShoulder, RightShoulder, LeftHand, RightHand, LeftFoot, RightFoot };
inline constexpr int kFullBodyEffectorCount = static_cast<int>(FullBodyEffector::RightFoot) + 1;
/// "Body", "LeftShoulder", "RightShoulder", "LeftHand", "RightHand", "LeftFoot", "RightFoot".
const char* FullBodyEffectorName(FullBodyEffector effector);
std::optional<FullBodyEffector> FullBodyEffectorFromName(std::string_view name);

struct IKEffector {
    Ref<Transform> target;                 ///< followed when set
    glm::vec3 position{0};                 ///< world goal when there is no target
    glm::quat rotation{1, 0, 0, 0};        ///< world goal rotation when there is no target
    float positionWeight = 0;
    float rotationWeight = 0;

    glm::vec3 GoalPosition() const;
    glm::quat GoalRotation() const;
};

struct IKLimb {
    float reachLimit = 1.0f;               ///< share of the full length the limb may reach
    glm::vec3 bendDirection{0, 0, 1};      ///< in the character's space, used while the limb is straight
};

class FullBodyBipedIK : public Behaviour, public IPoseModifier {
public:
    FullBodyBipedIK();
    const char* TypeName() const override { return "FullBodyBipedIK"; }

    float weight = 1.0f;                   ///< overall weight of the solver
    IKEffector body, leftShoulder, rightShoulder, leftHand, rightHand, leftFoot, rightFoot;
    IKLimb leftArm, rightArm, leftLeg, rightLeg;
    int spineIterations = 2;

    IKEffector& Effector(FullBodyEffector e);

    // Bone references.
    HumanoidRig* rig() const { return rig_.Get(); }
    Transform* Bone(HumanBone bone) const;
    Transform* root() const;               ///< the character (the rig's object)
    Transform* pelvis() const { return Bone(HumanBone::Hips); }
    /// The spine bone: the body effector's point, and where a body shot aims.
    Transform* rootNode() const { return Bone(HumanBone::Spine); }
    Transform* head() const { return Bone(HumanBone::Head); }
    Transform* leftUpperArm() const { return Bone(HumanBone::LeftUpperArm); }
    Transform* rightUpperArm() const { return Bone(HumanBone::RightUpperArm); }
    Transform* leftHandBone() const { return Bone(HumanBone::LeftHand); }
    Transform* rightHandBone() const { return Bone(HumanBone::RightHand); }
    Transform* leftFootBone() const { return Bone(HumanBone::LeftFoot); }
    Transform* rightFootBone() const { return Bone(HumanBone::RightFoot); }

    /// Finds the rig (this object, its parents, then its children). True when found and built.
    bool FindRig();
    /// Puts every effector's goal (position and rotation) on the current pose, targets left alone.
    void PlaceGoalsOnPose();
    /// Solves once, now, on the current pose (the animation system calls ModifyPose instead).
    void Solve();

    // IPoseModifier
    int PoseOrder() const override { return 0; }
    void RestorePose() override;
    void ModifyPose(double deltaTime) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void BuildGuard();
    void BendSpine(const glm::vec3& leftGoal, const glm::vec3& rightGoal, float amount);
    void SolveLimb(HumanBone upper, HumanBone lower, HumanBone end, const IKEffector& e, const IKLimb& limb, float w);

    Ref<HumanoidRig> rig_;
    PoseGuard guard_;
};

} // namespace Engine

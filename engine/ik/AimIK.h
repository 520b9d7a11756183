#pragma once
// Turns a chain of bones so that one transform's axis points at a target: the
// upper body turning to face and aim, or just the head looking. Each bone takes
// its own share of the turn, from the lowest up, and `weight` fades the whole.
// Runs after the full-body IK.
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/ik/IKMath.h"

namespace Engine {

class HumanoidRig;

/// Which bones an aim turns when it sets itself up from the humanoid rig.
enum class AimChain { UpperBody, Head, Custom };
/// "UpperBody", "Head", "Custom".
const char* AimChainName(AimChain chain);
std::optional<AimChain> AimChainFromName(std::string_view name);

class AimIK : public Behaviour, public IPoseModifier {
public:
    const char* TypeName() const override { return "AimIK"; }

    struct AimBone {
        Ref<Transform> transform;
        float weight = 1.0f;            ///< share of the remaining turn this bone takes
    };

    Ref<Transform> target;              ///< aimed at when set
    glm::vec3 targetPosition{0};        ///< world point aimed at when there is no target
    float weight = 0.0f;
    Ref<Transform> aimTransform;        ///< the transform whose axis should point at the target
    glm::vec3 axis{0, 0, 1};            ///< in aimTransform's space
    std::vector<AimBone> bones;         ///< from the lowest bone up
    int iterations = 2;
    /// With no bones listed, the aim takes this chain of the rig above it when it wakes.
    AimChain chain = AimChain::UpperBody;

    /// Spine, chest, neck and head of the humanoid rig turn; the head aims along its forward.
    bool UseHumanoidUpperBody(HumanoidRig* rig);
    /// Neck and head only (a look-at).
    bool UseHumanoidHead(HumanoidRig* rig);

    glm::vec3 GoalPosition() const;
    void Solve();

    int PoseOrder() const override { return 100; }
    void RestorePose() override { guard_.Restore(); }
    void ModifyPose(double) override {
        if (isActiveAndEnabled()) Solve();
    }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    PoseGuard guard_;
    std::vector<glm::quat> inputs_;
    size_t guardedBones_ = SIZE_MAX;
    Ref<HumanoidRig> rig_;
};

} // namespace Engine

#pragma once
// The bones of our one humanoid rig. Bone objects are named exactly like the
// values, so clips, IK references and colliders find them by name.
#include <optional>
#include <string_view>

namespace Engine {

enum class HumanBone {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBone::RightFoot) + 1;

/// "Hips", "Spine", ... (the bone object's name).
const char* HumanBoneName(HumanBone bone);
std::optional<HumanBone> HumanBoneFromName(std::string_view name);

/// The bone on the other side ("LeftHand" <-> "RightHand"); centre bones map to themselves.
HumanBone MirrorBone(HumanBone bone);

} // namespace Engine

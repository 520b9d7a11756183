#include "engine/anim/HumanBones.h"

namespace Engine {

namespace {
constexpr const char* kNames[kHumanBoneCount] = {
    "Hips",          "Spine",         "Chest",        "Neck",          "Head",          "LeftUpperArm",
    "LeftLowerArm",  "LeftHand",      "RightUpperArm", "RightLowerArm", "RightHand",     "LeftUpperLeg",
    "LeftLowerLeg",  "LeftFoot",      "RightUpperLeg", "RightLowerLeg", "RightFoot",
};
} // namespace

const char* HumanBoneName(HumanBone bone) {
    int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanBoneCount ? kNames[i] : "";
}

std::optional<HumanBone> HumanBoneFromName(std::string_view name) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (name == kNames[i]) return static_cast<HumanBone>(i);
    return std::nullopt;
}

HumanBone MirrorBone(HumanBone bone) {
    switch (bone) {
        case HumanBone::LeftUpperArm: return HumanBone::RightUpperArm;
        case HumanBone::LeftLowerArm: return HumanBone::RightLowerArm;
        case HumanBone::LeftHand: return HumanBone::RightHand;
        case HumanBone::RightUpperArm: return HumanBone::LeftUpperArm;
        case HumanBone::RightLowerArm: return HumanBone::LeftLowerArm;
        case HumanBone::RightHand: return HumanBone::LeftHand;
        case HumanBone::LeftUpperLeg: return HumanBone::RightUpperLeg;
        case HumanBone::LeftLowerLeg: return HumanBone::RightLowerLeg;
        case HumanBone::LeftFoot: return HumanBone::RightFoot;
        case HumanBone::RightUpperLeg: return HumanBone::LeftUpperLeg;
        case HumanBone::RightLowerLeg: return HumanBone::LeftLowerLeg;
        case HumanBone::RightFoot: return HumanBone::LeftFoot;
        default: return bone;
    }
}

} // namespace Engine

/*
 * Converts HumanBone values to bone names and back through one table, and pairs each left limb
 * bone with its right counterpart.
 */
#include "engine/anim/HumanBones.h"

#include <iterator>

#include "engine/platform/NameTables.h"

namespace Engine {

namespace {
// The order must follow the HumanBone values, since a name is tied to its bone by position: entry
// 5 is "LeftUpperArm", as value 5 is in the enum.
constexpr const char* kNames[] = {
    "Hips",          "Spine",         "Chest",        "Neck",          "Head",          "LeftUpperArm",
    "LeftLowerArm",  "LeftHand",      "RightUpperArm", "RightLowerArm", "RightHand",     "LeftUpperLeg",
    "LeftLowerLeg",  "LeftFoot",      "RightUpperLeg", "RightLowerLeg", "RightFoot",
};
// Catches a missing or extra name only; two swapped names would still compile.
static_assert(std::size(kNames) == kHumanBoneCount, "one name for every bone");
} // namespace

const char* HumanBoneName(HumanBone bone) { return NameIn(kNames, bone); }

std::optional<HumanBone> HumanBoneFromName(std::string_view name) { return ValueIn<HumanBone>(kNames, name); }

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
        // Hips, spine, chest, neck and head end here. A new sided bone without its own case would
        // also map to itself.
        default: return bone;
    }
}

} // namespace Engine

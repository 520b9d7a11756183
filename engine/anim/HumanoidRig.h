#pragma once
// The humanoid rig: a plain transform hierarchy of 17 bones, 1.8 units tall with
// its origin at the feet, +Y up and +Z forward (the character's right is +X).
// Every bone rests with the identity local rotation, so clip rotations read the
// same on every bone: X bends forward and back, Z sideways, Y twists.
//
//   <character>                      the object with the HumanoidRig
//     Armature                       the skeleton's root (moved by the tornado spin)
//       Hips
//         Spine / Chest / Neck / Head
//         Chest / LeftUpperArm / LeftLowerArm / LeftHand   (and Right...)
//         LeftUpperLeg / LeftLowerLeg / LeftFoot           (and Right...)
//
// The definition (data/resources/Rigs/Humanoid.json) lists each bone's parent,
// rest position, mass share, the shapes that draw it (coloured per body part, so
// skins differ by colours) and its collider for the ragdoll:
//
//   { "height": 1.8, "mass": 70,
//     "bones": [
//       { "name": "Hips", "position": [0, 0.98, 0], "mass": 0.14,
//         "shapes": [ { "type": "box", "size": [0.32, 0.2, 0.2], "part": "pants" } ],
//         "collider": { "type": "box", "size": [0.32, 0.2, 0.2] } },
//       { "name": "Spine", "parent": "Hips", "position": [0, 0.1, 0], ... },
//       ...
//     ] }
//
// Shapes: "box" (size), "sphere" (radius), "capsule" (radius, height, axis "x", "y" or "z");
// each may have a "center" offset in the bone's space.
#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/HumanBones.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace Engine {

enum class RigShapeType { Box, Sphere, Capsule };
/// "box", "sphere", "capsule".
const char* RigShapeTypeName(RigShapeType type);
std::optional<RigShapeType> RigShapeTypeFromName(std::string_view name);

struct RigShape {
    RigShapeType type = RigShapeType::Box;
    glm::vec3 center{0};
    glm::vec3 size{0.1f};        ///< box
    float radius = 0.05f;        ///< sphere, capsule
    float height = 0.2f;         ///< capsule, end to end
    int axis = 1;                ///< capsule: 0 x, 1 y, 2 z
    std::string part;            ///< body part that picks the colour ("skin", "shirt", ...)
};

/// Reads a shape object; members other than the shape's own and `otherKeys` are refused.
/// Throws AssetError with the JSON path.
RigShape ReadRigShape(const nlohmann::json& j, const std::string& path, std::initializer_list<const char*> otherKeys = {});

struct RigBone {
    HumanBone bone = HumanBone::Hips;
    int parent = -1;             ///< index of the parent bone, -1 for the hips
    glm::vec3 position{0};       ///< rest position in the parent's space
    float mass = 0;              ///< share of the body's mass
    std::vector<RigShape> shapes;
    RigShape collider;
};

class RigDefinition {
public:
    /// Loaded once from data/resources/<resourcePath>.json; throws AssetError naming file and path.
    static std::shared_ptr<const RigDefinition> Load(const std::string& resourcePath);
    static std::shared_ptr<const RigDefinition> FromJson(const nlohmann::json& json, const std::string& label);

    float height = 1.8f;
    float mass = 70.0f;
    std::array<RigBone, kHumanBoneCount> bones;   ///< by HumanBone; parents come before children

    const RigBone& Bone(HumanBone b) const { return bones[static_cast<int>(b)]; }
};

class HumanoidRig : public Behaviour {
public:
    HumanoidRig() = default;
    explicit HumanoidRig(std::string definitionPath) : definition(std::move(definitionPath)) {}
    const char* TypeName() const override { return "HumanoidRig"; }

    /// Resource path of the rig definition.
    std::string definition = "Rigs/Humanoid";

    /// Builds the skeleton under this object (or binds the one already there, as
    /// in a copy of a built character). Idempotent; false with an error logged
    /// when the definition cannot be loaded.
    bool Build();
    bool IsBuilt() const { return static_cast<bool>(armature_); }

    Transform* armature() const { return armature_.Get(); }
    Transform* GetBone(HumanBone bone) const { return bones_[static_cast<int>(bone)].Get(); }
    const RigDefinition* Definition() const { return def_.get(); }

    /// Every bone back to its rest placement.
    void ResetPose();

    /// Set while a limp ragdoll moves the bones: animation and IK keep off them.
    bool physicsDriven() const { return physicsDriven_; }
    void SetPhysicsDriven(bool value) { physicsDriven_ = value; }

protected:
    void Awake() override { Build(); }

private:
    std::shared_ptr<const RigDefinition> def_;
    Ref<Transform> armature_;
    std::array<Ref<Transform>, kHumanBoneCount> bones_;
    bool physicsDriven_ = false;
};

} // namespace Engine

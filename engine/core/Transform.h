#pragma once
// Position, rotation and scale in a parent-child hierarchy. Conventions: +Y is
// up, +Z is forward, +X is right; Euler angles are degrees applied Z, then X,
// then Y (yaw last), so a yaw of 90 turns forward (+Z) into +X.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace Engine {

class Transform final : public Component {
public:
    const char* TypeName() const override { return "Transform"; }

    // Local placement.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World placement.
    glm::vec3 position() const;
    glm::quat rotation() const;
    /// World scale as the product of the local scales up the chain (ignores skew).
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    void SetForward(const glm::vec3& dir);
    void SetUp(const glm::vec3& dir);

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;

    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    /// Rotation only.
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
    /// Rotation and scale.
    glm::vec3 TransformVector(const glm::vec3& v) const;
    glm::vec3 InverseTransformVector(const glm::vec3& v) const;

    void Translate(const glm::vec3& delta, bool worldSpace = false);
    void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void LookAt(const Transform& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Hierarchy.
    Transform* parent() const { return parent_; }
    /// Re-parent; with worldPositionStays the world placement is kept, else the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// A direct child by exact name, or a path of names separated by '/'.
    Transform* Find(const std::string& nameOrPath) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;
    void DetachChildren();

    /// Bumped on every change of this transform or an ancestor (cheap change test for caches).
    uint64_t Version() const;
    /// Counts changes of any transform: while it stands still, no transform moved.
    static uint64_t ChangeCount();
    /// Counts re-parentings of any transform (for caches of what lies above or below).
    static uint64_t HierarchyChanges() { return hierarchyChanges_; }

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();
    void MarkSubtreeDirty();
    void UpdateWorld() const;

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool dirty_ = true;
    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable uint64_t version_ = 0;
    static inline uint64_t hierarchyChanges_ = 0;
};

// Rotation helpers in the transform's conventions.
glm::quat EulerDegrees(const glm::vec3& degrees);
/// Euler degrees in 0..360 (X in -90..90 mapped to 0..360).
glm::vec3 ToEulerDegrees(const glm::quat& q);
/// Rotation whose forward (+Z) points along `forward` with up as close to `up` as possible.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
/// Shortest rotation taking `from` to `to`.
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
/// Angle between two rotations in degrees.
float QuatAngle(const glm::quat& a, const glm::quat& b);

} // namespace Engine

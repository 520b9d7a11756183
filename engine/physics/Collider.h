#pragma once
// Colliders: the shapes the physics world knows. A collider moves with the
// nearest Rigidbody on its object or a parent; without one it is static (it
// can still be moved through its transform, and the world follows before each
// step). Its layer is its object's layer.
//
// Colliders are behaviours so that they have the engine's enabled flag (and
// templates can switch them off); they take no per-frame calls. A disabled
// collider, or one on an inactive object, is absent from the world: no
// contacts, no queries.
//
// Sizes are in the object's local units; the world scale of the transform is
// applied when the shape is built (boxes per axis, spheres by the largest axis,
// capsules by the long axis for the height and the largest other axis for the
// radius). Zero or negative sizes are warned about (naming the object) and
// clamped to a small positive size.
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/physics/PhysicsTypes.h"

class btCollisionShape;

namespace Engine {

class Rigidbody;
namespace detail {
struct PhysicsRegistration;
struct ColliderState;
class PhysicsWorld;
}

class Collider : public Behaviour {
public:
    ~Collider() override;

    /// Triggers report overlaps (OnTriggerEnter/Exit) and never push anything.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);

    /// Centre of the shape in the object's local space.
    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& c);

    /// The body this collider moves with (the nearest in its object or its parents), or nothing.
    Rigidbody* attachedRigidbody() const;

    /// World bounds of the shape as it stands now.
    Bounds bounds() const;

    /// Whether the shape turns with its transform (a character capsule stays upright).
    virtual bool FollowsRotation() const { return true; }

protected:
    Collider();
    void OnEnable() override;
    void OnDisable() override;
    /// A size field changed: the world rebuilds the shape before its next use.
    void ShapeChanged();

    /// The Bullet shape for this world scale (absolute values), clamping bad sizes
    /// (warning once per bad value). The caller owns the result.
    virtual std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& absScale) = 0;
    /// Radius of the largest sphere about the centre that fits inside the shape.
    virtual float InnerRadius(const glm::vec3& absScale) const = 0;

    /// Clamps a size to a safe positive value, warning (once until it is fixed) with the object's name.
    float SafeSize(float value, const char* field);

private:
    friend class detail::PhysicsWorld;
    friend struct detail::PhysicsRegistration;
    friend class Rigidbody;
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    bool warnedBadSize_ = false;
    std::unique_ptr<detail::ColliderState> state_;
};

class BoxCollider final : public Collider {
public:
    const char* TypeName() const override { return "BoxCollider"; }
    const glm::vec3& size() const { return size_; }
    void SetSize(const glm::vec3& s);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& absScale) override;
    float InnerRadius(const glm::vec3& absScale) const override;

private:
    friend struct detail::PhysicsRegistration;
    glm::vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
public:
    const char* TypeName() const override { return "SphereCollider"; }
    float radius() const { return radius_; }
    void SetRadius(float r);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& absScale) override;
    float InnerRadius(const glm::vec3& absScale) const override;

private:
    friend struct detail::PhysicsRegistration;
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    const char* TypeName() const override { return "CapsuleCollider"; }
    float radius() const { return radius_; }
    void SetRadius(float r);
    /// Total height, end caps included.
    float height() const { return height_; }
    void SetHeight(float h);
    /// The long axis: 0 X, 1 Y, 2 Z (other values are warned about and treated as Y).
    int direction() const { return direction_; }
    void SetDirection(int axis);

    /// World radius, the half-length of the segment between the cap centres, and
    /// the unit axis of that segment, for this world scale.
    void WorldDimensions(const glm::vec3& absScale, float& radius, float& halfSegment, int& axis) const;

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& absScale) override;
    float InnerRadius(const glm::vec3& absScale) const override;

private:
    friend struct detail::PhysicsRegistration;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
    mutable bool warnedDirection_ = false;
};

} // namespace Engine

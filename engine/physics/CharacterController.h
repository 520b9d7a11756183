#pragma once
// A character controller: an upright capsule moved by explicit calls rather
// than by forces. Move slides it along solid geometry (never through it);
// SimpleMove adds gravity to a horizontal speed. It takes part in the world as a
// kinematic shape, so it enters trigger volumes and pushes dynamic bodies, and
// it is never attached to a rigid body.
//
// It collides with solid colliders whose layers its own layer collides with,
// except colliders on its own object and below it (a character's own ragdoll).
#include <glm/glm.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

class CharacterController final : public Collider {
public:
    CharacterController();
    const char* TypeName() const override { return "CharacterController"; }

    float radius() const { return radius_; }
    void SetRadius(float r);
    /// Total height, caps included.
    float height() const { return height_; }
    void SetHeight(float h);
    /// Steepest walkable slope in degrees; steeper surfaces are walls.
    float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }
    /// Gap kept between the capsule and what it touches.
    float skinWidth() const { return skinWidth_; }
    void SetSkinWidth(float w);
    /// Moves shorter than this are ignored.
    float minMoveDistance() const { return minMoveDistance_; }
    void SetMinMoveDistance(float d) { minMoveDistance_ = d; }

    /// Moves by `motion` (world units), sliding along what it meets. Returns the
    /// sides that touched something.
    CollisionFlags Move(const glm::vec3& motion);
    /// Moves at `speed` (units per second, Y ignored) for this frame's delta time
    /// (the fixed step inside FixedUpdate), with gravity accumulated while
    /// airborne. Returns whether it is grounded.
    bool SimpleMove(const glm::vec3& speed);
    /// SimpleMove for an explicit time step (seconds).
    bool SimpleMove(const glm::vec3& speed, double deltaTime);

    bool isGrounded() const { return isGrounded_; }
    CollisionFlags collisionFlags() const { return collisionFlags_; }
    /// Velocity of the last move (units per second, for SimpleMove) .
    const glm::vec3& velocity() const { return velocity_; }

    bool FollowsRotation() const override { return false; }

    /// World radius and half-segment (between the cap centres) for this scale.
    void WorldDimensions(const glm::vec3& absScale, float& radius, float& halfSegment) const;

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& absScale) override;
    float InnerRadius(const glm::vec3& absScale) const override;

private:
    friend struct detail::PhysicsRegistration;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.02f;
    float minMoveDistance_ = 0.0f;
    bool isGrounded_ = false;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    glm::vec3 velocity_{0.0f};
    float fallSpeed_ = 0.0f;
};

} // namespace Engine

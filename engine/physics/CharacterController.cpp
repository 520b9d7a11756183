/*
 * Moves an upright capsule by sweeping it through the physics world and writing the result to the
 * transform. A move first pushes the capsule out of overlaps, then slides it across and up, then
 * drops it separately so that walkable ground stops it. The contacts met become the collision
 * flags and the grounded state, which the gravity-driven move reads to decide whether its fall
 * speed starts again from zero. Sizes are stored as given and made valid only when the shape is
 * built.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Finite.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Time.h"

namespace Engine {

using detail::PhysicsWorld;
using detail::ToBt;
using detail::ToGlm;

namespace {

// Identity rotation at each sweep and placement keeps the capsule upright whatever the transform's
// rotation.
btTransform At(const glm::vec3& p) { return btTransform(btQuaternion::getIdentity(), ToBt(p)); }

} // namespace

CharacterController::CharacterController() = default;

void CharacterController::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CharacterController::SetHeight(float h) {
    height_ = h;
    ShapeChanged();
}

// Non-finite values fall back to the default and negative ones become 0. No rebuild is needed,
// because the skin is not part of the shape: Move reads it on each call.
void CharacterController::SetSkinWidth(float w) { skinWidth_ = std::isfinite(w) ? std::max(0.0f, w) : 0.02f; }

void CharacterController::WorldDimensions(const glm::vec3& s, float& radius, float& halfSegment) const {
    // Radius 0.5 and height 2 at scale (1, 2, 3) give radius 1.5 and half-segment 2 - 1.5 = 0.5. A
    // height below the diameter gives 0, which makes the capsule a sphere.
    radius = radius_ * std::max(s.x, s.z);
    halfSegment = std::max(0.0f, height_ * s.y * 0.5f - radius);
}

std::unique_ptr<btCollisionShape> CharacterController::BuildShape(const glm::vec3& absScale) {
    float r, half;
    WorldDimensions(absScale, r, half);
    r = SafeSize(r, "radius");
    // Called only for its warning; the result is dropped, since a half-segment of 0 already gives
    // a valid shape.
    if (!(height_ * absScale.y > 0.0f)) SafeSize(height_ * absScale.y, "height");
    if (!std::isfinite(half)) half = 0.0f;
    // Bullet's capsule height leaves out the caps, so it gets the full segment length.
    return std::make_unique<btCapsuleShape>(r, 2.0f * half);
}

float CharacterController::InnerRadius(const glm::vec3& absScale) const {
    float r, half;
    WorldDimensions(absScale, r, half);
    // The radius limits the inner sphere whatever the height. The absolute value and the floor
    // keep it positive without a warning.
    return std::max(1e-3f, std::abs(r));
}

CollisionFlags CharacterController::Move(const glm::vec3& motion) {
    if (!IsFinite(motion)) {
        LogWarning("CharacterController on '" + GetName() + "': motion is not finite; not moved");
        return CollisionFlags::None;
    }
    PhysicsWorld& world = PhysicsWorld::Get();
    // The sweeps see only the layers this one collides with.
    const uint32_t mask = world.CollisionMaskOf(gameObject()->layer());
    world.Sync(mask);
    detail::PhysicsObject* o = world.ObjectOf(this);
    if (!o || !o->inWorld) {
        LogWarning("CharacterController on '" + GetName() + "': Move on a disabled or inactive controller");
        return CollisionFlags::None;
    }
    // Returns the previous flags and keeps the grounded state. At the default minimum of 0 this
    // never triggers, so even a zero motion runs the overlap and floor checks.
    if (glm::length(motion) < minMoveDistance_) return collisionFlags_;

    Transform* t = transform();
    btCollisionObject* self = o->object.get();
    // The cast holds because BuildShape makes a capsule, which is a convex shape.
    const auto& shape = *static_cast<const btConvexShape*>(self->getCollisionShape());
    const float skin = skinWidth_;
    // Compared with the normal's y: at a limit of 45 degrees it is about 0.707, so a 30 degree
    // slope (0.866) is floor and a 60 degree one (0.5) is not.
    const float cosLimit = std::cos(glm::radians(std::clamp(slopeLimit_, 0.0f, 90.0f)));
    const glm::vec3 startCenter = ToGlm(PhysicsWorld::ColliderWorldPose(this).getOrigin());
    glm::vec3 c = startCenter;
    CollisionFlags flags = CollisionFlags::None;

    // Out of anything we start inside (a platform moved into us, a spawn in a wall).
    for (int i = 0; i < 4; ++i) {
        self->setWorldTransform(At(c));
        glm::vec3 push = world.Depenetration(self, t, mask);
        float len = glm::length(push);
        if (len < 1e-5f) break;
        // Goes 1 mm beyond the push so the next sweep does not start in contact. It repeats
        // because leaving one collider may enter another.
        c += push * ((len + 1e-3f) / len);
    }

    // Flags add up over the whole move, so one call can report floor, wall and ceiling together.
    auto classify = [&](const glm::vec3& n) {
        if (n.y >= cosLimit) flags = flags | CollisionFlags::Below;
        else if (n.y <= -0.5f) flags = flags | CollisionFlags::Above;
        else flags = flags | CollisionFlags::Sides;
    };
    // Slides `remaining` along what it meets, a few bends at most.
    auto slide = [&](glm::vec3 remaining) {
        for (int i = 0; i < 4; ++i) {
            float len = glm::length(remaining);
            if (len < 1e-6f) return;
            glm::vec3 dir = remaining / len;
            detail::SweepHit hit;
            if (!world.SweepClosest(shape, At(c), At(c + remaining), self, t, mask, hit)) {
                c += remaining;
                return;
            }
            // Stops a skin short of the hit. If the capsule is already closer than that it stays
            // put rather than backing off.
            float travel = std::max(0.0f, hit.fraction * len - skin);
            c += dir * travel;
            glm::vec3 n = glm::length(hit.normal) > 1e-6f ? glm::normalize(hit.normal) : -dir;
            classify(n);
            remaining -= dir * travel;
            float into = glm::dot(remaining, n);
            // Takes out only the part heading into the surface. Ignoring the skin, motion (3, 0,
            // 4) hitting a wall with normal (-1, 0, 0) at fraction 0.4 has (1.8, 0, 2.4) left and
            // goes on with (0, 0, 2.4). Against a ramp the same step turns level motion upward.
            // Whatever is left after four bends is dropped.
            if (into < 0.0f) remaining -= n * into;
        }
    };

    // Across and up first, then down on its own: a walkable floor stops the fall
    // without turning it into a slide down the slope.
    slide(glm::vec3(motion.x, std::max(motion.y, 0.0f), motion.z));
    float down = std::max(-motion.y, 0.0f);
    {
        // Look a little further than the fall so that standing on the floor (a skin
        // above it) still counts as grounded.
        float probe = down + skin * 1.5f + 1e-3f;
        detail::SweepHit hit;
        glm::vec3 to = c - glm::vec3(0.0f, probe, 0.0f);
        if (world.SweepClosest(shape, At(c), At(to), self, t, mask, hit)) {
            float distance = hit.fraction * probe;
            glm::vec3 n = glm::length(hit.normal) > 1e-6f ? glm::normalize(hit.normal) : glm::vec3(0, 1, 0);
            // For a fall of 0.3 and a skin of 0.02, a floor 0.1 away allows 0.08. The upper bound
            // keeps the longer probe from adding to the fall.
            float move = std::clamp(distance - skin, 0.0f, down);
            c.y -= move;
            if (n.y >= cosLimit) {
                flags = flags | CollisionFlags::Below;
            } else if (down > move) {
                classify(n);
                // Too steep to stand on: the rest of the fall slides along it.
                glm::vec3 rest(0.0f, -(down - move), 0.0f);
                // On a 60 degree slope with normal (0.866, 0.5, 0), a leftover fall of 0.2 becomes
                // about (0.087, -0.15, 0).
                rest -= n * glm::dot(rest, n);
                slide(rest);
            }
        } else {
            c.y -= down;
        }
    }

    glm::vec3 delta = c - startCenter;
    // Applies the difference rather than c itself, because c is the collider's centre and may be
    // offset from the transform's position.
    if (delta != glm::vec3(0.0f)) t->SetPosition(t->position() + delta);
    // Always written back, since the overlap loop moved the Bullet object while probing. The
    // bounding box is refreshed so that queries later in the frame find the capsule here.
    self->setWorldTransform(At(c));
    self->setInterpolationWorldTransform(At(c));
    world.bullet()->updateSingleAabb(self);
    collisionFlags_ = flags;
    isGrounded_ = HasFlag(flags, CollisionFlags::Below);
    return flags;
}

bool CharacterController::SimpleMove(const glm::vec3& speed) { return SimpleMove(speed, Time::deltaTime()); }

bool CharacterController::SimpleMove(const glm::vec3& speed, double deltaTime) {
    if (!(deltaTime > 0.0) || !std::isfinite(deltaTime)) return isGrounded_;
    // Tested before gravity is added, so a rejected call leaves the fall speed alone.
    if (!IsFinite(speed)) {
        LogWarning("CharacterController on '" + GetName() + "': speed is not finite; not moved");
        return isGrounded_;
    }
    const float dt = static_cast<float>(deltaTime);
    if (isGrounded_) fallSpeed_ = 0.0f;
    // From rest with gravity -9.81 and a step of 0.02 s, the speed is -0.196 and then -0.392 while
    // airborne. On the ground it restarts from 0 each call, so one step's worth of gravity still
    // presses the capsule down.
    fallSpeed_ += PhysicsWorld::Get().gravity().y * dt;
    glm::vec3 before = transform()->position();
    CollisionFlags flags = Move(glm::vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
    // Landing ends the fall. The ceiling case matters when the accumulated speed points up, which
    // takes upward gravity.
    if (isGrounded_ || (HasFlag(flags, CollisionFlags::Above) && fallSpeed_ > 0.0f)) fallSpeed_ = 0.0f;
    // Measured from the distance covered, so a blocked move reports less than the speed asked for.
    velocity_ = (transform()->position() - before) / dt;
    return isGrounded_;
}

} // namespace Engine

/*
 * Holds a component's mass, drag, gravity, constraint and velocity settings and passes them to the
 * Bullet body that PhysicsWorld keeps for it. A setter stores its field first and then updates the
 * body if there is one and it is not kinematic, so a value set without a body is kept. Kinematic
 * mode and collision group are instead reported through BodyChanged. Forces are not stored:
 * without a body, or on a kinematic one, they are dropped. Forces, torques and velocities must be
 * finite to get as far as Bullet, and each force call wakes the body so that a sleeping one
 * responds.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/Finite.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

using detail::PhysicsWorld;
using detail::ToBt;
using detail::ToGlm;

namespace {

// %g keeps very small masses readable: 1e-9 prints as 1e-09, where a fixed six decimals would show
// zero.
std::string Fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}
} // namespace

// state_ is built in the initializer list, so it already exists when Track receives the pointer.
Rigidbody::Rigidbody() : state_(std::make_unique<detail::BodyState>()) { PhysicsWorld::Get().Track(this); }

Rigidbody::~Rigidbody() {
    // Runs in the destructor body, while state_ and the other members are still alive; the body is
    // released before the component is untracked.
    PhysicsWorld::Get().BodyFreed(this);
    PhysicsWorld::Get().Untrack(this);
}

void Rigidbody::OnOwnerActivated() { PhysicsWorld::Get().SetBodyRegistered(this, true); }
void Rigidbody::OnOwnerDeactivated() { PhysicsWorld::Get().SetBodyRegistered(this, false); }

bool Rigidbody::RejectNonFinite(const glm::vec3& v, const char* what) const {
    if (IsFinite(v)) return false;
    LogWarning("Rigidbody on '" + (gameObject() ? gameObject()->name() : std::string("?")) + "': " + what +
               " is not finite; ignored");
    return true;
}

float Rigidbody::SafeMass() {
    // The negated comparison also catches NaN, for which every ordering test is false; isfinite is
    // left to catch positive infinity. A mass of 0 becomes 0.001.
    if (!(mass_ >= kMinMass) || !std::isfinite(mass_)) {
        LogWarning("Rigidbody on '" + (gameObject() ? gameObject()->name() : std::string("?")) + "': mass " +
                   Fmt(mass_) + " is not a positive finite number; using " + Fmt(kMinMass));
        // Storing the clamped value means a later call finds a good mass and does not warn again.
        mass_ = kMinMass;
    }
    return mass_;
}

// The setters of values a rebuild reads (mass, drag, gravity, frozen axes) go to
// the body as built and leave pending changes pending: a character's set-up runs
// many of them in a row and pays for one rebuild.
void Rigidbody::SetMass(float kg) {
    if (mass_ == kg) return;
    mass_ = kg;
    SafeMass();
    if (btRigidBody* b = PhysicsWorld::Get().BuiltBody(this); b && !isKinematic_) {
        // Resistance to turning depends on both shape and mass, so it is computed again for the
        // new mass. updateInertiaTensor then refreshes the world-space inverse that torques use,
        // which would otherwise still reflect the old mass.
        btVector3 inertia(0, 0, 0);
        b->getCollisionShape()->calculateLocalInertia(mass_, inertia);
        b->setMassProps(mass_, inertia);
        b->updateInertiaTensor();
    }
}

void Rigidbody::SetIsKinematic(bool value) {
    if (isKinematic_ == value) return;
    if (!value) {
        // Leaving kinematic mode starts at rest (the animated motion is not inherited).
        velocity_ = glm::vec3(0.0f);
        angularVelocity_ = glm::vec3(0.0f);
    }
    // Set before BodyChanged, so the world sees the new mode when it handles the change.
    isKinematic_ = value;
    PhysicsWorld::Get().BodyChanged(this);
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity_ = value;
    btRigidBody* b = PhysicsWorld::Get().BuiltBody(this);
    if (!b || isKinematic_) return;
    if (value) {
        // The flag and the vector change together: Bullet hands the world's gravity to bodies
        // without this flag, so a zero vector alone could be overwritten later.
        b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(ToBt(PhysicsWorld::Get().gravity()));
    } else {
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(btVector3(0, 0, 0));
    }
    b->activate(true);
}

void Rigidbody::SetDrag(float value) {
    // NaN, infinity and negative values all end as 0, meaning no drag.
    drag_ = std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
    // Bullet multiplies velocity by (1 - damping)^dt, so damping of 1 - exp(-drag) gives a decay
    // of exp(-drag * dt) whatever the step length. With drag 2, half a second leaves exp(-1),
    // about 37% of the speed.
    if (btRigidBody* b = PhysicsWorld::Get().BuiltBody(this); b && !isKinematic_)
        b->setDamping(1.0f - std::exp(-drag_), 1.0f - std::exp(-angularDrag_));
}

void Rigidbody::SetAngularDrag(float value) {
    angularDrag_ = std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
    // setDamping replaces both values at once, so the linear one is passed again unchanged.
    if (btRigidBody* b = PhysicsWorld::Get().BuiltBody(this); b && !isKinematic_)
        b->setDamping(1.0f - std::exp(-drag_), 1.0f - std::exp(-angularDrag_));
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    btRigidBody* b = PhysicsWorld::Get().BuiltBody(this);
    if (!b || isKinematic_) return;
    PhysicsWorld::ApplyConstraints(b, c);
}

glm::vec3 Rigidbody::velocity() const {
    // The live body has the current value; the stored field answers only when there is no body.
    if (btRigidBody* b = PhysicsWorld::Get().BulletBody(this)) return ToGlm(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (RejectNonFinite(v, "velocity")) return;
    velocity_ = v;
    if (btRigidBody* b = PhysicsWorld::Get().BulletBody(this); b && !isKinematic_) {
        b->setLinearVelocity(ToBt(v));
        // A sleeping body is not moved by the step, so a non-zero velocity must wake it. Setting
        // zero lets it sleep on.
        if (v != glm::vec3(0.0f)) b->activate(true);
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = PhysicsWorld::Get().BulletBody(this)) return ToGlm(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (RejectNonFinite(w, "angular velocity")) return;
    angularVelocity_ = w;
    if (btRigidBody* b = PhysicsWorld::Get().BulletBody(this); b && !isKinematic_) {
        b->setAngularVelocity(ToBt(w));
        if (w != glm::vec3(0.0f)) b->activate(true);
    }
}

glm::vec3 Rigidbody::position() const { return transform()->position(); }
glm::quat Rigidbody::rotation() const { return transform()->rotation(); }

void Rigidbody::MovePosition(const glm::vec3& p) {
    if (RejectNonFinite(p, "position")) return;
    // Only the transform is written here; the Bullet body is not touched.
    transform()->SetPosition(p);
}

void Rigidbody::MoveRotation(const glm::quat& q) {
    // Normalizing divides by the length, so a quaternion near zero would yield NaN or a
    // meaningless rotation. Other lengths are accepted and scaled to 1.
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w) ||
        glm::length(q) < 1e-6f) {
        LogWarning("Rigidbody on '" + (gameObject() ? gameObject()->name() : std::string("?")) +
                   "': rotation is not a finite, non-zero quaternion; ignored");
        return;
    }
    transform()->SetRotation(glm::normalize(q));
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    if (btRigidBody* b = PhysicsWorld::Get().BulletBody(this)) return ToGlm(b->getCenterOfMassPosition());
    return transform()->position();
}

glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& p) const {
    btRigidBody* b = PhysicsWorld::Get().BulletBody(this);
    if (!b) return glm::vec3(0.0f);
    // Bullet expects the offset from the centre of mass in world axes and returns linear velocity
    // plus spin cross offset. A spin of (0, 1, 0) at offset (2, 0, 0) adds (0, 0, -2).
    return ToGlm(b->getVelocityInLocalPoint(ToBt(p) - b->getCenterOfMassPosition()));
}

void Rigidbody::ApplyForce(const glm::vec3& f, ForceMode mode) {
    btRigidBody* b = PhysicsWorld::Get().BulletBody(this);
    if (!b || isKinematic_) return;
    // Bullet stores the inverse mass, 0 for an immovable body. Multiplying by m cancels Bullet's
    // own division: with mass 4, an acceleration of 3 becomes a force of 12, and 12 / 4 is 3
    // again.
    const float m = b->getInvMass() > 0 ? 1.0f / b->getInvMass() : 0.0f;
    switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(f)); break;
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(f * m)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(f)); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(ToBt(f * m)); break;
    }
    b->activate(true);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (RejectNonFinite(force, "force")) return;
    ApplyForce(force, mode);
}

void Rigidbody::AddRelativeForce(const glm::vec3& force, ForceMode mode) {
    if (RejectNonFinite(force, "force")) return;
    // ApplyForce works in world axes, so the body's rotation is applied first.
    ApplyForce(transform()->rotation() * force, mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (RejectNonFinite(torque, "torque")) return;
    btRigidBody* b = PhysicsWorld::Get().BulletBody(this);
    if (!b || isKinematic_) return;
    btVector3 t = ToBt(torque);
    // The modes that ignore mass scale by the inertia, so the turn does not depend on it.
    btMatrix3x3 inertia = b->getInvInertiaTensorWorld();
    // The matrix held here is the inverse inertia, so inverting it gives the inertia itself. If an
    // axis has zero inverse inertia the determinant is 0 and no inverse exists; Acceleration then
    // adds no torque.
    bool invertible = std::abs(inertia.determinant()) > 1e-20f;
    switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    case ForceMode::Acceleration:
        if (invertible) b->applyTorque(inertia.inverse() * t);
        break;
    // setAngularVelocity does not apply the angular factor as the torque calls do, so it is
    // multiplied in here. With factor (0, 1, 0), a change of (1, 5, 0) adds only (0, 5, 0).
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeTorque(const glm::vec3& torque, ForceMode mode) {
    if (RejectNonFinite(torque, "torque")) return;
    AddTorque(transform()->rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
    if (RejectNonFinite(force, "force") || RejectNonFinite(position, "force position")) return;
    btRigidBody* b = PhysicsWorld::Get().BulletBody(this);
    if (!b || isKinematic_) return;
    const float m = b->getInvMass() > 0 ? 1.0f / b->getInvMass() : 0.0f;
    // The lever arm runs from the centre of mass in world axes; a zero arm gives a push without
    // spin. Scaling by m cancels mass from the linear part only, and the turn still goes through
    // the inertia.
    btVector3 rel = ToBt(position) - b->getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force: b->applyForce(ToBt(force), rel); break;
    case ForceMode::Acceleration: b->applyForce(ToBt(force * m), rel); break;
    case ForceMode::Impulse: b->applyImpulse(ToBt(force), rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(ToBt(force * m), rel); break;
    }
    b->activate(true);
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) || radius < 0.0f ||
        !IsFinite(position)) {
        LogWarning("Rigidbody on '" + (gameObject() ? gameObject()->name() : std::string("?")) +
                   "': explosion with a non-finite value or a negative radius; ignored");
        return;
    }
    btRigidBody* b = PhysicsWorld::Get().BulletBody(this);
    if (!b || isKinematic_) return;
    btVector3 lo, hi;
    b->getAabb(lo, hi);
    // Clamping to the world-aligned bounds gives their nearest point, which is the blast position
    // itself when that lies inside, so distance is then 0 and the force is full.
    glm::vec3 nearest = glm::clamp(position, ToGlm(lo), ToGlm(hi));
    float distance = glm::length(nearest - position);
    if (radius > 0.0f && distance > radius) return;
    // At distance 4 with radius 10 the body gets 0.6 of the force. The test on radius also avoids
    // dividing by zero.
    float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    glm::vec3 com = ToGlm(b->getCenterOfMassPosition());
    // Lowering the origin changes only the direction; distance and falloff were already measured
    // from the real position.
    glm::vec3 origin = position - glm::vec3(0.0f, upwardsModifier, 0.0f);
    glm::vec3 dir = nearest - origin;
    glm::vec3 at = nearest;
    if (glm::length(dir) < 1e-6f) {
        // The blast is inside the body: push its centre away.
        dir = com - origin;
        // Pushing at the centre of mass leaves no lever arm, so this case adds no spin.
        at = com;
    }
    // When the blast sits on the centre too, straight up is chosen so that normalize never gets a
    // zero vector.
    if (glm::length(dir) < 1e-6f) dir = glm::vec3(0.0f, 1.0f, 0.0f);
    AddForceAtPosition(glm::normalize(dir) * force * falloff, at, mode);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = PhysicsWorld::Get().BulletBody(this);
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = PhysicsWorld::Get().BulletBody(this)) b->activate(true);
}

void Rigidbody::SetCollisionGroup(uint64_t group) {
    if (collisionGroup_ == group) return;
    collisionGroup_ = group;
    // Bullet filters a pair when it first finds it: the body enters the world again.
    PhysicsWorld::Get().BodyChanged(this);
}

void Rigidbody::Sleep() {
    btRigidBody* b = PhysicsWorld::Get().BulletBody(this);
    if (!b || isKinematic_) return;
    // Velocities are cleared first, so the body does not resume its old motion when it is woken.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

} // namespace Engine

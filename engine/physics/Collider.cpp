/*
 * Ties collider components to the physics world and turns their local sizes into Bullet shapes.
 * Construction and destruction track the object, enabling and disabling register it, and a changed
 * setting marks it so that the world asks for a new shape. Each shape type scales its own sizes
 * and passes them through a shared clamp that warns once until a setting changes. Size setters
 * therefore accept any value, and bad ones surface only when a shape is built.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Finite.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace {
// Smallest size a shape is built with: a millimetre.
constexpr float kMinSize = 1e-3f;

std::string Fmt(float v) {
    char buf[32];
    // The %g format keeps very small sizes readable, where std::to_string would print 0.000000 for
    // 1e-7.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// Box margins round the corners; keep them small against the box itself.
float BoxMargin(const btVector3& half) {
    float smallest = std::min(half.x(), std::min(half.y(), half.z()));
    // Half sizes (0.5, 0.5, 0.05) give a margin of 0.01; the 0.04 limit applies once the smallest
    // half size reaches 0.2.
    return std::min(0.04f, 0.2f * smallest);
}
} // namespace

// --- Collider -------------------------------------------------------------------------------

Collider::Collider() : state_(std::make_unique<detail::ColliderState>()) { detail::PhysicsWorld::Get().Track(this); }

// Members are destroyed after this body, so state_ still exists during both calls.
Collider::~Collider() {
    detail::PhysicsWorld::Get().ColliderFreed(this);
    detail::PhysicsWorld::Get().Untrack(this);
}

void Collider::OnEnable() { detail::PhysicsWorld::Get().SetColliderRegistered(this, true); }
void Collider::OnDisable() { detail::PhysicsWorld::Get().SetColliderRegistered(this, false); }

void Collider::ShapeChanged() {
    warnedBadSize_ = false;   // warn again if the new value is bad too
    detail::PhysicsWorld::Get().ColliderChanged(this);
}

void Collider::SetIsTrigger(bool value) {
    // An unchanged value returns early and spares the world a needless rebuild.
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& c) {
    // Refused here because nothing later clamps a centre, unlike sizes, which SafeSize corrects at
    // build time.
    if (!IsFinite(c)) {
        LogWarning(std::string(TypeName()) + " on '" + GetName() + "': centre is not finite; kept as it was");
        return;
    }
    center_ = c;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // While registered with an owner, the stored body answers without a search. Otherwise the
    // parents are walked, except for a character controller, which has no body even under a
    // Rigidbody.
    if (state_->registered && state_->owner) return state_->body;
    if (dynamic_cast<const CharacterController*>(this)) return nullptr;
    return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

Bounds Collider::bounds() const {
    btTransform pose = detail::PhysicsWorld::ColliderWorldPose(this);
    btVector3 lo, hi;
    glm::vec3 scale = glm::abs(transform()->lossyScale());
    // The stored shape fits only if it was built for exactly this scale. Otherwise a temporary one
    // is built, measured and dropped, leaving state_ as it was.
    if (state_->shape && state_->builtScale == scale) {
        state_->shape->getAabb(pose, lo, hi);
    } else {
        // The const_cast is needed because BuildShape may set the warning flag.
        auto shape = const_cast<Collider*>(this)->BuildShape(scale);
        shape->getAabb(pose, lo, hi);
    }
    Bounds b;
    b.center = detail::ToGlm((lo + hi) * 0.5f);
    // Extents are half sizes: corners (-1, 0, 0) and (3, 2, 2) give centre (1, 1, 1) and extents
    // (2, 1, 1).
    b.extents = detail::ToGlm((hi - lo) * 0.5f);
    return b;
}

float Collider::SafeSize(float value, const char* field) {
    // NaN fails the first comparison and joins zero, negative and infinite values below. A tiny
    // positive size such as 0.0005 is raised to 0.001 without a warning.
    if (value > 0.0f && std::isfinite(value)) return std::max(value, kMinSize);
    // One flag serves all the fields of a collider, so when several sizes are bad only the first
    // is reported.
    if (!warnedBadSize_) {
        warnedBadSize_ = true;
        LogWarning(std::string(TypeName()) + " on '" + (gameObject() ? GetName() : std::string("?")) + "': " + field +
                   " is " + Fmt(value) + " in world units (check the size and the scale); using " + Fmt(kMinSize));
    }
    return kMinSize;
}

// --- Box ---------------------------------------------------------------------------------------

void BoxCollider::SetSize(const glm::vec3& s) {
    size_ = s;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const glm::vec3& absScale) {
    glm::vec3 world = size_ * absScale * 0.5f;
    // Bullet takes half sizes: size 1 at scale (2, 1, 1) gives (1, 0.5, 0.5). The clamp acts on
    // the halves, so a box with a zero size comes out 2 mm thick.
    btVector3 half(SafeSize(world.x, "size x"), SafeSize(world.y, "size y"), SafeSize(world.z, "size z"));
    auto box = std::make_unique<btBoxShape>(half);
    box->setMargin(BoxMargin(half));   // keeps the outer size
    return box;
}

float BoxCollider::InnerRadius(const glm::vec3& absScale) const {
    glm::vec3 half = glm::abs(size_ * absScale) * 0.5f;
    // The smallest half size limits the sphere. Absolute values let a negative size give a usable
    // radius here, with no warning.
    return std::max(kMinSize, std::min(half.x, std::min(half.y, half.z)));
}

// --- Sphere ------------------------------------------------------------------------------------

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const glm::vec3& absScale) {
    // A sphere cannot stretch per axis, so the largest scale wins: radius 0.5 at (1, 3, 2) becomes
    // 1.5.
    float s = std::max(absScale.x, std::max(absScale.y, absScale.z));
    return std::make_unique<btSphereShape>(SafeSize(radius_ * s, "radius"));
}

float SphereCollider::InnerRadius(const glm::vec3& absScale) const {
    float s = std::max(absScale.x, std::max(absScale.y, absScale.z));
    return std::max(kMinSize, std::abs(radius_ * s));
}

// --- Capsule -----------------------------------------------------------------------------------

void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // An invalid axis is stored as given, so direction() returns it; the fallback to Y happens in
    // WorldDimensions. Clearing the flag lets a new bad value be reported.
    direction_ = axis;
    warnedDirection_ = false;
    ShapeChanged();
}

void CapsuleCollider::WorldDimensions(const glm::vec3& s, float& radius, float& halfSegment, int& axis) const {
    axis = direction_;
    if (axis < 0 || axis > 2) {
        // Both BuildShape and InnerRadius come through here, so without the flag a bad axis would
        // be logged again and again. The flag is mutable because this method is const.
        if (!warnedDirection_) {
            warnedDirection_ = true;
            LogWarning("CapsuleCollider on '" + (gameObject() ? GetName() : std::string("?")) + "': direction " +
                       std::to_string(direction_) + " is not 0, 1 or 2; using the Y axis");
        }
        axis = 1;
    }
    // For axis 0, radius 0.5, height 4 and scale (2, 1, 3): the radius is 0.5 * 3 = 1.5, the
    // length 4 * 2 = 8 and the half-segment 4 - 1.5 = 2.5.
    float other = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    radius = radius_ * other;
    float length = height_ * s[axis];
    halfSegment = std::max(0.0f, length * 0.5f - radius);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const glm::vec3& absScale) {
    float r, half;
    int axis;
    WorldDimensions(absScale, r, half, axis);
    r = SafeSize(r, "radius");
    // Only the warning matters here. The axis is already within 0 to 2, so indexing the scale is
    // valid.
    if (!(height_ * absScale[axis] > 0.0f)) SafeSize(height_ * absScale[axis], "height");
    // An infinite height would otherwise reach Bullet; the capsule becomes a sphere instead.
    if (!std::isfinite(half)) half = 0.0f;
    // Leaves out the caps: in the example above, 5 plus two caps of 1.5 restores the length of 8.
    float cylinder = 2.0f * half;
    switch (axis) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, cylinder);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    default: return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

float CapsuleCollider::InnerRadius(const glm::vec3& absScale) const {
    float r, half;
    int axis;
    WorldDimensions(absScale, r, half, axis);
    return std::max(kMinSize, std::abs(r));
}

} // namespace Engine

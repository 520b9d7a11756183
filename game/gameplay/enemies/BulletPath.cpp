#include "game/gameplay/enemies/BulletPath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "core/util/VectorExtensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace BulletPath {
namespace {

using Tolvar::Utils::VectorExtensions::SegmentSegmentDistance;

constexpr float kInf = std::numeric_limits<float>::infinity();

glm::vec3 AbsScale(const Engine::Transform* t) { return glm::abs(t->lossyScale()); }

float PointSegmentDistance(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

float PointBoxDistance(const glm::vec3& p, const glm::vec3& half) {
    const glm::vec3 outside = glm::max(glm::abs(p) - half, glm::vec3(0.0f));
    return glm::length(outside);
}

// The segment in the box's own frame: the distance to the box along it is convex
// in the segment parameter, so a golden-section search finds its minimum. The
// search starts from a bracket around the box: with the box inside a ball of
// radius R about its centre, h the centre's distance from the line and s the
// distance along the line from the centre's foot, a point is at least
// sqrt(h^2 + s^2) - R from the box while the foot is at most h + R from it, so
// the minimum lies within s^2 <= 4R(h + R).
float SegmentBoxDistance(const glm::vec3& a, const glm::vec3& b, const glm::vec3& half) {
    constexpr float kInvPhi = 0.6180339887f;
    const glm::vec3 ab = b - a;
    const float length = glm::length(ab);
    float lo = 0.0f, hi = 1.0f;
    if (length > 0.0f) {
        const float foot = glm::dot(-a, ab) / (length * length);
        const float h = glm::length(-a - ab * foot);
        const float R = glm::length(half);
        const float reach = std::sqrt(4.0f * R * (h + R)) / length;
        lo = std::clamp(foot - reach, 0.0f, 1.0f);
        hi = std::clamp(foot + reach, 0.0f, 1.0f);
    }
    auto f = [&](float t) { return PointBoxDistance(a + ab * t, half); };
    float x1 = hi - (hi - lo) * kInvPhi, x2 = lo + (hi - lo) * kInvPhi;
    float f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < 32; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - (hi - lo) * kInvPhi;
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + (hi - lo) * kInvPhi;
            f2 = f(x2);
        }
    }
    return std::min({f1, f2, f(lo), f(hi)});
}

} // namespace

float SegmentDistance(const Engine::Collider& collider, const glm::vec3& a, const glm::vec3& b) {
    const Engine::Transform* t = collider.transform();
    if (!t) return kInf;
    const glm::vec3 scale = AbsScale(t);
    const glm::vec3 center = t->TransformPoint(collider.center());

    // The shapes are final classes: one look at the type picks the shape (a
    // dynamic_cast per shape tried cost more than the distance itself).
    const std::type_info& type = typeid(collider);
    if (type == typeid(Engine::SphereCollider)) {
        const auto* sphere = static_cast<const Engine::SphereCollider*>(&collider);
        const float r = sphere->radius() * std::max({scale.x, scale.y, scale.z});
        return std::max(0.0f, PointSegmentDistance(center, a, b) - r);
    }
    if (type == typeid(Engine::CapsuleCollider)) {
        const auto* capsule = static_cast<const Engine::CapsuleCollider*>(&collider);
        float r = 0.0f, half = 0.0f;
        int axis = 1;
        capsule->WorldDimensions(scale, r, half, axis);
        glm::vec3 local(0.0f);
        local[axis] = 1.0f;
        const glm::vec3 along = t->rotation() * local * half;
        return std::max(0.0f, SegmentSegmentDistance(a, b, center - along, center + along) - r);
    }
    if (type == typeid(Engine::BoxCollider)) {
        const auto* box = static_cast<const Engine::BoxCollider*>(&collider);
        const glm::vec3 half = box->size() * scale * 0.5f;
        const glm::quat inv = glm::inverse(t->rotation());
        return SegmentBoxDistance(inv * (a - center), inv * (b - center), glm::abs(half));
    }
    const Engine::Bounds bounds = collider.bounds();
    return SegmentBoxDistance(a - bounds.center, b - bounds.center, bounds.extents);
}

Engine::Collider* SweepSphere(const glm::vec3& origin, const glm::vec3& direction, float radius, float length,
                              Engine::LayerMask mask) {
    const float dirLength = glm::length(direction);
    if (!(length > 0.0f) || !std::isfinite(length) || !(dirLength > 0.0f) || !std::isfinite(dirLength) ||
        !std::isfinite(origin.x + origin.y + origin.z))
        return nullptr;
    radius = std::max(0.0f, std::isfinite(radius) ? radius : 0.0f);
    const glm::vec3 end = origin + direction / dirLength * length;
    // The mask's layers hold a handful of colliders (a body's parts): each is
    // measured exactly, in creation order, so the first that touches is the
    // same whichever way the candidates were found.
    for (Engine::Collider* c : Engine::Physics::CollidersOnLayers(mask))
        if (SegmentDistance(*c, origin, end) <= radius) return c;
    return nullptr;
}

} // namespace BulletPath

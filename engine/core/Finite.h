#pragma once
// Whether every component of a vector or rotation is a finite number. Values
// from outside (templates, remote settings, a finger, a caller's arithmetic)
// are checked with this before they reach physics, cameras or the pose: one
// NaN there spreads to everything it touches.
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

template <glm::length_t L, class T, glm::qualifier Q>
bool IsFinite(const glm::vec<L, T, Q>& v) {
    // Component by component: a sum could overflow to infinity from finite parts.
    for (glm::length_t i = 0; i < L; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

template <class T, glm::qualifier Q>
bool IsFinite(const glm::qua<T, Q>& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace Engine

/*
 * Finds nearest points on lines and segments, and converts between Euler degrees, quaternions and
 * direction vectors. The functions keep no state and work on their arguments alone. The two
 * nearest-point functions project onto a unit direction, which NormalizedOrZero supplies unless
 * the caller passes isNormalized. EulerToQuaternion and QuaternionToEuler share one order of
 * turns, so a change of sign or order in one needs a matching change in the other.
 */
#include "core/util/VectorExtensions.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace Tolvar::Utils {

namespace {
// Degrees per radian, in single precision as the rest of the game uses.
constexpr float RadToDeg = 57.29578f;

// Corrects by one turn at most, which is enough for the -180..180 that asin and atan2 give once in
// degrees: -90 becomes 270, but 800 would come out as 440. Exactly 360 stays 360.
float WrapDegrees(float degrees) {
    if (degrees > 360.0f) degrees -= 360.0f;
    if (degrees < 0.0f) degrees += 360.0f;
    return degrees;
}

// A vector no longer than 1e-12 gives zero instead of a division by almost nothing;
// NearestPointOnAxis then returns the origin and NearestPointOnLine returns pointOnLine.
glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    float length = glm::length(v);
    return length > 1e-12f ? v / length : glm::vec3(0.0f);
}
} // namespace

glm::vec3 VectorExtensions::NearestPointOnAxis(glm::vec3 axisDirection, const glm::vec3& point, bool isNormalized) {
    if (!isNormalized) axisDirection = NormalizedOrZero(axisDirection);
    float t = glm::dot(point, axisDirection);
    return axisDirection * t;
}

glm::vec3 VectorExtensions::NearestPointOnLine(glm::vec3 lineDirection, const glm::vec3& point,
                                               const glm::vec3& pointOnLine, bool isNormalized) {
    if (!isNormalized) lineDirection = NormalizedOrZero(lineDirection);
    float t = glm::dot(point - pointOnLine, lineDirection);
    return pointOnLine + lineDirection * t;
}

glm::quat VectorExtensions::EulerToQuaternion(const glm::vec3& p) {
    float hx = glm::radians(p.x) * 0.5f, hy = glm::radians(p.y) * 0.5f, hz = glm::radians(p.z) * 0.5f;
    float cx = std::cos(hx), sx = std::sin(hx);
    float cy = std::cos(hy), sy = std::sin(hy);
    float cz = std::cos(hz), sz = std::sin(hz);
    glm::quat q;
    // The product qY * qX * qZ written out in half angles, which turns about Z first, then X, then
    // Y.
    q.x = sz * sy * cx + cz * cy * sx;
    q.y = cz * sy * cx - sz * cy * sx;
    q.z = sz * cy * cx - cz * sy * sx;
    q.w = cz * cy * cx + sz * sy * sx;
    return q;
}

glm::vec3 VectorExtensions::QuaternionToEuler(const glm::quat& q) {
    float y = std::atan2(2 * q.w * q.y + 2 * q.z * q.x, 1 - 2 * (q.y * q.y + q.x * q.x));
    // Rounding can push the sine of the pitch just past +-1 at straight up or
    // down, where asin would give NaN.
    float x = std::asin(std::clamp(2 * (q.w * q.x - q.z * q.y), -1.0f, 1.0f));
    float z = std::atan2(2 * q.w * q.z + 2 * q.x * q.y, 1 - 2 * (q.z * q.z + q.x * q.x));
    return {WrapDegrees(x * RadToDeg), WrapDegrees(y * RadToDeg), WrapDegrees(z * RadToDeg)};
}

glm::vec2 VectorHelpers::RadianToVector2(float radian) { return {std::cos(radian), std::sin(radian)}; }

glm::vec2 VectorHelpers::DegreeToVector2(float degree) { return RadianToVector2(glm::radians(degree)); }

glm::vec3 VectorHelpers::DegreeToVector3(float degree) {
    if (degree < 0) degree = 360.0f - std::abs(degree);
    float r = glm::radians(degree);
    return {std::sin(r), 0.0f, std::cos(r)};
}

// Closest points of two segments (the method of Ericson's Real-Time Collision
// Detection, 5.1.9), returning their distance.
float VectorExtensions::SegmentSegmentDistance(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2,
                                               const glm::vec3& q2) {
    const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    constexpr float eps = 1e-12f;
    float s = 0.0f, t = 0.0f;
    if (a <= eps && e <= eps) return glm::length(r);
    if (a <= eps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments have no single nearest pair, so s starts at 0 and t decides. With
            // (0,0,0)-(2,0,0) and (1,1,0)-(3,1,0), denom is 0 and t is -2/4 = -0.5; clamping t to
            // 0 moves the target, so s is worked out again as 2/4 = 0.5, and the distance is 1.
            s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return glm::length((p1 + d1 * s) - (p2 + d2 * t));
}

} // namespace Tolvar::Utils

#pragma once
// Small vector and rotation conveniences in the engine's conventions (+X right,
// +Y up, +Z forward; Euler angles in degrees applied Z, then X, then Y).
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Tolvar::Utils::VectorExtensions {

inline glm::vec2 xy(const glm::vec3& v) { return {v.x, v.y}; }

inline glm::vec3 WithX(glm::vec3 v, float x) { v.x = x; return v; }
inline glm::vec3 WithY(glm::vec3 v, float y) { v.y = y; return v; }
inline glm::vec3 WithZ(glm::vec3 v, float z) { v.z = z; return v; }
inline glm::vec3 WithXY(glm::vec3 v, float x, float y) { v.x = x; v.y = y; return v; }
inline glm::vec3 WithYZ(glm::vec3 v, float y, float z) { v.y = y; v.z = z; return v; }
inline glm::vec3 WithXZ(glm::vec3 v, float x, float z) { v.x = x; v.z = z; return v; }

inline glm::vec2 WithX(glm::vec2 v, float x) { v.x = x; return v; }
inline glm::vec2 WithY(glm::vec2 v, float y) { v.y = y; return v; }
/// A 2-vector lifted to 3D with the given z.
inline glm::vec3 WithZ(const glm::vec2& v, float z) { return {v.x, v.y, z}; }

/// Moves along the world right, up and forward axes.
inline glm::vec3 AddX(const glm::vec3& v, float x) { return v + glm::vec3(1, 0, 0) * x; }
inline glm::vec3 AddY(const glm::vec3& v, float y) { return v + glm::vec3(0, 1, 0) * y; }
inline glm::vec3 AddZ(const glm::vec3& v, float z) { return v + glm::vec3(0, 0, 1) * z; }

/// The point of the axis through the origin nearest to `point`.
glm::vec3 NearestPointOnAxis(glm::vec3 axisDirection, const glm::vec3& point, bool isNormalized = false);
/// The point of the line nearest to `point`.
glm::vec3 NearestPointOnLine(glm::vec3 lineDirection, const glm::vec3& point, const glm::vec3& pointOnLine,
                             bool isNormalized = false);

/// The distance between the nearest points of segments p0–p1 and q0–q1 (clamped on
/// both; a segment of no length is its point). Bullet paths against limbs use it.
float SegmentSegmentDistance(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& q0, const glm::vec3& q1);

/// Rotation from Euler degrees (Z, then X, then Y).
glm::quat EulerToQuaternion(const glm::vec3& eulerDegrees);
/// Euler degrees, each in 0..360, of a rotation (the inverse of EulerToQuaternion).
glm::vec3 QuaternionToEuler(const glm::quat& q);

} // namespace Tolvar::Utils::VectorExtensions

namespace Tolvar::Utils::VectorHelpers {

/// (cos r, sin r).
glm::vec2 RadianToVector2(float radian);
glm::vec2 DegreeToVector2(float degree);
/// The horizontal direction of a compass heading: 0 is +Z (forward), 90 is +X.
glm::vec3 DegreeToVector3(float degree);

} // namespace Tolvar::Utils::VectorHelpers

/*
 * Checks vector component helpers, projection onto axes and lines, conversion between Euler angles
 * and quaternions, and angles turned into directions. Rotations are compared as rotations, since
 * different angles or quaternions can describe the same one. Nothing is shared between the tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "core/util/VectorExtensions.h"
#include "engine/core/Transform.h"

using namespace Tolvar::Utils;
using namespace Tolvar::Utils::VectorExtensions;

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A quaternion and its negative are the same rotation, so the sign of the dot product is ignored;
// for unit quaternions a magnitude near 1 means they match.
bool SameRotation(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }

TEST(VectorExtensions, ComponentReplacementAndWorldAxes) {
    const glm::vec3 v(1, 2, 3);
    ExpectNear(WithX(v, 9), {9, 2, 3});
    ExpectNear(WithY(v, 9), {1, 9, 3});
    ExpectNear(WithZ(v, 9), {1, 2, 9});
    ExpectNear(WithXY(v, 7, 8), {7, 8, 3});
    ExpectNear(WithYZ(v, 7, 8), {1, 7, 8});
    ExpectNear(WithXZ(v, 7, 8), {7, 2, 8});
    // WithZ lifts a two-component vector to three components, while WithX below keeps it at two.
    EXPECT_EQ(WithZ(glm::vec2(4, 5), 6), glm::vec3(4, 5, 6));
    EXPECT_EQ(WithX(glm::vec2(4, 5), 0), glm::vec2(0, 5));
    EXPECT_EQ(xy(v), glm::vec2(1, 2));
    ExpectNear(AddX(v, 1), {2, 2, 3});
    ExpectNear(AddY(v, -2), {1, 0, 3});
    ExpectNear(AddZ(v, 0.5f), {1, 2, 3.5f});
}

TEST(VectorExtensions, NearestPoints) {
    // The axis is scaled to length 1 first, giving z 2. With the flag set, (0, 0, 2) is used raw:
    // the dot product is 4, and 4 * 2 gives z 8.
    ExpectNear(NearestPointOnAxis({0, 0, 5}, {3, 4, 2}, false), {0, 0, 2});
    // A direction said to be normalised is used as given.
    ExpectNear(NearestPointOnAxis({0, 0, 2}, {3, 4, 2}, true), {0, 0, 8});
    ExpectNear(NearestPointOnLine({1, 0, 0}, {5, 3, 0}, {0, 1, 0}, true), {5, 1, 0});
    // The offset from the line's point is (1, 6, 0); its part along the unit direction is 6, so y
    // is 1 + 6 = 7.
    ExpectNear(NearestPointOnLine({0, 3, 0}, {2, 7, 1}, {1, 1, 1}, false), {1, 7, 1});
    // A zero direction gives the line's own point, never NaN.
    ExpectNear(NearestPointOnLine({0, 0, 0}, {2, 7, 1}, {1, 1, 1}, false), {1, 1, 1});
}

TEST(VectorExtensions, EulerConversionsMatchTheEngineAndRoundTrip) {
    const glm::vec3 angles[] = {{0, 0, 0}, {30, 0, 0}, {0, 90, 0}, {0, 0, 45}, {10, 20, 30}, {350, 200, 5},
                                {-45, 120, -60}};
    for (const glm::vec3& a : angles) {
        SCOPED_TRACE(testing::Message() << a.x << "," << a.y << "," << a.z);
        glm::quat q = EulerToQuaternion(a);
        EXPECT_TRUE(SameRotation(q, Engine::EulerDegrees(a)));
        glm::vec3 back = QuaternionToEuler(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LE(back[i], 360.0f);
        }
        // The angles may come back different from those put in, for example -45 as a value from 0
        // to 360, so the rotation is what has to survive.
        EXPECT_TRUE(SameRotation(EulerToQuaternion(back), q));
    }
    ExpectNear(QuaternionToEuler(EulerToQuaternion({10, 20, 30})), {10, 20, 30}, 1e-3f);
    ExpectNear(QuaternionToEuler(EulerToQuaternion({-10, -20, 0})), {350, 340, 0}, 1e-3f);
}

TEST(VectorExtensions, StraightUpPitchIsNeverNaN) {
    // Slightly longer than unit: the pitch's sine comes out just above 1.
    glm::quat q = EulerToQuaternion({90, 0, 0}) * 1.0001f;
    glm::vec3 e = QuaternionToEuler(q);
    // An arcsine of anything above 1 is NaN, so the sine has to be limited to 1, which yields
    // exactly straight up.
    EXPECT_FALSE(std::isnan(e.x));
    EXPECT_NEAR(e.x, 90.0f, 1e-3f);
}

TEST(VectorHelpers, AnglesToDirections) {
    // Three-component directions are headings on the ground: 0 is +Z and the angle grows towards
    // +X, with whole turns making no difference.
    ExpectNear(VectorHelpers::DegreeToVector3(-90), VectorHelpers::DegreeToVector3(270));
    ExpectNear(VectorHelpers::DegreeToVector3(270), {-1, 0, 0});
    ExpectNear(VectorHelpers::DegreeToVector3(0), {0, 0, 1});
    ExpectNear(VectorHelpers::DegreeToVector3(90), {1, 0, 0});
    // Two-component directions start at +X instead and grow towards +Y, so 90 degrees is (0, 1)
    // here.
    glm::vec2 d = VectorHelpers::DegreeToVector2(90);
    EXPECT_NEAR(d.x, 0, 1e-6f);
    EXPECT_NEAR(d.y, 1, 1e-6f);
    glm::vec2 r = VectorHelpers::RadianToVector2(3.14159265f);
    EXPECT_NEAR(r.x, -1, 1e-6f);
}

} // namespace

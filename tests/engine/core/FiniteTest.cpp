/*
 * Checks that IsFinite accepts a vector or quaternion only when each component is finite, with NaN
 * and infinities of both signs placed in different components.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Finite.h"

using namespace Engine;

TEST(Finite, EveryComponentCounts) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    struct Case {
        glm::vec3 v;
        bool finite;
    };
    const Case cases[] = {
        {{0, 0, 0}, true},
        {{big, big, 0}, true},      // the parts are finite even where their sum is not
        {{big, -big, big}, true},
        {{nan, 0, 0}, false},
        {{0, inf, 0}, false},
        {{0, 0, -inf}, false},
        {{inf, -inf, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsFinite(c.v), c.finite) << c.v.x << " " << c.v.y << " " << c.v.z;
    EXPECT_TRUE(IsFinite(glm::vec2(1, 2)));
    EXPECT_FALSE(IsFinite(glm::vec2(1, nan)));
    EXPECT_FALSE(IsFinite(glm::vec4(1, 2, 3, inf)));
    EXPECT_TRUE(IsFinite(glm::quat(1, 0, 0, 0)));
    // By default glm's quaternion constructor takes w first, so the NaN sits in w here, and the
    // value above is the identity rotation.
    EXPECT_FALSE(IsFinite(glm::quat(nan, 0, 0, 0)));
}

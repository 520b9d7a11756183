// A dashed line's pieces: the pattern runs on across the line's corners, and a
// line without dashes is drawn whole.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Renderers.h"

using Engine::DashPieces;

namespace {

struct Case {
    const char* what;
    std::vector<glm::vec3> points;
    float dash, gap;
    std::vector<std::pair<float, float>> expected;   // along x
};

TEST(DashPieces, FollowThePatternAlongTheLine) {
    const Case cases[] = {
        {"solid", {{0, 0, 0}, {1, 0, 0}}, 0.0f, 0.5f, {{0, 1}}},
        {"whole dashes", {{0, 0, 0}, {1, 0, 0}}, 0.2f, 0.3f, {{0, 0.2f}, {0.5f, 0.7f}}},
        {"a last dash cut at the end", {{0, 0, 0}, {0.6f, 0, 0}}, 0.4f, 0.1f, {{0, 0.4f}, {0.5f, 0.6f}}},
        // The second segment starts inside the first's dash: the dash goes on round the corner.
        {"across a corner", {{0, 0, 0}, {0.3f, 0, 0}, {1.0f, 0, 0}}, 0.4f, 0.2f, {{0, 0.3f}, {0.3f, 0.4f}, {0.6f, 1.0f}}},
        {"a gap of 0 is solid pieces", {{0, 0, 0}, {1, 0, 0}}, 0.5f, 0.0f, {{0, 0.5f}, {0.5f, 1.0f}}},
        {"one point draws nothing", {{0, 0, 0}}, 0.2f, 0.1f, {}},
    };
    for (const Case& c : cases) {
        const auto pieces = DashPieces(c.points, c.dash, c.gap);
        ASSERT_EQ(pieces.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].first.x, c.expected[i].first, 1e-5f) << c.what << " piece " << i;
            EXPECT_NEAR(pieces[i].second.x, c.expected[i].second, 1e-5f) << c.what << " piece " << i;
        }
    }
}

TEST(DashPieces, BrokenLengthsDrawTheLineSolidAndALongLineEnds) {
    const std::vector<glm::vec3> line{{0, 0, 0}, {1, 0, 0}};
    for (float gap : {-1.0f, NAN, INFINITY}) EXPECT_EQ(DashPieces(line, 0.2f, gap).size(), 1u) << gap;
    EXPECT_EQ(DashPieces(line, NAN, 0.1f).size(), 1u);
    // A bullet's aim line, a hundred units of small dashes: every piece has length, and the walk ends.
    const auto pieces = DashPieces({{0, 0, 0}, {0, 0, 100}}, 0.12f, 0.07f);
    EXPECT_NEAR(static_cast<double>(pieces.size()), 100.0 / 0.19, 1.0);
    for (const auto& [a, b] : pieces) ASSERT_GT(b.z - a.z, 0.0f);
}

} // namespace

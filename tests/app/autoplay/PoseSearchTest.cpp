// The dodge pose search on hand-built bodies: a stick figure whose parts follow
// the six points as the full-body solver carries them (trunk with the body
// point, chest and head with the shoulders, a limb's end with its own point and
// its middle half way), and bullets laid across it.
#include <gtest/gtest.h>

#include <cmath>

#include "app/autoplay/PoseSearch.h"

namespace Evade::Autoplay {
namespace {

constexpr int H = static_cast<int>(PosePoint::Head), S = static_cast<int>(PosePoint::Spine),
              RH = static_cast<int>(PosePoint::RightHand), LH = static_cast<int>(PosePoint::LeftHand),
              RF = static_cast<int>(PosePoint::RightFoot), LF = static_cast<int>(PosePoint::LeftFoot);

PointWeights Only(int point, float w = 1.0f) {
    PointWeights p{};
    p[point] = w;
    return p;
}
PointWeights Mix(int a, int b) {
    PointWeights p{};
    p[a] = 0.5f;
    p[b] = 0.5f;
    return p;
}

BodySegment Part(glm::vec3 a, glm::vec3 b, float radius, PointWeights wa, PointWeights wb) {
    BodySegment s;
    s.a = a;
    s.b = b;
    s.radius = radius;
    s.wa = wa;
    s.wb = wb;
    return s;
}

// A standing figure facing +z, seen by a camera looking along -z (drags in x and y).
PoseProblem Figure() {
    PoseProblem p;
    p.body = {
        Part({0, 0.9f, 0}, {0, 1.15f, 0}, 0.14f, Only(S), Only(S)),            // hips and spine
        Part({0, 1.15f, 0}, {0, 1.45f, 0}, 0.15f, Mix(S, H), Only(H)),         // chest
        Part({0, 1.62f, 0}, {0, 1.62f, 0}, 0.11f, Only(H), Only(H)),           // head
        Part({0.21f, 1.42f, 0}, {0.21f, 1.14f, 0}, 0.05f, Only(H), Mix(H, RH)),   // right upper arm
        Part({0.21f, 1.14f, 0}, {0.21f, 0.88f, 0}, 0.045f, Mix(H, RH), Only(RH)),  // right forearm
        Part({-0.21f, 1.42f, 0}, {-0.21f, 1.14f, 0}, 0.05f, Only(H), Mix(H, LH)),
        Part({-0.21f, 1.14f, 0}, {-0.21f, 0.88f, 0}, 0.045f, Mix(H, LH), Only(LH)),
        Part({0.1f, 0.9f, 0}, {0.1f, 0.5f, 0}, 0.07f, Only(S), Mix(S, RF)),    // right thigh
        Part({0.1f, 0.5f, 0}, {0.1f, 0.08f, 0}, 0.055f, Mix(S, RF), Only(RF)), // right shin
        Part({-0.1f, 0.9f, 0}, {-0.1f, 0.5f, 0}, 0.07f, Only(S), Mix(S, LF)),
        Part({-0.1f, 0.5f, 0}, {-0.1f, 0.08f, 0}, 0.055f, Mix(S, LF), Only(LF)),
    };
    const float reach[kPointCount] = {0.45f, 0.36f, 0.9f, 0.9f, 0.9f, 0.9f};
    for (int i = 0; i < kPointCount; ++i) p.reach[i] = PointReach{{1, 0, 0}, {0, 1, 0}, reach[i]};
    return p;
}

// A bullet from 20 units in front, through `at` (or from the side with `fromSide`).
BulletSweep Shot(glm::vec3 at, float radius = 0.05f, bool fromSide = false) {
    BulletSweep b;
    b.direction = fromSide ? glm::vec3(-1, 0, 0) : glm::vec3(0, 0, -1);
    b.origin = at - b.direction * 20.0f;
    b.length = 100.0f;
    b.radius = radius;
    return b;
}

void ExpectWithinReach(const PoseProblem& p, const PoseAnswer& a) {
    for (int i = 0; i < kPointCount; ++i) {
        EXPECT_LE(glm::length(a.offsets[i]), p.reach[i].reach + 1e-4f) << "point " << i;
        EXPECT_NEAR(a.offsets[i].z, 0.0f, 1e-5f) << "point " << i << " left the drag plane";
    }
}

TEST(PoseSearchTest, SegmentDistanceTable) {
    struct Case {
        glm::vec3 p0, p1, q0, q1;
        float want;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0.5f, 1, -1}, {0.5f, 1, 1}, 1.0f},        // crossing above
        {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}, 2.0f},               // parallel
        {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, 2.0f},               // in line, apart: end to end
        {{0, 0, 0}, {0, 0, 0}, {-1, 1, 0}, {1, 1, 0}, 1.0f},              // a point and a segment
        {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 3, 0}, std::sqrt(2.0f)},    // clamped on both
        {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {2, 0, 5}, 0.0f},               // touching ends
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SegmentDistance(c.p0, c.p1, c.q0, c.q1), c.want, 1e-5f);
        EXPECT_NEAR(SegmentDistance(c.q0, c.q1, c.p0, c.p1), c.want, 1e-5f);
    }
}

TEST(PoseSearchTest, TheModelMovesEachEndByItsWeights) {
    PoseProblem p = Figure();
    PoseOffsets offsets{};
    offsets[S] = {0.2f, 0, 0};
    offsets[H] = {0, -0.1f, 0};
    glm::vec3 a, b;
    PlaceSegment(p.body[1], p.current, offsets, a, b);   // the chest: half the body point at its foot
    EXPECT_NEAR(a.x, 0.1f, 1e-6f);
    EXPECT_NEAR(a.y, 1.15f - 0.05f, 1e-6f);
    EXPECT_NEAR(b.x, 0.0f, 1e-6f);
    EXPECT_NEAR(b.y, 1.35f, 1e-6f);
    // Read at a pose already taken, the same offsets leave the parts where they are.
    p.current = offsets;
    PlaceSegment(p.body[1], p.current, offsets, a, b);
    EXPECT_EQ(a, p.body[1].a);
    EXPECT_EQ(b, p.body[1].b);
}

// The legs do not stretch: a body point dragged sideways past what they reach
// takes the trunk down with it, and a path just under the chest that the bare
// linear model would call clear after the move touches again.
TEST(PoseSearchTest, TheLegsHoldThePelvisWithinTheirLength) {
    PoseProblem p = Figure();
    p.legs.on = true;
    p.legs.body = {0, 1.0f, 0};
    p.legs.rightFoot = {0.1f, 0.05f, 0};
    p.legs.leftFoot = {-0.1f, 0.05f, 0};
    p.legs.length = 0.95f;
    PoseOffsets sideways{};
    sideways[S] = {0.36f, 0, 0};
    const PoseOffsets followed = Followed(p, sideways);
    EXPECT_NEAR(glm::length(p.legs.body + followed[S] - glm::vec3(0, 0.05f, 0)), 0.95f, 1e-5f);
    EXPECT_LT(followed[S].y, -0.05f);   // it sank
    EXPECT_GT(followed[S].x, 0.3f);
    PoseOffsets up{};
    up[S] = {0, -0.2f, 0};   // a crouch needs no stretch: left as it is
    EXPECT_EQ(Followed(p, up)[S], up[S]);
    // The hips sink by about 0.07: a path that grazed the hips' bottom now meets them.
    p.body = {p.body[0]};
    p.bullets = {Shot({0.36f, 0.9f - 0.14f - 0.05f - 0.03f - 0.02f, 0})};
    EXPECT_GT(Evaluate(p, sideways).touching, 0);
    p.legs.on = false;
    EXPECT_EQ(Evaluate(p, sideways).touching, 0);
}

// Volleys a trial of one point at a time cannot clear: every part a path meets
// must move at once, several of them different ways.
TEST(PoseSearchTest, ClearsVolleysThatNeedSeveralPointsTogether) {
    struct Case {
        const char* name;
        std::vector<BulletSweep> bullets;
    } cases[] = {
        {"chest, both hands and a shin from the front",
         {Shot({0, 1.3f, 0}), Shot({0.21f, 0.95f, 0}), Shot({-0.21f, 0.95f, 0}), Shot({0.1f, 0.3f, 0})}},
        {"the head from the side and the spine from the front", {Shot({0, 1.62f, 0}, 0.05f, true), Shot({0, 1.05f, 0})}},
        {"head, spine, both feet and a random hand", {Shot({0, 1.62f, 0}), Shot({0, 1.05f, 0}), Shot({0.1f, 0.1f, 0}),
                                                     Shot({-0.1f, 0.1f, 0}), Shot({0.21f, 0.9f, 0})}},
        {"the thighs from the side", {Shot({0, 0.7f, 0}, 0.05f, true), Shot({0, 1.3f, 0})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PoseProblem p = Figure();
        p.bullets = c.bullets;
        ASSERT_GT(Evaluate(p, PoseOffsets{}).touching, 0);
        const PoseAnswer a = SearchPose(p, 7);
        EXPECT_TRUE(a.clear()) << a.touching << " paths still touch";
        EXPECT_EQ(Evaluate(p, a.offsets).touching, 0);
        ExpectWithinReach(p, a);
        int moved = 0;
        for (const glm::vec3& o : a.offsets) moved += glm::length(o) > 0.01f;
        EXPECT_GE(moved, 2);
    }
}

TEST(PoseSearchTest, AClearBodyStaysWhereItIs) {
    PoseProblem p = Figure();
    p.bullets = {Shot({1.5f, 1.3f, 0}), Shot({-1.2f, 0.4f, 0})};
    const PoseAnswer a = SearchPose(p, 3);
    EXPECT_TRUE(a.clear());
    for (const glm::vec3& o : a.offsets) EXPECT_LT(glm::length(o), 1e-6f);
}

TEST(PoseSearchTest, NoClearingPoseLeavesTheFewestPathsTouching) {
    PoseProblem p = Figure();
    // One path too wide to leave within any reach, and one the body can leave.
    p.bullets = {Shot({0, 1.0f, 0}, 2.0f), Shot({0.6f, 1.9f, 0}, 0.05f, true)};
    const PoseAnswer a = SearchPose(p, 5);
    EXPECT_FALSE(a.clear());
    EXPECT_EQ(a.touching, 1);
    ExpectWithinReach(p, a);
}

TEST(PoseSearchTest, ASeedGivesTheSameAnswer) {
    PoseProblem p = Figure();
    p.bullets = {Shot({0, 1.3f, 0}), Shot({0.21f, 0.95f, 0}), Shot({0, 0.3f, 0}, 0.12f)};
    const PoseAnswer a = SearchPose(p, 42), b = SearchPose(p, 42);
    for (int i = 0; i < kPointCount; ++i) EXPECT_EQ(a.offsets[i], b.offsets[i]);
    EXPECT_EQ(a.touching, b.touching);
}

TEST(PoseSearchTest, APointWithoutReachNeverMoves) {
    PoseProblem p = Figure();
    p.reach[RF].reach = 0.0f;
    p.reach[LF].reach = 0.17f;   // a foot on a beam
    p.bullets = {Shot({0.1f, 0.2f, 0}), Shot({-0.1f, 0.2f, 0}), Shot({0, 1.3f, 0})};
    const PoseAnswer a = SearchPose(p, 9);
    EXPECT_EQ(a.offsets[RF], glm::vec3(0.0f));
    EXPECT_LE(glm::length(a.offsets[LF]), 0.17f + 1e-4f);
    ExpectWithinReach(p, a);
}

} // namespace
} // namespace Evade::Autoplay

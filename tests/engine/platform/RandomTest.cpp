/*
 * Checks that equal seeds replay equal sequences, that integer ranges leave out their upper end
 * while float ranges may reach it, and that SeedAll sets both global sources from one number.
 * Draws mixes int, float and unit draws into one list for comparison. Each test seeds what it
 * uses, so none depends on another's draws.
 */
#include "engine/platform/Random.h"

#include <climits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace Engine {
namespace {

std::vector<double> Draws(RandomSource& r) {
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(r.Range(-100, 100));
        // The float literals pick the other overload; int and float results both fit a double
        // exactly, so == is a fair comparison.
        out.push_back(r.Range(-1.0f, 1.0f));
        out.push_back(r.Value());
    }
    return out;
}

TEST(RandomTest, SameSeedSameSequenceDifferentSeedDifferent) {
    RandomSource a(42), b(42), c(43);
    const auto seqA = Draws(a);
    EXPECT_EQ(seqA, Draws(b));
    EXPECT_NE(seqA, Draws(c));
    a.Seed(42);
    EXPECT_EQ(seqA, Draws(a));
}

TEST(RandomTest, IntRangeIsHalfOpenAndCoversEveryValue) {
    RandomSource r(7);
    std::set<int> seen;
    for (int i = 0; i < 10000; ++i) {
        const int v = r.Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    // The seven values are -3 to 3; after 10000 draws an absent one is no accident.
    EXPECT_EQ(seen.size(), 7u);
    for (int i = 0; i < 1000; ++i) {
        const int v = r.Range(INT_MIN, INT_MAX);  // span wider than int
        ASSERT_LT(v, INT_MAX);
        ASSERT_EQ(r.Range(10, 11), 10);
    }
}

TEST(RandomTest, EmptyRangeReturnsMin) {
    RandomSource r(1);
    EXPECT_EQ(r.Range(5, 5), 5);
    // A reversed range counts as empty too: the first argument comes back, not the smaller one.
    EXPECT_EQ(r.Range(5, 2), 5);
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomTest, FloatRangeIsInclusiveAndSpread) {
    RandomSource r(3);
    float lo = 1, hi = -1;
    for (int i = 0; i < 10000; ++i) {
        const float v = r.Range(-1.0f, 1.0f);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const float u = r.Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_LT(lo, -0.99f);
    EXPECT_GT(hi, 0.99f);
}

TEST(RandomTest, SeedAllSeedsGameDirectlyAndEngineApart) {
    SeedAll(99);
    RandomSource expected(99);
    const uint64_t game = GameRandom().NextU64();
    const uint64_t engine = EngineRandom().NextU64();
    EXPECT_EQ(game, expected.NextU64());
    EXPECT_NE(engine, game);
    SeedAll(99);
    EXPECT_EQ(GameRandom().NextU64(), game);
    EXPECT_EQ(EngineRandom().NextU64(), engine);
}

} // namespace
} // namespace Engine

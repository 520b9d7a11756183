#include "engine/platform/Random.h"

#include <algorithm>
#include <limits>

namespace Engine {

namespace {

// Spreads one seed into an unrelated one, so the engine's stream never mirrors the game's.
uint64_t SplitMix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

// The mappings below are written out rather than taken from <random>'s
// distributions, whose results differ between standard libraries: a seed must
// replay the same run everywhere.

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Drop the lowest (2^64 mod span) values so every result is equally likely.
    const uint64_t reject = (0 - span) % span;
    uint64_t x;
    do x = engine_();
    while (x < reject);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(x % span));
}

float RandomSource::Value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable exactly.
    constexpr float kSteps = static_cast<float>((1u << 24) - 1);
    return static_cast<float>(engine_() >> 40) / kSteps;
}

float RandomSource::Range(float minInclusive, float maxInclusive) {
    const float v = Value();
    const float r = minInclusive + (maxInclusive - minInclusive) * v;
    // Rounding may step just past an end; keep the result inside the closed range.
    const float lo = std::min(minInclusive, maxInclusive);
    const float hi = std::max(minInclusive, maxInclusive);
    return std::clamp(r, lo, hi);
}

RandomSource& EngineRandom() {
    static RandomSource source(0);
    return source;
}

RandomSource& GameRandom() {
    static RandomSource source(0);
    return source;
}

void SeedAll(uint64_t seed) {
    GameRandom().Seed(seed);
    EngineRandom().Seed(SplitMix64(seed));
}

} // namespace Engine

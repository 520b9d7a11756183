#pragma once
// Seedable random sources. The engine has its own generator; the game keeps a
// second shared one. Both default to seed 0 in tests and take --seed in runs.
// The same seed gives the same sequence with any standard library (the mappings
// to ranges are our own). Not thread-safe: draw from the main thread.
#include <cstdint>
#include <random>

namespace Engine {

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 0) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }
    /// Integer in [minInclusive, maxExclusive); returns minInclusive for an empty range.
    int Range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    /// Float in [0, 1].
    float Value();
    uint64_t NextU64() { return engine_(); }
    std::mt19937_64& Engine() { return engine_; }
private:
    std::mt19937_64 engine_;
};

/// A tiny fixed generator (xorshift with a multiplied output) for tools and
/// searches that must give the same numbers for a seed on every machine and
/// standard library, and cost nothing to make: the level generator, the bot's
/// pose search. Header-only, so a tool can use it without the engine library.
class XorShiftSource {
public:
    explicit XorShiftSource(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    /// The next 64 bits; their high bits are the best mixed.
    uint64_t NextU64() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }

private:
    uint64_t state_;
};

/// The engine's own generator (shuffles, particles, ad network plausibility values).
RandomSource& EngineRandom();
/// The game's shared generator (Globals uses it).
RandomSource& GameRandom();
/// Seeds both (the game's from seed, the engine's from a value derived from it).
void SeedAll(uint64_t seed);

} // namespace Engine

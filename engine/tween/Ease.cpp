/*
 * Turns ease values into names and back through one table, and computes the value of a curve at a
 * point. EvaluateEase clamps t first, then settles the shared parameter as either overshoot or
 * amplitude, and its switch picks the formula. Bounce and elastic go through helpers, and their
 * in-out forms join two half-size curves at t = 0.5. Nothing here keeps state, so calls do not
 * depend on each other.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/platform/NameTables.h"

namespace Engine {

namespace {

constexpr const char* kEaseNames[] = {
    "Unset",     "Linear",    "InSine",      "OutSine",    "InOutSine",  "InQuad",
    "OutQuad",   "InOutQuad", "InCubic",     "OutCubic",   "InOutCubic", "InQuart",
    "OutQuart",  "InOutQuart", "InQuint",    "OutQuint",   "InOutQuint", "InExpo",
    "OutExpo",   "InOutExpo", "InCirc",      "OutCirc",    "InOutCirc",  "InElastic",
    "OutElastic", "InOutElastic", "InBack",  "OutBack",    "InOutBack",  "InBounce",
    "OutBounce", "InOutBounce",
};
// This checks only the number of names; their order must follow the Ease enum by hand.
static_assert(std::size(kEaseNames) == kEaseCount, "one name for every curve");

constexpr float kPi = 3.14159265358979323846f;

// Four parabolas of equal steepness, each shifted to its own lowest point; they meet at height 1.
// At t = 2/d the second arc gives n * (0.5/d)^2 + 0.75 = 0.25 + 0.75 = 1.
float OutBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic with amplitude a (>= 1) and period p; s places the phase so the curve
// passes through 0 at t = 0.
float OutElastic(float t, float a, float p) {
    // The ends are pinned because the decay leaves a factor of 2^-10, about 0.001, at t = 1.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // An amplitude below 1 would take asin out of its domain. With a = 1 and p = 0.3, s is p / 4 =
    // 0.075.
    float s = p / (2 * kPi) * std::asin(1.0f / a);
    return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2 * kPi) / p) + 1.0f;
}

float InElastic(float t, float a, float p) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    float s = p / (2 * kPi) * std::asin(1.0f / a);
    t -= 1.0f;
    return -(a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2 * kPi) / p));
}

} // namespace

const char* EaseName(Ease ease) { return NameIn(kEaseNames, ease); }

bool EaseFromName(std::string_view name, Ease& out) { return ValueIn(kEaseNames, name, out); }

float EvaluateEase(Ease ease, float t, float overshootOrAmplitude, float period) {
    t = std::clamp(t, 0.0f, 1.0f);
    const bool byDefault = std::isnan(overshootOrAmplitude);
    // One argument serves two curve families, so both readings are prepared here and the case
    // below uses the one it needs.
    const float s = byDefault ? kDefaultOvershoot : overshootOrAmplitude;
    const float a = byDefault ? 1.0f : std::max(1.0f, overshootOrAmplitude);
    switch (ease) {
    case Ease::Unset:
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    // The second half mirrors the first, and both give 0.5 at t = 0.5, so there is no jump.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1.0f - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1.0f - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.0f - std::pow(1.0f - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1.0f - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: return 1.0f - std::pow(1.0f - t, 5.0f);
    case Ease::InOutQuint: return t < 0.5f ? 16 * t * t * t * t * t : 1.0f - std::pow(-2 * t + 2, 5.0f) / 2;
    // The exponential curves are pinned to exact 0 and 1 at the ends.
    case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        if (t <= 0.0f) return 0.0f;
        if (t >= 1.0f) return 1.0f;
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2.0f - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
        return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4 * t * t)) / 2
                        : (std::sqrt(1.0f - std::pow(-2 * t + 2, 2.0f)) + 1.0f) / 2;
    case Ease::InElastic: return InElastic(t, a, period > 0 ? period : 0.3f);
    case Ease::OutElastic: return OutElastic(t, a, period > 0 ? period : 0.3f);
    case Ease::InOutElastic: {
        float p = period > 0 ? period : 0.45f;
        return t < 0.5f ? InElastic(2 * t, a, p) / 2 : 0.5f + OutElastic(2 * t - 1, a, p) / 2;
    }
    // Below 0 until t = s / (s + 1), about 0.63 with the default overshoot, then up to exactly 1.
    case Ease::InBack: return t * t * ((s + 1) * t - s);
    case Ease::OutBack: { float u = t - 1.0f; return u * u * ((s + 1) * u + s) + 1.0f; }
    case Ease::InOutBack: {
        // Halving the curve would halve its dip, so the overshoot is raised to make up for it: by
        // default the dip stays about 0.1, as in InBack.
        float s2 = s * 1.525f;
        if (t < 0.5f) { float u = 2 * t; return u * u * ((s2 + 1) * u - s2) / 2; }
        float u = 2 * t - 2;
        return (u * u * ((s2 + 1) * u + s2) + 2) / 2;
    }
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1.0f - OutBounce(1.0f - 2 * t)) / 2 : (1.0f + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value outside the enum, which then acts as linear.
    return t;
}

} // namespace Engine

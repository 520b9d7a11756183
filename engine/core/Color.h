#pragma once
// Linear RGBA colour with components in 0..1 (templates write "#RRGGBB[AA]" or [r, g, b, a]).
#include <algorithm>
#include <cstdint>
#include <string>

namespace Engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static Color Lerp(const Color& x, const Color& y, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    /// Parses "#RRGGBB" or "#RRGGBBAA"; false for anything else.
    static bool FromHex(const std::string& text, Color& out);
    std::string ToHex() const;
};

} // namespace Engine

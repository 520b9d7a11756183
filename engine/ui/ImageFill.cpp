#include "engine/ui/ImageFill.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Where a ray from c at `deg` leaves the rectangle.
glm::vec2 Boundary(glm::vec2 c, float deg, const UIRect& r) {
    glm::vec2 d(std::cos(deg * kPi / 180.0f), std::sin(deg * kPi / 180.0f));
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (r.max.x - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.min.x - c.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.max.y - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.min.y - c.y) / d.y);
    if (t > 1e29f || t < 0) t = 0;
    return c + d * t;
}

std::vector<glm::vec2> Radial(glm::vec2 c, float startDeg, float sweepDeg, bool clockwise, const UIRect& r) {
    float dir = clockwise ? -1.0f : 1.0f;
    std::vector<float> rel;   // angles past the start, in the sweep's direction
    const glm::vec2 corners[4] = {r.min, {r.min.x, r.max.y}, r.max, {r.max.x, r.min.y}};
    for (glm::vec2 k : corners) {
        glm::vec2 v = k - c;
        if (glm::length(v) < 1e-6f) continue;
        float a = std::atan2(v.y, v.x) * 180.0f / kPi;
        float d = std::fmod(dir * (a - startDeg), 360.0f);
        if (d < 0) d += 360.0f;
        if (d > 1e-4f && d < sweepDeg - 1e-4f) rel.push_back(d);
    }
    std::sort(rel.begin(), rel.end());
    std::vector<glm::vec2> out{c, Boundary(c, startDeg, r)};
    for (float d : rel) out.push_back(Boundary(c, startDeg + dir * d, r));
    out.push_back(Boundary(c, startDeg + dir * sweepDeg, r));
    return out;
}

} // namespace

std::vector<glm::vec2> FillPolygon(FillMethod method, int origin, float amount, bool clockwise, const UIRect& r) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f || r.Size().x <= 0 || r.Size().y <= 0) return {};
    const glm::vec2 size = r.Size();
    auto box = [](glm::vec2 a, glm::vec2 b) {
        return std::vector<glm::vec2>{a, {a.x, b.y}, b, {b.x, a.y}};
    };
    // A full linear fill is the box; a full radial one stays a fan about its centre, so a
    // disc filled to the brim is drawn as the disc (the renderer rounds a fan's rim).
    if (amount >= 1.0f && (method == FillMethod::Horizontal || method == FillMethod::Vertical))
        return box(r.min, r.max);
    origin &= 3;
    switch (method) {
    case FillMethod::Horizontal:
        return origin == 1 ? box({r.max.x - size.x * amount, r.min.y}, r.max)
                           : box(r.min, {r.min.x + size.x * amount, r.max.y});
    case FillMethod::Vertical:
        return origin == 1 ? box({r.min.x, r.max.y - size.y * amount}, r.max)
                           : box(r.min, {r.max.x, r.min.y + size.y * amount});
    case FillMethod::Radial90: {
        // About a corner; clockwise starts at the quarter's upper angle.
        const glm::vec2 centers[4] = {r.min, {r.min.x, r.max.y}, r.max, {r.max.x, r.min.y}};
        const float cwStart[4] = {90.0f, 0.0f, -90.0f, 180.0f};
        float start = clockwise ? cwStart[origin] : cwStart[origin] - 90.0f;
        return Radial(centers[origin], start, 90.0f * amount, clockwise, r);
    }
    case FillMethod::Radial180: {
        const glm::vec2 centers[4] = {{r.Center().x, r.min.y}, {r.min.x, r.Center().y}, {r.Center().x, r.max.y},
                                      {r.max.x, r.Center().y}};
        const float cwStart[4] = {180.0f, 90.0f, 0.0f, -90.0f};
        float start = clockwise ? cwStart[origin] : cwStart[origin] - 180.0f;
        return Radial(centers[origin], start, 180.0f * amount, clockwise, r);
    }
    case FillMethod::Radial360: {
        const float starts[4] = {-90.0f, 0.0f, 90.0f, 180.0f};   // bottom, right, top, left
        return Radial(r.Center(), starts[origin], 360.0f * amount, clockwise, r);
    }
    }
    return {};
}

} // namespace Engine

#include "app/autoplay/PoseSearch.h"

#include <algorithm>
#include <cmath>

#include "core/util/VectorExtensions.h"
#include "engine/platform/Random.h"

namespace Evade::Autoplay {
namespace {

// A small fixed random source, so a seed gives the same poses on every machine
// (the standard library's distributions are not portable).
class Rng {
public:
    explicit Rng(uint64_t seed) : source_(seed) {}
    /// Uniform in [-1, 1].
    float Signed() {
        const uint32_t bits = static_cast<uint32_t>(source_.NextU64() >> 40);   // 24 bits
        return static_cast<float>(bits) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    Engine::XorShiftSource source_;
};

/// The search's coordinates: two per point, along its plane's axes.
using Coords = std::array<float, 2 * kPointCount>;

PoseOffsets ToOffsets(const PoseProblem& p, const Coords& c) {
    PoseOffsets o{};
    for (int i = 0; i < kPointCount; ++i) o[i] = p.reach[i].u * c[2 * i] + p.reach[i].v * c[2 * i + 1];
    return o;
}

Coords ToCoords(const PoseProblem& p, const PoseOffsets& o) {
    Coords c{};
    for (int i = 0; i < kPointCount; ++i) {
        c[2 * i] = glm::dot(o[i], p.reach[i].u);
        c[2 * i + 1] = glm::dot(o[i], p.reach[i].v);
    }
    return c;
}

/// Keeps point i within its reach.
void Confine(const PoseProblem& p, Coords& c, int i) {
    const float r = std::max(0.0f, p.reach[i].reach);
    const float len = std::hypot(c[2 * i], c[2 * i + 1]);
    if (len > r) {
        const float k = len > 0.0f ? r / len : 0.0f;
        c[2 * i] *= k;
        c[2 * i + 1] *= k;
    }
}

// What the descent lowers: the paths that touch (one red path is as deadly as
// any other, so their number comes first), how deep they cut into the body, and
// a little for the size of the moves, so that of two clearing poses the smaller
// one wins (the solver follows small moves more faithfully).
constexpr float kTouchCost = 1.0f;
constexpr float kMoveCost = 0.002f;

float Cost(const PoseProblem& p, const Coords& c) {
    const PoseAnswer a = Evaluate(p, ToOffsets(p, c));
    float moves = 0.0f;
    for (float x : c) moves += x * x;
    return kTouchCost * static_cast<float>(a.touching) + a.overlap + kMoveCost * moves;
}

void Descend(const PoseProblem& p, Coords& c, float& cost) {
    float largest = 0.0f;
    for (const auto& r : p.reach) largest = std::max(largest, r.reach);
    for (float step = 0.5f * largest; step > 0.004f; step *= 0.5f) {
        bool improved = true;
        for (int sweep = 0; improved && sweep < 8; ++sweep) {
            improved = false;
            for (int k = 0; k < 2 * kPointCount; ++k) {
                if (p.reach[k / 2].reach <= 0.0f) continue;
                for (float sign : {1.0f, -1.0f}) {
                    Coords t = c;
                    t[k] += sign * step;
                    Confine(p, t, k / 2);
                    const float tc = Cost(p, t);
                    if (tc < cost - 1e-6f) {
                        c = t;
                        cost = tc;
                        improved = true;
                        break;
                    }
                }
            }
        }
    }
}

/// The whole body carried one way: the trunk near its reach, the limbs as far as
/// the shoulders go so that none is left behind in a path.
Coords Shift(const PoseProblem& p, float du, float dv) {
    const glm::vec3 dir = p.reach[0].u * du + p.reach[0].v * dv;
    const float trunk = p.reach[static_cast<int>(PosePoint::Head)].reach;
    PoseOffsets o{};
    for (int i = 0; i < kPointCount; ++i) {
        const float want = i == static_cast<int>(PosePoint::Spine) ? p.reach[i].reach : trunk;
        o[i] = dir * std::min(want, p.reach[i].reach);
    }
    Coords c = ToCoords(p, o);
    for (int i = 0; i < kPointCount; ++i) Confine(p, c, i);
    return c;
}

} // namespace

float SegmentDistance(glm::vec3 p0, glm::vec3 p1, glm::vec3 q0, glm::vec3 q1) {
    // The same closest-points distance the game's bullet path test uses.
    return Tolvar::Utils::VectorExtensions::SegmentSegmentDistance(p0, p1, q0, q1);
}

void PlaceSegment(const BodySegment& s, const PoseOffsets& current, const PoseOffsets& offsets, glm::vec3& a,
                  glm::vec3& b) {
    a = s.a;
    b = s.b;
    for (int i = 0; i < kPointCount; ++i) {
        const glm::vec3 move = offsets[i] - current[i];
        a += move * s.wa[i];
        b += move * s.wb[i];
    }
}

PoseOffsets Followed(const PoseProblem& problem, const PoseOffsets& offsets) {
    const LegTether& legs = problem.legs;
    if (!legs.on) return offsets;
    constexpr int S = static_cast<int>(PosePoint::Spine), RF = static_cast<int>(PosePoint::RightFoot),
                  LF = static_cast<int>(PosePoint::LeftFoot);
    const glm::vec3 feet = (legs.rightFoot + offsets[RF] + legs.leftFoot + offsets[LF]) * 0.5f;
    const glm::vec3 body = legs.body + offsets[S];
    const float d = glm::length(body - feet);
    PoseOffsets followed = offsets;
    if (d > legs.length && d > 0.0f) followed[S] = feet + (body - feet) * (legs.length / d) - legs.body;
    return followed;
}

PoseAnswer Evaluate(const PoseProblem& problem, const PoseOffsets& offsets) {
    PoseAnswer answer;
    answer.offsets = offsets;
    const PoseOffsets from = Followed(problem, problem.current), to = Followed(problem, offsets);
    std::vector<std::pair<glm::vec3, glm::vec3>> placed;
    placed.reserve(problem.body.size());
    for (const BodySegment& s : problem.body) {
        glm::vec3 a, b;
        PlaceSegment(s, from, to, a, b);
        placed.emplace_back(a, b);
    }
    for (const BulletSweep& bullet : problem.bullets) {
        const glm::vec3 end = bullet.origin + bullet.direction * bullet.length;
        bool touches = false;
        for (size_t i = 0; i < placed.size(); ++i) {
            const float clearance = bullet.radius + problem.body[i].radius + problem.margin;
            const float d = SegmentDistance(placed[i].first, placed[i].second, bullet.origin, end);
            if (d < clearance) {
                answer.overlap += clearance - d;
                touches = true;
            }
        }
        answer.touching += touches;
    }
    return answer;
}

PoseAnswer SearchPose(const PoseProblem& problem, uint64_t seed, int restarts) {
    Rng rng(seed);
    std::vector<Coords> starts;
    Coords here = ToCoords(problem, problem.current);
    for (int i = 0; i < kPointCount; ++i) Confine(problem, here, i);
    starts.push_back(here);
    starts.push_back(Coords{});
    const float d = 0.7071f;
    const float dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {d, d}, {d, -d}, {-d, d}, {-d, -d}};
    for (const auto& dir : dirs) starts.push_back(Shift(problem, dir[0], dir[1]));
    for (int r = 0; r < restarts; ++r) {
        Coords c{};
        for (int i = 0; i < kPointCount; ++i) {
            c[2 * i] = rng.Signed() * problem.reach[i].reach;
            c[2 * i + 1] = rng.Signed() * problem.reach[i].reach;
            Confine(problem, c, i);
        }
        starts.push_back(c);
    }

    PoseAnswer best;
    float bestCost = 0.0f;
    bool have = false;
    for (Coords c : starts) {
        float cost = Cost(problem, c);
        Descend(problem, c, cost);
        const PoseAnswer a = Evaluate(problem, ToOffsets(problem, c));
        // Fewest paths touching first, then the shallowest cut, then the smallest moves.
        const bool better = !have || a.touching < best.touching || (a.touching == best.touching && cost < bestCost);
        if (better) {
            best = a;
            bestCost = cost;
            have = true;
        }
        if (best.clear()) break;
    }
    return best;
}

} // namespace Evade::Autoplay

#pragma once
// The dodge pose search: given the paths the bullets in flight will sweep and a
// model of how the body's parts follow the six control points, finds offsets of
// the points (each within its reach, in the plane a drag moves it in) that keep
// every part off every path, all six considered together.
//
// The body model is linear: each part is a capsule whose two ends move by a
// weighted sum of the points' offsets from the pose the model was read in. That
// is how the full-body solver carries the bones to a first approximation (the
// trunk with the body point, chest and head with the shoulders' point, a limb's
// far end with its own point and its middle half way), and it is only a guide:
// the bot tries the pose found, reads the real body again and searches anew from
// there, so the model is re-linearised where the body actually is.
//
// Plain structs in, a pose out: no scene, no engine, so the same search serves
// the bot and the level generator's proof, and tests feed it by hand.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace Evade::Autoplay {

/// The control points in the order the search uses: head (the shoulders), spine
/// (the body), right hand, left hand, right foot, left foot.
inline constexpr int kPointCount = 6;
enum class PosePoint { Head, Spine, RightHand, LeftHand, RightFoot, LeftFoot };

using PointWeights = std::array<float, kPointCount>;
using PoseOffsets = std::array<glm::vec3, kPointCount>;

/// A part of the body as a capsule: the segment a–b swept by `radius`.
struct BodySegment {
    glm::vec3 a{0.0f}, b{0.0f};   ///< the ends where the model was read
    float radius = 0.05f;
    PointWeights wa{}, wb{};      ///< how much each point's offset moves each end
    int part = -1;                ///< the caller's tag (e.g. which bone), unused by the search
};

/// What a bullet will sweep: a sphere of `radius` from `origin` along `direction` (unit) for `length`.
struct BulletSweep {
    glm::vec3 origin{0.0f}, direction{0.0f, 0.0f, 1.0f};
    float length = 100.0f;
    float radius = 0.05f;
};

/// Where a point may go: offsets in the plane of the unit axes u and v, at most `reach` from its start.
struct PointReach {
    glm::vec3 u{1.0f, 0.0f, 0.0f}, v{0.0f, 1.0f, 0.0f};
    float reach = 0.0f;
};

/// The legs do not stretch: however far the body point is dragged, the pelvis
/// (and all the body point carries) stays within `length` of the feet's middle,
/// so a body dragged sideways also sinks. Positions are the points' starts.
struct LegTether {
    bool on = false;
    glm::vec3 body{0.0f};                 ///< where the body point started
    glm::vec3 rightFoot{0.0f}, leftFoot{0.0f};   ///< where the foot points started
    float length = 0.0f;
};

struct PoseProblem {
    std::vector<BodySegment> body;
    std::vector<BulletSweep> bullets;
    std::array<PointReach, kPointCount> reach{};
    /// The offsets the model was read at (the body's segments stand where this pose put them).
    PoseOffsets current{};
    /// Extra clearance asked of every path, for what the linear model does not know.
    float margin = 0.03f;
    LegTether legs;
};

struct PoseAnswer {
    PoseOffsets offsets{};   ///< from each point's start, within its reach
    /// How deep the paths still cut into the body model (0: every path clears with the margin).
    float overlap = 0.0f;
    int touching = 0;        ///< paths that still touch a part
    bool clear() const { return touching == 0; }
};

/// The distance between the segments p0–p1 and q0–q1.
float SegmentDistance(glm::vec3 p0, glm::vec3 p1, glm::vec3 q0, glm::vec3 q1);

/// Where a segment's ends stand for these offsets.
void PlaceSegment(const BodySegment& s, const PoseOffsets& current, const PoseOffsets& offsets, glm::vec3& a,
                  glm::vec3& b);

/// The offsets as the body follows them: the body point's shortened where the legs would have to stretch.
PoseOffsets Followed(const PoseProblem& problem, const PoseOffsets& offsets);

/// How many paths touch the modelled body in this pose, and how deep in all.
PoseAnswer Evaluate(const PoseProblem& problem, const PoseOffsets& offsets);

/// The search: structured starting poses (where the body stands, the whole body to
/// either side of the paths, up and down) and seeded random ones, each improved
/// by coordinate descent over the twelve drag coordinates with shrinking steps.
/// The first pose that clears every path with the margin wins; else the one that
/// cuts least. The same problem and seed give the same answer.
PoseAnswer SearchPose(const PoseProblem& problem, uint64_t seed, int restarts = 24);

} // namespace Evade::Autoplay

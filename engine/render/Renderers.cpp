/*
 * Holds the data side of what is drawn: where meshes sit, the points of lines and trails, and how
 * a line is cut into dashes. Each component adds itself to its type's InstanceList when built and
 * leaves it when destroyed. Trails also start RenderEffects, whose pass calls their Advance; the
 * others change only when code sets them.
 */
#include "engine/render/Renderers.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/InstanceList.h"
#include "engine/platform/NameTables.h"
#include "engine/render/RenderEffects.h"

namespace Engine {

namespace {
bool Shows(const Behaviour* b) {
    return b->isActiveAndEnabled() && !b->gameObject()->IsPrototype();
}
constexpr const char* kLightTypes[] = {"Directional", "Point"};
} // namespace

// --- Mesh renderer ----------------------------------------------------------------------

MeshRenderer::MeshRenderer() { InstanceList<MeshRenderer>::Add(this); }
// The list hands out plain pointers, so a component has to leave it before its memory goes.
MeshRenderer::~MeshRenderer() { InstanceList<MeshRenderer>::Remove(this); }

std::shared_ptr<const MeshData> MeshRenderer::Mesh() const { return customMesh ? customMesh : GetPrimitiveMesh(mesh); }

// Applied from right to left: scale, rotation, offset, then the object's own transform. With scale
// 2 and offset (0, 1, 0), the mesh point (0, 0.5, 0) lands at (0, 2, 0) on the object.
glm::mat4 MeshRenderer::MeshToWorld() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), meshOffset) * glm::mat4_cast(meshRotation) *
                      glm::scale(glm::mat4(1.0f), meshScale);
    return transform()->localToWorldMatrix() * local;
}

bool MeshRenderer::IsVisible() const { return Shows(this) && Mesh() != nullptr; }

// Boxes the eight transformed corners of the mesh's bounds, not its vertices, so the result can be
// loose: a sphere of radius 0.5 turned 45 degrees about Y reaches 0.71 along X and Z.
void MeshRenderer::WorldBounds(glm::vec3& min, glm::vec3& max) const {
    auto m = Mesh();
    glm::mat4 w = MeshToWorld();
    min = glm::vec3(1e30f);
    max = glm::vec3(-1e30f);
    if (!m) {
        // With no mesh the box shrinks to one point, the mesh origin in the world, rather than
        // staying inside out.
        min = max = glm::vec3(w[3]);
        return;
    }
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the sides: i = 5 takes the maximum x, minimum y and maximum z.
        glm::vec3 c((i & 1) ? m->boundsMax.x : m->boundsMin.x, (i & 2) ? m->boundsMax.y : m->boundsMin.y,
                    (i & 4) ? m->boundsMax.z : m->boundsMin.z);
        glm::vec3 p(w * glm::vec4(c, 1.0f));
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
}

// --- Line renderer ------------------------------------------------------------------------

LineRenderer::LineRenderer() { InstanceList<LineRenderer>::Add(this); }
LineRenderer::~LineRenderer() { InstanceList<LineRenderer>::Remove(this); }

void LineRenderer::SetPositionCount(int count) { positions.resize(static_cast<size_t>(std::max(count, 0)), glm::vec3(0.0f)); }

// Grows the line when needed, with the gap filled by zeros: index 3 on an empty line makes four
// points. Negative indices are ignored.
void LineRenderer::SetPosition(int index, const glm::vec3& p) {
    if (index < 0) return;
    if (static_cast<size_t>(index) >= positions.size()) positions.resize(static_cast<size_t>(index) + 1, glm::vec3(0.0f));
    positions[static_cast<size_t>(index)] = p;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && static_cast<size_t>(index) < positions.size() ? positions[static_cast<size_t>(index)] : glm::vec3(0.0f);
}

std::vector<glm::vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions;
    std::vector<glm::vec3> out;
    out.reserve(positions.size());
    for (const glm::vec3& p : positions) out.push_back(transform()->TransformPoint(p));
    return out;
}

bool LineRenderer::IsVisible() const { return Shows(this) && positions.size() >= 2; }

// --- Trail renderer ------------------------------------------------------------------------

TrailRenderer::TrailRenderer() {
    InstanceList<TrailRenderer>::Add(this);
    RenderEffects::Get();   // makes sure the effects pass runs
}
TrailRenderer::~TrailRenderer() { InstanceList<TrailRenderer>::Remove(this); }

// Points are appended, so they run from oldest to newest and back() is the latest. Ageing comes
// before adding, so a new point starts its life at 0.
void TrailRenderer::Advance(float dt) {
    for (Point& p : points_) p.age += dt;
    points_.erase(std::remove_if(points_.begin(), points_.end(), [this](const Point& p) { return p.age > time; }),
                  points_.end());
    // A trail that has stopped emitting still ages above, so it fades out instead of hanging in
    // the air.
    if (!emitting) return;
    glm::vec3 here = transform()->position();
    // Measured from the last point kept, not from the last frame, so slow movement adds up: 0.02 a
    // frame against 0.05 leaves a point on each third frame.
    if (points_.empty() || glm::length(here - points_.back().position) >= minVertexDistance) points_.push_back({here, 0.0f});
}

bool TrailRenderer::IsVisible() const { return Shows(this) && points_.size() >= 2; }

// --- Light ----------------------------------------------------------------------------------

Light::Light() { InstanceList<Light>::Add(this); }
Light::~Light() { InstanceList<Light>::Remove(this); }

const char* LightTypeName(LightType t) { return NameIn(kLightTypes, t); }
bool LightTypeFromName(std::string_view name, LightType& out) { return ValueIn(kLightTypes, name, out); }

// Walks the segments with one dash pattern running on through the corners. Dash 3 and gap 2 on a
// straight line of 10 give 0-3 and 5-8; a dash that meets a corner is cut into two pieces there.
std::vector<std::pair<glm::vec3, glm::vec3>> DashPieces(const std::vector<glm::vec3>& points, float dash, float gap) {
    std::vector<std::pair<glm::vec3, glm::vec3>> pieces;
    // Written as negated comparisons so that NaN also counts as solid. A gap of 0 does not: the
    // line is still cut into dashes, end to end.
    const bool solid = !(dash > 0.0f) || !std::isfinite(dash) || !(gap >= 0.0f) || !std::isfinite(gap);
    // In doubles, and every step at least a millionth of the pattern: a float's rounding
    // of the phase near a dash's end would otherwise stall the walk along a long line.
    const double d = dash, period = static_cast<double>(dash) + (solid ? 0.0 : gap), least = period * 1e-6;
    constexpr size_t kMostPieces = 4096;   // a line a thousand dashes long is noise on any screen
    double along = 0.0;   // where in the dash-and-gap pattern the current segment starts
    for (size_t i = 1; i < points.size() && pieces.size() < kMostPieces; ++i) {
        const glm::vec3 a = points[i - 1], b = points[i];
        const double length = glm::length(b - a);
        if (solid) {
            pieces.emplace_back(a, b);
            continue;
        }
        // Repeated points have no direction to divide out and use up none of the pattern.
        if (!(length > 0.0)) continue;
        const glm::vec3 dir = (b - a) / static_cast<float>(length);
        double t = 0.0;
        while (t < length && pieces.size() < kMostPieces) {
            // The place in the pattern: below d is inside a dash, the rest is gap. A segment can
            // begin partway through either.
            const double phase = std::fmod(along + t, period);
            if (phase < d) {
                const double end = std::min(length, t + std::max(d - phase, least));
                pieces.emplace_back(a + dir * static_cast<float>(t), a + dir * static_cast<float>(end));
                t = end;
            } else {
                t += std::max(period - phase, least);
            }
        }
        // Carries the phase to the next segment: after a segment of 4 with period 5 it starts at
        // 4, in the gap, and the next dash begins 1 further on.
        along = std::fmod(along + length, period);
    }
    return pieces;
}

} // namespace Engine

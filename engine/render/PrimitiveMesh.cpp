/*
 * Builds the engine's primitive shapes as triangle lists with normals and hands them out as
 * shared, read-only meshes. Flat faces come from AddQuad and round ones from Revolve, which sweeps
 * a profile of rings about Y, while AddDisc closes the open ends. GetPrimitiveMesh runs the
 * builder for a type on its first request, computes the bounds and keeps the result in a static
 * cache, so later requests get the same object.
 */
#include "engine/render/PrimitiveMesh.h"

#include <array>
#include <cmath>

#include "engine/platform/NameTables.h"

namespace Engine {

namespace {

constexpr const char* kNames[] = {"None", "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad", "Cone"};
constexpr float kPi = 3.14159265358979323846f;

// Adds four new vertices per call, even where faces meet, so each face keeps its own flat normal:
// a box ends up with 24 vertices and 36 indices. The corners must go round the edge in order,
// since the quad is split along a-c into the triangles a b c and a c d.
void AddQuad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    auto base = static_cast<uint32_t>(m.positions.size());
    for (glm::vec3 p : {a, b, c, d}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    // Each face: corners counter-clockwise seen from outside.
    AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    return m;
}

// A surface of revolution about Y from a profile of (radius, y, normal) rings.
struct Ring {
    float radius, y;
    glm::vec2 normal;   // (outward, up)
};
// Expects the rings from bottom to top. Each ring gets segments + 1 vertices, the last lying on
// the first, so 24 segments make a stride of 25, and two rings give 50 vertices and 144 indices.
MeshData Revolve(const std::vector<Ring>& rings, int segments) {
    MeshData m;
    for (const Ring& r : rings)
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float c = std::cos(a), sn = std::sin(a);
            m.positions.emplace_back(r.radius * c, r.y, r.radius * sn);
            m.normals.push_back(glm::normalize(glm::vec3(r.normal.x * c, r.normal.y, r.normal.x * sn)));
        }
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t i = 0; i + 1 < rings.size(); ++i)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = i * stride + s, b = a + 1, c = a + stride, d = c + 1;
            // Rings go upwards and angles turn from +X towards +Z: this order faces out.
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

// The rim has vertices of its own instead of borrowing the side's, because a cap's normal points
// straight up or down; shared ones would shade the edge as if it were rounded.
void AddDisc(MeshData& m, float y, float radius, bool up, int segments) {
    auto center = static_cast<uint32_t>(m.positions.size());
    glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
    m.positions.emplace_back(0, y, 0);
    m.normals.push_back(n);
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.positions.emplace_back(radius * std::cos(a), y, radius * std::sin(a));
        m.normals.push_back(n);
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        uint32_t a = center + 1 + s, b = a + 1;
        // Going from +X to +Z is clockwise seen from above, so the upward disc takes its rim
        // backwards to wind counter-clockwise from outside.
        if (up) m.indices.insert(m.indices.end(), {center, b, a});
        else m.indices.insert(m.indices.end(), {center, a, b});
    }
}

MeshData Sphere(float radius, float yBottomCenter, float yTopCenter, int rings, int segments) {
    // Lower hemisphere about yBottomCenter, upper about yTopCenter (equal for a sphere).
    std::vector<Ring> profile;
    for (int i = 0; i <= rings; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rings);   // 0 bottom pole .. 1 top pole
        float phi = -kPi / 2 + kPi * t;
        glm::vec2 n(std::cos(phi), std::sin(phi));
        // With 16 rings this is i = 8. A capsule needs an even ring count: with an odd one no step
        // lands on the equator, and the straight wall falls short of the full radius.
        if (2 * i == rings && yTopCenter != yBottomCenter) {
            // The capsule's straight middle: the equator twice, at both centres.
            profile.push_back({radius, yBottomCenter, n});
            profile.push_back({radius, yTopCenter, n});
            continue;
        }
        float y = std::sin(phi) * radius + (2 * i < rings ? yBottomCenter : yTopCenter);
        profile.push_back({std::cos(phi) * radius, y, n});
    }
    return Revolve(profile, segments);
}

MeshData Cylinder() {
    MeshData m = Revolve({{0.5f, -1.0f, {1, 0}}, {0.5f, 1.0f, {1, 0}}}, 24);
    AddDisc(m, 1.0f, 0.5f, true, 24);
    AddDisc(m, -1.0f, 0.5f, false, 24);
    return m;
}

MeshData Cone() {
    // The normal leans up by the angle that makes it perpendicular to the side: about 26.6 degrees
    // for a radius of 0.5 over a height of 1, or (0.89, 0.45) as (outward, up).
    const float slope = std::atan2(0.5f, 1.0f);
    MeshData m = Revolve({{0.5f, 0.0f, {std::cos(slope), std::sin(slope)}}, {0.0f, 1.0f, {std::cos(slope), std::sin(slope)}}}, 24);
    AddDisc(m, 0.0f, 0.5f, false, 24);
    return m;
}

} // namespace

const char* PrimitiveTypeName(PrimitiveType type) { return NameIn(kNames, type); }

bool PrimitiveTypeFromName(std::string_view name, PrimitiveType& out) { return ValueIn(kNames, name, out); }

void MeshData::ComputeBounds() {
    if (positions.empty()) {
        boundsMin = boundsMax = glm::vec3(0.0f);
        return;
    }
    // Starts from a real point, not from zero, so a mesh lying away from the origin doesn't get
    // the origin in its box.
    boundsMin = boundsMax = positions[0];
    for (const glm::vec3& p : positions) {
        boundsMin = glm::min(boundsMin, p);
        boundsMax = glm::max(boundsMax, p);
    }
}

std::shared_ptr<const MeshData> GetPrimitiveMesh(PrimitiveType type) {
    // One slot per entry in kNames, so a new primitive needs its name there as well or the range
    // check below returns null for it.
    static std::array<std::shared_ptr<const MeshData>, std::size(kNames)> cache;
    auto i = static_cast<size_t>(type);
    if (type == PrimitiveType::None || i >= cache.size()) return nullptr;
    if (!cache[i]) {
        MeshData m;
        switch (type) {
        case PrimitiveType::Box: m = Box(); break;
        case PrimitiveType::Sphere: m = Sphere(0.5f, 0.0f, 0.0f, 16, 24); break;
        case PrimitiveType::Capsule: m = Sphere(0.5f, -0.5f, 0.5f, 16, 24); break;
        case PrimitiveType::Cylinder: m = Cylinder(); break;
        case PrimitiveType::Plane: AddQuad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0}); break;
        case PrimitiveType::Quad:
            AddQuad(m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
            break;
        case PrimitiveType::Cone: m = Cone(); break;
        case PrimitiveType::None: break;
        }
        // Has to come before the move: the cached mesh is const and its bounds can't be filled in
        // later.
        m.ComputeBounds();
        cache[i] = std::make_shared<const MeshData>(std::move(m));
    }
    return cache[i];
}

} // namespace Engine

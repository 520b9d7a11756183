#pragma once
// Built-in meshes, in the sizes scenes are written for: a unit box, a sphere of
// diameter 1, a capsule and a cylinder 2 tall with radius 0.5 (along Y), a
// 10 x 10 plane facing +Y, a unit quad facing -Z, and a cone 1 tall (base at 0).
// Triangles wind counter-clockwise seen from outside (right-handed).
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace Engine {

enum class PrimitiveType { None, Box, Sphere, Capsule, Cylinder, Plane, Quad, Cone };
const char* PrimitiveTypeName(PrimitiveType type);
bool PrimitiveTypeFromName(std::string_view name, PrimitiveType& out);

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<uint32_t> indices;   // triangles
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    void ComputeBounds();
};

/// The shared mesh of a primitive (made once); null for None.
std::shared_ptr<const MeshData> GetPrimitiveMesh(PrimitiveType type);

} // namespace Engine

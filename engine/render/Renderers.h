#pragma once
// What the scene shows: meshes with a material colour, lines (the bullets' aim
// lines), trails behind moving things, and lights. Plain data for a renderer;
// nothing here draws. A renderer shows while it is enabled and its object is
// active (`enabled` is the visible flag); the object's layer picks the cameras.
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/render/PrimitiveMesh.h"

namespace Engine {

struct Material {
    Color color = Color::White();
    /// Added on top of the lit colour (glowing parts).
    Color emission = Color::Black();
    /// Shown at its colour regardless of the lights.
    bool unlit = false;
    bool operator==(const Material&) const = default;
};

class MeshRenderer final : public Behaviour {
public:
    MeshRenderer();
    ~MeshRenderer() override;
    const char* TypeName() const override { return "MeshRenderer"; }

    PrimitiveType mesh = PrimitiveType::Box;
    /// Used instead of the primitive when set (pieces of a broken prop).
    std::shared_ptr<const MeshData> customMesh;
    Material material;
    /// Where the mesh sits on its object, so one bone can carry a limb shape
    /// without its children being scaled.
    glm::vec3 meshOffset{0.0f};
    glm::quat meshRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 meshScale{1.0f};

    std::shared_ptr<const MeshData> Mesh() const;
    glm::mat4 MeshToWorld() const;
    /// Enabled, active, in the world and with a mesh.
    bool IsVisible() const;
    /// World-space box around the mesh.
    void WorldBounds(glm::vec3& min, glm::vec3& max) const;
};

/// A strip through points, `startWidth` wide at the first and `endWidth` at the
/// last, coloured from `startColor` to `endColor`. Always faces the camera.
class LineRenderer final : public Behaviour {
public:
    LineRenderer();
    ~LineRenderer() override;
    const char* TypeName() const override { return "LineRenderer"; }

    std::vector<glm::vec3> positions;
    /// Points are world positions (else local to the object).
    bool useWorldSpace = true;
    float startWidth = 0.05f;
    float endWidth = 0.05f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    /// Above 0 the line is drawn as dashes this long with `gapLength` between them,
    /// a look that tells lines apart by shape where colours are hard to tell.
    float dashLength = 0.0f;
    float gapLength = 0.0f;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int count);
    void SetPosition(int index, const glm::vec3& p);
    glm::vec3 GetPosition(int index) const;
    std::vector<glm::vec3> WorldPositions() const;
    bool IsVisible() const;
};

/// The dashes of a polyline, each a (start, end) pair along it: `dash` long with
/// `gap` between them, from its first point. A dash of 0 or less is the whole line, one pair per segment.
std::vector<std::pair<glm::vec3, glm::vec3>> DashPieces(const std::vector<glm::vec3>& points, float dash, float gap);

/// Points left behind by a moving object; each lives `time` seconds.
class TrailRenderer final : public Behaviour {
public:
    TrailRenderer();
    ~TrailRenderer() override;
    const char* TypeName() const override { return "TrailRenderer"; }

    float time = 0.3f;
    float startWidth = 0.08f;
    float endWidth = 0.0f;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.05f;
    bool emitting = true;

    struct Point {
        glm::vec3 position;
        float age;
    };
    const std::vector<Point>& points() const { return points_; }
    void Clear() { points_.clear(); }
    /// Ages the points and adds one where the object is now (the effects pass calls this).
    void Advance(float deltaTime);
    bool IsVisible() const;

protected:
    void OnDisable() override { points_.clear(); }

private:
    std::vector<Point> points_;
};

enum class LightType { Directional, Point };
const char* LightTypeName(LightType type);
bool LightTypeFromName(std::string_view name, LightType& out);

/// A directional light shines along its object's forward (+Z).
class Light final : public Behaviour {
public:
    Light();
    ~Light() override;
    const char* TypeName() const override { return "Light"; }

    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;   // point lights
};

} // namespace Engine

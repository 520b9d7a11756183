#pragma once
// A small 3D viewport in the interface: the meshes under this object (a hat, a
// weapon, a character) drawn into its rectangle, framed to fit and seen from
// `yaw` and `pitch`. The models are pictures, not things in the level: Adopt()
// puts them on the UI layer, which the world's camera never draws, switches
// their colliders off and holds their bodies still. The renderer draws the framed models into a
// texture of the rectangle's size and places it in the interface in draw order,
// so overlays above it (a lock, a price) cover it as they would an image.
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/RenderView.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class MeshRenderer;

class ModelImage final : public Graphic {
public:
    ModelImage() { raycastTarget = false; }
    const char* TypeName() const override { return "ModelImage"; }

    /// The layer of the models: the world's camera leaves it out.
    static constexpr int kLayer = 5;

    /// Degrees: turned about up from facing the viewer, then tilted down toward them.
    float yaw = 0.0f;
    float pitch = 0.0f;
    /// Share of the rectangle's shorter side kept empty around the model.
    float padding = 0.08f;

    /// Everything under this object onto the UI layer, colliders off, bodies still.
    /// Runs when the object starts; call it again after a model is added.
    void Adopt();
    /// The visible mesh renderers under this object, in hierarchy order.
    std::vector<MeshRenderer*> Meshes() const;
    /// The models' box in world space; false when nothing shows.
    bool Bounds(glm::vec3& min, glm::vec3& max) const;
    /// An orthographic view that frames the models in a rectangle of `aspect`
    /// (width / height), the models' centre in its middle; false when nothing shows.
    bool Framing(float aspect, CameraView& out) const;

protected:
    void Start() override { Adopt(); }
};

} // namespace Engine

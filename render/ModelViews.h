#pragma once
// The interface's 3D viewports (ModelImage): each is drawn into a texture of its
// rectangle's size before the frame, and the interface places that texture in
// its draw order. Textures are kept per viewport while it is drawn and dropped
// the first frame it is not.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/UISystem.h"
#include "render/Gl.h"

namespace Render {

class SceneRenderer;

class ModelViews {
public:
    ModelViews() = default;
    ~ModelViews();
    ModelViews(const ModelViews&) = delete;
    ModelViews& operator=(const ModelViews&) = delete;

    /// Draws every model command of `commands`; the bound framebuffer is bound again after.
    void Render(SceneRenderer& scene, const std::vector<Engine::UIDrawCommand>& commands);
    /// The texture drawn for a command's source this frame; 0 when none.
    GLuint Texture(const Engine::Graphic* source) const;
    void Shutdown();

    /// Pixels drawn per screen pixel (smooths the edges when the texture is placed).
    static constexpr int kSupersample = 2;
    /// The longest side of a viewport's texture.
    static constexpr int kMaxSide = 1024;

private:
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        glm::ivec2 size{0};
        bool drawn = false;
    };
    bool Make(Target& t, glm::ivec2 size);
    static void Free(Target& t);
    std::unordered_map<const Engine::Graphic*, Target> targets_;
};

} // namespace Render

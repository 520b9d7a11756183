#pragma once
// Draws the world as the main camera sees it: mesh renderers lit by the scene's
// lights (a directional light whose shadow map gives every opaque shape a soft
// shadow, up to four point lights, over a sky/ground hemisphere so shapes read
// well, and a faint rim on the silhouettes), then lines, trails and particles as
// camera-facing strips and squares, with the scene's fog. The same code runs on
// desktop OpenGL 3.3 and OpenGL ES 3.0 (see Gl.h).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderView.h"
#include "render/Gl.h"

namespace Engine {
class MeshRenderer;
}

namespace Render {

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Shadows of the key light (off: the look before shadows, for comparisons).
    bool shadows = true;
    /// How much sky light the silhouettes catch (0: none).
    float rimStrength = 0.35f;

    /// Needs a current GL 3.3 or GLES 3.0 context. False with the reason.
    bool Init(std::string* error);
    void Shutdown();

    /// Clears the bound framebuffer (`size` pixels) and draws the scene into it.
    void Draw(const Engine::CameraView& view, glm::ivec2 size);

    /// Draws only `meshes` (a model in an interface viewport) into the bound
    /// framebuffer: cleared to the view's background (alpha kept), lit by the
    /// scene's key light and sky, without shadows, point lights, fog or effects.
    void DrawModels(const Engine::CameraView& view, glm::ivec2 size, const std::vector<Engine::MeshRenderer*>& meshes);

    struct Stats {
        int meshes = 0;
        int lines = 0;
        int particles = 0;
    };
    const Stats& LastStats() const { return stats_; }

private:
    struct GpuMesh {
        std::shared_ptr<const Engine::MeshData> data;   // kept alive while uploaded
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    struct EffectVertex {
        glm::vec3 position;
        glm::vec4 color;
    };
    GpuMesh& Upload(const std::shared_ptr<const Engine::MeshData>& mesh);
    // Where the mesh program takes one mesh's transform and material.
    struct MeshUniforms {
        GLint model, normal, color, emission, unlit;
    };
    static MeshUniforms MeshUniformsOf(GLuint program);
    void DrawMesh(Engine::MeshRenderer& r, const MeshUniforms& u, const glm::vec4& color);
    void AddStrip(const std::vector<glm::vec3>& points, const std::vector<float>& widths,
                  const std::vector<glm::vec4>& colors, const glm::vec3& eye);
    bool CreateShadowMap(std::string* error);
    glm::mat4 ShadowViewProj(const Engine::CameraView& view, const glm::vec3& lightDir) const;
    void DrawShadowMap(const std::vector<Engine::MeshRenderer*>& casters, const glm::mat4& lightViewProj);
    void SetCommonUniforms(GLuint program, const Engine::CameraView& view, const glm::mat4& viewProj);

    bool ready_ = false;
    static constexpr int kShadowMapSize = 1024;
    static constexpr float kShadowRadius = 14.0f;   // half the light box's width, metres
    static constexpr float kShadowDepth = 60.0f;    // half its depth along the light
    GLuint meshProgram_ = 0, effectProgram_ = 0, depthProgram_ = 0;
    GLuint shadowFbo_ = 0, shadowTexture_ = 0;
    GLuint effectVao_ = 0, effectVbo_ = 0;
    std::unordered_map<const Engine::MeshData*, GpuMesh> meshes_;
    std::vector<EffectVertex> effects_;
    Stats stats_;
};

} // namespace Render

/*
 * Draws the camera's view in forward passes on OpenGL. Draw sorts the visible mesh renderers into
 * opaque, transparent and shadow-casting lists, picks the lights, renders the casters into a depth
 * map, then clears the target and draws opaque meshes, transparent ones and one batch of effect
 * triangles. DrawModels reuses the same mesh program and mesh cache for a given list of models,
 * with lighting of its own. Upload copies a mesh to the GPU the first time a pass needs it, and
 * the copy stays until Shutdown. Init has to succeed first with a context current; until then the
 * two draw calls only clear their target.
 */
#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/InstanceList.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"

namespace Render {

using namespace Engine;

namespace {

// The world position is worked out once and feeds lighting, shadow lookup and projection alike, so
// uShadowMatrix must take world space, not model space. The normal is left unnormalised because
// interpolation changes its length anyway; the fragment shader normalises it. Locations 0 and 1
// must match the attributes set in Upload.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vShadow;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vShadow = uShadowMatrix * w;
    gl_Position = uViewProj * w;
}
)";

// Lighting for readability over realism, the look of a bright phone game: a
// hemisphere ambient from the sky and ground colours by the normal's height, a
// wrapped directional term that the shadow map darkens (softly: four filtered
// taps), a faint rim of sky light on the silhouettes so characters stand off
// the ground, point lights, emission, then fog.
const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vShadow;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uUnlit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uRim;
uniform int uShadowOn;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
uniform vec3 uEye;
uniform int uFogMode;
uniform vec3 uFogParams;
uniform vec3 uFogColor;
out vec4 fragColor;
float FogVisibility(float d) {
    if (uFogMode == 1) return clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
    if (uFogMode == 2) return clamp(exp(-uFogParams.z * d), 0.0, 1.0);
    if (uFogMode == 3) return clamp(exp(-(uFogParams.z * d) * (uFogParams.z * d)), 0.0, 1.0);
    return 1.0;
}
float Lit(vec3 n) {
    if (uShadowOn == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Slope-scaled bias: grazing faces need more to stay clear of their own depth.
    float bias = uShadowTexel * (1.0 + 2.0 * (1.0 - abs(dot(n, uLightDir))));
    // Four filtered taps a texel and a half apart: sixteen depth tests, a soft edge.
    float o = uShadowTexel * 0.75;
    float sum = texture(uShadowMap, vec3(p.xy + vec2(-o, -o), p.z - bias)) +
                texture(uShadowMap, vec3(p.xy + vec2(o, -o), p.z - bias)) +
                texture(uShadowMap, vec3(p.xy + vec2(-o, o), p.z - bias)) +
                texture(uShadowMap, vec3(p.xy + vec2(o, o), p.z - bias));
    return sum * 0.25;
}
void main() {
    vec3 c = uColor.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        vec3 toEye = normalize(uEye - vWorld);
        vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
        float d = dot(n, -uLightDir);
        float diffuse = max(d, 0.0) * 0.85 * Lit(n) + max(d * 0.5 + 0.5, 0.0) * 0.15;
        vec3 light = ambient + uLightColor * diffuse;
        for (int i = 0; i < uPointCount; ++i) {
            vec3 to = uPointPos[i].xyz - vWorld;
            float dist = length(to);
            float fall = clamp(1.0 - dist / max(uPointPos[i].w, 1e-3), 0.0, 1.0);
            light += uPointColor[i] * max(dot(n, to / max(dist, 1e-4)), 0.0) * fall * fall;
        }
        float rim = 1.0 - max(dot(n, toEye), 0.0);
        // Only on the upright sides: the ground seen at a glance stays its colour.
        c = c * light + uSky * (uRim * rim * rim * rim * (1.0 - max(n.y, 0.0)));
    }
    c += uEmission;
    c = mix(uFogColor, c, FogVisibility(length(vWorld - uEye)));
    fragColor = vec4(c, uColor.a);
}
)";

// The shadow map's pass: depth only.
const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uLightViewProj;
uniform mat4 uModel;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPos, 1.0)); }
)";

// The colour goes nowhere, since the shadow framebuffer has its draw buffer set to none. The depth
// that matters is written by the rasteriser.
const char* kDepthFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Strips and squares are built on the CPU in world space, so there is no model matrix. Locations 0
// and 1 must match the EffectVertex layout set up in Init.
const char* kEffectVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Effects are unlit and only fogged. Fog changes the colour but not the alpha, so a far particle
// blends as strongly as a near one. FogVisibility is the same function as in the mesh shader and
// the two must change together, or effects and meshes would fade differently. With linear fog from
// 10 to 30, a distance of 20 gives (30 - 20) / 20 = 0.5, half fog colour.
const char* kEffectFs = R"(
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uEye;
uniform int uFogMode;
uniform vec3 uFogParams;
uniform vec3 uFogColor;
out vec4 fragColor;
float FogVisibility(float d) {
    if (uFogMode == 1) return clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
    if (uFogMode == 2) return clamp(exp(-uFogParams.z * d), 0.0, 1.0);
    if (uFogMode == 3) return clamp(exp(-(uFogParams.z * d) * (uFogParams.z * d)), 0.0, 1.0);
    return 1.0;
}
void main() {
    fragColor = vec4(mix(uFogColor, vColor.rgb, FogVisibility(length(vWorld - uEye))), vColor.a);
}
)";

glm::vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
glm::vec4 Rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Tests the object's layer bit in the camera's mask: layer 5 is drawn when bit 5 is set. A layer
// outside 0 to 31 has no bit, so it counts as visible, and the range check comes first to keep the
// shift count valid.
bool OnCamera(const Behaviour* b, const CameraView& view) {
    int layer = b->gameObject()->layer();
    return layer < 0 || layer > 31 || ((view.cullingMask >> layer) & 1u);
}

} // namespace

// After a successful Init the context must still be current here, because Shutdown deletes GL
// objects.
SceneRenderer::~SceneRenderer() { Shutdown(); }

// Calling it again after success does nothing. ready_ is set last, once each program, the shadow
// map and the effect buffer exist, and it is the flag that Draw, DrawModels and Shutdown go by.
bool SceneRenderer::Init(std::string* error) {
    if (ready_) return true;
    meshProgram_ = BuildProgram(kMeshVs, kMeshFs, error);
    if (!meshProgram_) return false;
    effectProgram_ = BuildProgram(kEffectVs, kEffectFs, error);
    if (!effectProgram_) return false;
    depthProgram_ = BuildProgram(kDepthVs, kDepthFs, error);
    if (!depthProgram_) return false;
    if (!CreateShadowMap(error)) return false;
    glGenVertexArrays(1, &effectVao_);
    glGenBuffers(1, &effectVbo_);
    glBindVertexArray(effectVao_);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
    glEnableVertexAttribArray(0);
    // The attribute pointer records the buffer bound at this moment, so effectVbo_ has to be bound
    // before it. Colour starts right after the position, which is why its offset is the size of
    // one vec3; reordering EffectVertex means changing these calls.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), reinterpret_cast<void*>(sizeof(glm::vec3)));
    glBindVertexArray(0);
    ready_ = true;
    return true;
}

// Needs the context current. Clearing ready_ makes a second call harmless, such as the
// destructor's after an explicit Shutdown, and lets Init build everything again.
void SceneRenderer::Shutdown() {
    if (!ready_) return;
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    // Also releases the cache's shared ownership of the MeshData objects.
    meshes_.clear();
    glDeleteVertexArrays(1, &effectVao_);
    glDeleteBuffers(1, &effectVbo_);
    glDeleteProgram(meshProgram_);
    glDeleteProgram(effectProgram_);
    glDeleteProgram(depthProgram_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
    shadowFbo_ = shadowTexture_ = 0;
    ready_ = false;
}

// Makes a depth texture and a framebuffer that has only that texture attached. error may be null.
bool SceneRenderer::CreateShadowMap(std::string* error) {
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // The null pointer only reserves storage; DrawShadowMap clears it before each use.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Filtered comparisons: the hardware blends four depth tests per tap.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison mode is what sampler2DShadow requires: a lookup returns the share of texels whose
    // stored depth is at least the reference, so 1 means lit and 0 means shadowed. With two of
    // four equally weighted texels passing, the result is 0.5.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLint previous = 0;
    // The caller's framebuffer may not be 0, so it is remembered and bound again before the status
    // is judged, which covers the failing path too.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // With no colour attachment, drawing and reading colour must be switched off for the
    // framebuffer to count as complete on desktop GL.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "the shadow map's framebuffer is incomplete (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

// The light's box follows the camera: centred a little ahead of the eye, where
// the track and the characters are, and moved in whole texels so shadow edges
// stay still while the camera glides.
glm::mat4 SceneRenderer::ShadowViewProj(const CameraView& view, const glm::vec3& lightDir) const {
    const glm::vec3 forward = view.rotation * glm::vec3(0, 0, 1);
    // The box centre lies 0.6 * 14 = 8.4 units in front of the eye, as the view looks along +Z.
    glm::vec3 centre = view.position + forward * (kShadowRadius * 0.6f);
    // lookAt crosses the direction with the up vector, which collapses when they are parallel. A
    // light within about 8 degrees of vertical therefore uses Z as up. The test relies on lightDir
    // being normalised.
    const glm::vec3 up = std::abs(lightDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Looking from the origin makes this a pure rotation that depends on the light alone. The
    // texel grid below thus stays fixed in the world while the camera moves.
    glm::mat4 light = glm::lookAt(glm::vec3(0.0f), lightDir, up);
    const float texel = 2.0f * kShadowRadius / static_cast<float>(kShadowMapSize);
    glm::vec4 c = light * glm::vec4(centre, 1.0f);
    // One texel is 28 / 1024 = 0.02734 units. A centre at x = 1.0 lies 36.57 texels along, is
    // floored to 36 and becomes 0.98438. Without the snap, shadow edges would crawl with each
    // small camera movement.
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // Light space looks down -Z, so the centre's distance is -c.z. For c.z = -8 the planes are -52
    // and 68; a negative near plane is fine in an orthographic box and lets casters between the
    // light and the view be included.
    const glm::mat4 ortho = glm::ortho(c.x - kShadowRadius, c.x + kShadowRadius, c.y - kShadowRadius,
                                       c.y + kShadowRadius, -c.z - kShadowDepth, -c.z + kShadowDepth);
    return ortho * light;
}

// Fills the depth map from the light's side and puts back the caller's framebuffer, but not the
// viewport, culling or depth state. Draw sets those itself afterwards.
void SceneRenderer::DrawShadowMap(const std::vector<MeshRenderer*>& casters, const glm::mat4& lightViewProj) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);   // thin and open shapes cast from either side
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more so on steep faces, so that a surface does
    // not shadow itself. It works together with the bias in the mesh shader; raising either too
    // far detaches shadows from their objects.
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(glGetUniformLocation(depthProgram_, "uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
    const GLint uModel = glGetUniformLocation(depthProgram_, "uModel");
    for (MeshRenderer* r : casters) {
        // Upload unbinds the vertex array when it creates a new one, so the bind has to follow
        // this call.
        GpuMesh& g = Upload(r->Mesh());
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(r->MeshToWorld()));
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// Returns the GPU copy of a mesh, creating it on first use. The cache is keyed by address, and
// each entry shares ownership of its MeshData, so the address cannot be reused by another mesh
// while the entry exists. A changed shape needs a new MeshData object, since a known address is
// never uploaded again.
SceneRenderer::GpuMesh& SceneRenderer::Upload(const std::shared_ptr<const MeshData>& mesh) {
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) return it->second;
    GpuMesh g;
    g.data = mesh;
    std::vector<float> interleaved;
    interleaved.reserve(mesh->positions.size() * 6);
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
        const glm::vec3& p = mesh->positions[i];
        // A vertex without a normal of its own gets one pointing straight up, which keeps the two
        // attributes in step.
        glm::vec3 n = i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0, 1, 0);
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    // The index buffer binding is stored in the vertex array, so this must happen while g.vao is
    // bound; the draw calls then need only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(mesh->indices.size());
    // References into an unordered_map survive later insertions, so the returned one stays valid
    // until Shutdown clears the map.
    return meshes_.emplace(mesh.get(), std::move(g)).first->second;
}

// One mesh with the mesh program bound: its transform, its winding and its material.
SceneRenderer::MeshUniforms SceneRenderer::MeshUniformsOf(GLuint program) {
    // The values must stand in the order of MeshUniforms' members. Looking them up once per pass
    // spares five lookups by name for each mesh.
    return {glGetUniformLocation(program, "uModel"), glGetUniformLocation(program, "uNormalMat"),
            glGetUniformLocation(program, "uColor"), glGetUniformLocation(program, "uEmission"),
            glGetUniformLocation(program, "uUnlit")};
}

// The mesh program must be in use already. The colour comes as a parameter, not from the material,
// so that DrawModels can override the alpha.
void SceneRenderer::DrawMesh(MeshRenderer& r, const MeshUniforms& u, const glm::vec4& color) {
    GpuMesh& g = Upload(r.Mesh());
    const glm::mat4 model = r.MeshToWorld();
    const glm::mat3 m3(model);
    // The view mirrors the image (see RenderView.h), so outward faces wind
    // clockwise on the screen; a mirrored object turns that round again.
    glFrontFace(glm::determinant(m3) < 0 ? GL_CCW : GL_CW);
    // The inverse transpose keeps normals at right angles to unevenly scaled surfaces. With x
    // scaled by 2, the normal (1, 1, 0) becomes (0.5, 1, 0), still perpendicular to the stretched
    // edge (2, -1, 0).
    const glm::mat3 normalMat = glm::transpose(glm::inverse(m3));
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(u.normal, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform4fv(u.color, 1, glm::value_ptr(color));
    glUniform3fv(u.emission, 1, glm::value_ptr(Rgb(r.material.emission)));
    glUniform1i(u.unlit, r.material.unlit ? 1 : 0);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
}

// glUniform calls write to the program in use, so the caller must have made this same program
// current.
void SceneRenderer::SetCommonUniforms(GLuint program, const CameraView& view, const glm::mat4& viewProj) {
    const RenderSettings& rs = RenderSettings::Current();
    glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(glGetUniformLocation(program, "uEye"), 1, glm::value_ptr(view.position));
    // These numbers are the cases of FogVisibility in both fragment shaders: 0 is no fog, and 3
    // covers whatever mode is neither linear nor exponential.
    int mode = !rs.fog ? 0 : rs.fogMode == FogMode::Linear ? 1 : rs.fogMode == FogMode::Exponential ? 2 : 3;
    glUniform1i(glGetUniformLocation(program, "uFogMode"), mode);
    glUniform3f(glGetUniformLocation(program, "uFogParams"), rs.fogStartDistance, rs.fogEndDistance, rs.fogDensity);
    glUniform3fv(glGetUniformLocation(program, "uFogColor"), 1, glm::value_ptr(Rgb(rs.fogColor)));
}

// A strip through the points, turned to face the eye, as triangles.
void SceneRenderer::AddStrip(const std::vector<glm::vec3>& p, const std::vector<float>& w,
                             const std::vector<glm::vec4>& c, const glm::vec3& eye) {
    // Widths and colours are read by point index, so both need at least as many entries as there
    // are points. Fewer than two points add nothing.
    const size_t n = p.size();
    if (n < 2) return;
    std::vector<glm::vec3> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point runs from its previous to its next neighbour, which averages
        // the bend; the ends use their single segment. With three points the steps are p1 - p0, p2
        // - p0 and p2 - p1.
        glm::vec3 t = p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0];
        if (glm::length(t) < 1e-6f) t = glm::vec3(0, 0, 1);
        glm::vec3 side = glm::cross(glm::normalize(t), eye - p[i]);
        if (glm::length(side) < 1e-6f) side = glm::vec3(1, 0, 0);
        side = glm::normalize(side) * (w[i] * 0.5f);
        left[i] = p[i] - side;
        right[i] = p[i] + side;
    }
    // Each segment becomes two triangles, so four points give 18 vertices. Neighbouring segments
    // share the same left and right corners, leaving no gap at a bend.
    for (size_t i = 0; i + 1 < n; ++i) {
        effects_.push_back({left[i], c[i]});
        effects_.push_back({right[i], c[i]});
        effects_.push_back({right[i + 1], c[i + 1]});
        effects_.push_back({left[i], c[i]});
        effects_.push_back({right[i + 1], c[i + 1]});
        effects_.push_back({left[i + 1], c[i + 1]});
    }
}

void SceneRenderer::Draw(const CameraView& view, glm::ivec2 size) {
    stats_ = {};
    const RenderSettings& rs = RenderSettings::Current();
    Color bg = view.useSceneBackground ? rs.backgroundColor : view.background;

    // The lower bound of 1 avoids dividing by zero for a target of no height.
    const float aspect = static_cast<float>(size.x) / static_cast<float>(std::max(size.y, 1));
    const glm::mat4 viewProj = ProjectionMatrix(view, aspect) * ViewMatrix(view);

    // --- Meshes -----------------------------------------------------------------------------
    struct Item {
        MeshRenderer* r;
        // Measured from the eye to the object's origin, not to its nearest surface.
        float distance;
    };
    std::vector<Item> opaque, transparent;
    std::vector<MeshRenderer*> casters;
    if (ready_)
        for (MeshRenderer* r : InstanceList<MeshRenderer>::All()) {
            if (!r->gameObject() || !r->IsVisible() || !OnCamera(r, view)) continue;
            float d = glm::length(glm::vec3(r->MeshToWorld()[3]) - view.position);
            const bool see = r->material.color.a < 0.999f;
            (see ? transparent : opaque).push_back({r, d});
            // Glass, glows and flat markers cast nothing.
            if (!see && !r->material.unlit) casters.push_back(r);
        }
    // Transparent meshes write no depth, so the farthest must be blended first. Opaque ones keep
    // list order, as the depth test settles which is in front.
    std::sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });

    // The key light: the first directional light, or one from above and behind the camera's left.
    glm::vec3 lightDir = glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f));
    glm::vec3 lightColor(0.9f, 0.88f, 0.82f);
    std::vector<Light*> points;
    // The first active directional light in the list wins and any further ones are ignored. The
    // defaults above stay in force when there is none.
    bool haveKey = false;
    if (ready_)
        for (Light* l : InstanceList<Light>::All()) {
            if (!l->gameObject() || !l->isActiveAndEnabled() || l->gameObject()->IsPrototype()) continue;
            if (l->type == LightType::Directional && !haveKey) {
                haveKey = true;
                lightDir = glm::normalize(l->transform()->forward());
                lightColor = Rgb(l->color) * l->intensity;
            } else if (l->type == LightType::Point && points.size() < 4) {
                // The limit of four is the size of the point light arrays in the mesh shader.
                // Lights are taken in list order, not by nearness.
                points.push_back(l);
            }
        }
    const glm::mat4 shadowViewProj = ShadowViewProj(view, lightDir);
    // Without casters the depth pass is skipped and the shader is told so, since the map would
    // then hold depths from an earlier frame.
    const bool shadowOn = ready_ && shadows && !casters.empty();
    if (shadowOn) DrawShadowMap(casters, shadowViewProj);

    // Must follow the shadow pass, which leaves its own square viewport set.
    glViewport(0, 0, size.x, size.y);
    // glClear obeys both the scissor box and the depth mask, so both are reset before clearing.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ready_) return;

    glUseProgram(meshProgram_);
    SetCommonUniforms(meshProgram_, view, viewProj);
    glUniform3fv(glGetUniformLocation(meshProgram_, "uLightDir"), 1, glm::value_ptr(lightDir));
    glUniform3fv(glGetUniformLocation(meshProgram_, "uLightColor"), 1, glm::value_ptr(lightColor));
    // The hemisphere: light from above tinted by the sky (the background colour),
    // from below the ambient's darker bounce off the ground.
    const glm::vec3 ambient = Rgb(rs.ambientLight);
    // An ambient of 0.5 under a white background gives 0.45 + 0.12 = 0.57.
    const glm::vec3 sky = ambient * 0.9f + Rgb(bg) * 0.12f;
    glUniform3fv(glGetUniformLocation(meshProgram_, "uSky"), 1, glm::value_ptr(sky));
    glUniform3fv(glGetUniformLocation(meshProgram_, "uGround"), 1, glm::value_ptr(ambient * 0.55f));
    glUniform1f(glGetUniformLocation(meshProgram_, "uRim"), rimStrength);
    glUniform1i(glGetUniformLocation(meshProgram_, "uShadowOn"), shadowOn ? 1 : 0);
    glUniform1f(glGetUniformLocation(meshProgram_, "uShadowTexel"), 1.0f / static_cast<float>(kShadowMapSize));
    // Clip space to the map's [0, 1] is done in the shader.
    glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowViewProj));
    // The sampler takes the unit's number, which must match GL_TEXTURE1 below. Unit 0 is made
    // active again so that later binds do not replace the shadow map.
    glUniform1i(glGetUniformLocation(meshProgram_, "uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(glGetUniformLocation(meshProgram_, "uPointCount"), static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        glm::vec3 pp = points[i]->transform()->position();
        // Array elements are found by name, such as uPointPos[1] for the second light. The
        // position's fourth component carries the range, where the light has faded to zero.
        std::string idx(1, '[');
        idx += std::to_string(i);
        idx += ']';
        glUniform4f(glGetUniformLocation(meshProgram_, ("uPointPos" + idx).c_str()), pp.x, pp.y, pp.z, points[i]->range);
        glm::vec3 pc = Rgb(points[i]->color) * points[i]->intensity;
        glUniform3fv(glGetUniformLocation(meshProgram_, ("uPointColor" + idx).c_str()), 1, glm::value_ptr(pc));
    }
    const MeshUniforms uniforms = MeshUniformsOf(meshProgram_);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    auto drawItem = [&](const Item& item) {
        DrawMesh(*item.r, uniforms, Rgba(item.r->material.color));
        ++stats_.meshes;
    };
    glDisable(GL_BLEND);
    for (const Item& i : opaque) drawItem(i);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still hidden by opaque ones but do not hide each other. This and
    // the blending stay on for the effects below.
    glDepthMask(GL_FALSE);
    for (const Item& i : transparent) drawItem(i);

    // --- Lines, trails and particles --------------------------------------------------------
    effects_.clear();
    // Lines, trails and particles all append to effects_ and go out in one draw call. They blend
    // in the order they were added, without sorting by distance.
    for (LineRenderer* l : InstanceList<LineRenderer>::All()) {
        if (!l->gameObject() || !l->IsVisible() || !OnCamera(l, view)) continue;
        std::vector<glm::vec3> pts = l->WorldPositions();
        if (l->dashLength > 0.0f) {   // dashes: each piece a strip of its own, in the line's start look
            for (const auto& [a, b] : DashPieces(pts, l->dashLength, l->gapLength))
                AddStrip({a, b}, {l->startWidth, l->startWidth}, {Rgba(l->startColor), Rgba(l->startColor)},
                         view.position);
            ++stats_.lines;
            continue;
        }
        std::vector<float> widths(pts.size());
        std::vector<glm::vec4> colors(pts.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            // Runs from 0 at the first point to 1 at the last, counted by index rather than
            // length. Of five points the second gets 0.25, so a width going from 0.4 to 0.2 is
            // 0.35 there. A single point takes 0 instead of dividing by zero.
            float t = pts.size() > 1 ? static_cast<float>(i) / static_cast<float>(pts.size() - 1) : 0.0f;
            widths[i] = l->startWidth + (l->endWidth - l->startWidth) * t;
            colors[i] = glm::mix(Rgba(l->startColor), Rgba(l->endColor), t);
        }
        AddStrip(pts, widths, colors, view.position);
        ++stats_.lines;
    }
    for (TrailRenderer* tr : InstanceList<TrailRenderer>::All()) {
        if (!tr->gameObject() || !tr->IsVisible() || !OnCamera(tr, view)) continue;
        const auto& points = tr->points();
        std::vector<glm::vec3> pts;
        std::vector<float> widths;
        std::vector<glm::vec4> colors;
        // Newest first: the head of the trail is at the object.
        for (auto it = points.rbegin(); it != points.rend(); ++it) {
            // Trails fade by age, not by index: at age 0.5 of a time of 2, t is 0.25. A time of
            // zero gives every point the end look and avoids the division.
            float t = tr->time > 0 ? std::clamp(it->age / tr->time, 0.0f, 1.0f) : 1.0f;
            pts.push_back(it->position);
            widths.push_back(tr->startWidth + (tr->endWidth - tr->startWidth) * t);
            colors.push_back(glm::mix(Rgba(tr->startColor), Rgba(tr->endColor), t));
        }
        AddStrip(pts, widths, colors, view.position);
        ++stats_.lines;
    }
    // Particles share the camera's own axes, so their squares lie parallel to the image plane and
    // the axes are needed only once per frame.
    const glm::vec3 camRight = glm::normalize(view.rotation * glm::vec3(1, 0, 0));
    const glm::vec3 camUp = glm::normalize(view.rotation * glm::vec3(0, 1, 0));
    for (ParticleSystem* ps : InstanceList<ParticleSystem>::All()) {
        if (!ps->gameObject() || ps->IsDestroyed() || ps->gameObject()->IsPrototype() ||
            !ps->gameObject()->activeInHierarchy() || !OnCamera(ps, view))
            continue;
        for (const Particle& p : ps->particles()) {
            glm::vec3 r = camRight * (p.size * 0.5f), u = camUp * (p.size * 0.5f);
            glm::vec4 c = Rgba(p.color);
            // The corners go round the square, so a-b-d and a-d-e split it along one diagonal into
            // two triangles.
            glm::vec3 a = p.position - r - u, b = p.position + r - u, d = p.position + r + u, e = p.position - r + u;
            effects_.insert(effects_.end(), {{a, c}, {b, c}, {d, c}, {a, c}, {d, c}, {e, c}});
            ++stats_.particles;
        }
    }
    if (!effects_.empty()) {
        glUseProgram(effectProgram_);
        SetCommonUniforms(effectProgram_, view, viewProj);
        // Strips and squares may wind either way on the screen, so culling would drop some of
        // them.
        glDisable(GL_CULL_FACE);
        glBindVertexArray(effectVao_);
        // The vertex array does not restore the GL_ARRAY_BUFFER binding, so the buffer is bound
        // again for glBufferData, which replaces the whole content each frame.
        glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effects_.size() * sizeof(EffectVertex)), effects_.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(effects_.size()));
    }
    glBindVertexArray(0);
    // Depth writes must be back on before the next frame, because the shadow pass clears and
    // writes depth before Draw sets the mask itself.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE1);
    // Keeps the shadow map from staying bound for sampling when the next shadow pass renders into
    // it.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
}

// An empty list still clears the target, so an old picture does not linger. The counters in stats_
// are left as the last Draw set them.
void SceneRenderer::DrawModels(const CameraView& view, glm::ivec2 size, const std::vector<MeshRenderer*>& meshes) {
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(view.background.r, view.background.g, view.background.b, view.background.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ready_ || meshes.empty()) return;
    const RenderSettings& rs = RenderSettings::Current();
    const float aspect = static_cast<float>(size.x) / static_cast<float>(std::max(size.y, 1));
    const glm::mat4 viewProj = ProjectionMatrix(view, aspect) * ViewMatrix(view);

    // Lit from the viewer's upper left, whatever the level's key light does: a
    // picture in a menu reads the same in every level.
    const glm::vec3 lightDir = glm::normalize(view.rotation * glm::vec3(0.45f, -0.6f, 1.0f));
    glUseProgram(meshProgram_);
    SetCommonUniforms(meshProgram_, view, viewProj);
    // Must come after SetCommonUniforms, which has just written the scene's fog mode.
    glUniform1i(glGetUniformLocation(meshProgram_, "uFogMode"), 0);
    glUniform3f(glGetUniformLocation(meshProgram_, "uLightDir"), lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(glGetUniformLocation(meshProgram_, "uLightColor"), 0.85f, 0.84f, 0.8f);
    // The floor works per channel: an ambient of (0.2, 0.4, 0.3) becomes (0.35, 0.4, 0.35), so
    // models stay readable in dark scenes.
    const glm::vec3 ambient = glm::max(Rgb(rs.ambientLight), glm::vec3(0.35f));
    glUniform3fv(glGetUniformLocation(meshProgram_, "uSky"), 1, glm::value_ptr(ambient));
    glUniform3fv(glGetUniformLocation(meshProgram_, "uGround"), 1, glm::value_ptr(ambient * 0.6f));
    glUniform1f(glGetUniformLocation(meshProgram_, "uRim"), rimStrength);
    // A program keeps its uniforms between uses, so without these zeros the shadow flag and point
    // lights of the last Draw would carry over.
    glUniform1i(glGetUniformLocation(meshProgram_, "uShadowOn"), 0);
    glUniform1i(glGetUniformLocation(meshProgram_, "uPointCount"), 0);
    const MeshUniforms uniforms = MeshUniformsOf(meshProgram_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    for (MeshRenderer* r : meshes) {
        // The camera's layer mask is not consulted here; the caller's list decides what is shown.
        if (!r->gameObject() || !r->IsVisible()) continue;
        glm::vec4 color = Rgba(r->material.color);
        color.w = 1.0f;   // the picture's own alpha is the interface's
        DrawMesh(*r, uniforms, color);
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
}

} // namespace Render

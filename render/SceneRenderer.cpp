#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/InstanceList.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"

namespace Render {

using namespace Engine;

namespace {

const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    gl_Position = uViewProj * w;
}
)";

// Lighting for readability over realism: a sky/ground ambient by the normal's
// height, a wrapped directional term, point lights, emission, then fog.
const char* kMeshFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uUnlit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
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
void main() {
    vec3 c = uColor.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
        float d = dot(n, -uLightDir);
        float diffuse = max(d, 0.0) * 0.85 + max(d * 0.5 + 0.5, 0.0) * 0.15;
        vec3 light = ambient + uLightColor * diffuse;
        for (int i = 0; i < uPointCount; ++i) {
            vec3 to = uPointPos[i].xyz - vWorld;
            float dist = length(to);
            float fall = clamp(1.0 - dist / max(uPointPos[i].w, 1e-3), 0.0, 1.0);
            light += uPointColor[i] * max(dot(n, to / max(dist, 1e-4)), 0.0) * fall * fall;
        }
        c *= light;
    }
    c += uEmission;
    c = mix(uFogColor, c, FogVisibility(length(vWorld - uEye)));
    fragColor = vec4(c, uColor.a);
}
)";

const char* kEffectVs = R"(#version 330 core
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

const char* kEffectFs = R"(#version 330 core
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

bool OnCamera(const Behaviour* b, const CameraView& view) {
    int layer = b->gameObject()->layer();
    return layer < 0 || layer > 31 || ((view.cullingMask >> layer) & 1u);
}

} // namespace

SceneRenderer::~SceneRenderer() { Shutdown(); }

bool SceneRenderer::Init(std::string* error) {
    if (ready_) return true;
    meshProgram_ = BuildProgram(kMeshVs, kMeshFs, error);
    if (!meshProgram_) return false;
    effectProgram_ = BuildProgram(kEffectVs, kEffectFs, error);
    if (!effectProgram_) return false;
    glGenVertexArrays(1, &effectVao_);
    glGenBuffers(1, &effectVbo_);
    glBindVertexArray(effectVao_);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), reinterpret_cast<void*>(sizeof(glm::vec3)));
    glBindVertexArray(0);
    ready_ = true;
    return true;
}

void SceneRenderer::Shutdown() {
    if (!ready_) return;
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes_.clear();
    glDeleteVertexArrays(1, &effectVao_);
    glDeleteBuffers(1, &effectVbo_);
    glDeleteProgram(meshProgram_);
    glDeleteProgram(effectProgram_);
    ready_ = false;
}

SceneRenderer::GpuMesh& SceneRenderer::Upload(const std::shared_ptr<const MeshData>& mesh) {
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) return it->second;
    GpuMesh g;
    g.data = mesh;
    std::vector<float> interleaved;
    interleaved.reserve(mesh->positions.size() * 6);
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
        const glm::vec3& p = mesh->positions[i];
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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(mesh->indices.size());
    return meshes_.emplace(mesh.get(), std::move(g)).first->second;
}

void SceneRenderer::SetCommonUniforms(GLuint program, const CameraView& view, const glm::mat4& viewProj) {
    const RenderSettings& rs = RenderSettings::Current();
    glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(glGetUniformLocation(program, "uEye"), 1, glm::value_ptr(view.position));
    int mode = !rs.fog ? 0 : rs.fogMode == FogMode::Linear ? 1 : rs.fogMode == FogMode::Exponential ? 2 : 3;
    glUniform1i(glGetUniformLocation(program, "uFogMode"), mode);
    glUniform3f(glGetUniformLocation(program, "uFogParams"), rs.fogStartDistance, rs.fogEndDistance, rs.fogDensity);
    glUniform3fv(glGetUniformLocation(program, "uFogColor"), 1, glm::value_ptr(Rgb(rs.fogColor)));
}

// A strip through the points, turned to face the eye, as triangles.
void SceneRenderer::AddStrip(const std::vector<glm::vec3>& p, const std::vector<float>& w,
                             const std::vector<glm::vec4>& c, const glm::vec3& eye) {
    const size_t n = p.size();
    if (n < 2) return;
    std::vector<glm::vec3> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
        glm::vec3 t = p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0];
        if (glm::length(t) < 1e-6f) t = glm::vec3(0, 0, 1);
        glm::vec3 side = glm::cross(glm::normalize(t), eye - p[i]);
        if (glm::length(side) < 1e-6f) side = glm::vec3(1, 0, 0);
        side = glm::normalize(side) * (w[i] * 0.5f);
        left[i] = p[i] - side;
        right[i] = p[i] + side;
    }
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
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ready_) return;

    const float aspect = static_cast<float>(size.x) / static_cast<float>(std::max(size.y, 1));
    const glm::mat4 viewProj = ProjectionMatrix(view, aspect) * ViewMatrix(view);

    // --- Meshes -----------------------------------------------------------------------------
    struct Item {
        MeshRenderer* r;
        float distance;
    };
    std::vector<Item> opaque, transparent;
    for (MeshRenderer* r : InstanceList<MeshRenderer>::All()) {
        if (!r->gameObject() || !r->IsVisible() || !OnCamera(r, view)) continue;
        float d = glm::length(glm::vec3(r->MeshToWorld()[3]) - view.position);
        (r->material.color.a < 0.999f ? transparent : opaque).push_back({r, d});
    }
    std::sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });

    glUseProgram(meshProgram_);
    SetCommonUniforms(meshProgram_, view, viewProj);
    // The key light: the first directional light, or one from above and behind the camera's left.
    glm::vec3 lightDir = glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f));
    glm::vec3 lightColor(0.9f, 0.88f, 0.82f);
    std::vector<Light*> points;
    bool haveKey = false;
    for (Light* l : InstanceList<Light>::All()) {
        if (!l->gameObject() || !l->isActiveAndEnabled() || l->gameObject()->IsPrototype()) continue;
        if (l->type == LightType::Directional && !haveKey) {
            haveKey = true;
            lightDir = glm::normalize(l->transform()->forward());
            lightColor = Rgb(l->color) * l->intensity;
        } else if (l->type == LightType::Point && points.size() < 4) {
            points.push_back(l);
        }
    }
    glUniform3fv(glGetUniformLocation(meshProgram_, "uLightDir"), 1, glm::value_ptr(lightDir));
    glUniform3fv(glGetUniformLocation(meshProgram_, "uLightColor"), 1, glm::value_ptr(lightColor));
    glm::vec3 ambient = Rgb(rs.ambientLight);
    glUniform3fv(glGetUniformLocation(meshProgram_, "uSky"), 1, glm::value_ptr(ambient * 1.15f));
    glUniform3fv(glGetUniformLocation(meshProgram_, "uGround"), 1, glm::value_ptr(ambient * 0.55f));
    glUniform1i(glGetUniformLocation(meshProgram_, "uPointCount"), static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        glm::vec3 pp = points[i]->transform()->position();
        std::string idx(1, '[');
        idx += std::to_string(i);
        idx += ']';
        glUniform4f(glGetUniformLocation(meshProgram_, ("uPointPos" + idx).c_str()), pp.x, pp.y, pp.z, points[i]->range);
        glm::vec3 pc = Rgb(points[i]->color) * points[i]->intensity;
        glUniform3fv(glGetUniformLocation(meshProgram_, ("uPointColor" + idx).c_str()), 1, glm::value_ptr(pc));
    }
    const GLint uModel = glGetUniformLocation(meshProgram_, "uModel");
    const GLint uNormal = glGetUniformLocation(meshProgram_, "uNormalMat");
    const GLint uColor = glGetUniformLocation(meshProgram_, "uColor");
    const GLint uEmission = glGetUniformLocation(meshProgram_, "uEmission");
    const GLint uUnlit = glGetUniformLocation(meshProgram_, "uUnlit");

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    auto drawItem = [&](const Item& item) {
        MeshRenderer* r = item.r;
        GpuMesh& g = Upload(r->Mesh());
        glm::mat4 model = r->MeshToWorld();
        glm::mat3 m3(model);
        // The view mirrors the image (see RenderView.h), so outward faces wind
        // clockwise on the screen; a mirrored object turns that round again.
        glFrontFace(glm::determinant(m3) < 0 ? GL_CCW : GL_CW);
        glm::mat3 normalMat = glm::transpose(glm::inverse(m3));
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(normalMat));
        glUniform4fv(uColor, 1, glm::value_ptr(Rgba(r->material.color)));
        glUniform3fv(uEmission, 1, glm::value_ptr(Rgb(r->material.emission)));
        glUniform1i(uUnlit, r->material.unlit ? 1 : 0);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        ++stats_.meshes;
    };
    glDisable(GL_BLEND);
    for (const Item& i : opaque) drawItem(i);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Item& i : transparent) drawItem(i);

    // --- Lines, trails and particles --------------------------------------------------------
    effects_.clear();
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
            float t = tr->time > 0 ? std::clamp(it->age / tr->time, 0.0f, 1.0f) : 1.0f;
            pts.push_back(it->position);
            widths.push_back(tr->startWidth + (tr->endWidth - tr->startWidth) * t);
            colors.push_back(glm::mix(Rgba(tr->startColor), Rgba(tr->endColor), t));
        }
        AddStrip(pts, widths, colors, view.position);
        ++stats_.lines;
    }
    const glm::vec3 camRight = glm::normalize(view.rotation * glm::vec3(1, 0, 0));
    const glm::vec3 camUp = glm::normalize(view.rotation * glm::vec3(0, 1, 0));
    for (ParticleSystem* ps : InstanceList<ParticleSystem>::All()) {
        if (!ps->gameObject() || ps->IsDestroyed() || ps->gameObject()->IsPrototype() ||
            !ps->gameObject()->activeInHierarchy() || !OnCamera(ps, view))
            continue;
        for (const Particle& p : ps->particles()) {
            glm::vec3 r = camRight * (p.size * 0.5f), u = camUp * (p.size * 0.5f);
            glm::vec4 c = Rgba(p.color);
            glm::vec3 a = p.position - r - u, b = p.position + r - u, d = p.position + r + u, e = p.position - r + u;
            effects_.insert(effects_.end(), {{a, c}, {b, c}, {d, c}, {a, c}, {d, c}, {e, c}});
            ++stats_.particles;
        }
    }
    if (!effects_.empty()) {
        glUseProgram(effectProgram_);
        SetCommonUniforms(effectProgram_, view, viewProj);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(effectVao_);
        glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effects_.size() * sizeof(EffectVertex)), effects_.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(effects_.size()));
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
}

} // namespace Render

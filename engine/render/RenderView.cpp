/*
 * Works out how the scene is seen: fog by distance, the main camera's view, and the matrices that
 * turn world points into camera space and pixels. MainCameraView asks the provider first, then the
 * main Camera, then falls back to a fixed view. WorldToScreenPoint runs a point through ViewMatrix
 * and ProjectionMatrix.
 */
#include "engine/render/RenderView.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/platform/NameTables.h"

namespace Engine {

namespace {
constexpr const char* kFogModes[] = {"Linear", "Exponential", "ExponentialSquared"};
CameraProvider& Provider() {
    static CameraProvider p;
    return p;
}
} // namespace

const char* FogModeName(FogMode m) { return NameIn(kFogModes, m); }
bool FogModeFromName(std::string_view name, FogMode& out) { return ValueIn(kFogModes, name, out); }

RenderSettings& RenderSettings::Current() {
    static RenderSettings s;
    return s;
}

float RenderSettings::FogVisibility(float d) const {
    if (!fog) return 1.0f;
    switch (fogMode) {
    case FogMode::Linear:
        // An empty or reversed range would divide by zero or turn the fog round, so it becomes a
        // hard edge at the start distance. Otherwise, with 20 to 120, a point at 70 is half
        // visible.
        if (fogEndDistance <= fogStartDistance) return d < fogStartDistance ? 1.0f : 0.0f;
        return std::clamp((fogEndDistance - d) / (fogEndDistance - fogStartDistance), 0.0f, 1.0f);
    case FogMode::Exponential: return std::clamp(std::exp(-fogDensity * d), 0.0f, 1.0f);
    case FogMode::ExponentialSquared: return std::clamp(std::exp(-(fogDensity * d) * (fogDensity * d)), 0.0f, 1.0f);
    }
    return 1.0f;
}

void SetMainCameraProvider(CameraProvider provider) { Provider() = std::move(provider); }

CameraView MainCameraView() {
    CameraView v;
    if (Provider() && Provider()(v)) return v;
    // A provider that returned false may already have written to the view, so start again from the
    // defaults.
    v = CameraView{};
    // Only these five values come from the Camera; the projection kind, culling mask and
    // background keep CameraView's defaults.
    if (Camera* cam = Camera::main(); cam && cam->gameObject() && cam->isActiveAndEnabled()) {
        v.position = cam->transform()->position();
        v.rotation = cam->transform()->rotation();
        v.fieldOfView = cam->fieldOfView();
        v.nearClip = cam->nearClipPlane();
        v.farClip = cam->farClipPlane();
        return v;
    }
    // No camera: a view from behind and above the origin, looking a little down.
    glm::vec3 dir = glm::normalize(glm::vec3(0.0f, -1.5f, 8.0f));
    // About 10.6 degrees, which aims the default position (0, 1.5, -8) at the origin.
    float pitch = std::asin(-dir.y);   // positive looks down (a right-handed turn about +X)
    v.rotation = glm::angleAxis(pitch, glm::vec3(1, 0, 0));
    return v;
}

glm::mat4 ViewMatrix(const CameraView& v) {
    glm::mat4 world = glm::translate(glm::mat4(1.0f), v.position) * glm::mat4_cast(glm::normalize(v.rotation));
    // The flip is applied last, in camera space: a point 5 in front goes from z = 5 to z = -5.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

glm::mat4 ProjectionMatrix(const CameraView& v, float aspect) {
    aspect = aspect > 0 ? aspect : 1.0f;
    // Keeps near above zero and far beyond near, since equal planes would divide by zero in the
    // projection. Near 0.3 with far 0.1 gives a far of 0.3003.
    float n = std::max(v.nearClip, 1e-4f), f = std::max(v.farClip, n * 1.001f);
    if (v.orthographic) {
        float h = v.orthographicSize, w = h * aspect;
        return glm::ortho(-w, w, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(v.fieldOfView, 1.0f, 179.0f)), aspect, n, f);
}

glm::vec3 WorldToScreenPoint(const CameraView& v, const glm::vec3& world, glm::ivec2 screen) {
    float aspect = static_cast<float>(screen.x) / static_cast<float>(std::max(screen.y, 1));
    glm::vec4 eye = ViewMatrix(v) * glm::vec4(world, 1.0f);
    glm::vec4 clip = ProjectionMatrix(v, aspect) * eye;
    float depth = -eye.z;   // in front is positive
    // A point level with the camera has no place on the screen in perspective; only its depth
    // means anything.
    if (std::abs(clip.w) < 1e-8f) return {0, 0, depth};
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Behind the camera clip.w is negative in perspective and x and y come out mirrored, so
    // callers should check z before using them.
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(screen.x), (ndc.y * 0.5f + 0.5f) * static_cast<float>(screen.y), depth};
}

} // namespace Engine

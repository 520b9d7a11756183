#pragma once
// How the scene is looked at: the scene-wide look (background, ambient light,
// fog) and the main camera's view as a renderer needs it.
//
// Conventions: +X right, +Y up, +Z forward, and rotations are ordinary
// right-handed quaternions. Looking along +Z with +Y up, a right-handed world
// puts +X on the left; the game wants it on the right, so the view flips Z into
// OpenGL's camera space (which looks down -Z). That flip mirrors the image, so
// triangles wound counter-clockwise seen from outside appear clockwise on the
// screen: renderers cull with clockwise front faces.
#include <cstdint>
#include <functional>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Color.h"

namespace Engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };
const char* FogModeName(FogMode mode);
bool FogModeFromName(std::string_view name, FogMode& out);

/// The scene's look. Levels set the colours when they load.
struct RenderSettings {
    Color backgroundColor{0.53f, 0.74f, 0.92f, 1.0f};
    Color ambientLight{0.42f, 0.44f, 0.48f, 1.0f};
    bool fog = false;
    Color fogColor{0.75f, 0.82f, 0.9f, 1.0f};
    FogMode fogMode = FogMode::Linear;
    float fogStartDistance = 20.0f;
    float fogEndDistance = 120.0f;
    float fogDensity = 0.01f;

    static RenderSettings& Current();
    /// The fog factor at a distance: 1 clear, 0 all fog.
    float FogVisibility(float distance) const;
    static void Reset() { Current() = RenderSettings{}; }
};

/// The main camera as the renderer sees it.
struct CameraView {
    glm::vec3 position{0.0f, 1.5f, -8.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Vertical, in degrees.
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    /// Half the view's height in world units.
    float orthographicSize = 5.0f;
    /// Layers drawn.
    uint32_t cullingMask = 0xFFFFFFFFu;
    /// Cleared to this; when `useSceneBackground`, to the scene's background colour.
    Color background{0.53f, 0.74f, 0.92f, 1.0f};
    bool useSceneBackground = true;
};

/// Where the view comes from: a provider when one is set (tests, tools; it
/// returns false to pass), else the main Camera (tagged "MainCamera"), else a
/// default view from behind and above the origin.
using CameraProvider = std::function<bool(CameraView&)>;
void SetMainCameraProvider(CameraProvider provider);
CameraView MainCameraView();

/// World to OpenGL camera space, Z flipped (see above).
glm::mat4 ViewMatrix(const CameraView& view);
glm::mat4 ProjectionMatrix(const CameraView& view, float aspect);
/// A world point on a screen of `screen` pixels: x, y in pixels from the bottom
/// left, z the distance in front of the camera (negative behind it).
glm::vec3 WorldToScreenPoint(const CameraView& view, const glm::vec3& world, glm::ivec2 screen);

} // namespace Engine

#pragma once
// A perspective camera: what the renderer draws from, and the conversions the
// game uses between the world, the viewport and the screen.
//
// Spaces. The camera looks along its object's forward (+Z) with its up (+Y).
// Viewport coordinates run 0..1 from the bottom left; screen coordinates are
// pixels from the bottom left (the Touch convention). In every point the third
// component is the depth: the distance in front of the camera along its forward
// axis, in world units (not the distance along the ray). Conversions keep it, so
// WorldToViewportPoint and ViewportToWorldPoint are inverses of each other.
//
// The main camera is the first enabled camera tagged "MainCamera" (creation
// order). While one exists, finger world positions (Finger::GetWorldPosition)
// go through it.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

class Camera final : public Behaviour {
public:
    const char* TypeName() const override { return "Camera"; }

    /// Vertical field of view in degrees (kept within 0.01..179).
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees);
    float nearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float d);
    float farClipPlane() const { return farClipPlane_; }
    void SetFarClipPlane(float d);

    /// Size in pixels of what it draws on: the screen, unless a target size is set.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    void SetTargetSize(int width, int height);
    void ClearTargetSize();

    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    /// The ray from the near plane through a viewport point (its depth is ignored).
    Ray ViewportPointToRay(const glm::vec3& viewport) const;
    Ray ScreenPointToRay(const glm::vec3& screen) const;

    /// World to camera space in the renderer's convention (looking down -Z).
    glm::mat4 worldToCameraMatrix() const;
    /// OpenGL-style perspective projection (depth -1..1).
    glm::mat4 projectionMatrix() const;

    static Camera* main();
    /// Enabled cameras, in creation order.
    static const std::vector<Camera*>& allCameras();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct CameraRegistration;
    float fieldOfView_ = 60.0f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.0f;
    int targetWidth_ = 0;
    int targetHeight_ = 0;
};

/// The world point under a screen position at `depth` in front of `camera` (the main camera when null).
glm::vec3 ScreenToWorldAtDepth(const glm::vec2& screen, float depth, const Camera* camera = nullptr);
/// How far that point moves when the screen position moves from `from` to `to`.
glm::vec3 ScreenDeltaToWorld(const glm::vec2& from, const glm::vec2& to, float depth, const Camera* camera = nullptr);

} // namespace Engine

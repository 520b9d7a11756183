/*
 * Converts points between world, viewport and screen, builds the renderer's matrices and keeps the
 * list of enabled cameras. The screen conversions are the viewport ones scaled by the pixel size,
 * and both directions share one field-of-view helper, so they undo each other. Enabling a camera
 * puts it in the list, from which the main camera is looked up afresh on each request. Free
 * functions at the end let callers convert without holding a camera.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Finite.h"
#include "engine/core/GameObject.h"
#include "engine/input/Touch.h"
#include "engine/platform/Log.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

namespace {

// Pointers are not owned; OnDisable has to take a camera out before its memory goes away.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// Depths this close to the camera plane would divide by nothing.
float SafeDepth(float z) { return std::abs(z) < 1e-6f ? (z < 0.0f ? -1e-6f : 1e-6f) : z; }

// Values a template may have left out of range are kept sane where they are used.
float TanHalfFov(float degrees) {
    // Repeats the setter's limits because registered fields can be filled without going through
    // the setter. At 180 degrees the tangent would blow up.
    float fov = std::isfinite(degrees) ? std::clamp(degrees, 0.01f, 179.0f) : 60.0f;
    return std::tan(glm::radians(fov) * 0.5f);
}

void WarnBadPoint(const Camera& c, const char* what) {
    LogWarning("Camera on '" + c.GetName() + "': " + what + " of a non-finite point; using the view's centre");
}

} // namespace

// Stands outside the unnamed namespace so that it is the struct Camera names as a friend; the
// private fields could not be registered otherwise.
struct CameraRegistration {
    static bool Run() {
        using namespace FieldDecls;
        ComponentRegistry::Register<Camera>("Camera", field(&Camera::fieldOfView_, "fieldOfView"),
                                            field(&Camera::nearClipPlane_, "nearClipPlane"),
                                            field(&Camera::farClipPlane_, "farClipPlane"));
        return true;
    }
};

namespace {
// Its initialiser performs the registration during static initialisation.
[[maybe_unused]] const bool kRegistered = CameraRegistration::Run();
}

void Camera::SetFieldOfView(float degrees) {
    fieldOfView_ = std::isfinite(degrees) ? std::clamp(degrees, 0.01f, 179.0f) : 60.0f;
}

void Camera::SetNearClipPlane(float d) { nearClipPlane_ = std::isfinite(d) ? std::max(d, 1e-4f) : 0.3f; }
// Measured against the current near plane, so set near first. Raising near afterwards leaves far
// as it was, and projectionMatrix restores the gap when it is used.
void Camera::SetFarClipPlane(float d) { farClipPlane_ = std::isfinite(d) ? std::max(d, nearClipPlane_ + 1e-3f) : 1000.0f; }

int Camera::pixelWidth() const { return targetWidth_ > 0 ? targetWidth_ : Screen::width(); }
int Camera::pixelHeight() const { return targetHeight_ > 0 ? targetHeight_ : Screen::height(); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight())); }

void Camera::SetTargetSize(int width, int height) {
    if (width < 1 || height < 1) {
        LogWarning("Camera on '" + GetName() + "': refusing a target size of " + std::to_string(width) + " x " +
                   std::to_string(height));
        return;
    }
    targetWidth_ = width;
    targetHeight_ = height;
}

void Camera::ClearTargetSize() { targetWidth_ = targetHeight_ = 0; }

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    if (!IsFinite(world)) {
        WarnBadPoint(*this, "WorldToViewportPoint");
        return {0.5f, 0.5f, 0.0f};
    }
    const Transform* t = transform();
    // Uses rotation and position only, so the object's scale has no influence on the view.
    glm::vec3 local = glm::inverse(t->rotation()) * (world - t->position());
    float tanHalf = TanHalfFov(fieldOfView_);
    // Only the divisor is nudged away from zero; the returned depth is the real one, negative
    // behind the camera, where x and y come out mirrored.
    float z = SafeDepth(local.z);
    float nx = local.x / (z * tanHalf * aspect());
    float ny = local.y / (z * tanHalf);
    // With a 90 degree field of view and aspect 1, local (1, 0, 2) gives nx = 1 / 2 = 0.5 and so
    // viewport (0.75, 0.5, 2).
    return {(nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, local.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const {
    const Transform* t = transform();
    if (!IsFinite(v)) {
        WarnBadPoint(*this, "ViewportToWorldPoint");
        return t->position();
    }
    float tanHalf = TanHalfFov(fieldOfView_);
    // The same example backwards: (0.75 * 2 - 1) * 2 = 1. At depth 0 every x and y lands on the
    // camera's position.
    glm::vec3 local((v.x * 2.0f - 1.0f) * v.z * tanHalf * aspect(), (v.y * 2.0f - 1.0f) * v.z * tanHalf, v.z);
    return t->position() + t->rotation() * local;
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
    return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const {
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& v) const {
    // The caller's depth is replaced by the near distance, which is kept above zero because at 0
    // the ray would have no direction.
    glm::vec3 onNear = ViewportToWorldPoint({v.x, v.y, std::max(nearClipPlane_, 1e-4f)});
    return Ray(onNear, onNear - transform()->position());
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
    // The flip comes after the inverse, in camera space: a point 5 units ahead has z = 5 there and
    // leaves with z = -5.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
    // Going through the helper and back with atan gives the matrix the same limited angle that the
    // point conversions use.
    float fov = 2.0f * std::atan(TanHalfFov(fieldOfView_));
    float nearPlane = std::max(nearClipPlane_, 1e-4f);
    return glm::perspective(fov, aspect(), nearPlane, std::max(farClipPlane_, nearPlane + 1e-3f));
}

void Camera::OnEnable() {
    auto& list = Cameras();
    if (std::find(list.begin(), list.end(), this) == list.end()) {
        // Inserts by creation order, so disabling and enabling a camera again does not change
        // which one main() finds first.
        auto at = std::upper_bound(list.begin(), list.end(), this, [](const Camera* a, const Camera* b) {
            return a->CreationOrder() < b->CreationOrder();
        });
        list.insert(at, this);
    }
    // Fingers find the world through the main camera (whichever it is when asked).
    Touch::Get().SetScreenToWorld([](glm::vec2 p, float depth) { return ScreenToWorldAtDepth(p, depth); });
}

void Camera::OnDisable() {
    auto& list = Cameras();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// A camera marked destroyed may still be listed, so it is skipped. Null when no enabled camera has
// the tag.
Camera* Camera::main() {
    for (Camera* c : Cameras())
        if (!c->IsDestroyed() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

// This is the live list: enabling or disabling a camera while iterating over it invalidates the
// iterators.
const std::vector<Camera*>& Camera::allCameras() { return Cameras(); }

glm::vec3 ScreenToWorldAtDepth(const glm::vec2& screen, float depth, const Camera* camera) {
    if (!camera) camera = Camera::main();
    // Without a camera the answer is the world origin, so callers that must tell the difference
    // should check main() themselves.
    if (!camera) return glm::vec3(0.0f);
    return camera->ScreenToWorldPoint({screen, depth});
}

glm::vec3 ScreenDeltaToWorld(const glm::vec2& from, const glm::vec2& to, float depth, const Camera* camera) {
    // Both ends use the same depth, so the camera's position cancels out; with no camera at all
    // the movement is zero.
    return ScreenToWorldAtDepth(to, depth, camera) - ScreenToWorldAtDepth(from, depth, camera);
}

} // namespace Engine

/*
 * Finds the models that show under an interface element and works out a camera that fits them.
 * Framing asks Bounds for a world box, and Bounds asks Meshes for the renderers; nothing is
 * cached, so each call walks the hierarchy again. Adopt alters the objects themselves and keeps no
 * record of their former state.
 */
#include "engine/ui/ModelImage.h"

#include <algorithm>
#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Renderers.h"

namespace Engine {

void ModelImage::Adopt() {
    std::function<void(GameObject*)> visit = [&](GameObject* go) {
        go->SetLayer(kLayer);
        for (Collider* c : go->GetComponents<Collider>()) c->SetEnabled(false);
        for (Rigidbody* b : go->GetComponents<Rigidbody>()) {
            b->SetIsKinematic(true);   // a body with no collider left holds still
            b->SetUseGravity(false);
        }
        for (Transform* t : go->transform()->children()) visit(t->gameObject());
    };
    // Starts at the children, so this object keeps its own layer.
    for (Transform* t : gameObject()->transform()->children()) visit(t->gameObject());
}

std::vector<MeshRenderer*> ModelImage::Meshes() const {
    std::vector<MeshRenderer*> out;
    std::function<void(const GameObject*)> visit = [&](const GameObject* go) {
        if (!go->activeInHierarchy()) return;
        for (MeshRenderer* r : go->GetComponents<MeshRenderer>())
            if (r->IsVisible()) out.push_back(r);
        for (Transform* t : go->transform()->children()) visit(t->gameObject());
    };
    for (Transform* t : gameObject()->transform()->children()) visit(t->gameObject());
    return out;
}

// On false, mn and mx keep whatever the caller had in them.
bool ModelImage::Bounds(glm::vec3& mn, glm::vec3& mx) const {
    bool any = false;
    for (MeshRenderer* r : Meshes()) {
        const auto mesh = r->Mesh();
        if (!mesh) continue;
        const glm::mat4 m = r->MeshToWorld();
        for (int i = 0; i < 8; ++i) {
            // The bits of i pick min or max per axis: 5 is binary 101, so max x, min y, max z. A
            // rotated mesh can have any corner outermost, so all eight are transformed.
            const glm::vec3 local((i & 1) ? mesh->boundsMax.x : mesh->boundsMin.x,
                                  (i & 2) ? mesh->boundsMax.y : mesh->boundsMin.y,
                                  (i & 4) ? mesh->boundsMax.z : mesh->boundsMin.z);
            const glm::vec3 p = glm::vec3(m * glm::vec4(local, 1.0f));
            mn = any ? glm::min(mn, p) : p;
            mx = any ? glm::max(mx, p) : p;
            any = true;
        }
    }
    return any;
}

bool ModelImage::Framing(float aspect, CameraView& out) const {
    glm::vec3 mn, mx;
    if (!Bounds(mn, mx) || aspect <= 0.0f) return false;
    // Facing the viewer is looking down -Z at a model whose front is +Z.
    const glm::quat rotation = glm::angleAxis(glm::radians(180.0f + yaw), glm::vec3(0, 1, 0)) *
                               glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
    const glm::vec3 right = rotation * glm::vec3(1, 0, 0), up = rotation * glm::vec3(0, 1, 0),
                    forward = rotation * glm::vec3(0, 0, 1);
    // The box's corners on the view's axes: the tight extent, whatever the turn.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 p((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
        const glm::vec3 v(glm::dot(p, right), glm::dot(p, up), glm::dot(p, forward));
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    const glm::vec3 half = (hi - lo) * 0.5f, mid = (hi + lo) * 0.5f;
    // Padding 0.08 leaves 1 - 0.16 = 0.84 of the view, a margin of about 1.19.
    const float margin = 1.0f / std::max(1.0f - 2.0f * std::clamp(padding, 0.0f, 0.45f), 0.1f);
    out = CameraView{};
    out.orthographic = true;
    // Dividing by aspect turns a half width into the half height that shows it: half extents 2 by
    // 1 at aspect 1 need 2.
    out.orthographicSize = std::max({half.y, half.x / aspect, 1e-4f}) * margin;
    const float depth = std::max(half.z, 1e-3f);
    // The camera stands depth before the nearest face. With half.z 2 the models lie 2 to 6 ahead,
    // inside the clip range 1 to 8.
    out.position = right * mid.x + up * mid.y + forward * (lo.z - depth);
    out.rotation = rotation;
    out.nearClip = depth * 0.5f;
    out.farClip = depth * 4.0f;
    out.cullingMask = 1u << kLayer;
    out.useSceneBackground = false;
    out.background = Color{0, 0, 0, 0};
    return true;
}

} // namespace Engine

/*
 * Fits root canvases to the screen and works out what applies to an object from the objects above
 * it. ScaleFactor turns the screen size into pixels per canvas unit; Size divides by it, and Place
 * writes it into the transform of a root canvas while leaving nested ones alone. The two free
 * functions at the end climb from an object through its parents, one folding canvas groups into a
 * single state, the other looking for the topmost canvas.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/InstanceList.h"
#include "engine/platform/NameTables.h"
#include "engine/ui/UISystem.h"

namespace Engine {

namespace {
// Paired with the enumerators by position, so the order must follow CanvasScaleMode.
constexpr const char* kScaleModeNames[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
}

const char* CanvasScaleModeName(CanvasScaleMode mode) { return NameIn(kScaleModeNames, mode); }

bool CanvasScaleModeFromName(std::string_view name, CanvasScaleMode& out) {
    return ValueIn(kScaleModeNames, name, out);
}

Canvas::Canvas() { InstanceList<Canvas>::Add(this); }
Canvas::~Canvas() { InstanceList<Canvas>::Remove(this); }

float Canvas::ScaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    glm::vec2 screen(UISystem::Get().ScreenSize());
    // Keeps zero out of the divisions and logarithms below. Every path returns a positive factor,
    // which Size relies on when it divides.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    // Blend the width and height fits in log space, so a screen twice as wide and
    // half as tall comes out at 1 for a match of 0.5.
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // On a 1080 x 2400 screen with the default 1080 x 1920 reference, logW is 0 and logH is
    // log2(1.25): match 0 gives 1, match 1 gives 1.25 and 0.5 gives about 1.118.
    return std::pow(2.0f, logW + (logH - logW) * m);
}

glm::vec2 Canvas::Size() const { return glm::vec2(UISystem::Get().ScreenSize()) / ScaleFactor(); }

bool Canvas::IsRootCanvas() const {
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (p->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Place() const {
    if (!IsRootCanvas()) return;
    Transform* t = transform();
    glm::vec2 screen(UISystem::Get().ScreenSize());
    glm::vec3 pos(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
    float s = ScaleFactor();
    if (!t->parent()) {
        // Each setter runs only on a difference, so placing an unchanged canvas again writes
        // nothing.
        if (t->localPosition() != pos) t->SetLocalPosition(pos);
        if (t->localScale() != glm::vec3(s, s, 1.0f)) t->SetLocalScale(glm::vec3(s, s, 1.0f));
        if (t->localRotation() != glm::quat(1, 0, 0, 0)) t->SetLocalRotation(glm::quat(1, 0, 0, 0));
        return;
    }
    // Under a plain object: the same placement in world terms.
    glm::vec3 parentScale = t->parent()->lossyScale();
    // Divides the parent's scale out: s = 1.5 under a parent scaled by 2 gives 0.75 locally, so
    // 1.5 on screen. A zero axis cannot be undone and takes the plain value.
    glm::vec3 local(parentScale.x != 0 ? s / parentScale.x : s, parentScale.y != 0 ? s / parentScale.y : s,
                    parentScale.z != 0 ? 1.0f / parentScale.z : 1.0f);
    if (glm::length(t->position() - pos) > 1e-4f) t->SetPosition(pos);
    if (QuatAngle(t->rotation(), glm::quat(1, 0, 0, 0)) > 1e-4f) t->SetRotation(glm::quat(1, 0, 0, 0));
    if (t->localScale() != local) t->SetLocalScale(local);
}

GroupState ComputeGroupState(const GameObject* go) {
    GroupState s;
    for (const GameObject* g = go; g; g = g->ParentObject()) {
        bool stop = false;
        for (CanvasGroup* cg : g->GetComponents<CanvasGroup>()) {
            if (!cg->enabled()) continue;
            s.alpha *= cg->alpha;
            if (!cg->interactable && s.interactable) {
                // Only the first refusal on the way up is recorded, so the message names the
                // nearest object.
                s.interactable = false;
                s.refusingInteraction = g;
            }
            if (!cg->blocksRaycasts && s.blocksRaycasts) {
                s.blocksRaycasts = false;
                s.refusingRaycasts = g;
            }
            if (cg->ignoreParentGroups) stop = true;
        }
        // Checked after the inner loop, so all enabled groups on this object still count.
        if (stop) break;
    }
    return s;
}

Canvas* FindRootCanvas(const GameObject* go) {
    // Overwritten at each canvas met on the way up, so the last one standing is the topmost.
    Canvas* found = nullptr;
    for (const GameObject* g = go; g; g = g->ParentObject())
        if (auto* c = g->GetComponent<Canvas>()) found = c;
    return found;
}

} // namespace Engine

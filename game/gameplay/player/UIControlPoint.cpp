/*
 * Moves and shows the on-screen markers and hand hints of six body control points. Callers name a
 * point by its tag, and each call goes through the whole list and acts on the objects carrying
 * that tag, so an unknown tag does nothing and a shared one affects all its holders. The lists are
 * built from the separate fields, and empty entries are skipped.
 */
#include "game/gameplay/player/UIControlPoint.h"

#include "core/util/Log.h"
#include "engine/camera/Camera.h"
#include "engine/scene/ComponentRegistry.h"

using Tolvar::Core::Log;

EVADE_REGISTER_COMPONENT(UIControlPoint, "UIControlPoint",
    field(&UIControlPoint::Head_CP, "Head_CP"),
    field(&UIControlPoint::Spine_CP, "Spine_CP"),
    field(&UIControlPoint::RightHand_CP, "RightHand_CP"),
    field(&UIControlPoint::LeftHand_CP, "LeftHand_CP"),
    field(&UIControlPoint::RightFoot_CP, "RightFoot_CP"),
    field(&UIControlPoint::LeftFoot_CP, "LeftFoot_CP"),
    field(&UIControlPoint::Head_CP_HAND_GO, "Head_CP_HAND_GO"),
    field(&UIControlPoint::Spine_CP_HAND_GO, "Spine_CP_HAND_GO"),
    field(&UIControlPoint::RightHand_CP_HAND_GO, "RightHand_CP_HAND_GO"),
    field(&UIControlPoint::LeftHand_CP_HAND_GO, "LeftHand_CP_HAND_GO"),
    field(&UIControlPoint::RightFoot_CP_HAND_GO, "RightFoot_CP_HAND_GO"),
    field(&UIControlPoint::LeftFoot_CP_HAND_GO, "LeftFoot_CP_HAND_GO"))

void UIControlPoint::FillLists() {
    rectTransforms = {Head_CP, Spine_CP, RightHand_CP, LeftHand_CP, RightFoot_CP, LeftFoot_CP};
    hands = {Head_CP_HAND_GO,     Spine_CP_HAND_GO,     RightHand_CP_HAND_GO,
             LeftHand_CP_HAND_GO, RightFoot_CP_HAND_GO, LeftFoot_CP_HAND_GO};
}

// Filled on waking too: a control point may ask for its marker before our Start.
void UIControlPoint::Awake() { FillLists(); }

void UIControlPoint::Start() {
    // Filled again because the lists hold copies of the references: a field assigned after Awake
    // would otherwise be missed.
    FillLists();
    ToggleAnchors(false);
    for (const auto& hand : hands)
        if (Engine::GameObject* h = hand.Get()) h->SetActive(false);
}

void UIControlPoint::ToggleAnchors(bool isOn) {
    for (const auto& marker : rectTransforms)
        if (Engine::RectTransform* m = marker.Get()) m->gameObject()->SetActive(isOn);
}

void UIControlPoint::UpdatePosition(const std::string& tag, const glm::vec3& worldPosition) {
    const Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return;
    const glm::vec3 viewport = camera->WorldToViewportPoint(worldPosition);
    // Both anchors get the same point, so the marker sits there without stretching. A viewport
    // position of (0.5, 0.25) puts it at half the width and a quarter of the height of its parent.
    const glm::vec2 anchor(viewport.x, viewport.y);
    for (const auto& marker : rectTransforms)
        if (Engine::RectTransform* m = marker.Get(); m && m->gameObject()->CompareTag(tag)) m->SetAnchors(anchor, anchor);
}

// Hands with other tags keep their state, so showing one does not hide the one before.
void UIControlPoint::ActivateHand(const std::string& tag, bool isOn) {
    for (const auto& hand : hands)
        if (Engine::GameObject* h = hand.Get(); h && h->CompareTag(tag)) h->SetActive(isOn);
}

void UIControlPoint::DeactivateAllHands() {
    for (const auto& hand : hands)
        if (Engine::GameObject* h = hand.Get()) h->SetActive(false);
    Log::Info(this, "Deactivated All UI Hands");
}

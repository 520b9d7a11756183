#pragma once
// The screen markers over the six control points, and the hand icon over the
// one being dragged. Markers and icons are tagged with their body part's name;
// a marker is placed by setting both of its anchors to the point's viewport
// position, so it stays put whatever the screen's size.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/behaviour/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

class UIControlPoint : public Tolvar::Core::Singleton<UIControlPoint> {
public:
    Engine::Ref<Engine::RectTransform> Head_CP, Spine_CP, RightHand_CP, LeftHand_CP, RightFoot_CP, LeftFoot_CP;
    Engine::Ref<Engine::GameObject> Head_CP_HAND_GO, Spine_CP_HAND_GO, RightHand_CP_HAND_GO, LeftHand_CP_HAND_GO,
        RightFoot_CP_HAND_GO, LeftFoot_CP_HAND_GO;
    /// Head, spine, right hand, left hand, right foot, left foot: markers, then their hands.
    std::vector<Engine::Ref<Engine::RectTransform>> rectTransforms;
    std::vector<Engine::Ref<Engine::GameObject>> hands;

    void ToggleAnchors(bool isOn);
    void UpdatePosition(const std::string& tag, const glm::vec3& worldPosition);
    void ActivateHand(const std::string& tag, bool isOn);
    void DeactivateAllHands();

    void Awake() override;
    void Start() override;

private:
    void FillLists();
};

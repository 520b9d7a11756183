#pragma once
// One draggable point on the character's body, the target of one IK effector.
// Its tag names the body part (a BodyEffectors name); it may be dragged only
// DistanceLimit from where dodge mode found it, and a move beyond that is
// refused outright rather than clamped, so the point never sticks to the rim.
#include <string>

#include <glm/glm.hpp>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/GameObject.h"
#include "game/GameTypes.h"

class ControlPoint : public GameBehaviour {
public:
    /// A foot farther than this from its start no longer stands on anything.
    static constexpr float kFootFreeDistance = 0.2f;

    float DistanceLimit = 1.0f;
    bool DistanceCheck = true;
    BodyEffectors myBodyEffector = BodyEffectors::None;
    /// The point's visual marker (its first child).
    Engine::Ref<Engine::GameObject> indicator;
    glm::vec3 startPosition{0.0f};
    /// The hand shown on the point while it is dragged.
    Engine::Ref<Engine::GameObject> handIndicator;
    bool updateUIPositions = false;
    std::string myTag;

    void ToggleControlPoint(bool isActive);
    void ToggleHand(bool isActive);
    /// Moves the point when the player is dodging and the move stays within the limit.
    void UpdatePosition(const glm::vec3& newPosition);
    /// The limit of this point's body part from Globals (other tags keep their value).
    void UpdateDistanceLimit();
    BodyEffectors GetBodyEffector() const { return myBodyEffector; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void ReadTag();
    void MoveMarker();
    bool started_ = false;
};

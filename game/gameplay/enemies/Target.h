#pragma once
// The aim marker of the shooting phase: a point in the world that the player
// drags with a finger over the enemies. The gun's rays and projectiles go
// towards it, and the crosshair on the screen sits on it. A finger down while
// the gun has bullets starts the shooting pose, lifting it stops the pose. The
// marker never leaves the screen (nor its bottom tenth), but the position it
// keeps (startWorldPosition) does, so a drag back must undo the whole overshoot.
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/input/Touch.h"
#include "game/TransformObject.h"

class ShootAssistRingUI;

class Target : public TransformObject {
public:
    /// Lowest viewport height the marker may take.
    float minYViewportPosition = 0.1f;
    /// A scene setting the game does not read.
    float FillSpeed = 1.0f;
    /// The marker's visual; the first child when not assigned.
    Engine::Ref<Engine::GameObject> TargetGraphic;
    /// A scene setting the game does not read.
    Engine::Ref<Engine::Transform> RightHandTarget;
    /// Trails the finger's movement (may be empty).
    Engine::Ref<ShootAssistRingUI> ShootAssistRing;
    /// The marker's position before the clamp to the screen.
    glm::vec3 startWorldPosition{0.0f};
    /// Finger position minus marker position at finger-down.
    glm::vec3 offset{0.0f};
    /// The marker's depth in front of the main camera when targeting starts: finger
    /// movement is mapped into the world at it.
    float distance = 0.0f;
    /// Dragging is allowed (the player is shooting).
    bool startTargeting = false;
    /// The touch id of the finger that holds the marker.
    std::optional<uint64_t> myFinger;
    /// Fill graphic whose X scale is reset when targeting starts.
    Engine::Ref<Engine::Transform> TargetFill;
    /// Where the marker starts when one enemy is framed (remote "aim_location").
    int remote_aim_location = 2;

    static constexpr int kDefaultAimLocation = 2;

    void ToggleTarget(bool isActive);
    void UpdatePosition(const glm::vec3& newPosition);
    void PlayerStateChanged();
    void OnFingerDown(const Engine::Finger& finger);
    void OnFingerUpdate(const Engine::Finger& finger);
    void OnFingerUp(const Engine::Finger* finger);
    /// The game flow's MoveSensitivity (1 without a game flow).
    float moveSensitivity() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    bool MayAim() const;
    bool firstEnabled_ = false;
    bool playerSubscribed_ = false;
    int downId_ = 0, updateId_ = 0, upId_ = 0;
};

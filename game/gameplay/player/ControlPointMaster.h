#pragma once
// Turns one finger into control-point movement while the player dodges: the
// finger that goes down on a point drags it (at the depth where the ray met it,
// keeping the grab offset) until it lifts; any other finger meanwhile is ignored.
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/Layers.h"
#include "engine/input/Touch.h"

class ControlPoint;
class PlayerController;
class GameManager;

class ControlPointMaster : public GameBehaviour {
public:
    /// Rays farther than this from the camera miss every point.
    static constexpr float kRayLength = 100.0f;
    /// A hit qualifies only when its point's centre lies closer than this to it.
    static constexpr float kMaxCentreDistance = 15.0f;

    /// Layers of the control points' colliders.
    Engine::LayerMask ControlPointLayer;
    /// The touch id of the finger dragging; none when no finger drags.
    std::optional<uint64_t> myFinger;
    /// From the point to the finger's world position at grab time.
    glm::vec3 offset{0.0f};
    /// Depth in front of the camera at which the finger drags (that of the grab).
    float distance = 0.0f;
    Engine::Ref<ControlPoint> selectedControlPoint;
    bool _isControlActive = false;
    std::vector<Engine::Ref<ControlPoint>> controlPoints;

    void ToggleControl(bool isActive);
    void OnFingerDown(const Engine::Finger& finger);
    void OnFingerUpdate(const Engine::Finger& finger);
    void OnFingerUp(const Engine::Finger& finger);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    bool PlayerDodging() const;
    /// The player is alive and no end screen is up.
    bool RunGoingOn() const;
    void SubscribePlayer();
    void PlayerStateChanged();
    void Release();
    void CollectPoints();

    std::vector<int> touchSubscriptions_;
    Engine::Ref<PlayerController> subscribedPlayer_;
    Engine::Ref<GameManager> subscribedGame_;
};

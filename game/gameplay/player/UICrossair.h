#pragma once
// The crosshair on the screen and the ring that trails the finger. The crosshair
// sits where the aim marker is seen; its look says what a shot would hit: an
// enemy still alive (on target), nothing or a dead enemy (off target), or a
// hostage (how the hostage look shows is the remote "hostage_mod": 3 also warns
// not to shoot, 4 puts the hostage look in place of the on-target look). Its
// anchor is the viewport point the player's rays go through.
#include <glm/glm.hpp>

#include "core/behaviour/Singleton.h"
#include "engine/core/Object.h"
#include "engine/input/Touch.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/ui/RectTransform.h"

class Target;

class UICrossair : public Tolvar::Core::Singleton<UICrossair> {
public:
    /// The aim marker; found in the scene at start when empty.
    Engine::Ref<::Target> Target;
    /// The crosshair's rectangle: its anchors follow the marker.
    Engine::Ref<Engine::RectTransform> Crossair;
    Engine::Ref<Engine::GameObject> CrossairOnTarget;
    Engine::Ref<Engine::GameObject> CrossairOffTarget;
    Engine::Ref<Engine::GameObject> CrossairHostageTarget;
    /// The stored remote "hostage_mod".
    int hostage_mod = 0;

    static constexpr float kAimRange = 50.0f;

    /// The main camera's ray through the crosshair's anchor.
    Engine::Ray ShootRay() const;
    void ToggleCrossairOnTarget(bool onTarget, bool onHostage = false);
    /// false hides every look and the hostage warning; true leaves them to the next frame.
    void ToggleTarget(bool isActive);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void PlayerStateChanged();
    void GameStateChanged();
    /// The crosshair's anchors to the aim marker's viewport point.
    void PlaceOverMarker();
    bool AnyLookShown() const;
    void Subscribe();
    bool playerSubscribed_ = false;
    bool gameSubscribed_ = false;
};

/// A ring around the crosshair that leans the way the finger moves and settles back.
class ShootAssistRingUI : public GameBehaviour {
public:
    float Multiplier = 1.0f;
    /// Furthest lean, in interface units.
    float MaxLimit = 50.0f;
    /// The ring's rectangle: the first child.
    Engine::Ref<Engine::RectTransform> _circle;

    void UpdatePosition(const Engine::Finger& finger);

    void Awake() override;
};

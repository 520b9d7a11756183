#pragma once
// Small display behaviours: the control-point indicators in the level's colours,
// walls between the camera and the player hidden, blinking casino lights,
// billboards that face the camera, and the depth-texture request (nothing to do
// on the desktop, where the renderer always has depth).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/behaviour/GameBehaviour.h"
#include "core/util/EnumNames.h"
#include "engine/core/Layers.h"
#include "engine/render/Renderers.h"
#include "engine/time/Routine.h"
#include "engine/ui/Graphic.h"
#include "game/TransformObject.h"
#include "game/cosmetics/ColorSets.h"

/// Paints the control-point indicator and hand with the level's colours.
class PivotColor : public GameBehaviour {
public:
    Engine::Ref<Engine::Image> image;
    Engine::Ref<Engine::Image> spIndicator;
    Engine::Ref<Engine::Image> spHand;
    Engine::Ref<Engine::Image> imageIndicatorUI;
    Engine::Ref<Engine::Image> imageHandUI;

    /// With the set the colour manager applied (entry 11 of the overriding list
    /// when the scene is green); each image only when assigned.
    void SetPivotColors();
    void SetPivotColors(const FiveColor& c);
    void OnEnable() override;

private:
    bool firstEnabled_ = false;
};

/// Hides the wall between this object (the camera) and the player: a wall that
/// stays in the way two frames running is hidden from the second, and shown
/// again when another wall takes its place.
class TransparencyInBetween : public TransformObject {
public:
    bool IsActive = true;
    Engine::LayerMask WallLayer;
    Engine::Ref<Engine::GameObject> oldGO;
    Engine::Ref<Engine::MeshRenderer> old_renderer;

    void Update() override;
    /// One frame's ray from `from` to the player's position at `player`.
    void Step(const glm::vec3& from, const glm::vec3& player);

private:
    /// Whether old_renderer was disabled here: only those are enabled again.
    bool hidOld_ = false;
};

/// Lights that take turns every `seconds` of game time: the lit one goes dark
/// and the next lights up (two lights swap). Any number works, none included.
class CasinoLights : public GameBehaviour {
public:
    std::vector<Engine::Ref<Engine::GameObject>> Lights;
    float seconds = 1.0f;
    Engine::RoutineHandle handle;

    void OnEnable() override;
    void OnDisable() override;
    /// One turn: the first lit light goes dark and the one after it lights up.
    void Swap();

private:
    Engine::Routine Blink();
};

/// Which of the camera's axes is up for a billboard.
class FaceCamera : public TransformObject {
public:
    enum class Axis : int { up = 0, down = 1, left = 2, right = 3, forward = 4, back = 5 };
    TOLVAR_ENUM_NAMES_IN_CLASS(Axis, up, down, left, right, forward, back)

    /// Only while the player dodges (the slow-motion billboards).
    bool FaceOnlyOnDodge = false;
    Engine::Ref<Engine::Transform> referenceCamera;
    bool reverseFace = false;
    Axis axis = Axis::up;

    /// The unit vector named by the axis; any other value gives up.
    static glm::vec3 GetAxis(Axis refAxis);
    void Awake() override;
    void LateUpdate() override;
    /// Turns to face (or, reversed, turn its back on) a camera of this rotation.
    void Face(const glm::quat& cameraRotation);
};

/// What FaceCamera asks the player when it faces only during a dodge.
class IDodgeState : public Engine::Behaviour {
public:
    virtual bool IsDodging() const = 0;
};

/// Asks a phone camera for a depth texture. The desktop renderer always draws
/// with depth, so there is nothing to ask for here.
class FixDepthForAndroid : public GameBehaviour {};

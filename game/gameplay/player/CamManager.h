#pragma once
// The virtual cameras that film a level, of which the manager keeps exactly one
// shown: the player camera (running, idle, death, the dance, a Matrix run), the
// dodge camera, the tornado camera, one of three shooting cameras chosen by the
// player's weapon, the bullet camera that circles the player while the bullets
// fly past, the hat close-up and the menu view before the first tap. The main
// camera's brain follows whichever is shown.
//
// While shooting, the shooting camera frames a target group: one marker per
// living enemy of the current checkpoint, rebuilt when asked (level start, each
// new checkpoint, the bullet camera), so an enemy killed in between keeps its
// entry until the next rebuild.
//
// Beside it: UpdateCameraTargets points a virtual camera at the player when it is
// first enabled, and ViewportLimiter keeps a shot enemy inside the screen.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "core/behaviour/Singleton.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Object.h"
#include "game/GameTypes.h"

class Enemy;
class PlayerController;

class CamManager : public Tolvar::Core::Singleton<CamManager> {
public:
    // --- Scene references ----------------------------------------------------------------
    Engine::Ref<Engine::VirtualCamera> PlayerCamera;
    Engine::Ref<Engine::VirtualCamera> DodgeCamera;
    Engine::Ref<Engine::VirtualCamera> TornadoCamera;
    Engine::Ref<Engine::VirtualCamera> ShootPistolCamera;
    Engine::Ref<Engine::VirtualCamera> ShootMachineGunCamera;
    Engine::Ref<Engine::VirtualCamera> ShootUziCamera;
    /// Has an orbital body: it slowly circles its target.
    Engine::Ref<Engine::VirtualCamera> BulletCamera;
    Engine::Ref<Engine::VirtualCamera> HatCamera;
    Engine::Ref<Engine::VirtualCamera> TapToStartCamera;

    // --- State --------------------------------------------------------------------------------
    /// The shooting camera chosen for the current weapon.
    Engine::Ref<Engine::VirtualCamera> activeShootCamera;
    /// The one camera shown now.
    Engine::Ref<Engine::VirtualCamera> activeCamera;
    /// What the shooting camera frames.
    Engine::Ref<Engine::CameraTargetGroup> TargetGroup;
    /// Every managed camera, filled when the manager is first enabled.
    std::vector<Engine::Ref<Engine::VirtualCamera>> Cameras;
    bool bulletCameraActive = false;
    /// The bullet camera while its orbit is driven (its body is the orbital one).
    Engine::Ref<Engine::VirtualCamera> orbitalTransposer;

    void Activate_PlayerCamera() { ActivateCamera(PlayerCamera.Get()); }
    /// The dodge camera keeps the target group in view: rebuilt first, so it holds
    /// this checkpoint's shooters. It stands behind the player as the player will
    /// face (`facing`, the end of the turn towards the shooters; none: as the
    /// player faces now), so the bullets' paths show whole while the player turns.
    void Activate_DodgeCamera(std::optional<glm::quat> facing = std::nullopt) {
        UpdateTargetCamera();
        if (Engine::VirtualCamera* cam = DodgeCamera.Get()) cam->heading = facing;
        ActivateCamera(DodgeCamera.Get());
    }
    void Activate_TornadoCamera() { ActivateCamera(TornadoCamera.Get()); }
    void Activate_ShootCamera() { ActivateCamera(activeShootCamera.Get()); }
    void Activate_BulletCamera();
    void Active_HatCamera() { ActivateCamera(HatCamera.Get()); }
    void Active_TapToStartCamera() { ActivateCamera(TapToStartCamera.Get()); }

    /// Shows `camera` and hides every other managed camera.
    void ActivateCamera(Engine::VirtualCamera* camera);
    /// Picks the shooting camera for the player's weapon.
    void AssignShootCam();
    /// The shooting camera for a weapon: pistols, the Uzi family, or the rest.
    Engine::VirtualCamera* ShootCameraFor(PlayerGunType gun) const;
    /// Rebuilds the target group from the living enemies of the current checkpoint.
    void UpdateTargetCamera();
    /// The shown camera's local position with `getLocal`, else its world position.
    glm::vec3 GetCameraPosition(bool getLocal) const;
    /// The player controller's gun (the DesertEagle without a player).
    PlayerGunType currentGunType() const;

    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;

private:
    /// The menu view from level 2 with the new store outside Matrix runs, else the player camera.
    void ActivateFirstCamera();
    bool started_ = false;
};

/// Points the virtual camera on its object at the player when first enabled.
class UpdateCameraTargets : public GameBehaviour {
public:
    bool UpdateLookAt = true;
    bool UpdateFollow = true;
    /// The virtual camera on the same object.
    Engine::Ref<Engine::VirtualCamera> cam;

    void OnEnable() override;
    void Start() override;

private:
    /// True once the camera has its targets.
    bool Apply();
    bool done_ = false;
};

/// Keeps its transform (a shot enemy's body point) inside the main camera's view
/// while the player shoots at that enemy.
class ViewportLimiter : public GameBehaviour {
public:
    /// The enemy it belongs to.
    Engine::Ref<::Enemy> Enemy;
    /// Its enemy is one of the current checkpoint's while the player shoots.
    bool amIShootable = false;

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    /// Subscribes to the player state once the player can be found (enemies are
    /// placed with their level, which may come before the player).
    void Subscribe();
    void PlayerStateChanged();
    Engine::Ref<PlayerController> player_;
};

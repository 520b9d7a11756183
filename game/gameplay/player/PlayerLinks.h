#pragma once
// The player controller's calls into classes that are built after it: the body
// controller and its control points, the shooter and its gun, and the hat. Each link stands for exactly one call and
// names it; when its class exists, PlayerController.cpp (or CamManager.cpp) makes
// the call directly and the link goes. An empty link is skipped, as a missing
// singleton is, and reads as the absent object's answer (no gun: no gun name).
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "game/GameTypes.h"

struct PlayerLinks {
    // --- BodyController::Instance() --------------------------------------------------------
    /// ->ToggleWeights(isActive, wholeBodyOnDeactivate, isInstant)
    std::function<void(bool, bool, bool)> toggleWeights;
    /// ->ToggleDodgeMode(isActive, wholeBodyOnDeactivate, bulletDistance); switches slow motion on.
    std::function<void(bool, bool, float)> toggleDodgeMode;
    /// ->ControlPointMaster->ToggleControl(isActive)
    std::function<void(bool)> toggleControlPoints;

    // --- the controller's PlayerShooter (the viewport limiter reads it too) ---------------
    /// ->InitializeGun(gunType)
    std::function<void(PlayerGunType)> initializeGun;
    /// ->playerShotAgain = value
    std::function<void(bool)> setPlayerShotAgain;
    /// ->Shoot()
    std::function<void()> shoot;
    /// ->CurrentGun->GunName (the weapon rig's "equip_" state); nothing without a gun.
    std::function<std::optional<std::string>()> gunName;
    /// ->IsGunShot (the shooter has fired at this checkpoint)
    std::function<bool()> isGunShot;
    /// {->CurrentGun->TotalAmmoCount, ->CurrentGun->CurrentAmmoCount}; nothing without a gun.
    std::function<std::optional<std::pair<int, int>>()> gunAmmo;

    // --- the controller's Hat ---------------------------------------------------------------
    /// ->SetHat(the profile's selected hat)
    std::function<void(HatType)> setHat;

    static PlayerLinks& Get() {
        static PlayerLinks links;
        return links;
    }
    /// Every link empty again (tests).
    static void Reset() { Get() = PlayerLinks(); }
};

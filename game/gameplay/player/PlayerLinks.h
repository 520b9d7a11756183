#pragma once
// The player's calls into classes that are built after it: the shooter and its
// gun, the hat and the quest event (the unlimited dodging is the body
// controller's and the dodge countdown's call).
// Each link stands for exactly one call and names it; when its class exists,
// PlayerController.cpp (or CamManager.cpp, BodyController.cpp) makes the call
// directly and the link goes. An empty link is skipped, as a missing
// singleton is, and reads as the absent object's answer (no gun: no gun name).
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "game/GameTypes.h"

struct PlayerLinks {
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

    // --- QuestEventManager::Instance() ------------------------------------------------------
    /// ->IsUnlimitedDodgeActive (the quest's prize of unlimited dodge time); off without one.
    std::function<bool()> isUnlimitedDodgeActive;

    static PlayerLinks& Get() {
        static PlayerLinks links;
        return links;
    }
    /// Every link empty again (tests).
    static void Reset() { Get() = PlayerLinks(); }
};

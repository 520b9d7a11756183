#pragma once
// The player's calls into classes that are built after it: the shooter and its
// gun, the hat, the screens, the bullet display and the quest event (the dodge
// timer's display and the unlimited dodging are the body controller's calls).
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

    // --- UIManager::Instance() -------------------------------------------------------------
    /// ->Toggle_DragToShoot(isOn)
    std::function<void(bool)> toggleDragToShoot;
    /// ->Toggle_TapToRun(isOn)
    std::function<void(bool)> toggleTapToRun;
    /// ->ToggleDodgeTimer(isOn, seconds): the dodge timer's display, counting down in real time.
    std::function<void(bool, float)> toggleDodgeTimer;

    // --- QuestEventManager::Instance() ------------------------------------------------------
    /// ->IsUnlimitedDodgeActive (the quest's prize of unlimited dodge time); off without one.
    std::function<bool()> isUnlimitedDodgeActive;

    // --- UIBulletUpdater::Instance() --------------------------------------------------------
    /// ->UpdateUIWithBulletCount(total, current)
    std::function<void(int, int)> updateUIWithBulletCount;

    static PlayerLinks& Get() {
        static PlayerLinks links;
        return links;
    }
    /// Every link empty again (tests).
    static void Reset() { Get() = PlayerLinks(); }
};

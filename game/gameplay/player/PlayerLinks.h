#pragma once
// The player's calls into classes that are built after it: the body controller
// and its control points, the hat, the screens, the bullet display and the
// quest event (the controller, the shooter, its guns and the crosshair make
// them). Each link stands for exactly one call and names it; when its class
// exists, the callers make the call directly and the link goes. An empty link is
// skipped, as a missing singleton is, and reads as the absent object's answer
// (no quest event: no unlimited bullets).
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

    // --- the controller's Hat ---------------------------------------------------------------
    /// ->SetHat(the profile's selected hat)
    std::function<void(HatType)> setHat;

    // --- UIManager::Instance() -------------------------------------------------------------
    /// ->Toggle_DragToShoot(isOn)
    std::function<void(bool)> toggleDragToShoot;
    /// ->Toggle_TapToRun(isOn)
    std::function<void(bool)> toggleTapToRun;
    /// ->Toggle_AmmoReloadButton(isOn)
    std::function<void(bool)> toggleAmmoReloadButton;
    /// ->UpdateAmmoCount(bulletsLeft)
    std::function<void(int)> updateAmmoCount;
    /// ->Toggle_DontKillHostage(isOn)
    std::function<void(bool)> toggleDontKillHostage;
    /// ->DeactivateLevelProgressUI()
    std::function<void()> deactivateLevelProgressUI;

    // --- UIBulletUpdater::Instance() --------------------------------------------------------
    /// ->UpdateUIWithBulletCount(total, current)
    std::function<void(int, int)> updateUIWithBulletCount;
    /// ->DecreaseBullet()
    std::function<void()> decreaseBullet;

    // --- QuestEventManager::Instance() -------------------------------------------------------
    /// ->IsUnlimitedBulletActive; off without the quest event.
    std::function<bool()> isUnlimitedBulletActive;

    static PlayerLinks& Get() {
        static PlayerLinks links;
        return links;
    }
    /// Every link empty again (tests).
    static void Reset() { Get() = PlayerLinks(); }
};

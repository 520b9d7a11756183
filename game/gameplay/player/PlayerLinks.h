#pragma once
// The player's calls into classes that are built after it or beside it: the
// hat, the screens, the bullet display and the quest event (the controller, the
// body controller, the shooter, its guns and the crosshair make them). Each link
// stands for exactly one call and names it; when its class exists, the callers
// make the call directly and the link goes. An empty link is skipped, as a
// missing singleton is, and reads as the absent object's answer (no quest
// event: no unlimited bullets or dodging).
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "game/GameTypes.h"

struct PlayerLinks {
    // --- the controller's Hat ---------------------------------------------------------------
    /// ->SetHat(the profile's selected hat)
    std::function<void(HatType)> setHat;

    // --- UIManager::Instance() -------------------------------------------------------------
    /// ->Toggle_AmmoReloadButton(isOn)
    std::function<void(bool)> toggleAmmoReloadButton;
    /// ->UpdateAmmoCount(bulletsLeft)
    std::function<void(int)> updateAmmoCount;
    /// ->Toggle_DontKillHostage(isOn)
    std::function<void(bool)> toggleDontKillHostage;
    /// ->DeactivateLevelProgressUI()
    std::function<void()> deactivateLevelProgressUI;

    // --- QuestEventManager::Instance() ------------------------------------------------------
    /// ->IsUnlimitedDodgeActive (the quest's prize of unlimited dodge time); off without one.
    std::function<bool()> isUnlimitedDodgeActive;
    /// ->IsUnlimitedBulletActive (the quest's prize of unlimited bullets); off without one.
    std::function<bool()> isUnlimitedBulletActive;

    // --- UIBulletUpdater::Instance() --------------------------------------------------------
    /// ->UpdateUIWithBulletCount(total, current)
    std::function<void(int, int)> updateUIWithBulletCount;
    /// ->DecreaseBullet()
    std::function<void()> decreaseBullet;

    static PlayerLinks& Get() {
        static PlayerLinks links;
        return links;
    }
    /// Every link empty again (tests).
    static void Reset() { Get() = PlayerLinks(); }
};

#pragma once
// The player's calls into classes that are built after it: the hat and the
// quest event (the controller, the body controller, the shooter and its guns
// make them). Each link stands for exactly one call and names it; when its
// class exists, the callers make the call directly and the link goes. An empty
// link is skipped, as a missing singleton is, and reads as the absent object's
// answer (no quest event: no unlimited bullets or dodging).
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "game/GameTypes.h"

struct PlayerLinks {
    // --- the controller's Hat ---------------------------------------------------------------
    /// ->SetHat(the profile's selected hat)
    std::function<void(HatType)> setHat;

    // --- QuestEventManager::Instance() ------------------------------------------------------
    /// ->IsUnlimitedDodgeActive (the quest's prize of unlimited dodge time); off without one.
    std::function<bool()> isUnlimitedDodgeActive;
    /// ->IsUnlimitedBulletActive (the quest's prize of unlimited bullets); off without one.
    std::function<bool()> isUnlimitedBulletActive;

    static PlayerLinks& Get() {
        static PlayerLinks links;
        return links;
    }
    /// Every link empty again (tests).
    static void Reset() { Get() = PlayerLinks(); }
};

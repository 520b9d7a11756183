#pragma once
// The game flow's calls into classes that are built after it: the level manager,
// the player controller and the progress bar. Each link stands for exactly one
// call and names it; when its class exists, GameManager.cpp makes the call
// directly and the link goes. An empty link is skipped, as a missing singleton
// is, and reads as the absent object's answer (no player: no state, no gun).
//
// The flow's other calls into those parts (screens, cameras, sound, haptics,
// the quest event) are written in GameManager.cpp as comments
// at the place where they belong.
#include <functional>
#include <optional>
#include <vector>

#include "game/GameStates.h"

class Checkpoint;

struct GameFlowLinks {
    // --- LevelManager::Instance() ---------------------------------------------------
    /// ->CurrentLevelNo. Without it the flow uses the stored level number, which
    /// is the level played outside the Matrix mode event.
    std::function<int()> currentLevelNo;
    /// ->CurrentLevel->Checkpoints, in play order.
    std::function<std::vector<Checkpoint*>()> levelCheckpoints;

    // --- PlayerController::Instance() ---------------------------------------------------
    /// ->CurrPlayerState.Value(); nothing when there is no player.
    std::function<std::optional<PlayerState>()> playerState;
    /// ->SetPlayerRunning()
    std::function<void()> setPlayerRunning;
    /// ->SetPlayerIdle()
    std::function<void()> setPlayerIdle;
    /// ->SetPlayerDance()
    std::function<void()> setPlayerDance;
    /// The current gun's TotalAmmoCount; nothing without a player or gun.
    std::function<std::optional<int>()> gunTotalAmmoCount;
    /// The current gun's LastAmmoCount; nothing without a player or gun.
    std::function<std::optional<int>()> gunLastAmmoCount;

    // --- ProgressUpdater::Instance() ------------------------------------------------------
    /// ->UpdateSlider(fraction)
    std::function<void(float)> updateProgressSlider;

    static GameFlowLinks& Get() {
        static GameFlowLinks links;
        return links;
    }
    /// Every link empty again (tests).
    static void Reset() { Get() = GameFlowLinks(); }
};

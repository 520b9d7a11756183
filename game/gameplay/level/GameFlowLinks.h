#pragma once
// The level flow's calls into classes that are built after it: the player's gun,
// the debug panel, made by the game
// flow, the level manager, the checkpoints and the shooter triggers. Each link
// stands for exactly one call and names it; when its class exists, the callers
// make the call directly and the link goes. An empty link is skipped, as a missing
// singleton is, and reads as the absent object's answer (no player: no state, no gun).
//
// The player controller exists: its links stay as the stand-in the level's tests
// put in its place, used only when the scene has no controller (FlowPlayer.h).
//
// The flow's other calls into those parts (screens, cameras, sound, haptics,
// the quest event) are written in GameManager.cpp as comments
// at the place where they belong.
#include <functional>
#include <optional>

#include "game/GameStates.h"

struct GameFlowLinks {
    // --- PlayerController::Instance() ---------------------------------------------------
    /// ->CurrPlayerState.Value(); nothing when there is no player.
    std::function<std::optional<PlayerState>()> playerState;
    /// ->SetPlayerRunning()
    std::function<void()> setPlayerRunning;
    /// ->SetPlayerIdle()
    std::function<void()> setPlayerIdle;
    /// ->SetPlayerDance()
    std::function<void()> setPlayerDance;
    /// ->SetPlayerOnCheckpoint()
    std::function<void()> setPlayerOnCheckpoint;
    /// ->SetPlayerShooting()
    std::function<void()> setPlayerShooting;
    /// ->SetPlayerDodging(bulletDistance)
    std::function<void(float)> setPlayerDodging;
    /// ->SetPlayerAnimationBeforeDodge()
    std::function<void()> setPlayerAnimationBeforeDodge;
    /// ->BulletTimeUp()
    std::function<void()> bulletTimeUp;
    /// ->OverrideAnimatorSpeedWhenShot(speed)
    std::function<void(float)> overrideAnimatorSpeedWhenShot;
    /// The current gun's TotalAmmoCount; nothing without a player or gun.
    std::function<std::optional<int>()> gunTotalAmmoCount;
    /// The current gun's LastAmmoCount; nothing without a player or gun.
    std::function<std::optional<int>()> gunLastAmmoCount;


    // --- LevelSetter (the debug panel) ----------------------------------------------------
    /// LevelSetter::IsGUIOn; nothing when there is no debug panel.
    std::function<std::optional<bool>()> debugPanelOpen;
    /// LevelSetter::IsGUIOn = value
    std::function<void(bool)> setDebugPanelOpen;

    static GameFlowLinks& Get() {
        static GameFlowLinks links;
        return links;
    }
    /// Every link empty again (tests).
    static void Reset() { Get() = GameFlowLinks(); }
};

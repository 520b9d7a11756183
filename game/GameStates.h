#pragma once
// The states the game flow and the player publish, and the per-checkpoint start
// settings the flow hands to the player and the enemies. The value names are data
// (logged, used as animator triggers), so neither names nor numbers may change.
#include "core/util/EnumNames.h"

/// The game flow's state (GameManager::CurrentGameState).
enum class GameState : int {
    GameWaitingForInput = 0,
    GameRunning = 1,
    GameSuccess = 2,
    GameFailed = 3,
    GameRestarting = 4,
};
TOLVAR_ENUM_NAMES(GameState, GameWaitingForInput, GameRunning, GameSuccess, GameFailed, GameRestarting)

/// The player character's state (PlayerController::CurrPlayerState).
enum class PlayerState : int {
    Idle = 0,
    InCover = 1,
    Running = 2,
    Dodging = 3,
    BulletCamera = 4,
    Shooting = 5,
    Dead = 6,
    Tornado = 7,
    Fighting = 8,
};
TOLVAR_ENUM_NAMES(PlayerState, Idle, InCover, Running, Dodging, BulletCamera, Shooting, Dead, Tornado, Fighting)

/// The player's start animation at a checkpoint.
enum class PlayerStart : int {
    None = 0,
    Twerk = 1,
    BreakDance = 2,
    Parkour_JumpOver = 3,
    Parkour_RunToFlip = 4,
    Parkour_DiagonalWallRun = 5,
    Parkour_JumpBiseyUstunden = 6,
    Parkour_YerdenKaymaOn = 7,
    Parkour_YerdenSirtUstuKayma = 8,
    Parkour_IleriParandelliTakla = 9,
    Parkour_SarhosVariDusme = 10,
    BreakDance_Flair = 11,
    Parkour_WallRun = 12,
    Parkour_Catijump = 13,
    BreakDance_AirTrack = 14,
    Parkour_JumpOverRootYDisabled = 15,
};
TOLVAR_ENUM_NAMES(PlayerStart, None, Twerk, BreakDance, Parkour_JumpOver, Parkour_RunToFlip, Parkour_DiagonalWallRun,
                  Parkour_JumpBiseyUstunden, Parkour_YerdenKaymaOn, Parkour_YerdenSirtUstuKayma,
                  Parkour_IleriParandelliTakla, Parkour_SarhosVariDusme, BreakDance_Flair, Parkour_WallRun,
                  Parkour_Catijump, BreakDance_AirTrack, Parkour_JumpOverRootYDisabled)

/// Whether the enemies of a checkpoint start aware of the player.
enum class EnemyAwareness : int {
    UnAware = 0,
    Aware = 1,
};
TOLVAR_ENUM_NAMES(EnemyAwareness, UnAware, Aware)

/// The order of dodging and shooting at a checkpoint.
enum class PlayerDodge : int {
    DodgeFirst = 0,
    ShootFirst = 1,
    DodgeAlways = 2,
};
TOLVAR_ENUM_NAMES(PlayerDodge, DodgeFirst, ShootFirst, DodgeAlways)

#pragma once
// The enemies' enumerations. Their value names are data: templates name them,
// and the idle and cover names are the triggers of the enemy's animator, so
// neither names nor numbers may change.
#include "core/util/EnumNames.h"

/// The enemy's weapon. Knife, Rock and NinjaStar are thrown; Arrow is a bow.
enum class GunType : int {
    Pistol = 0,
    Shotgun = 1,
    Rifle = 2,
    MachineGun = 3,
    Knife = 4,
    Arrow = 5,
    Rock = 6,
    NinjaStar = 7,
};
TOLVAR_ENUM_NAMES(GunType, Pistol, Shotgun, Rifle, MachineGun, Knife, Arrow, Rock, NinjaStar)

/// A thrown weapon: the throw animation releases it.
constexpr bool IsThrownWeapon(GunType type) {
    return type == GunType::Knife || type == GunType::Rock || type == GunType::NinjaStar;
}

/// The character models an enemy can show (a model matches by the end of its name).
enum class EnemyTypes : int {
    footballer = 0,
    gangster = 1,
    jeans_guy = 2,
    jeans_guy_orange = 3,
    jeans_guy_red = 4,
    jeans_guy_yellow = 5,
    polisman = 6,
    rapper = 7,
    streamer = 8,
    wisenheimer = 9,
    Basketball_player = 10,
    Blonde = 11,
    Cheerleader = 12,
    Girl = 13,
    Joker = 14,
    Jordan = 15,
    Maid = 16,
    Ninja = 17,
    Agent_Smith = 18,
};
TOLVAR_ENUM_NAMES(EnemyTypes, footballer, gangster, jeans_guy, jeans_guy_orange, jeans_guy_red, jeans_guy_yellow,
                  polisman, rapper, streamer, wisenheimer, Basketball_player, Blonde, Cheerleader, Girl, Joker, Jordan,
                  Maid, Ninja, Agent_Smith)

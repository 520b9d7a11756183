#pragma once
// The weekly quest events; their names build profile keys (name + "_Activated", name + "_Date").
#include "core/util/EnumNames.h"

/// The three quest events.
enum class QuestEventType : int {
    BulletFestival = 0,
    DodgeChampion = 1,
    HeadshotMaster = 2,
};
TOLVAR_ENUM_NAMES(QuestEventType, BulletFestival, DodgeChampion, HeadshotMaster)

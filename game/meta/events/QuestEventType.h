#pragma once
// The weekly quest events; their names build profile keys (name + "_Activated", name + "_Date").
#include "game/EnumNames.h"

/// The three quest events.
enum class QuestEventType : int {
    BulletFestival = 0,
    DodgeChampion = 1,
    HeadshotMaster = 2,
};
template <>
struct EnumNameTable<QuestEventType> {
    static constexpr std::array<std::string_view, 3> Names = {
        "BulletFestival", "DodgeChampion", "HeadshotMaster",
    };
};

/*
 * Gives the profile's keys fixed numbers and ties each number to the text that stands for it in
 * the preference file. Code names a key by its enumerator and the table below supplies the string,
 * as ProfileTools does when it looks for the Money key. The enum and the table are parallel lists,
 * so a new key goes into both at the same position.
 */
#pragma once
// The player profile's own keys: each value's name is the key in the preference file.
#include "game/EnumNames.h"

/// Keys of the player profile (only the names reach the file).
enum class PrefType : int {
    Sound = 0,
    Vibration = 1,
    AdConsent = 2,
    TotalLevelCount = 3,
    Money = 4,
    NoAds_AdsRemoved = 5,
    RemoteAds = 6,
    AdInterval = 7,
    CollectionObject = 8,
    WeaponPercentage = 9,
    WeaponUnlockOrder = 10,
    CharUnlockOrder = 11,
    HatUnlockOrder = 12,
    WeaponProgressionOrder = 13,
    DailyLoginRewardOrder = 14,
    DailyLoginCoinOrder = 15,
    LastDayOfDailyRewardClaimed = 16,
    DodgeDuration = 17,
    MoveSensitivity = 18,
    all_levels = 19,
    LevelNo = 20,
    WeaponOrder = 21,
    SelectedWeapon = 22,
    OwnedWeapons = 23,
    SelectedChar = 24,
    IdleAmmoLevel = 25,
    IdleDodgeTimeLevel = 26,
    IdleIncomeLevel = 27,
    IdleDamageLevel = 28,
    PlayerHat = 29,
    Inventory_Hat = 30,
    Inventory_Skin = 31,
    Inventory_Weapons = 32,
    all_hats = 33,
    all_skins = 34,
    all_weapons = 35,
    newStoreItemHat = 36,
    newStoreItemWeapon = 37,
    newStoreItemSkin = 38,
    DeathMachineGun = 39,
    InMatrixMode = 40,
    MatrixModeAvailable = 41,
    MatrixModeStartDate = 42,
    counterGodMode = 43,
};
template <>
struct EnumNameTable<PrefType> {
    // The entry at position i spells the enumerator whose value is i: Money is 4 and its text is
    // the fifth. The size is written out, so a forgotten name still compiles and leaves an empty
    // last entry, while one too many is a compile error.
    static constexpr std::array<std::string_view, 44> Names = {
        "Sound", "Vibration", "AdConsent", "TotalLevelCount", "Money", "NoAds_AdsRemoved", "RemoteAds",
        "AdInterval", "CollectionObject", "WeaponPercentage", "WeaponUnlockOrder", "CharUnlockOrder",
        "HatUnlockOrder", "WeaponProgressionOrder", "DailyLoginRewardOrder", "DailyLoginCoinOrder",
        "LastDayOfDailyRewardClaimed", "DodgeDuration", "MoveSensitivity", "all_levels", "LevelNo", "WeaponOrder",
        "SelectedWeapon", "OwnedWeapons", "SelectedChar", "IdleAmmoLevel", "IdleDodgeTimeLevel",
        "IdleIncomeLevel", "IdleDamageLevel", "PlayerHat", "Inventory_Hat", "Inventory_Skin", "Inventory_Weapons",
        "all_hats", "all_skins", "all_weapons", "newStoreItemHat", "newStoreItemWeapon", "newStoreItemSkin",
        "DeathMachineGun", "InMatrixMode", "MatrixModeAvailable", "MatrixModeStartDate", "counterGodMode",
    };
};

/*
 * Pairs each enumeration with a table that lists its enumerators as text, the position in the
 * table being the value. EnumName indexes that table, EnumFromName searches it and casts the
 * position back, and EnumFromNumber checks a stored number against its size, so a table out of
 * step with its enumeration would misread saved data without a compile error. For example, the
 * name "AK47" at position 2 gives PlayerGunType 2, and the other way round. A new value therefore
 * goes at the end of both the enumeration and the table, with the array size raised by one.
 */
#pragma once
// Types shared by many parts of the game. Their value names are stored in the
// profile (inventories and selections hold the names as text; the worn hat is
// stored by number), so neither names nor numbers may change.
#include "game/EnumNames.h"

/// The player's weapons.
enum class PlayerGunType : int {
    // There is no None here: 0 is a real weapon, so a zero-initialised PlayerGunType means
    // DesertEagle.
    DesertEagle = 0,
    M4A1 = 1,
    AK47 = 2,
    M4A1Silenced = 3,
    Arrow = 4,
    Uzi = 5,
    DoubleUzi = 6,
    DeathMachineGun = 7,
    Shotgun = 8,
    Revolver = 9,
    DoubleDeagle = 10,
    Famas = 11,
    Negev = 12,
    ElectricGun = 13,
    // The digit belongs to the name and has nothing to do with the value. Names are compared
    // whole, so "Revolver" finds 9 and "Revolver2" finds 14.
    Revolver2 = 14,
    Revolver3 = 15,
    SciFiRevolver = 16,
    Akrep = 17,
    SMG = 18,
    AR01 = 19,
    MP7 = 20,
    Galil = 21,
    UMP = 22,
    Scar = 23,
    MP9 = 24,
    AUG = 25,
    Glock = 26,
    XM1014 = 27,
    Tec9 = 28,
    Thompson = 29,
};
template <>
struct EnumNameTable<PlayerGunType> {
    // The written size guards one way only: a surplus name fails to compile, while a missing one
    // leaves an empty view in the last place, which EnumName then returns for that value.
    static constexpr std::array<std::string_view, 30> Names = {
        "DesertEagle", "M4A1", "AK47", "M4A1Silenced", "Arrow", "Uzi", "DoubleUzi", "DeathMachineGun", "Shotgun",
        "Revolver", "DoubleDeagle", "Famas", "Negev", "ElectricGun", "Revolver2", "Revolver3", "SciFiRevolver",
        "Akrep", "SMG", "AR01", "MP7", "Galil", "UMP", "Scar", "MP9", "AUG", "Glock", "XM1014", "Tec9",
        "Thompson",
    };
};

/// The player's skins.
enum class PlayerType : int {
    fbi_mavi = 0,
    spiderman = 1,
    johnwick = 2,
    joker = 3,
    wonder_woman = 4,
    batman = 5,
    billie = 6,
    cruella = 7,
    harley_quinn = 8,
    harry_potter = 9,
    kill_bill = 10,
    neo = 11,
    trump = 12,
    hitman = 13,
};
template <>
struct EnumNameTable<PlayerType> {
    static constexpr std::array<std::string_view, 14> Names = {
        "fbi_mavi", "spiderman", "johnwick", "joker", "wonder_woman", "batman", "billie", "cruella",
        "harley_quinn", "harry_potter", "kill_bill", "neo", "trump", "hitman",
    };
};

/// Hats; the number of the worn hat is what the profile keeps.
enum class HatType : int {
    // None is an ordinary entry with a name: EnumFromName("None") returns HatType::None, which is
    // different from the empty optional that an unknown name gives.
    None = 0,
    WitchHat = 1,
    ArmyHelmet = 2,
    Astronaut = 3,
    BachelorHat = 4,
    BaseballHat = 5,
    BeachHat = 6,
    BigHornedHelmet = 7,
    BikeHelmet = 8,
    CandleHat = 9,
    CaptainHat = 10,
    ChefHat = 11,
    CowboyHat2 = 12,
    DetectiveHat = 13,
    DivingHelmet = 14,
    ExecutionerHat = 15,
    FanHat = 16,
    FBIHat = 17,
    FeatherHat = 18,
    FrenchHat = 19,
    GladiatorHelmet1 = 20,
    GladiatorHelmet2 = 21,
    GreatHelmet = 22,
    ConstrucionHat = 23,
    Helmet = 24,
    KettleHat = 25,
    Knight1 = 26,
    Knight2 = 27,
    LeatherCap = 28,
    MafiaHat = 29,
    MinerHat = 30,
    MongolianHat = 31,
    MorionHelmet = 32,
    NurseHat = 33,
    Paperbag = 34,
    PharaohHat = 35,
    PirateHat = 36,
    PoliceHat = 37,
    UncleSamHat = 38,
    RussianHat = 39,
    SafariHat = 40,
    ShamanHat = 41,
    // The last value: EnumFromNumber accepts 42 and returns nothing for 43 or -1, since the table
    // holds 43 names.
    JesterHat = 42,
};
template <>
struct EnumNameTable<HatType> {
    static constexpr std::array<std::string_view, 43> Names = {
        "None", "WitchHat", "ArmyHelmet", "Astronaut", "BachelorHat", "BaseballHat", "BeachHat",
        "BigHornedHelmet", "BikeHelmet", "CandleHat", "CaptainHat", "ChefHat", "CowboyHat2", "DetectiveHat",
        "DivingHelmet", "ExecutionerHat", "FanHat", "FBIHat", "FeatherHat", "FrenchHat", "GladiatorHelmet1",
        "GladiatorHelmet2", "GreatHelmet", "ConstrucionHat", "Helmet", "KettleHat", "Knight1", "Knight2",
        "LeatherCap", "MafiaHat", "MinerHat", "MongolianHat", "MorionHelmet", "NurseHat", "Paperbag",
        "PharaohHat", "PirateHat", "PoliceHat", "UncleSamHat", "RussianHat", "SafariHat", "ShamanHat",
        "JesterHat",
    };
};

/// Glasses; the names are those of the models under a character's glasses holder.
enum class GlassesType : int {
    None = 0,
    SpikeSunglasses = 1,
    WomenRoundSunglasses = 2,
    ThreeDGlasses = 3,
    AviatorSunglasses = 4,
    ButterflySunglasses = 5,
    CatEyeSunglasses = 6,
    ClubMasterSunglasses = 7,
    CyclistSunglasses = 8,
    DisguiseGlasses = 9,
    HeartSunglasses = 10,
    LadySunglasses = 11,
    OvalSunglasses = 12,
    PixelSunglasses = 13,
    RoundGlasses = 14,
    SafetyGoggles = 15,
    ShieldSunglasses = 16,
    ShutterShadeGlasses = 17,
    StarSunglasses = 18,
    SteampunkGoggles = 19,
    ThinCatEyeSunglasses = 20,
    VintageRoundSunglasses = 21,
    WayfarerSunglasses = 22,
    WillyWonkaGoggles = 23,
};
template <>
struct EnumNameTable<GlassesType> {
    // These 24 entries cover the values 0 to 23, so EnumName of 24 gives an empty view instead of
    // reading past the end.
    static constexpr std::array<std::string_view, 24> Names = {
        "None", "SpikeSunglasses", "WomenRoundSunglasses", "ThreeDGlasses", "AviatorSunglasses",
        "ButterflySunglasses", "CatEyeSunglasses", "ClubMasterSunglasses", "CyclistSunglasses", "DisguiseGlasses",
        "HeartSunglasses", "LadySunglasses", "OvalSunglasses", "PixelSunglasses", "RoundGlasses", "SafetyGoggles",
        "ShieldSunglasses", "ShutterShadeGlasses", "StarSunglasses", "SteampunkGoggles", "ThinCatEyeSunglasses",
        "VintageRoundSunglasses", "WayfarerSunglasses", "WillyWonkaGoggles",
    };
};

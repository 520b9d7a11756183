#pragma once
// The player profile: the vocabulary of everything the game keeps between
// launches, on top of the preference file. For each stored value it fixes the
// key, the store, the read default and whether a change saves at once. A read
// of a missing key stores its default (the first default read sticks), and
// most writes end with a save of the enciphered file.
//
// Values of the wrong form never reach the caller as errors: unparsable list
// entries are skipped, unknown hats read as None, bad dates read as their
// documented fallback, a damaged level record as level 1.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/platform/Clock.h"
#include "game/GameTypes.h"
#include "game/persistence/MatrixMode.h"
#include "game/persistence/UserLevel.h"
#include "game/persistence/QuestEventType.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/PrefType.h"
#include "game/services/RemoteConfig.h"
#include "game/services/RemoteSettings.h"
#include "game/services/RemoteSettingsTable.h"

namespace Tolvar::Utils {

class UserPrefs {
public:
    // --- built-in defaults -------------------------------------------------
    static constexpr const char* StoreRewardedPrefix = "Store_";
    static constexpr const char* StoreRewardedSuffix = "_Rewarded";
    static constexpr const char* defaultHats =
        "UncleSamHat,PharaohHat,CowboyHat2,Paperbag,FeatherHat,WitchHat,Astronaut,FrenchHat,ArmyHelmet,"
        "BachelorHat,BaseballHat,BigHornedHelmet,BikeHelmet,CandleHat,CaptainHat,FBIHat,MafiaHat,PirateHat,JesterHat";
    static constexpr const char* defaultDailyRewardHat = "JesterHat";
    static constexpr const char* defaultWeapons =
        "DesertEagle,M4A1,AK47,DoubleUzi,Arrow,Shotgun,DoubleDeagle,Famas,Revolver,Akrep,Revolver2,SMG,"
        "Revolver3,AR01,SciFiRevolver";
    static constexpr const char* defaultWeaponProgressionOrder = defaultWeapons;
    static constexpr const char* defaultDailyRewardWeapon = "Thompson";
    static constexpr const char* defaultEventWeapons = "Negev";
    static constexpr const char* defaultChars = "fbi_mavi, kill_bill, neo, trump, harley_quinn, joker, cruella, johnwick, hitman";
    static constexpr const char* defaultCharsProgressionOrder = "kill_bill, neo, trump, harley_quinn, joker, cruella, johnwick, hitman";
    static constexpr const char* defaultDailyLoginRewardOrder = "Hat,Coin,Coin,Coin,Coin,Coin,Gun";
    static constexpr const char* defaultDailyRewardChar = "neo";
    static constexpr const char* defaultDailyRewardCoins = "1000,2000,5000,10000,20000";
    /// "1,2,...,70".
    static const std::string& defaultLevels();
    /// The read default of the level record (the blanks are as existing profiles hold them).
    static constexpr const char* defaultUserLevelJson = "{\"LevelNo\": 1,\"IsBonusLevel\": false}";

    // --- saving and lists ----------------------------------------------------
    /// Writes the enciphered profile and deletes any plain one.
    static bool Save();
    /// Splits at every separator, drops entries empty before trimming, trims the rest.
    static std::vector<std::string> GetAsList(const std::string& text, const std::string& separator);
    /// Splits at ",", drops empty entries, trims, keeps the entries that are 32-bit integers.
    static std::vector<int> GetAsIntList(const std::string& text);

    // --- inventories ---------------------------------------------------------
    static std::string GetInventory(const std::string& inventoryName, const std::string& defaultInv);
    static void SetInventory(const std::string& inventoryName, const std::string& inventory);
    static std::string Get_Inventory_PlayerSkin();
    static std::string Get_Inventory_PlayerHats();
    static std::string Get_Inventory_Weapons();
    static void Set_Inventory_PlayerSkin(const std::string& text);
    static void Set_Inventory_PlayerHats(const std::string& text);
    /// Appends item + "," unless the item is already an entry; saves only when it appends.
    static void AddToInventory(const std::string& inventoryName, const std::string& item);
    static void AddTo_PlayerSkin_Inventory(PlayerType skin);
    static void AddTo_PlayerHat_Inventory(HatType hat);
    static void AddTo_Inventory_Weapon(PlayerGunType weapon);
    /// Ownership matches whole entries: owning "SciFiRevolver" does not own "Revolver".
    static bool IsWeaponInInventory(const std::string& name);
    static bool IsSkinInInventory(const std::string& name);
    /// True for "None", otherwise the same test on the hat inventory.
    static bool IsHatInInventory(const std::string& name);
    /// Only the counts of entries are compared, not the names.
    static bool IsAllSkinsUnlocked();
    static bool IsAllHatsUnlocked();
    static bool IsAllWeaponsUnlocked();

    // --- catalogues and progression lists ------------------------------------
    static std::string GetAllChars();
    static void SetAllChars(const std::string& text);
    static std::string GetAllHats();
    static void SetAllHats(const std::string& text);
    static std::string GetWeaponProgressionOrder();
    static void SetProgressionRewardWeapons(const std::string& text);
    static std::string GetAllProgressionRewardChars();
    static void SetProgressionRewardChars(const std::string& text);
    static std::string GetDailyLoginReward_Order();
    static void SetDailyLoginReward_Order(const std::string& text);
    static std::string GetDailyLoginReward_Hat();
    static void SetDailyLoginReward_Hat(const std::string& text);
    static std::string GetDailyLoginReward_Skin();
    static void SetDailyLoginReward_Skin(const std::string& text);
    static std::string GetDailyLoginReward_Weapon();
    static void SetDailyLoginReward_Weapon(const std::string& text);
    static std::string GetDailyLoginReward_Coin();
    /// Always stores the built-in coin list; the argument is not used.
    static void SetDailyLoginReward_Coin(const std::string& amount);
    static std::string GetAllWeapons();
    static void SetAllWeapons(const std::string& text);
    static std::string GetLevelOrder();
    /// Stores the text as passed, even when empty.
    static void SetLevelOrder(const std::string& text);

    static std::vector<std::string> GetAllWeaponsAsList();
    static std::vector<std::string> GetProgressionRewardWeaponOrderAsList();
    static std::vector<std::string> GetCharOrderAsList();
    static std::vector<std::string> GetProgressionCharsOrderAsList();
    static std::vector<std::string> GetEventWeaponsAsList();
    static std::string GetEventWeapons();
    static std::vector<int> GetLevelOrderAsList();

    // --- unlock orders ---------------------------------------------------------
    static int GetNewWeaponOrder();
    static void IncreaseWeaponOrder();
    static void DecreaseWeaponOrder();
    static int GetCharUnlockOrder();
    static void IncreaseCharUnlockOrder();
    static int GetHatUnlockOrder();
    static void IncreaseHatUnlockOrder();
    /// The next progression weapon not owned yet, chosen by the weapon order; nothing when all are owned.
    static std::optional<std::string> GetUnlockableWeapon();
    static std::optional<std::string> GetUnlockableChar();
    /// The catalogue hat at the hat order (owned ones are not skipped); None past the end.
    static HatType GetUnlockableHat();

    // --- selection ---------------------------------------------------------------
    static std::string GetCurrentWeapon();
    static void SetCurrentWeapon(const std::string& name);
    static void SetCurrentWeapon(PlayerGunType weapon);
    static std::string GetSelectedChar();
    static void SetSelectedChar(const std::string& name);
    static HatType GetPlayerHat();
    static void SetPlayerHat(HatType hat);

    // --- level -------------------------------------------------------------------
    static UserLevel GetUserLevel();
    static void SetUserLevel(const UserLevel& record);
    static int GetLevelNo();
    static void SetLevelNo(int levelNo, bool isBonus);
    /// With bonus levels on, every level whose number is a multiple of 3 is followed by
    /// a bonus run of the same number. Saves; returns the new level number.
    static int IncreaseLevelNo(bool isBonusAvailable);
    static int GetTotalLevelCount();

    // --- gift slider (none of these saves) ------------------------------------------
    static float GetGiftSliderPercentage();
    static void ResetGiftSliderPercentage();
    /// p = stored + percent / 100; stores p below 0.99, else 0; returns p.
    static float UpdateGiftSliderPercentage(float percent);

    // --- settings and flags ---------------------------------------------------------
    static bool GetSound();
    static void SetSound(bool on);
    static bool GetVibration();
    static void SetVibration(bool on);
    /// Threat and safe paths told apart by shape and a colour-blind-safe palette (off by default).
    static bool GetColourSafeLines();
    static void SetColourSafeLines(bool on);
    /// A cleared dodge replays by itself instead of offering its replay button (off by default).
    static bool GetAutoReplay();
    static void SetAutoReplay(bool on);
    static float GetMoveSensitivity();
    static void SetMoveSensitivity(float value);
    static bool GetDeathMachineGun();
    static void SetDeathMachineGun(bool value);
    static bool GetNewStoreItemHat();
    static void SetNewStoreItemHat(bool value);
    static bool GetNewStoreItemWeapon();
    static void SetNewStoreItemWeapon(bool value);
    static bool GetNewStoreItemSkin();
    static void SetNewStoreItemSkin(bool value);
    static bool GetFirstOpen();
    /// Writes false; does not save.
    static void SetFirstOpen();
    static bool GetIsPlayedOnce();
    /// Does not save.
    static void SetIsPlayedOnce(bool value);
    static bool GetNotification();
    static void SetNotification(bool value);
    static bool GetIfNotifAccepted();
    /// Writes true and saves.
    static void NotifAccepted();
    static bool GetNextLevelButtonClicked();
    static void SetNextLevelButtonClicked(bool value);
    static int GetNextRewarded();
    /// Adds 1; does not save.
    static void NextRewardedIncrement();

    // --- daily login ---------------------------------------------------------------
    static int GetDailyLogin_RewardOrder();
    /// Cycles 0..6.
    static void IncreaseDailyLogin_RewardOrder();
    static int GetDailyLogin_RewardCoinOrder();
    /// Moves to the next amount of the coin list, wrapping to 0 after the last.
    static void IncreaseDailyLogin_RewardCoinOrder();
    static void SetLastDayOfDailyRewardClaimed();
    /// The stored text; when missing, yesterday's date at midnight, which is stored.
    static std::string GetLastDayOfDailyRewardClaimed();

    // --- Matrix mode event -----------------------------------------------------------
    static void SetMatrixModeIsAvailable(bool isAvailable, const Engine::DateTime& startDate);
    static bool GetMatrixModeAvailability();
    static void SetMatrixModeStartDate(const Engine::DateTime& date);
    static std::string GetMatrixModeStartDate();
    static void SetMatrixModeOnOff(bool isOn);
    static bool GetMatrixModeIsOn();
    static void SetMatrixModeValues(const MatrixModeContainer& container);
    static std::vector<MatrixMode> GetMatrixModeList();
    static void SetMatrixModeStatus(int levelNo, MatrixModeStatus status);
    static std::optional<MatrixMode> GetNextMatrixModeLevel();
    static void ResetMatrixModeList();

    // --- quest event -----------------------------------------------------------------
    static void ActivateQuest(QuestEventType quest, const Engine::DateTime& date);
    static void DeactivateQuest(QuestEventType quest);
    static bool IsQuestActivated(QuestEventType quest);
    /// The stored activation date; today's local midnight minus 7 days when missing or unparsable.
    static Engine::DateTime GetLastQuestDate(QuestEventType quest);
    static int GetKillCount();
    static int GetHeadshotCount();
    static int GetDodgeBulletCount();
    /// Counters move only while a quest is active (reset always works); they stay in 0..INT_MAX. Saves.
    static void UpdateKillCount(int count, bool reset);
    static void UpdateHeadshotCount(int count, bool reset);
    static void UpdateDodgeBulletCount(int count, bool reset);
    static int UpdateQuestProgress(bool reset);
    static int GetQuestProgress();
    static void SetUnlimitedBulletTime(float seconds);
    static float GetUnlimitedBulletTime();
    static void SetUnlimitedDodgeTime(float seconds);
    static float GetUnlimitedDodgeTime();

    // --- god mode ------------------------------------------------------------------
    static void ActivateGodMode();
    static void DeactivateGodMode();
    static bool CheckGodModeActiveAndDecreaseOneLevel();
    static int GetGodModeLevelCount();
    static int GetCounterGodMode();
    /// Does not save.
    static void SetCounterGodMode(int value);

    // --- store counters ------------------------------------------------------------
    static int GetRewardedCount(const std::string& item);
    static void IncreaseRewardedCount(const std::string& item);

    // --- remote settings -------------------------------------------------------------
    static int GetRemoteInt(Remote remote, int defaultValue);
    static float GetRemoteFloat(Remote remote, float defaultValue);
    static bool GetRemoteBool(Remote remote, bool defaultValue);
    static std::string GetRemoteString(Remote remote, const std::string& defaultValue);
    /// Stores by the value's type (int, bool, float, text) and saves; another type is not stored, but the file is saved.
    template <typename T>
    static void SetRemote(Remote remote, const T& value);
    /// Asks the remote configuration directly; never touches the file.
    template <typename T>
    static T GetRemoteQuillon(Remote remote, const T& defaultValue);
    static std::string GetRemoteQuillon(Remote remote, const char* defaultValue) {
        return GetRemoteQuillon<std::string>(remote, defaultValue);
    }

    static int GetDodgeInitial();
    static void SetDodgeInitial(int value);
    static int GetDodgeIncrementAmount();
    static void SetDodgeIncrementAmount(int value);
    static bool GetDodgeTimerToggle();
    static void SetDodgeTimerToggle(bool value);
    static int GetDodgeAlertMin();
    static void SetDodgeAlertMin(int value);
    static int GetInterstitialInterval();
    static void SetInterstitialInterval(int value);
    static int GetInterstitialMinLevel();
    static void SetInterstitialMinLevel(int value);
    static bool GetInterstitialBeforeClaim();
    static void SetInterstitialBeforeClaim(bool value);
    static int GetNoThanksFrequency();
    static void SetNoThanksFrequency(int value);
    static bool GetChestShownOnStart();
    static void SetChestShownOnStart(bool value);
    static int GetBossBulletCount();
    static void SetBossBulletCount(int value);
    static bool GetGetDailyLoginIsOn();
    static void SetDailyLoginOnOff(bool value);
    static bool GetFullInventoryForTest();
    static void SetFullInventoryForTest(bool value);
    static int GetWeapon_Currency_Amount();
    static void SetWeapon_Currency_Amount(int value);
    static int GetWeapon_Rewarded_Amount();
    static void SetWeapon_Rewarded_Amount(int value);
    static int GetHat_Currency_Amount();
    static void SetHat_Currency_Amount(int value);
    static int GetHat_Rewarded_Amount();
    static void SetHat_Rewarded_Amount(int value);

    // --- economy: money, upgrade levels, prices, level income ---------------------------
    static int GetMoney();
    /// Stores money + amount (computed in 64 bits, held within the 32-bit range) even when
    /// negative; saves; returns whether the new value is 0 or more.
    static bool IncrementMoney(int64_t amount);
    /// Refuses (false, nothing changes) when the money would go below 0; otherwise stores and saves.
    static bool DecreaseMoney(int64_t amount);
    static int GetIdleAmmoLevel();
    static int GetIdleDodgeTimeLevel();
    static int GetIdleIncomeLevel();
    static int GetIdleDamageLevel();
    /// Add 1 and save; the store checks the cap and takes the price first.
    static void IncrementIdleAmmoLevel();
    static void IncrementIdleDodgeTimeLevel();
    static void IncrementIdleIncomeLevel();
    static void IncrementIdleDamageLevel();
    /// Level 0 costs the initial price as it is; otherwise p grows by (p + step) x ratio per
    /// level in 32-bit floats and is rounded to hundreds, halves to even.
    static int CalculateIdlePrice(int initialPrice, int idleLevel, int increaseAmount, float increaseRatio);
    static int GetCurrentAmmoPrice();
    static int GetCurrentDodgePrice();
    static int GetCurrentIncomePrice();
    /// The damage track has no price settings of its own: the income ones with its own level.
    static int GetCurrentDamagePrice();
    /// The money the current level pays before any multiplier.
    static int CalculateMoneyEarned();

    static int GetEconomy_Starting_Money();
    static void SetEconomy_Starting_Money(int value);
    static int GetEconomy_Ammo_InitialPrice();
    static void SetEconomy_Ammo_InitialPrice(int value);
    static int GetEconomy_Ammo_Increase_Amount();
    static void SetEconomy_Ammo_Increase_Amount(int value);
    static int GetEconomy_Ammo_TotalLevel();
    static void SetEconomy_Ammo_TotalLevel(int value);
    static int GetEconomy_Dodge_InitialPrice();
    static void SetEconomy_Dodge_InitialPrice(int value);
    static int GetEconomy_Dodge_Increase_Amount();
    static void SetEconomy_Dodge_Increase_Amount(int value);
    static int GetEconomy_Dodge_TotalLevel();
    static void SetEconomy_Dodge_TotalLevel(int value);
    static int GetEconomy_Income_InitialPrice();
    static void SetEconomy_Income_InitialPrice(int value);
    static int GetEconomy_Income_Increase_Amount();
    static void SetEconomy_Income_Increase_Amount(int value);
    static int GetEconomy_Income_TotalLevel();
    static void SetEconomy_Income_TotalLevel(int value);
    static int GetEconomy_Income_Carpani_Yuzde();
    static void SetEconomy_Income_Carpani_Yuzde(int value);
    static int GetUpgrade_Damage_Increase_Amount();
    static void SetUpgrade_Damage_Increase_Amount(int value);

    // --- what other parts of the game answer ---------------------------------------------
    /// The level number being played (the level manager installs its answer, which is the
    /// Matrix level inside the Matrix mode event); without one, the stored level number.
    static void SetCurrentLevelSource(std::function<int()> source);
    static int CurrentLevelNumber();
    /// Whether the newer store layout is on (the game flow installs its answer); without
    /// one, the stored remote setting new_store (default 1) is not 0.
    static void SetNewStoreSource(std::function<bool()> source);
    static bool IsNewStoreOn();
    /// Whether a quest event is running (the quest event manager installs its answer;
    /// without one no quest is active).
    static void SetQuestActiveSource(std::function<bool()> source);
    static bool IsQuestActive();

private:
    static std::string Key(PrefType key) { return std::string(Core::EnumName(key)); }
    static std::string Key(Remote key) { return std::string(Core::EnumName(key)); }
    static void WarnUnstorableRemote(Remote remote);
};

template <typename T>
void UserPrefs::SetRemote(Remote remote, const T& value) {
    const std::string key = Key(remote);
    if constexpr (std::is_same_v<T, bool>) {
        LocalPrefs::SetBool(key, value);
    } else if constexpr (std::is_same_v<T, int>) {
        LocalPrefs::SetInt(key, value);
    } else if constexpr (std::is_same_v<T, float>) {
        LocalPrefs::SetFloat(key, value);
    } else if constexpr (std::is_convertible_v<const T&, std::string>) {
        LocalPrefs::SetString(key, std::string(value));
    } else {
        WarnUnstorableRemote(remote);
    }
    Save();
}

template <typename T>
T UserPrefs::GetRemoteQuillon(Remote remote, const T& defaultValue) {
    // Through the settings table, so a value out of its sensible range keeps the default too.
    const RemoteSetting& setting = RemoteSettings::Of(remote);
    if constexpr (std::is_same_v<T, int>) {
        return RemoteSettings::ReadInt(setting, defaultValue);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return RemoteSettings::ReadText(setting, defaultValue);
    } else if constexpr (std::is_same_v<T, bool>) {
        return RemoteSettings::ReadBool(setting, defaultValue);
    } else if constexpr (std::is_same_v<T, float>) {
        return RemoteSettings::ReadFloat(setting, defaultValue);
    } else {
        return defaultValue;
    }
}

} // namespace Tolvar::Utils

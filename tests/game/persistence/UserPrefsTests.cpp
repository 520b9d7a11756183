/*
 * Checks the named getters and setters of the player profile, which sit on top of the LocalPrefs
 * key-value data. A read of a missing key stores its default in memory, a setter changes the data
 * and in many cases saves it, and the tests look at the raw keys to pin the stored form. The
 * fixture fixes the clock, clears the remote settings and the quest source, and counts finished
 * saves. Further tests cover the date reader and the enum tables, whose names and numbers are part
 * of the stored data.
 */
#include "game/persistence/UserPrefs.h"

#include <gtest/gtest.h>

#include "core/util/Enumeration.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "game/persistence/DateText.h"
#include "game/persistence/PrefsTestSupport.h"

using Tolvar::Utils::UserPrefs;

namespace {

// Adds a fixed local time and a save counter to the fresh data folder of PrefsTest. The clock is
// kept as a member so that a test can move it forward.
class UserPrefsTest : public PrefsTest {
protected:
    void SetUp() override {
        // This has to come first: the base set-up clears the onSaveFinish listeners and would
        // remove the counter if it ran later.
        PrefsTest::SetUp();
        // Wednesday 2024-05-01 15:30 local (UTC+2).
        clock_ = std::make_shared<Engine::ManualWallClock>(1714570200.0, 7200);
        Engine::SetWallClock(clock_);
        UserPrefs::SetQuestActiveSource(nullptr);
        RemoteConfig::GetInstance().Reset();
        // The data is loaded before the listener is added, so nothing that happens during loading
        // counts as a save.
        LocalPrefs::Data();
        saveId_ = LocalPrefs::onSaveFinish.Add([this] { ++saves_; });
    }
    void TearDown() override {
        // A quest source may refer to local variables of the test body, which are gone by now, so
        // it is dropped before anything can call it.
        UserPrefs::SetQuestActiveSource(nullptr);
        RemoteConfig::GetInstance().Reset();
        // The base tear-down clears onSaveFinish, which removes the listener that holds a pointer
        // to this fixture.
        PrefsTest::TearDown();
    }
    // Returns how many saves finished while f ran. Outside a frame a save is written at once, so
    // the count is complete when f returns. Inside the game loop several saves would merge into
    // one at the end of the frame.
    int SavesDuring(const std::function<void()>& f) {
        const int before = saves_;
        f();
        return saves_ - before;
    }

    std::shared_ptr<Engine::ManualWallClock> clock_;
    int saves_ = 0;
    int saveId_ = 0;
};

// Each value here comes from a default, since the folder has no save. The later key checks show
// that a plain read leaves its default in the loaded data, so a second read finds a stored value.
TEST_F(UserPrefsTest, AFreshProfileReadsItsDefaultsAndKeepsThem) {
    EXPECT_EQ(UserPrefs::Get_Inventory_PlayerSkin(), "fbi_mavi,");
    EXPECT_EQ(UserPrefs::GetSelectedChar(), "fbi_mavi");
    EXPECT_EQ(UserPrefs::GetCurrentWeapon(), "DesertEagle");
    EXPECT_EQ(UserPrefs::GetLevelNo(), 1);
    EXPECT_EQ(UserPrefs::GetNewWeaponOrder(), 1);
    EXPECT_TRUE(UserPrefs::GetSound());
    EXPECT_TRUE(UserPrefs::GetFirstOpen());
    EXPECT_TRUE(UserPrefs::GetNextLevelButtonClicked());
    EXPECT_EQ(UserPrefs::GetTotalLevelCount(), 25);
    EXPECT_EQ(UserPrefs::GetCounterGodMode(), 60);
    EXPECT_EQ(UserPrefs::GetMoveSensitivity(), 1.0f);
    EXPECT_EQ(UserPrefs::GetPlayerHat(), HatType::None);
    EXPECT_EQ(UserPrefs::GetAllHats(), UserPrefs::defaultHats);
    const auto levels = UserPrefs::GetLevelOrderAsList();
    ASSERT_EQ(levels.size(), 70u);
    EXPECT_EQ(levels.front(), 1);
    EXPECT_EQ(levels.back(), 70);
    EXPECT_EQ(UserPrefs::GetLevelOrder().substr(0, 12), "1,2,3,4,5,6,");
    // Reads stored their defaults (in memory only) under the profile's keys.
    EXPECT_EQ(LocalPrefs::GetString("LevelNo", ""), "{\"LevelNo\": 1,\"IsBonusLevel\": false}");
    EXPECT_TRUE(LocalPrefs::HasKey<std::string>("shop_hat_progression_array"));
    EXPECT_TRUE(LocalPrefs::HasKey<int>("WeaponUnlockOrder"));
    EXPECT_EQ(saves_, 0) << "reading never saves";
}

// Pins which calls write the file. A row with 0 changes the loaded data at most and leaves the
// writing to some later save, so its caller must not count on the change being on disk.
TEST_F(UserPrefsTest, WhichOperationsSave) {
    struct Case { const char* name; std::function<void()> op; int saves; };
    // The rows run in order on one profile. DeactivateGodMode comes last and clears what
    // ActivateGodMode set earlier, which the check after the table relies on. Two rows save
    // although they store no new value: the kill count without a quest and the remote value of
    // type double.
    const Case cases[] = {
        {"SetSound", [] { UserPrefs::SetSound(false); }, 1},
        {"SetMoveSensitivity", [] { UserPrefs::SetMoveSensitivity(1.5f); }, 1},
        {"IncreaseWeaponOrder", [] { UserPrefs::IncreaseWeaponOrder(); }, 1},
        {"SetCurrentWeapon", [] { UserPrefs::SetCurrentWeapon(PlayerGunType::AK47); }, 1},
        {"SetPlayerHat", [] { UserPrefs::SetPlayerHat(HatType::PirateHat); }, 1},
        {"IncreaseLevelNo", [] { UserPrefs::IncreaseLevelNo(false); }, 1},
        {"SetAllChars", [] { UserPrefs::SetAllChars(""); }, 1},
        {"NotifAccepted", [] { UserPrefs::NotifAccepted(); }, 1},
        {"ActivateGodMode", [] { UserPrefs::ActivateGodMode(); }, 1},
        {"IncreaseRewardedCount", [] { UserPrefs::IncreaseRewardedCount("Famas"); }, 1},
        {"UpdateKillCount with no quest", [] { UserPrefs::UpdateKillCount(1, false); }, 1},
        {"SetRemote of an unstorable type", [] { UserPrefs::SetRemote(Remote::ammo_count, 2.5); }, 1},
        {"UpdateGiftSliderPercentage", [] { UserPrefs::UpdateGiftSliderPercentage(10); }, 0},
        {"ResetGiftSliderPercentage", [] { UserPrefs::ResetGiftSliderPercentage(); }, 0},
        {"SetFirstOpen", [] { UserPrefs::SetFirstOpen(); }, 0},
        {"SetIsPlayedOnce", [] { UserPrefs::SetIsPlayedOnce(true); }, 0},
        {"NextRewardedIncrement", [] { UserPrefs::NextRewardedIncrement(); }, 0},
        {"SetCounterGodMode", [] { UserPrefs::SetCounterGodMode(30); }, 0},
        {"SetUnlimitedBulletTime", [] { UserPrefs::SetUnlimitedBulletTime(60); }, 0},
        {"SetUnlimitedDodgeTime", [] { UserPrefs::SetUnlimitedDodgeTime(60); }, 0},
        {"CheckGodMode with none", [] { UserPrefs::DeactivateGodMode(); }, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(SavesDuring(c.op), c.saves) << c.name;
    // With no god mode levels left the check returns false and has nothing to write.
    EXPECT_EQ(SavesDuring([] { EXPECT_FALSE(UserPrefs::CheckGodModeActiveAndDecreaseOneLevel()); }), 0);
    // One activation is worth one level: the next check uses it up, saves once and leaves the
    // count at 0.
    UserPrefs::ActivateGodMode();
    EXPECT_EQ(SavesDuring([] { EXPECT_TRUE(UserPrefs::CheckGodModeActiveAndDecreaseOneLevel()); }), 1);
    EXPECT_EQ(UserPrefs::GetGodModeLevelCount(), 0);
    EXPECT_FALSE(LocalPrefs::HasKey<float>("ammo_count")) << "a double is not a float: not stored";
}

TEST_F(UserPrefsTest, InventoriesMatchWholeEntries) {
    // The first add writes the entry and saves. Adding the same weapon again finds it, so the list
    // does not grow and no save is made.
    EXPECT_EQ(SavesDuring([] { UserPrefs::AddTo_Inventory_Weapon(PlayerGunType::SciFiRevolver); }), 1);
    EXPECT_EQ(SavesDuring([] { UserPrefs::AddTo_Inventory_Weapon(PlayerGunType::SciFiRevolver); }), 0);
    EXPECT_EQ(UserPrefs::Get_Inventory_Weapons(), "SciFiRevolver,");
    EXPECT_TRUE(UserPrefs::IsWeaponInInventory("SciFiRevolver"));
    EXPECT_FALSE(UserPrefs::IsWeaponInInventory("Revolver")) << "a name inside another name is not owned";
    UserPrefs::AddTo_Inventory_Weapon(PlayerGunType::Revolver);
    EXPECT_EQ(UserPrefs::Get_Inventory_Weapons(), "SciFiRevolver,Revolver,");
    EXPECT_TRUE(UserPrefs::IsWeaponInInventory("Revolver"));

    UserPrefs::AddTo_PlayerSkin_Inventory(PlayerType::neo);
    EXPECT_EQ(UserPrefs::Get_Inventory_PlayerSkin(), "fbi_mavi,neo,");
    EXPECT_TRUE(UserPrefs::IsSkinInInventory("neo"));
    EXPECT_FALSE(UserPrefs::IsSkinInInventory("ne"));
    EXPECT_TRUE(UserPrefs::IsHatInInventory("None"));
    EXPECT_FALSE(UserPrefs::IsHatInInventory("Helmet"));
    // "Helmet" is the tail of "ArmyHelmet", so a plain substring search would report a hat that
    // the player does not own.
    UserPrefs::Set_Inventory_PlayerHats("ArmyHelmet,");
    EXPECT_FALSE(UserPrefs::IsHatInInventory("Helmet"));

    // Only counts are compared for "all unlocked".
    UserPrefs::SetAllChars("a,b");
    // "a,b" and "x,y," both hold two entries, as the trailing comma adds none. The names have
    // nothing in common, yet the check passes; "x," has one entry and falls short.
    UserPrefs::Set_Inventory_PlayerSkin("x,y,");
    EXPECT_TRUE(UserPrefs::IsAllSkinsUnlocked());
    UserPrefs::Set_Inventory_PlayerSkin("x,");
    EXPECT_FALSE(UserPrefs::IsAllSkinsUnlocked());
}

TEST_F(UserPrefsTest, ListReaders) {
    // An entry of one space stays as an empty string, while an entry with nothing between the
    // commas is dropped. Empty parts are thus removed before the spaces are trimmed, and positions
    // after a blank entry do not shift.
    EXPECT_EQ(UserPrefs::GetAsList("a, ,b", ","), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(UserPrefs::GetAsList("a,,b,", ","), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(UserPrefs::GetAsList("BULLET FESTIVAL_DODGE CHAMPION", "_"),
              (std::vector<std::string>{"BULLET FESTIVAL", "DODGE CHAMPION"}));
    // Entries that are not whole numbers are skipped and the rest keep their order, so the result
    // can be shorter than the text suggests.
    EXPECT_EQ(UserPrefs::GetAsIntList("1, 2,x,,3"), (std::vector<int>{1, 2, 3}));
    // 4294967296 is 2 to the power of 32. It must be dropped, because cutting it to 32 bits would
    // turn it into a believable 0.
    EXPECT_EQ(UserPrefs::GetAsIntList("4294967296,-5,7.5"), std::vector<int>{-5});
    EXPECT_EQ(UserPrefs::GetCharOrderAsList().front(), "fbi_mavi");
    EXPECT_EQ(UserPrefs::GetCharOrderAsList()[1], "kill_bill");
    EXPECT_EQ(UserPrefs::GetEventWeaponsAsList(), std::vector<std::string>{"Negev"});
}

TEST_F(UserPrefsTest, CatalogueSettersFallBackToTheirDefaults) {
    UserPrefs::SetAllWeapons("");
    EXPECT_EQ(UserPrefs::GetAllWeapons(), UserPrefs::defaultWeapons);
    UserPrefs::SetProgressionRewardWeapons("");
    EXPECT_EQ(UserPrefs::GetWeaponProgressionOrder(), UserPrefs::defaultWeapons);
    UserPrefs::SetDailyLoginReward_Hat("PirateHat");
    EXPECT_EQ(UserPrefs::GetDailyLoginReward_Hat(), "PirateHat");
    // After a list of only two amounts the default list is still what is read. The coin order runs
    // from 0 to 4, so a shorter list would leave some days without an amount.
    UserPrefs::SetDailyLoginReward_Coin("5,6");
    EXPECT_EQ(UserPrefs::GetDailyLoginReward_Coin(), UserPrefs::defaultDailyRewardCoins);
    // The level order has no such fallback: an empty text is stored as it is and gives an empty
    // list, which callers have to expect.
    UserPrefs::SetLevelOrder("");
    EXPECT_EQ(UserPrefs::GetLevelOrder(), "");
    EXPECT_TRUE(UserPrefs::GetLevelOrderAsList().empty());
}

TEST_F(UserPrefsTest, UnlockOrders) {
    // Weapons: the progression list without owned ones, indexed by the order.
    UserPrefs::SetProgressionRewardWeapons("DesertEagle, M4A1 ,AK47,Famas");
    UserPrefs::AddTo_Inventory_Weapon(PlayerGunType::DesertEagle);
    EXPECT_EQ(UserPrefs::GetUnlockableWeapon(), std::string("AK47"));  // order 1 of M4A1, AK47, Famas
    // The order goes from 1 to 0 to -1 and is stored without a lower limit, so the lookup has to
    // cope with negative values. With three weapons left, -1 becomes index 2.
    UserPrefs::DecreaseWeaponOrder();
    UserPrefs::DecreaseWeaponOrder();
    EXPECT_EQ(UserPrefs::GetNewWeaponOrder(), -1);
    EXPECT_EQ(UserPrefs::GetUnlockableWeapon(), std::string("Famas")) << "a negative order wraps from the end";
    UserPrefs::Set_Inventory_PlayerSkin("fbi_mavi,");
    // Once the listed weapons are owned the remaining list is empty. Wrapping an index by a length
    // of 0 would divide by zero, so this case needs its own empty answer.
    for (auto w : {PlayerGunType::M4A1, PlayerGunType::AK47, PlayerGunType::Famas}) UserPrefs::AddTo_Inventory_Weapon(w);
    EXPECT_EQ(UserPrefs::GetUnlockableWeapon(), std::nullopt);

    // Skins.
    EXPECT_EQ(UserPrefs::GetUnlockableChar(), std::string("kill_bill"));
    UserPrefs::IncreaseCharUnlockOrder();
    UserPrefs::AddTo_PlayerSkin_Inventory(PlayerType::kill_bill);
    EXPECT_EQ(UserPrefs::GetUnlockableChar(), std::string("trump"));

    // Hats: owned ones are not skipped; past the end is None.
    EXPECT_EQ(UserPrefs::GetUnlockableHat(), HatType::UncleSamHat);
    // The order starts at 0, so 18 steps reach index 18, the last hat in the default list.
    for (int i = 0; i < 18; ++i) UserPrefs::IncreaseHatUnlockOrder();
    EXPECT_EQ(UserPrefs::GetUnlockableHat(), HatType::JesterHat);
    // The stored order itself is not held at the end of the list: it becomes 19, and the lookup
    // answers None for it.
    UserPrefs::IncreaseHatUnlockOrder();
    EXPECT_EQ(UserPrefs::GetHatUnlockOrder(), 19);
    EXPECT_EQ(UserPrefs::GetUnlockableHat(), HatType::None);
    // The first entry differs from JesterHat only in its letter case. Setting the order back to 0
    // points at that entry, so None comes from the failed name and not from an index past the end.
    UserPrefs::SetAllHats("jesterhat,PirateHat");
    LocalPrefs::SetInt("HatUnlockOrder", 0);
    EXPECT_EQ(UserPrefs::GetUnlockableHat(), HatType::None) << "names match exactly";
}

// Signed overflow is undefined in C++, and a counter that wrapped would be saved as a large
// negative number. Each counter is placed at its limit directly in the store and then moved once
// more.
TEST_F(UserPrefsTest, CountersSaturateInsteadOfOverflowing) {
    LocalPrefs::SetInt("Store_Famas_Rewarded", INT32_MAX);
    UserPrefs::IncreaseRewardedCount("Famas");
    EXPECT_EQ(UserPrefs::GetRewardedCount("Famas"), INT32_MAX);
    LocalPrefs::SetInt("WeaponUnlockOrder", INT32_MAX);
    UserPrefs::IncreaseWeaponOrder();
    EXPECT_EQ(UserPrefs::GetNewWeaponOrder(), INT32_MAX);
    LocalPrefs::SetInt("CurrentQuestProgression", INT32_MAX);
    EXPECT_EQ(UserPrefs::UpdateQuestProgress(false), INT32_MAX);
    // Passing true resets the progress to 0 instead of adding to it, even from the limit.
    EXPECT_EQ(UserPrefs::UpdateQuestProgress(true), 0);
    UserPrefs::SetLevelNo(INT32_MAX, false);
    EXPECT_EQ(UserPrefs::IncreaseLevelNo(false), INT32_MAX);
}

TEST_F(UserPrefsTest, QuestCountersMoveOnlyDuringAQuest) {
    // No quest source is set yet, which counts as no active quest, so the kill is not added.
    UserPrefs::UpdateKillCount(1, false);
    EXPECT_EQ(UserPrefs::GetKillCount(), 0);
    bool active = true;
    // The source is asked again on each update. It captures the flag by reference, so changing the
    // variable is enough to end the quest further down.
    UserPrefs::SetQuestActiveSource([&] { return active; });
    UserPrefs::UpdateKillCount(3, false);
    UserPrefs::UpdateHeadshotCount(2, false);
    UserPrefs::UpdateDodgeBulletCount(5, false);
    EXPECT_EQ(UserPrefs::GetKillCount(), 3);
    // 3 - 10 would be -7, and the counter stops at 0.
    UserPrefs::UpdateKillCount(-10, false);
    EXPECT_EQ(UserPrefs::GetKillCount(), 0) << "never below zero";
    // One below the limit plus 5 would overflow, so the sum must be cut to INT32_MAX.
    LocalPrefs::SetInt("TotalHeadshots", INT32_MAX - 1);
    UserPrefs::UpdateHeadshotCount(5, false);
    EXPECT_EQ(UserPrefs::GetHeadshotCount(), INT32_MAX);
    active = false;
    UserPrefs::UpdateDodgeBulletCount(0, true);
    EXPECT_EQ(UserPrefs::GetDodgeBulletCount(), 0) << "reset works without a quest";
}

TEST_F(UserPrefsTest, LevelRecord) {
    struct Step { bool bonusAvailable; int level; bool bonus; };
    UserPrefs::SetLevelNo(3, false);
    // In these steps a bonus round follows levels 3 and 6 and shares their number: 3 becomes 3
    // with the flag, then 4 without it. In the last step bonus levels are unavailable, so 6 goes
    // to 7 although its flag is still set.
    const Step steps[] = {{true, 3, true}, {true, 4, false}, {true, 5, false}, {true, 6, false}, {true, 6, true},
                          {false, 7, true}};  // without bonus levels the flag is left as it was
    for (const Step& s : steps) {
        EXPECT_EQ(UserPrefs::IncreaseLevelNo(s.bonusAvailable), s.level);
        EXPECT_EQ(UserPrefs::GetUserLevel(), (UserLevel{s.level, s.bonus}));
    }
    EXPECT_EQ(LocalPrefs::GetString("LevelNo", ""), R"({"LevelNo":7,"IsBonusLevel":true})");

    LocalPrefs::SetString("LevelNo", R"({"IsBonusLevel":true})");
    EXPECT_EQ(UserPrefs::GetUserLevel(), (UserLevel{0, true})) << "absent members read as 0 and false";

    Engine::LogCapture log;
    // The closing brace is missing and the level is a word, so the record cannot be read and the
    // level falls back to 1.
    LocalPrefs::SetString("LevelNo", "{\"LevelNo\":\"twelve\"");
    EXPECT_EQ(UserPrefs::GetLevelNo(), 1);
    // The repeated read is intended: the same bad text gives the same answer but must not be
    // logged a second time, as getters may run often.
    EXPECT_EQ(UserPrefs::GetLevelNo(), 1);
    EXPECT_EQ(log.Count("the stored level record"), 1u);
    EXPECT_EQ(LocalPrefs::GetString("LevelNo", ""), "{\"LevelNo\":\"twelve\"") << "the stored text is kept";
}

TEST_F(UserPrefsTest, GiftSliderAndDailyOrders) {
    // The argument is in percent and the result is a fraction, so 50 gives 0.5.
    EXPECT_EQ(UserPrefs::UpdateGiftSliderPercentage(50), 0.5f);
    EXPECT_EQ(UserPrefs::GetGiftSliderPercentage(), 0.5f);
    // The call that fills the slider returns 1.0, but the stored value is already back at 0. A
    // caller that needs to know the slider is full must use the returned value.
    EXPECT_EQ(UserPrefs::UpdateGiftSliderPercentage(50), 1.0f);
    EXPECT_EQ(UserPrefs::GetGiftSliderPercentage(), 0.0f);

    std::vector<int> orders;
    // The reward order counts from 0 to 6 and starts again. Eight steps show the wrap and the step
    // after it.
    for (int i = 0; i < 8; ++i) {
        UserPrefs::IncreaseDailyLogin_RewardOrder();
        orders.push_back(UserPrefs::GetDailyLogin_RewardOrder());
    }
    EXPECT_EQ(orders, (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 1}));
    orders.clear();
    for (int i = 0; i < 6; ++i) {
        UserPrefs::IncreaseDailyLogin_RewardCoinOrder();
        orders.push_back(UserPrefs::GetDailyLogin_RewardCoinOrder());
    }
    EXPECT_EQ(orders, (std::vector<int>{1, 2, 3, 4, 0, 1})) << "wraps after the fifth amount";
}

TEST_F(UserPrefsTest, DatesAreWrittenInvariantlyAndStickUntilAClaim) {
    const std::string yesterday = UserPrefs::GetLastDayOfDailyRewardClaimed();
    EXPECT_EQ(yesterday, "2024-04-30T00:00:00");
    // Three days pass and the answer stays, because the first read stored it. If the default were
    // worked out on each read, it would now be 2024-05-03.
    clock_->Advance(3 * 86400);
    EXPECT_EQ(UserPrefs::GetLastDayOfDailyRewardClaimed(), yesterday);
    // A claim stores today's local date with the time set to midnight: 1 May plus three days is 4
    // May.
    UserPrefs::SetLastDayOfDailyRewardClaimed();
    EXPECT_EQ(UserPrefs::GetLastDayOfDailyRewardClaimed(), "2024-05-04T00:00:00");

    // Quest dates: stored, read back, and a fallback of a week ago.
    EXPECT_EQ(DateText::Format(UserPrefs::GetLastQuestDate(QuestEventType::DodgeChampion)), "2024-04-27T00:00:00");
    // The date is kept under the event's name followed by "_Date", so each quest event has its own
    // entry.
    UserPrefs::ActivateQuest(QuestEventType::DodgeChampion, *DateText::Parse("2024-05-02"));
    EXPECT_TRUE(UserPrefs::IsQuestActivated(QuestEventType::DodgeChampion));
    EXPECT_EQ(LocalPrefs::GetString("DodgeChampion_Date", ""), "2024-05-02T00:00:00");
    EXPECT_EQ(UserPrefs::GetLastQuestDate(QuestEventType::DodgeChampion).day, 2);
    LocalPrefs::SetString("BulletFestival_Date", "5/3/2024 12:00:00 AM");  // written by an older version
    EXPECT_EQ(DateText::Format(UserPrefs::GetLastQuestDate(QuestEventType::BulletFestival)), "2024-05-03T00:00:00");
    // Text that cannot be read is treated like a missing date: a week before 4 May is 27 April.
    LocalPrefs::SetString("BulletFestival_Date", "sometime");
    EXPECT_EQ(DateText::Format(UserPrefs::GetLastQuestDate(QuestEventType::BulletFestival)), "2024-04-27T00:00:00");
    UserPrefs::DeactivateQuest(QuestEventType::DodgeChampion);
    EXPECT_FALSE(UserPrefs::IsQuestActivated(QuestEventType::DodgeChampion));
}

TEST(DateTextTest, ReadsTheInvariantAndTheCommonOlderForms) {
    struct Case { const char* text; const char* expected; };  // expected "" = unreadable
    // Dates with slashes are read month first, unless the first number cannot be a month: 5/1 is 1
    // May, 25/12 is 25 December, and 13/13 fits neither way. Dates with dots are read day first.
    // At 12 o'clock AM means hour 0 and PM means hour 12. A fraction of a second and a final Z are
    // accepted and dropped, without moving the time to another zone.
    const Case cases[] = {
        {"2024-05-01T00:00:00", "2024-05-01T00:00:00"},
        {"2024-05-01 18:45:09", "2024-05-01T18:45:09"},
        {"2024-05-01", "2024-05-01T00:00:00"},
        {"5/1/2024 12:00:00 AM", "2024-05-01T00:00:00"},
        {"5/1/2024 12:30:00 PM", "2024-05-01T12:30:00"},
        {"12/31/2024 11:59:59 pm", "2024-12-31T23:59:59"},
        {"05/01/2024 00:00:00", "2024-05-01T00:00:00"},
        {"25/12/2024 10:00:00", "2024-12-25T10:00:00"},
        {"01.05.2024 00:00:00", "2024-05-01T00:00:00"},
        {"1.5.2024", "2024-05-01T00:00:00"},
        {"2024/05/01 7:05", "2024-05-01T07:05:00"},
        {"  2024-02-29T10:00:00.250Z ", "2024-02-29T10:00:00"},
        {"2023-02-29", ""},
        {"13/13/2024", ""},
        {"5/1/24", ""},
        {"2024-05-01T25:00:00", ""},
        {"5/1/2024 13:00:00 PM", ""},
        {"", ""},
        {"yesterday", ""},
    };
    for (const Case& c : cases) {
        auto parsed = DateText::Parse(c.text);
        // A failed parse is turned into an empty string, so one comparison covers both the
        // readable and the unreadable rows.
        EXPECT_EQ(parsed ? DateText::Format(*parsed) : std::string(), c.expected) << c.text;
    }
    EXPECT_EQ(DateText::Parse("2024-05-01")->weekday, 3) << "a Wednesday";
    // Days are counted by date, not by elapsed hours. These times are 50 hours apart, which is two
    // full days, but midnight passes three times because 2024 has a 29 February.
    EXPECT_EQ(DateText::DaysBetween(*DateText::Parse("2024-02-27 23:00"), *DateText::Parse("2024-03-01 01:00")), 3);
}

TEST_F(UserPrefsTest, MatrixModeList) {
    EXPECT_TRUE(UserPrefs::GetMatrixModeList().empty());
    EXPECT_EQ(UserPrefs::GetNextMatrixModeLevel(), std::nullopt);
    MatrixModeContainer c;
    for (int i = 1; i <= 5; ++i) c.MatrixModeList.push_back({i, MatrixModeStatus::NotEntered});
    UserPrefs::SetMatrixModeValues(c);
    // Level 1 is finished and level 2 failed, so the next level is 2: a failed level is offered
    // again before the untouched ones.
    UserPrefs::SetMatrixModeStatus(1, MatrixModeStatus::Finished);
    UserPrefs::SetMatrixModeStatus(2, MatrixModeStatus::Failed);
    EXPECT_EQ(UserPrefs::GetNextMatrixModeLevel(), (MatrixMode{2, MatrixModeStatus::Failed}));
    // The status is stored as a number, 3 for Finished and 2 for Failed, so renumbering the enum
    // would change the meaning of existing saves.
    EXPECT_TRUE(LocalPrefs::GetString("MatrixMode", "").starts_with(
        R"({"MatrixModeList":[{"LevelNo":1,"Status":3},{"LevelNo":2,"Status":2},)"));
    // Reading the list back from the files shows that the setters saved it and did not just change
    // the loaded data.
    Relaunch();
    EXPECT_EQ(UserPrefs::GetMatrixModeList().size(), 5u);
    UserPrefs::ResetMatrixModeList();
    EXPECT_TRUE(UserPrefs::GetMatrixModeList().empty());

    Engine::LogCapture log;
    // Status 9 is outside the four known values and "x" is not an object, so two records are
    // skipped and the good one between them is kept.
    LocalPrefs::SetString("MatrixMode", R"({"MatrixModeList":[{"LevelNo":1,"Status":9},{"LevelNo":2,"Status":1},"x"]})");
    EXPECT_EQ(UserPrefs::GetMatrixModeList(), (std::vector<MatrixMode>{{2, MatrixModeStatus::Entered}}));
    LocalPrefs::SetString("MatrixMode", "not json");
    EXPECT_TRUE(UserPrefs::GetMatrixModeList().empty());
    LocalPrefs::SetString("MatrixMode", "{}");
    EXPECT_TRUE(UserPrefs::GetMatrixModeList().empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "2 Matrix mode record(s) cannot be read"));

    UserPrefs::SetMatrixModeIsAvailable(false, *DateText::Parse("2024-05-04"));
    EXPECT_FALSE(UserPrefs::GetMatrixModeAvailability());
    EXPECT_EQ(UserPrefs::GetMatrixModeStartDate(), "2024-05-04T00:00:00");
    // The later date is passed with an open window and must be ignored, so the start date from the
    // earlier call stays.
    UserPrefs::SetMatrixModeIsAvailable(true, *DateText::Parse("2030-01-01"));
    EXPECT_EQ(UserPrefs::GetMatrixModeStartDate(), "2024-05-04T00:00:00") << "only a closed window stores the date";
}

TEST_F(UserPrefsTest, RemoteSettingsCachedAndLive) {
    // Covers a number, a text and a value of the wrong type: tazmania_interval holds text, so
    // reading it as an int below gives the caller's default.
    RemoteConfig::GetInstance().LoadFromText(R"({"own_it_store":1,"quest_level_popup_text":"Go!","tazmania_interval":"x"})", "test");
    EXPECT_EQ(UserPrefs::GetRemoteQuillon(Remote::own_it_store, 0), 1);
    EXPECT_EQ(UserPrefs::GetRemoteQuillon(Remote::quest_level_popup_text, "default"), "Go!");
    EXPECT_EQ(UserPrefs::GetRemoteQuillon(Remote::boss_fight_onoff, 0), 0);
    EXPECT_EQ(UserPrefs::GetRemoteQuillon(Remote::tazmania_interval, 1), 1);
    EXPECT_EQ(UserPrefs::GetRemoteQuillon(Remote::menu_transition_speed, 2.0), 2.0) << "other types give the default";
    EXPECT_FALSE(LocalPrefs::HasKey("own_it_store")) << "live reads never touch the file";

    // Cached: the first read default sticks until start-up writes the setting.
    EXPECT_EQ(UserPrefs::GetRemoteInt(Remote::reload_after_ammo, 50), 50);
    // The answer is 50 although the caller now passes 100, because the read before it stored its
    // own default. Two callers with different defaults therefore get the value of whichever came
    // first.
    EXPECT_EQ(UserPrefs::GetRemoteInt(Remote::reload_after_ammo, 100), 50);
    UserPrefs::SetRemote(Remote::reload_after_ammo, 100);
    UserPrefs::SetRemote(Remote::level_coin_katsayi, 1.05f);
    UserPrefs::SetRemote(Remote::freeze_feature, false);
    // A string literal also converts to bool in C++, so this call must pick the text form. The
    // read after the relaunch would show the mistake.
    UserPrefs::SetRemote(Remote::matrix_event_name, "Dodge Event!");
    Relaunch();
    // Each default passed here differs from the value that was set, so a setting lost in the save
    // would show up as its default.
    EXPECT_EQ(UserPrefs::GetRemoteInt(Remote::reload_after_ammo, 50), 100);
    EXPECT_EQ(UserPrefs::GetRemoteFloat(Remote::level_coin_katsayi, 1.03f), 1.05f);
    EXPECT_EQ(UserPrefs::GetRemoteBool(Remote::freeze_feature, true), false);
    EXPECT_EQ(UserPrefs::GetRemoteString(Remote::matrix_event_name, ""), "Dodge Event!");

    // Dedicated wrappers read their keys with the read defaults at use.
    EXPECT_EQ(UserPrefs::GetBossBulletCount(), 2);
    EXPECT_FALSE(UserPrefs::GetDodgeTimerToggle());
    EXPECT_TRUE(UserPrefs::GetChestShownOnStart());
    EXPECT_EQ(UserPrefs::GetHat_Rewarded_Amount(), 2);
    UserPrefs::SetInterstitialInterval(45);
    EXPECT_EQ(LocalPrefs::GetInt("interstitial_interval", 0), 45);
    UserPrefs::SetDailyLoginOnOff(true);
    EXPECT_TRUE(UserPrefs::GetGetDailyLoginIsOn());
}

TEST_F(UserPrefsTest, HatsAreStoredByNumber) {
    UserPrefs::SetPlayerHat(HatType::FeatherHat);
    EXPECT_EQ(LocalPrefs::GetInt("PlayerHat", -1), 18);
    // The table has 43 hats numbered from 0 to 42, so 43 is the first number without a hat and -1
    // lies just below the range. Both must read as None instead of becoming an enum value without
    // a name.
    LocalPrefs::SetInt("PlayerHat", 43);
    EXPECT_EQ(UserPrefs::GetPlayerHat(), HatType::None);
    LocalPrefs::SetInt("PlayerHat", -1);
    EXPECT_EQ(UserPrefs::GetPlayerHat(), HatType::None);
}

/// Every entry's number is its place in the table: the profile keeps some values by number.
template <class E>
void ExpectNumberedInOrder() {
    // Moving an entry or inserting one in the middle would shift the numbers after it, and a
    // stored hat number would then stand for a different hat.
    const auto table = Tolvar::Core::EnumTable<E>();
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(static_cast<size_t>(table[i].value), i) << table[i].name;
}

TEST(EnumNamesTest, TablesMatchTheStoredNames) {
    using Tolvar::Core::EnumName;
    using Tolvar::Core::EnumTable;
    using Tolvar::Core::Enumeration;
    // The sizes are fixed here so that adding or removing an entry is noticed and its effect on
    // stored profiles considered.
    EXPECT_EQ(EnumTable<PlayerGunType>().size(), 30u);
    EXPECT_EQ(EnumTable<PlayerType>().size(), 14u);
    EXPECT_EQ(EnumTable<HatType>().size(), 43u);
    EXPECT_EQ(EnumTable<GlassesType>().size(), 24u);
    EXPECT_EQ(EnumTable<Remote>().size(), 124u);
    EXPECT_EQ(EnumTable<PrefType>().size(), 44u);
    EXPECT_EQ(EnumTable<QuestEventType>().size(), 3u);
    EXPECT_EQ(EnumTable<MatrixModeStatus>().size(), 4u);
    ExpectNumberedInOrder<PlayerGunType>();
    ExpectNumberedInOrder<PlayerType>();
    ExpectNumberedInOrder<HatType>();
    ExpectNumberedInOrder<GlassesType>();
    ExpectNumberedInOrder<Remote>();
    ExpectNumberedInOrder<PrefType>();
    ExpectNumberedInOrder<QuestEventType>();
    ExpectNumberedInOrder<MatrixModeStatus>();
    EXPECT_EQ(EnumName(Remote::unlock_all_inventory), "unlock_all_inventory");
    // 123 is the last number in a table of 124 entries, and it ties a name to its exact place
    // where the size check alone would not.
    EXPECT_EQ(static_cast<int>(Remote::unlock_all_inventory), 123);
    EXPECT_EQ(static_cast<int>(Remote::level_coin_katsayi), 44);
    EXPECT_EQ(EnumName(PrefType::counterGodMode), "counterGodMode");
    EXPECT_EQ(static_cast<int>(HatType::Helmet), 24);
    EXPECT_EQ(EnumName(GlassesType::WillyWonkaGoggles), "WillyWonkaGoggles");
    EXPECT_EQ(Enumeration<PlayerType>::GetEnum("hitman"), PlayerType::hitman);
    // Names match by exact case and without trimming, so text from a list must have its spaces
    // removed before it is looked up.
    EXPECT_EQ(Enumeration<PlayerType>::GetEnum("Hitman"), std::nullopt);
    EXPECT_FALSE(Enumeration<PlayerGunType>::IsNameExists(" AK47"));
    // A number outside the table gives an empty name, so code that stores names has to handle that
    // case.
    EXPECT_EQ(EnumName(static_cast<HatType>(99)), "");
    // Every name is distinct, so a name always reads back as its own value.
    for (Remote r : Enumeration<Remote>::GetList()) EXPECT_EQ(Enumeration<Remote>::GetEnum(EnumName(r)), r);
}

} // namespace

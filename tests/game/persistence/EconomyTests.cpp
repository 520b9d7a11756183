/*
 * Pins the game's money arithmetic to exact figures: upgrade prices, the pay for a level, and
 * changes to the balance. The tests write settings and levels into the prefs, then ask UserPrefs
 * for the result, which is calculated from what is stored at that moment. Two values can also come
 * from outside through callbacks, the new store switch and the current level, and the fixture
 * controls both. Prices and pay are calculated in 32-bit floats and rounded to hundreds, so a
 * small change in the order of the arithmetic can shift a result.
 */
#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "game/persistence/PrefsTestSupport.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Utils::UserPrefs;

namespace {

// Keeps the new store off unless a test turns it on, because the new store leaves income levels
// out of the pay.
class EconomyTest : public PrefsTest {
protected:
    void SetUp() override {
        PrefsTest::SetUp();
        UserPrefs::SetNewStoreSource([this] { return newStore_; });
        UserPrefs::SetCurrentLevelSource(nullptr);
    }
    void TearDown() override {
        // The callback holds a pointer to this fixture, so it must be removed before the fixture
        // is destroyed.
        UserPrefs::SetNewStoreSource(nullptr);
        UserPrefs::SetCurrentLevelSource(nullptr);
        PrefsTest::TearDown();
    }
    // Also changes the stored level, which stays set after the call. It works only without a level
    // source, since a source takes precedence over the stored level.
    static int EarnedAt(int level) {
        UserPrefs::SetLevelNo(level, false);
        return UserPrefs::CalculateMoneyEarned();
    }
    bool newStore_ = false;
};

TEST_F(EconomyTest, PriceFormula) {
    struct Case { int initial, level, step; float ratio; int price; };
    // Level 0 returns the initial price as it is, which is why 650 stays 650. The two cases at
    // level -1 add no growth but still go through the rounding, so they show how halves are
    // handled.
    const Case cases[] = {
        {600, 0, 200, 1.05f, 600}, {650, 0, 200, 1.05f, 650},  // level 0: unrounded
        {600, 1, 200, 1.05f, 800},                            // 840 rounds down to 8 hundreds
        {1250, -1, 0, 1.0f, 1200},                            // 12.5 rounds to the even 12
        {1350, -1, 0, 1.0f, 1400},                            // 13.5 rounds to the even 14
        {600, 20, 200, 1.05f, 8500}, {1200, 20, 200, 1.05f, 10100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserPrefs::CalculateIdlePrice(c.initial, c.level, c.step, c.ratio), c.price)
            << c.initial << " at level " << c.level;

    // Each level adds the step and then multiplies: 600, 840, 1092, 1356.6 and so on. Rounding
    // applies to the result only. Carrying the rounded 800 forward would give 1050 and thus 1000
    // at level 2, not 1100.
    const int ammo[] = {600, 800, 1100, 1400, 1600, 1900};
    const int income[] = {1200, 1500, 1800, 2100, 2400, 2700};
    for (int level = 0; level <= 5; ++level) {
        EXPECT_EQ(UserPrefs::GetCurrentAmmoPrice(), ammo[level]) << level;
        EXPECT_EQ(UserPrefs::GetCurrentDodgePrice(), ammo[level]) << level;
        EXPECT_EQ(UserPrefs::GetCurrentIncomePrice(), income[level]) << level;
        UserPrefs::IncrementIdleAmmoLevel();
        UserPrefs::IncrementIdleDodgeTimeLevel();
        UserPrefs::IncrementIdleIncomeLevel();
    }
}

TEST_F(EconomyTest, PricesLogTheFloatAndTheRoundedFigure) {
    Engine::LogCapture log;
    UserPrefs::CalculateIdlePrice(600, 1, 200, 1.05f);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "<b>Calculated Idle Price : 839.99994</b>");  // 32-bit float arithmetic
    EXPECT_EQ(lines[1].text, "<b>Calculated Idle Price : 800</b>");

    UserPrefs::SetLevelNo(2, false);
    log.Clear();
    UserPrefs::CalculateMoneyEarned();
    const auto money = log.Lines();
    // The first line has the amount before growth and the last one the amount paid. The line
    // between is counted but its text is left open.
    ASSERT_EQ(money.size(), 3u);
    EXPECT_EQ(money.front().text, "UserPrefs: Level money earned (float) : 1000");
    EXPECT_EQ(money.back().text, "UserPrefs: Level money earned (rounded) : 1100");
}

TEST_F(EconomyTest, DamageUsesTheIncomePricesWithItsOwnLevel) {
    UserPrefs::SetEconomy_Income_InitialPrice(1000);
    UserPrefs::SetEconomy_Income_Increase_Amount(300);
    UserPrefs::IncrementIdleDamageLevel();
    UserPrefs::IncrementIdleDamageLevel();
    // Two damage levels on the income settings: (1000 + 300) * 1.05 = 1365, then (1365 + 300) *
    // 1.05 = 1748.25, rounded to 1700. Income itself is still at level 0 and costs 1000.
    const int damage = UserPrefs::GetCurrentDamagePrice();
    EXPECT_EQ(UserPrefs::GetCurrentIncomePrice(), 1000);
    UserPrefs::IncrementIdleIncomeLevel();
    UserPrefs::IncrementIdleIncomeLevel();
    EXPECT_EQ(UserPrefs::GetCurrentIncomePrice(), damage);
    EXPECT_EQ(damage, UserPrefs::CalculateIdlePrice(1000, 2, 300, 1.05f));
}

TEST_F(EconomyTest, LevelMoney) {
    UserPrefs::SetRemote(Remote::level_coin_katsayi, 1.05f);
    struct Case { int level; int money; };
    // The figures fit adding 100 and multiplying by the factor once for each level after the
    // first: 1100 * 1.05 = 1155 gives 1200, and 1255 * 1.05 = 1317.75 gives 1300.
    for (const Case& c : {Case{1, 1000}, Case{2, 1200}, Case{3, 1300}, Case{10, 2700}, Case{70, 87700}})
        EXPECT_EQ(EarnedAt(c.level), c.money) << "level " << c.level;
    EXPECT_GT(EarnedAt(200), 250000) << "no cap without income levels";

    UserPrefs::SetRemote(Remote::level_coin_katsayi, 1.03f);
    EXPECT_EQ(EarnedAt(2), 1100);
    EXPECT_EQ(EarnedAt(10), 2400);

    // 1050 is no multiple of 100, so any rounding at level 1 would show.
    UserPrefs::SetEconomy_Starting_Money(1050);
    EXPECT_EQ(EarnedAt(1), 1050) << "level 1 pays the starting money exactly";
}

TEST_F(EconomyTest, FarLevelsPayWhat32BitFloatsGiveNotWhatDoublesWould) {
    // Players' balances were made with float arithmetic; these are the first levels
    // where double arithmetic would pay another amount (in brackets).
    struct Case { float factor; int level; int money; };
    const Case cases[] = {
        {1.05f, 139, 2600900},     // (2601000)
        {1.05f, 260, 953639000},   // (953639800)
        {1.03f, 245, 6008400},     // the default factor (6008500)
        {1.03f, 244, 5833300},     // float and double agree just before
    };
    for (const Case& c : cases) {
        UserPrefs::SetRemote(Remote::level_coin_katsayi, c.factor);
        EXPECT_EQ(EarnedAt(c.level), c.money) << "level " << c.level << " with factor " << c.factor;
    }
    // With the stored factor gone the result must equal the 1.03 case above, at a level where even
    // the last bits of the factor matter.
    LocalPrefs::RemoveKey<float>("level_coin_katsayi");
    EXPECT_EQ(EarnedAt(245), 6008400) << "1.03 is the default";
}

TEST_F(EconomyTest, LevelMoneyWithIncomeLevels) {
    UserPrefs::SetRemote(Remote::income_upgrade_katsayi, 1.05f);
    UserPrefs::SetLevelNo(1, false);
    const int expected[] = {1100, 1300, 1500};
    for (int inc = 1; inc <= 3; ++inc) {
        UserPrefs::IncrementIdleIncomeLevel();
        EXPECT_EQ(UserPrefs::CalculateMoneyEarned(), expected[inc - 1]) << "income level " << inc;
    }
    // The callback reads the member on each call, so flipping it takes effect at once.
    newStore_ = true;
    EXPECT_EQ(UserPrefs::CalculateMoneyEarned(), 1000) << "the new store ignores income levels";
    newStore_ = false;

    LocalPrefs::SetInt("IdleIncomeLevel", 60);
    EXPECT_EQ(UserPrefs::CalculateMoneyEarned(), 250000) << "the income path is capped";
    // The stored level is 50, but 1100 is the pay for level 1 with one income level, so the source
    // has won.
    UserPrefs::SetCurrentLevelSource([] { return 1; });
    UserPrefs::SetLevelNo(50, false);
    LocalPrefs::SetInt("IdleIncomeLevel", 1);
    EXPECT_EQ(UserPrefs::CalculateMoneyEarned(), 1100) << "the level comes from the level source";
}

TEST_F(EconomyTest, TheNewStoreFollowsTheStoredSettingByDefault) {
    UserPrefs::SetNewStoreSource(nullptr);
    EXPECT_TRUE(UserPrefs::IsNewStoreOn());
    UserPrefs::SetRemote(Remote::new_store, 0);
    EXPECT_FALSE(UserPrefs::IsNewStoreOn());
}

TEST_F(EconomyTest, MoneyChangesAndTheirLimits) {
    LocalPrefs::SetInt("Money", 400);
    EXPECT_FALSE(UserPrefs::DecreaseMoney(500));
    EXPECT_EQ(UserPrefs::GetMoney(), 400);
    EXPECT_TRUE(UserPrefs::DecreaseMoney(400));
    EXPECT_EQ(UserPrefs::GetMoney(), 0);
    LocalPrefs::SetInt("Money", 400);
    // A negative amount is applied even where it leads below zero. The false only reports the
    // result: the balance does change, unlike with a refused DecreaseMoney.
    EXPECT_FALSE(UserPrefs::IncrementMoney(-500));
    EXPECT_EQ(UserPrefs::GetMoney(), -100);

    LocalPrefs::SetInt("Money", INT32_MAX - 10);
    EXPECT_TRUE(UserPrefs::IncrementMoney(1000));
    EXPECT_EQ(UserPrefs::GetMoney(), INT32_MAX) << "saturates instead of wrapping negative";
    // Adding this to the balance would overflow 64 bits as well, so the limit must hold before the
    // sum is formed. Taking away a negative amount, below, meets the same upper limit.
    EXPECT_TRUE(UserPrefs::IncrementMoney(INT64_MAX));
    EXPECT_EQ(UserPrefs::GetMoney(), INT32_MAX);
    EXPECT_TRUE(UserPrefs::DecreaseMoney(-5000000000LL));
    EXPECT_EQ(UserPrefs::GetMoney(), INT32_MAX);
    LocalPrefs::SetInt("Money", INT32_MIN + 5);
    EXPECT_FALSE(UserPrefs::IncrementMoney(-100));
    EXPECT_EQ(UserPrefs::GetMoney(), INT32_MIN);

    // A price that would not fit in 32 bits saturates too.
    EXPECT_EQ(UserPrefs::CalculateIdlePrice(600, 100000, 200, 1.05f), INT32_MAX);
    EXPECT_EQ(UserPrefs::CalculateIdlePrice(INT32_MAX, -1, 0, 1.0f), INT32_MAX);
    EXPECT_EQ(UserPrefs::CalculateIdlePrice(600, 3, 0, 1.0f), 600) << "a price that stops changing";
}

TEST_F(EconomyTest, EverySettingHasItsReadDefault) {
    EXPECT_EQ(UserPrefs::GetEconomy_Starting_Money(), 1000);
    EXPECT_EQ(UserPrefs::GetEconomy_Ammo_InitialPrice(), 600);
    EXPECT_EQ(UserPrefs::GetEconomy_Ammo_Increase_Amount(), 200);
    EXPECT_EQ(UserPrefs::GetEconomy_Ammo_TotalLevel(), 20);
    EXPECT_EQ(UserPrefs::GetEconomy_Dodge_InitialPrice(), 600);
    EXPECT_EQ(UserPrefs::GetEconomy_Dodge_Increase_Amount(), 200);
    EXPECT_EQ(UserPrefs::GetEconomy_Dodge_TotalLevel(), 20);
    EXPECT_EQ(UserPrefs::GetEconomy_Income_InitialPrice(), 1200);
    EXPECT_EQ(UserPrefs::GetEconomy_Income_Increase_Amount(), 200);
    EXPECT_EQ(UserPrefs::GetEconomy_Income_TotalLevel(), 20);
    EXPECT_EQ(UserPrefs::GetEconomy_Income_Carpani_Yuzde(), 10);
    EXPECT_EQ(UserPrefs::GetUpgrade_Damage_Increase_Amount(), 1);
    // 25 differs from the default of 20 and from the fallback of 0, so the check passes only if
    // the setter wrote to this very key.
    UserPrefs::SetEconomy_Ammo_TotalLevel(25);
    EXPECT_EQ(LocalPrefs::GetInt("economy_ammo_total_level", 0), 25);
}

} // namespace

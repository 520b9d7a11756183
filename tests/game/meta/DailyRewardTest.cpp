#include "game/meta/events/DailyRewardManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/GameRunFixture.h"
#include "game/persistence/DateText.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Utils::UserPrefs;

namespace {

Engine::DateTime At(int y, int mo, int d, int h = 0, int mi = 0) {
    Engine::DateTime t;
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi;
    return t;
}

/// A fixed zone of `offset` seconds east of UTC.
DailyRewardManager::LocalToUnix Zone(int offset) {
    return [offset](const Engine::DateTime& d) -> std::optional<double> { return Engine::FromDateTime(d) - offset; };
}

class DailyRewardTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        wall_ = std::make_shared<Engine::ManualWallClock>(Engine::FromDateTime(At(2027, 1, 4, 23, 0)), 0);
        Engine::SetWallClock(wall_);
        UserPrefs::SetDailyLoginOnOff(true);
    }
    void TearDown() override {
        Engine::SetWallClock(nullptr);
        GameRunTest::TearDown();
    }
    void SetLocal(const Engine::DateTime& t) { wall_->Set(Engine::FromDateTime(t)); }
    static DailyRewardManager* MakeManager() {
        Engine::GameObject* go = Engine::GameObject::Create("DailyLogin");
        return go->AddComponent<DailyRewardManager>();
    }
    std::shared_ptr<Engine::ManualWallClock> wall_;
};

TEST_F(DailyRewardTest, AFreshProfileClaimsTheHatFirstAndOnceADayAlongTheTrack) {
    DailyRewardManager* m = MakeManager();
    Frames(1);
    ASSERT_TRUE(m->IsClaimable());
    const int64_t money0 = UserPrefs::GetMoney();
    ASSERT_TRUE(m->ClaimDailyReward());
    EXPECT_EQ(UserPrefs::GetPlayerHat(), HatType::JesterHat);
    EXPECT_TRUE(UserPrefs::IsHatInInventory("JesterHat"));
    EXPECT_EQ(UserPrefs::GetDailyLogin_RewardOrder(), 1);
    // The same day: refused, nothing moves.
    EXPECT_FALSE(m->IsClaimable());
    EXPECT_FALSE(m->ClaimDailyReward());
    EXPECT_EQ(UserPrefs::GetDailyLogin_RewardOrder(), 1);
    EXPECT_EQ(UserPrefs::GetMoney(), money0);

    // Claimed at 23:00, back at 00:05: claimable. Then three days away: the next reward, not a later one.
    SetLocal(At(2027, 1, 5, 0, 5));
    EXPECT_TRUE(m->IsClaimable());
    ASSERT_TRUE(m->ClaimDailyReward());
    EXPECT_EQ(UserPrefs::GetMoney(), money0 + 1000);
    SetLocal(At(2027, 1, 8, 12, 0));
    ASSERT_TRUE(m->ClaimDailyReward());
    EXPECT_EQ(UserPrefs::GetMoney(), money0 + 3000);
    EXPECT_EQ(UserPrefs::GetDailyLogin_RewardOrder(), 3);

    // The fifth and sixth claims pay 10000 and 20000, and the coin order wraps to 0.
    int day = 9;
    SetLocal(At(2027, 1, day++, 12, 0));
    ASSERT_TRUE(m->ClaimDailyReward());   // k = 3: 5000
    SetLocal(At(2027, 1, day++, 12, 0));
    const int64_t before5 = UserPrefs::GetMoney();
    ASSERT_TRUE(m->ClaimDailyReward());   // k = 4
    EXPECT_EQ(UserPrefs::GetMoney() - before5, 10000);
    EXPECT_EQ(UserPrefs::GetDailyLogin_RewardCoinOrder(), 4);
    SetLocal(At(2027, 1, day++, 12, 0));
    ASSERT_TRUE(m->ClaimDailyReward());   // k = 5
    EXPECT_EQ(UserPrefs::GetMoney() - before5, 30000);
    EXPECT_EQ(UserPrefs::GetDailyLogin_RewardCoinOrder(), 0);
    SetLocal(At(2027, 1, day++, 12, 0));
    ASSERT_TRUE(m->ClaimDailyReward());   // k = 6: the weapon, then the week starts again
    EXPECT_EQ(UserPrefs::GetCurrentWeapon(), "Thompson");
    EXPECT_EQ(UserPrefs::GetDailyLogin_RewardOrder(), 0);
}

TEST_F(DailyRewardTest, AShortTrackOrCoinListWrapsAndAnUnparsableCoinCreditsNothing) {
    EXPECT_EQ(DailyRewardManager::RewardAt({"Coin", "Hat"}, 5), "Hat");
    EXPECT_EQ(DailyRewardManager::RewardAt({}, 3), "");
    UserPrefs::SetDailyLoginReward_Order("Coin,Coin");
    UserPrefs::SetRemote<std::string>(Remote::daily_login_coin, "x500,300");
    DailyRewardManager* m = MakeManager();
    Frames(1);
    const int64_t money0 = UserPrefs::GetMoney();
    ASSERT_TRUE(m->ClaimDailyReward());   // "x500": nothing credited, the day still counts
    EXPECT_EQ(UserPrefs::GetMoney(), money0);
    EXPECT_EQ(UserPrefs::GetDailyLogin_RewardCoinOrder(), 1);
    SetLocal(At(2027, 1, 5, 9, 0));
    ASSERT_TRUE(m->ClaimDailyReward());
    EXPECT_EQ(UserPrefs::GetMoney(), money0 + 300);
}

TEST_F(DailyRewardTest, TheCountdownRunsToTheNextLocalMidnightAndAClockSetBackWaitsForTheDayAfterTheClaim) {
    const auto zone = Zone(3600);
    const auto unixOf = [&](const Engine::DateTime& local) { return *zone(local); };
    const Engine::DateTime claimDay = At(2027, 1, 4);
    // 23:00 on the claim's day: one hour left.
    EXPECT_DOUBLE_EQ(DailyRewardManager::SecondsToNextClaim(unixOf(At(2027, 1, 4, 23)), claimDay, zone), 3600.0);
    // Past midnight: 0, never below.
    EXPECT_DOUBLE_EQ(DailyRewardManager::SecondsToNextClaim(unixOf(At(2027, 1, 6, 1)), claimDay, zone), 0.0);
    // A 25-hour day (summer time ending) shows a day at most.
    const DailyRewardManager::LocalToUnix longDay = [](const Engine::DateTime& d) -> std::optional<double> {
        return Engine::FromDateTime(d) - (d.day >= 5 ? 0 : 3600);
    };
    EXPECT_DOUBLE_EQ(DailyRewardManager::SecondsToNextClaim(Engine::FromDateTime(claimDay) - 3600, claimDay, longDay),
                     86400.0);
    // The clock set back two days before the claim: not claimable, and the wait runs to the day after the claim.
    EXPECT_FALSE(DailyRewardManager::IsClaimable(At(2027, 1, 2), claimDay));
    EXPECT_DOUBLE_EQ(DailyRewardManager::SecondsToNextClaim(unixOf(At(2027, 1, 2, 12)), claimDay, zone),
                     2.5 * 86400.0);
    EXPECT_EQ(DailyRewardManager::CountdownText(3 * 3600 + 4 * 60 + 5.9), "03:04:05");
    EXPECT_EQ(DailyRewardManager::CountdownText(-5), "00:00:00");
}

} // namespace

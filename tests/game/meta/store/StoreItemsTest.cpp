// The store's item buttons on a page built in code: what each shows from its
// terms, and what a tap buys, watches or equips.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/GameRunFixture.h"
#include "game/meta/store/StoreItems.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/ui/ScriptedAds.h"

using Tolvar::Utils::UserPrefs;

namespace {

// Tests one store button at a time. Videos finish when the test calls ads_->Answer, so paid,
// watched and repeated reports can be told apart.
class StoreItemsTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        ads_ = std::make_shared<ScriptedAds>();
        InstallScriptedAds(ads_);
        ADManager::Instance();
    }
    void TearDown() override {
        ResetRun();
        UninstallScriptedAds();
        GameRunTest::TearDown();
    }

    /// A page with one button of kind T for `name`; `terms` sets its item before it starts.
    template <class T, class F>
    T* Button(const char* name, F terms) {
        // The page stays inactive until the overlays, the name and the terms are set, because the
        // button works out its status when it starts.
        Engine::GameObject* page = Engine::GameObject::Create("Page");
        page->SetActive(false);
        page->AddComponent<Engine::Canvas>();
        page->AddComponent<StoreButtonsUI>();
        Engine::GameObject* o = Engine::GameObject::Create(name, page->transform());
        // These children are not assigned to any field, so the button has to find them by name.
        // They begin hidden, and each has a Text label for the price, level or video count.
        for (const char* overlay : {"SelectedImage", "LockImage", "RewardedImage", "PriceImage"}) {
            Engine::GameObject* child = Engine::GameObject::Create(overlay, o->transform());
            child->SetActive(false);
            Engine::GameObject::Create("Text", child->transform())->AddComponent<Engine::Label>();
        }
        T* b = o->AddComponent<T>();
        b->Name = name;
        terms(*b);
        page->SetActive(true);
        Frames(1);
        return b;
    }

    std::shared_ptr<ScriptedAds> ads_;
};

TEST_F(StoreItemsTest, AWeaponAtItsPriceShowsTheRemotePriceAndOneShortBuysNothing) {
    UserPrefs::IncrementMoney(14999);
    // The local price of 1 only makes this an item for money; the amount shown and charged is the
    // remote 15,000. A balance of 14,999 is one short.
    StoreGunUI* b = Button<StoreGunUI>("AK47", [](StoreButtonUI& i) { i.Price = 1; });
    EXPECT_EQ(b->ButtonStatus, StoreButtonStatus::Price);
    EXPECT_EQ(b->Text_Price->text, "15,000");
    b->ToggleButton();
    EXPECT_EQ(b->ButtonStatus, StoreButtonStatus::Price);
    EXPECT_EQ(UserPrefs::GetMoney(), 14999);
    EXPECT_FALSE(UserPrefs::IsWeaponInInventory("AK47"));

    // The same button is tapped again without a restart, so the balance has to be read at the tap.
    // Exactly 15,000 is enough and leaves zero.
    UserPrefs::IncrementMoney(1);
    b->ToggleButton();
    EXPECT_EQ(b->ButtonStatus, StoreButtonStatus::Selected);
    EXPECT_EQ(UserPrefs::GetMoney(), 0);
    EXPECT_TRUE(UserPrefs::IsWeaponInInventory("AK47"));
    EXPECT_EQ(UserPrefs::GetCurrentWeapon(), "AK47");
    EXPECT_EQ(EventsNamed("shop_weapon_equipped").size(), 1u);
}

TEST_F(StoreItemsTest, AHatOfOneVideoNeedsTheRemoteTwoThenIsEquippedAndKept) {
    // The terms ask for one video, but the remote count of two applies, so the label starts at
    // 0/2.
    StoreHatUI* b = Button<StoreHatUI>("WitchHat", [](StoreButtonUI& i) { i.RewardedCount = 1; });
    EXPECT_EQ(b->ButtonStatus, StoreButtonStatus::Rewarded);
    EXPECT_EQ(b->Text_RewardedRemaining->text, "0/2");
    // A tap shows one video. Were the repeated report below counted, the label would reach two and
    // give the hat away for a single video.
    b->ToggleButton();
    ads_->Answer(RewardedAdResult::Finished);
    ads_->Answer(RewardedAdResult::Finished);   // a repeated report pays nothing
    EXPECT_EQ(b->Text_RewardedRemaining->text, "1/2");
    EXPECT_EQ(UserPrefs::GetRewardedCount("WitchHat"), 1);
    EXPECT_TRUE(EventsNamed("shop_hat_equipped").empty());
    // The second finished video fills the count, which equips the hat at once without another tap.
    b->ToggleButton();
    ads_->Answer(RewardedAdResult::Finished);
    EXPECT_EQ(b->ButtonStatus, StoreButtonStatus::Selected);
    EXPECT_EQ(UserPrefs::GetPlayerHat(), HatType::WitchHat);
    EXPECT_EQ(EventsNamed("shop_hat_equipped").size(), 1u);
    EXPECT_TRUE(UserPrefs::IsHatInInventory("WitchHat")) << "earned with videos, kept";
    EXPECT_EQ(ads_->rewardedShown, 2);
}

TEST_F(StoreItemsTest, AWeaponOfLevelTwelveIsLockedOnElevenAndOneVideoAwayOnTwelve) {
    for (int level : {11, 12}) {
        SCOPED_TRACE(level);
        // The page and ad manager of the previous pass are cleared, so that level 12 does not
        // start from what level 11 left.
        ResetRun();
        ADManager::ResetForTests();
        ADManager::Instance();
        UserPrefs::SetLevelNo(level, false);
        // Only the level is set. At 11 the button shows the level it needs; at 12, the boundary
        // included, it turns into an item for one video without any count in its terms.
        StoreGunUI* b = Button<StoreGunUI>("Revolver", [](StoreButtonUI& i) { i.Level = 12; });
        if (level == 11) {
            EXPECT_EQ(b->ButtonStatus, StoreButtonStatus::Locked);
            EXPECT_EQ(b->Text_Locked->text, "12");
            b->ToggleButton();
            EXPECT_EQ(ads_->rewardedShown, 0) << "a locked item does nothing";
        } else {
            EXPECT_EQ(b->ButtonStatus, StoreButtonStatus::Rewarded);
            EXPECT_EQ(b->Text_RewardedRemaining->text, "0/1");
        }
    }
}

TEST_F(StoreItemsTest, ASkinBoughtWithMoneyStaysOwnedOnTheNextVisit) {
    UserPrefs::IncrementMoney(20000);
    // Here the price in the terms is the one shown and charged: 20,000 less 9,000 leaves 11,000.
    StoreSkinUI* b = Button<StoreSkinUI>("joker", [](StoreButtonUI& i) { i.Price = 9000; });
    ASSERT_EQ(b->ButtonStatus, StoreButtonStatus::Price);
    EXPECT_EQ(b->Text_Price->text, "9,000");
    b->ToggleButton();
    EXPECT_EQ(UserPrefs::GetSelectedChar(), "joker");
    EXPECT_EQ(UserPrefs::GetMoney(), 11000);
    // Charging again would leave 2,000, so the unchanged balance shows that the second tap is
    // ignored.
    b->ToggleButton();   // the selected item: nothing
    EXPECT_EQ(UserPrefs::GetMoney(), 11000);
    // The next scene.
    ResetRun();
    // Another skin is put on before the page is built again. With joker still selected, the button
    // would not show whether ownership alone keeps the price away.
    UserPrefs::SetSelectedChar("fbi_mavi");
    StoreSkinUI* again = Button<StoreSkinUI>("joker", [](StoreButtonUI& i) { i.Price = 9000; });
    EXPECT_EQ(again->ButtonStatus, StoreButtonStatus::NotSelected) << "owned: no price again";
}

} // namespace

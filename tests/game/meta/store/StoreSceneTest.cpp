// The store in the shipped game scene, used by taps as a player uses it.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/View.h"
#include "game/GameRunFixture.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/meta/events/DailyRewardManager.h"
#include "game/meta/store/StoreManager.h"
#include "game/meta/store/UpgradeButtons.h"
#include "game/persistence/UserPrefs.h"
#include "game/ui/MoneyCounters.h"

using Tolvar::Utils::UserPrefs;

namespace {

class StoreSceneTest : public GameRunTest {
protected:
    static bool FullyShown(const Engine::GameObject* go) {
        if (!go || !go->activeInHierarchy()) return false;
        for (const Engine::Transform* t = go->transform(); t; t = t->parent())
            if (const auto* v = t->gameObject()->GetComponent<Engine::View>())
                if (v->state() != Engine::ViewState::Visible) return false;
        return true;
    }
    /// A finger down and up on the object's middle, one frame each.
    void TapOn(const Engine::GameObject* go) {
        const glm::vec2 at = go->GetComponent<Engine::RectTransform>()->ScreenBounds().Center();
        Engine::Touch::Get().InjectDown(0, at);
        Frames(1);
        Engine::Touch::Get().InjectUp(0);
        Frames(1);
    }
};

TEST_F(StoreSceneTest, AnUpgradeTappedOnTheStartScreenIsPaidShownAndInTheGun) {
    UserPrefs::SetLevelNo(3, false);
    UserPrefs::IncrementMoney(5000);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    StoreManager* store = StoreManager::Instance();
    ASSERT_NE(store, nullptr);
    UpgradeButtons* home = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        for (UpgradeButtons* u : Engine::World::Get().FindObjectsOfType<UpgradeButtons>())
            if (FullyShown(u->gameObject())) home = u;
        return home != nullptr;
    }, 120)) << "the store's home page with its upgrades on the start screen";
    PlayerController* player = PlayerController::Instance();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->CurrentGun(), nullptr);
    const int magazine = player->CurrentGun()->TotalAmmoCount;
    EXPECT_EQ(home->Text_AmmoPrice->text, "600");

    TapOn(home->buttonUpgradeAmmo->gameObject());
    EXPECT_EQ(UserPrefs::GetIdleAmmoLevel(), 1);
    EXPECT_EQ(UserPrefs::GetMoney(), 4400);
    EXPECT_EQ(home->Text_AmmoPrice->text, "800");
    EXPECT_EQ(home->Text_AmmoLevel->text, "LEVEL 2");
    EXPECT_EQ(player->CurrentGun()->TotalAmmoCount, magazine + 1) << "the magazine follows at once";
    const CollectionUpdater* counter = CollectionUpdater::Instance();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->totalAmount, 4400) << "the HUD counts down to what is left";
    EXPECT_EQ(GameManager::Instance()->GetGameState(), GameState::GameWaitingForInput) << "the tap bought, it did not start";

    // The start tap (off the buttons) starts the level and the home page goes.
    Engine::Touch::Get().InjectDown(0, {540, 700});
    Frames(1);
    Engine::Touch::Get().InjectUp(0);
    Frames(40);
    EXPECT_EQ(GameManager::Instance()->GetGameState(), GameState::GameRunning);
    EXPECT_FALSE(store->View_Home->IsVisible());
}

} // namespace

namespace {

TEST_F(StoreSceneTest, TheStoresDailyLoginPageOpensTheDailyTrackAndClosesItWithItself) {
    UserPrefs::SetLevelNo(3, false);
    UserPrefs::SetDailyLoginOnOff(true);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    StoreManager* store = StoreManager::Instance();
    DailyRewardManager* daily = DailyRewardManager::Instance();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(daily, nullptr);
    ASSERT_NE(daily->dailyLogin_UI.Get(), nullptr);
    ASSERT_TRUE(store->Button_DailyLogin->activeSelf()) << "offered while the daily rewards are on";
    daily->Close_DailyLoginPopUp();   // the popup a waiting claim opens by itself
    Frames(30);
    ASSERT_FALSE(daily->dailyLogin_UI->IsVisible());

    store->Show_DailyLogin();
    Frames(30);
    EXPECT_TRUE(daily->dailyLogin_UI->IsVisible()) << "the page shows the track";
    store->Back();
    Frames(30);
    EXPECT_FALSE(daily->dailyLogin_UI->IsVisible()) << "and takes it away when it closes";
}

TEST_F(StoreSceneTest, OnlyPagesWithSomethingInThemAreOfferedAndTheirButtonsCloseUp) {
    UserPrefs::SetLevelNo(3, false);
    UserPrefs::SetDailyLoginOnOff(false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    StoreManager* store = StoreManager::Instance();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->Button_Guns->activeSelf()) << "the weapons page has its weapons";
    EXPECT_FALSE(store->Button_DailyLogin->activeSelf()) << "the daily rewards are off: an empty page";
    // Whatever is offered stands in one column from the top, without gaps.
    std::vector<float> ys;
    for (Engine::GameObject* b : {store->Button_Skins.Get(), store->Button_Hats.Get(), store->Button_Guns.Get(),
                                  store->Button_DailyLogin.Get()})
        if (b->activeSelf()) ys.push_back(b->GetComponent<Engine::RectTransform>()->anchoredPosition().y);
    ASSERT_FALSE(ys.empty());
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_FLOAT_EQ(ys[i - 1] - ys[i], 130.0f);
}

} // namespace

// The store in the shipped game scene, used by taps as a player uses it.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderers.h"
#include "engine/ui/ModelImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/View.h"
#include "game/GameRunFixture.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/meta/events/DailyRewardManager.h"
#include "game/cosmetics/Hat.h"
#include "game/meta/store/StoreItems.h"
#include "game/meta/store/StoreManager.h"
#include "game/meta/store/UpgradeButtons.h"
#include "game/persistence/UserPrefs.h"
#include "game/ui/MoneyCounters.h"
#include "game/ui/UIManager.h"

using Tolvar::Utils::UserPrefs;

namespace {

// The scene is loaded inside each test, not in a SetUp, because the profile has to be filled
// first. The helpers look objects up in the running scene, so they are called after LoadSceneNow.
class StoreSceneTest : public GameRunTest {
protected:
    // Null and inactive objects count as not shown. After that the walk goes from the object
    // itself up to the root, and one View in any state but Visible is enough to say no, so a
    // button on a page that is still opening or closing is refused. An active object with no View
    // above it passes.
    static bool FullyShown(const Engine::GameObject* go) {
        if (!go || !go->activeInHierarchy()) return false;
        for (const Engine::Transform* t = go->transform(); t; t = t->parent())
            if (const auto* v = t->gameObject()->GetComponent<Engine::View>())
                if (v->state() != Engine::ViewState::Visible) return false;
        return true;
    }
    /// A finger down and up on the object's middle, one frame each.
    void TapOn(const Engine::GameObject* go) {
        // The touch goes to a screen position, not to the object, so whatever lies there receives
        // it. Call this only once the object is shown and at rest. The object must have a
        // RectTransform, as the result is used without a null check.
        const glm::vec2 at = go->GetComponent<Engine::RectTransform>()->ScreenBounds().Center();
        Engine::Touch::Get().InjectDown(0, at);
        Frames(1);
        Engine::Touch::Get().InjectUp(0);
        Frames(1);
    }
    /// Frames until the object is on the screen and no view above it is moving.
    bool UntilShown(const Engine::GameObject* go) {
        // Callers assert the result, so a page that does not settle fails the test at this point
        // and not at a later tap that misses.
        return FramesUntil([&] { return FullyShown(go); }, 120);
    }
    /// The item button of `name` on a page.
    static StoreButtonUI* Item(const Engine::View* page, const std::string& name) {
        // The first match wins and null means no such item. Pages that are not on the screen can
        // be searched too: the hat test reads "None" from the hats page after going back to the
        // home page.
        for (StoreButtonUI* b : page->gameObject()->GetComponentsInChildren<StoreButtonUI>(true))
            if (b->Name == name) return b;
        return nullptr;
    }
    // Finds an object by its scene name, for things such as the "Back" button that the tests reach
    // through no field. If a name occurs twice, the first one in the list is returned.
    static Engine::GameObject* Named(const Engine::View* page, const std::string& name) {
        for (Engine::Transform* t : page->gameObject()->GetComponentsInChildren<Engine::Transform>(true))
            if (t->gameObject()->name() == name) return t->gameObject();
        return nullptr;
    }
};

TEST_F(StoreSceneTest, AnUpgradeTappedOnTheStartScreenIsPaidShownAndInTheGun) {
    UserPrefs::SetLevelNo(3, false);
    UserPrefs::IncrementMoney(5000);
    // Level and money are written before the load, so the start screen is built from them.
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    StoreManager* store = StoreManager::Instance();
    ASSERT_NE(store, nullptr);
    UpgradeButtons* home = nullptr;
    // Looks for a block that is really on the screen instead of taking the first one found. The
    // wait also delivers the result: home is set inside the predicate and stays null if the wait
    // runs out.
    ASSERT_TRUE(FramesUntil([&] {
        for (UpgradeButtons* u : Engine::World::Get().FindObjectsOfType<UpgradeButtons>())
            if (FullyShown(u->gameObject())) home = u;
        return home != nullptr;
    }, 120)) << "the store's home page with its upgrades on the start screen";
    PlayerController* player = PlayerController::Instance();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->CurrentGun(), nullptr);
    // Taken before the purchase, so the check afterwards is relative and does not depend on which
    // gun the player starts with.
    const int magazine = player->CurrentGun()->TotalAmmoCount;
    EXPECT_EQ(home->Text_AmmoPrice->text, "600");

    TapOn(home->buttonUpgradeAmmo->gameObject());
    EXPECT_EQ(UserPrefs::GetIdleAmmoLevel(), 1);
    EXPECT_EQ(UserPrefs::GetMoney(), 4400);
    // The label moves on to the price of the next level: (600 + 200) * 1.05 = 840, rounded to 800.
    // The level label is one ahead of the stored level, so stored level 1 reads "LEVEL 2".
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
    // The frames after the finger is lifted give the home page time to close before its visibility
    // is checked.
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
    // Closing the popup first and waiting until it is gone makes the later check meaningful: the
    // track seen after Show_DailyLogin can only have been opened by that page.
    daily->Close_DailyLoginPopUp();   // the popup a waiting claim opens by itself
    Frames(30);
    ASSERT_FALSE(daily->dailyLogin_UI->IsVisible());

    // The page is opened by a direct call, so this test covers the link between the page and the
    // track, not the button.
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
    // The list must stay in the order of the column, top first, because the loop below compares
    // neighbours. Hidden buttons are skipped, so the ones that remain have to close up.
    for (Engine::GameObject* b : {store->Button_Skins.Get(), store->Button_Hats.Get(), store->Button_Guns.Get(),
                                  store->Button_DailyLogin.Get()})
        if (b->activeSelf()) ys.push_back(b->GetComponent<Engine::RectTransform>()->anchoredPosition().y);
    // Without this an empty list would pass the spacing loop unchecked.
    ASSERT_FALSE(ys.empty());
    // y falls by 130 from one button to the next. A hidden button that kept its place in the
    // middle would show up as a step of 260.
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_FLOAT_EQ(ys[i - 1] - ys[i], 130.0f);
}

} // namespace

namespace {

TEST_F(StoreSceneTest, BoughtByTapsTheUpgradeAndTheWeaponArePlayedWithTheirMagazineOnTheHud) {
    UserPrefs::SetLevelNo(3, false);
    UserPrefs::IncrementMoney(20000);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    StoreManager* store = StoreManager::Instance();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(UntilShown(store->Button_Guns.Get())) << "the home page's weapons button";
    UpgradeButtons* home = store->HomeUpgrades->GetComponent<UpgradeButtons>();
    ASSERT_NE(home, nullptr);

    // The upgrade is bought before the weapon on purpose: the level then has to carry over to a
    // gun the player did not hold when paying for it.
    TapOn(home->buttonUpgradeAmmo->gameObject());
    ASSERT_EQ(UserPrefs::GetIdleAmmoLevel(), 1);
    TapOn(store->Button_Guns.Get());
    ASSERT_TRUE(UntilShown(store->View_Guns->gameObject())) << "the weapons page opened";
    StoreButtonUI* ak = Item(store->View_Guns.Get(), "AK47");
    ASSERT_NE(ak, nullptr);
    // The item must be for sale before the tap. The same tap then pays for it and selects it, so
    // no second tap is needed to equip it.
    ASSERT_EQ(ak->ButtonStatus, StoreButtonStatus::Price);
    TapOn(ak->gameObject());
    EXPECT_EQ(ak->ButtonStatus, StoreButtonStatus::Selected);
    EXPECT_EQ(UserPrefs::GetCurrentWeapon(), "AK47");
    EXPECT_EQ(UserPrefs::GetMoney(), 20000 - 600 - 15000);
    EXPECT_EQ(store->Text_Money->text, std::to_string(20000 - 600 - 15000));

    Engine::GameObject* back = Named(store->View_Guns.Get(), "Back");
    ASSERT_NE(back, nullptr);
    TapOn(back);
    // The start tap has to wait for the home page, otherwise it could land while the weapons page
    // is still closing.
    ASSERT_TRUE(UntilShown(home->gameObject())) << "back on the home page";
    Engine::Touch::Get().InjectDown(0, {540, 700});
    Frames(1);
    Engine::Touch::Get().InjectUp(0);
    PlayerController* player = PlayerController::Instance();
    // The run is awaited by state instead of a fixed number of frames, and two more frames pass
    // before gun and HUD are read.
    ASSERT_TRUE(FramesUntil([&] { return player->CurrPlayerState.Value() == PlayerState::Running; }, 120));
    Frames(2);
    const Gun* gun = player->CurrentGun();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(player->CurrentGunType, PlayerGunType::AK47);
    EXPECT_EQ(gun->TotalAmmoCount, gun->initialAmmoCount + 1) << "the weapon bought, one more in its magazine";
    EXPECT_EQ(UIManager::Instance()->TextAmmo->text, std::to_string(gun->initialAmmoCount + 1)) << "and the HUD says so";
}

TEST_F(StoreSceneTest, SkinAndHatPagesShowEveryItemAsItsModelAndAHatBoughtIsWornInPlay) {
    UserPrefs::SetLevelNo(3, false);
    // Exactly the price of the hat bought below, so the balance must end at 0.
    UserPrefs::IncrementMoney(15000);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    StoreManager* store = StoreManager::Instance();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(UntilShown(store->Button_Hats.Get())) << "the hats page is offered: it has hats";
    ASSERT_TRUE(store->Button_Skins->activeSelf()) << "and the skins page skins";

    // Every tile's viewport holds its item's model, off the world's camera, from the
    // moment its page first shows.
    for (Engine::View* page : {store->View_Skins.Get(), store->View_Guns.Get(), store->View_Hats.Get()}) {
        store->ToggleView(page);
        ASSERT_TRUE(UntilShown(page->gameObject()));
        const auto items = page->gameObject()->GetComponentsInChildren<StoreButtonUI>(true);
        // A lower bound that keeps the loop over the items from passing on an empty page.
        ASSERT_GE(items.size(), 6u);
        for (StoreButtonUI* b : items) {
            SCOPED_TRACE(b->Name);
            Engine::ModelImage* view = b->gameObject()->GetComponentInChildren<Engine::ModelImage>(true);
            if (b->Name == "None") {
                EXPECT_EQ(view, nullptr) << "no hat has nothing to show";
                continue;
            }
            ASSERT_NE(view, nullptr);
            size_t meshes = 0;
            // The model's parts must lie on the ModelImage layer, one by one, because a single
            // mesh left on another layer would be outside the viewport's own set. The count
            // catches a viewport with no mesh, which the layer check alone would let through.
            for (Engine::MeshRenderer* r : view->gameObject()->GetComponentsInChildren<Engine::MeshRenderer>(true)) {
                ++meshes;
                EXPECT_EQ(r->gameObject()->layer(), Engine::ModelImage::kLayer);
            }
            EXPECT_GT(meshes, 0u);
        }
        if (page == store->View_Skins.Get()) {
            StoreButtonUI* worn = Item(page, "fbi_mavi");
            ASSERT_NE(worn, nullptr);
            EXPECT_EQ(worn->ButtonStatus, StoreButtonStatus::Selected) << "the skin the player wears";
        }
    }
    store->Back();
    ASSERT_TRUE(UntilShown(store->Button_Hats.Get()));
    EXPECT_EQ(Item(store->View_Hats.Get(), "None")->ButtonStatus, StoreButtonStatus::Selected) << "no hat worn yet";

    TapOn(store->Button_Hats.Get());
    ASSERT_TRUE(UntilShown(store->View_Hats->gameObject()));
    StoreButtonUI* cowboy = Item(store->View_Hats.Get(), "CowboyHat2");
    ASSERT_NE(cowboy, nullptr);
    EXPECT_EQ(cowboy->Text_Price->text, "15,000");
    StoreButtonUI* pirate = Item(store->View_Hats.Get(), "PirateHat");
    EXPECT_EQ(pirate->ButtonStatus, StoreButtonStatus::Locked) << "a level-6 hat on level 3";
    // Tapped while the 15000 are still there, so money is not what stops it. The balance of 0
    // after the next purchase also shows that this tap took nothing.
    TapOn(pirate->gameObject());
    EXPECT_EQ(pirate->ButtonStatus, StoreButtonStatus::Locked);
    TapOn(cowboy->gameObject());
    EXPECT_EQ(cowboy->ButtonStatus, StoreButtonStatus::Selected);
    // Choosing a hat must release the previous choice, and "None" is an item like the others in
    // this respect.
    EXPECT_EQ(Item(store->View_Hats.Get(), "None")->ButtonStatus, StoreButtonStatus::NotSelected);
    EXPECT_EQ(UserPrefs::GetMoney(), 0);
    EXPECT_TRUE(UserPrefs::IsHatInInventory("CowboyHat2"));
    Hat* hat = PlayerController::Instance()->PlayerHat();
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->CurrentHatType, HatType::CowboyHat2) << "the player wears it";
    ASSERT_NE(hat->currentHatGO.Get(), nullptr);
    EXPECT_TRUE(hat->currentHatGO->activeInHierarchy());
    // The store shows the same hat on its own layer. The copy on the player's head must not share
    // that layer, or it would be treated as a store model.
    EXPECT_NE(hat->currentHatGO->layer(), Engine::ModelImage::kLayer) << "the worn hat is in the world";
}

} // namespace

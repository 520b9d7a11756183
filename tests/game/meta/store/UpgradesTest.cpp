// The upgrade buttons, the god mode and the upgrade landing, on blocks built in
// code, with a scripted ad network that answers when the test says so.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/FileSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/View.h"
#include "game/GameRunFixture.h"
#include "game/Globals.h"
#include "game/meta/store/StoreLanding.h"
#include "game/meta/store/StoreManager.h"
#include "game/meta/store/UpgradeButtons.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/RemoteSettings.h"
#include "game/ui/ScriptedAds.h"

using Tolvar::Utils::UserPrefs;

namespace {

// Holds what the upgrade, god mode and landing tests share: a scripted ad network and builders for
// small object trees. No scene is loaded. The tests press buttons or call handlers, then decide
// through ads_ when and how a video ends.
class UpgradesTest : public GameRunTest {
protected:
    // The scripted network goes in before ADManager::Instance() is called, so the manager finds it
    // when it comes up. The call is made for that effect and its result is dropped.
    void SetUp() override {
        GameRunTest::SetUp();
        ads_ = std::make_shared<ScriptedAds>();
        InstallScriptedAds(ads_);
        ADManager::Instance();
    }
    // Works backwards: the run with its objects goes first, then the ad network they may still be
    // waiting on, then a file system a test has put in, and the base class last.
    void TearDown() override {
        ResetRun();
        UninstallScriptedAds();
        Engine::SetFiles(nullptr);
        GameRunTest::TearDown();
    }

    /// Objects without a parent go on a canvas, as the screens' buttons stand on one.
    Engine::GameObject* Child(const char* name, Engine::GameObject* parent, bool active = true) {
        // Checked on each call, so parentless objects share one canvas, and a new one is made when
        // there is none, for instance after a reset between two blocks.
        if (!parent && !canvas_) {
            canvas_.Reset(Engine::GameObject::Create("Canvas"));
            canvas_->AddComponent<Engine::Canvas>();
        }
        Engine::GameObject* o = Engine::GameObject::Create(name, (parent ? parent : canvas_.Get())->transform());
        o->SetActive(active);
        return o;
    }

    /// The three buttons with their faces and labels; the block starts in the next frame.
    UpgradeButtons* Block() {
        // The root stays inactive while it is put together. An active one could start before its
        // buttons and labels are bound.
        Engine::GameObject* root = Child("Upgrades", nullptr, false);
        UpgradeButtons* u = root->AddComponent<UpgradeButtons>();
        auto one = [&](const char* name, const char* message, Engine::Ref<Engine::Button>& button, Engine::Ref<Engine::GameObject>& price,
                       Engine::Ref<Engine::GameObject>& rewarded, Engine::Ref<Engine::Label>& level,
                       Engine::Ref<Engine::Label>& priceText) {
            Engine::GameObject* b = Child(name, root);
            button.Reset(b->AddComponent<Engine::Button>());
            // The button sends the message by name to the root, so Press() in a test runs through
            // the same binding as a real press, and a wrong method name would be noticed.
            button->onClick.AddPersistentCall(root, message);   // as the screens bind it
            // Gray() reads this component, so a button without it cannot be checked.
            b->AddComponent<Engine::UIEffect>();
            price.Reset(Child("PriceFace", b));
            // Starts hidden, with the price face shown. A test that sees the rewarded face
            // therefore knows that the block switched it on.
            rewarded.Reset(Child("RewardedFace", b, false));
            level.Reset(Child("Level", b)->AddComponent<Engine::Label>());
            priceText.Reset(price->AddComponent<Engine::Label>());
            return b;
        };
        one("Ammo", "IncreaseAmmoLevel", u->buttonUpgradeAmmo, u->goUpgradeAmmoPrice, u->goUpgradeAmmoRewarded, u->Text_AmmoLevel,
            u->Text_AmmoPrice);
        Engine::GameObject* dodge = one("Dodge", "IncreaseDodgeTimeLevel", u->buttonUpgradeDodgeTime, u->goUpgradeDodgeTimePrice,
                                        u->goUpgradeDodgeTimeRewarded, u->Text_DodgeTimeLevel, u->Text_DodgeTimePrice);
        u->Text_DodgeTimeAmount.Reset(Child("Total", dodge)->AddComponent<Engine::Label>());
        one("Income", "IncreaseIncomeLevel", u->buttonUpgradeIncome, u->goUpgradeIncomePrice, u->goUpgradeIncomeRewarded, u->Text_IncomeLevel,
            u->Text_IncomePrice);
        // From here on the fields are complete. The one frame lets the block start and set its
        // faces, labels and interactable flags before a test looks at them.
        root->SetActive(true);
        Frames(1);
        return u;
    }

    // An exact comparison is enough because the factor is expected to be fully on, not somewhere
    // in between.
    static bool Gray(const Engine::Button* b) {
        return b->gameObject()->GetComponent<Engine::UIEffect>()->effectFactor == 1.0f;
    }

    // Shared with the installed network, so the test can count the videos shown and answer them
    // itself.
    std::shared_ptr<ScriptedAds> ads_;
    Engine::Ref<Engine::GameObject> canvas_;
};

// The three rules for an upgrade the player cannot pay for.
TEST_F(UpgradesTest, AnUnaffordableUpgradeShowsTheFaceItsRewardedLogicAsks) {
    // The rules in short: 0 offers no video at the start, 1 offers one per scene, and 2 goes on
    // offering them.
    struct Case {
        int logic;
        bool rewardedAtStart;
        int videosPaid;   ///< videos in a row that each grant a level
    };
    for (const Case c : {Case{0, false, 0}, Case{1, true, 1}, Case{2, true, 3}}) {
        SCOPED_TRACE(c.logic);
        // The cases share one test body, so run, ad manager and prefs are all reset by hand. The
        // prefs are cleared before the rule and the money are written, or both would be lost.
        ResetRun();
        ADManager::ResetForTests();
        ADManager::Instance();
        LocalPrefs::ClearAll();
        UserPrefs::SetRemote(Remote::new_rewarded_logic, c.logic);
        // 100 is below the cheapest price of 600, so no upgrade can be bought and the rule alone
        // decides which face is shown.
        UserPrefs::IncrementMoney(100);
        UpgradeButtons* u = Block();
        Engine::Button* ammo = u->buttonUpgradeAmmo.Get();
        EXPECT_EQ(u->ShowsRewardedFace(UpgradeKind::Ammo), c.rewardedAtStart);
        EXPECT_EQ(ammo->interactable, c.rewardedAtStart);
        EXPECT_EQ(Gray(ammo), !c.rewardedAtStart);

        for (int i = 0; i < 3; ++i) {
            const int shownBefore = ads_->rewardedShown;
            ammo->Press();
            // The first press past the paid videos must show nothing, and then the loop ends. With
            // rule 0 that is the first press, with rule 1 the second, and with rule 2 all three
            // presses pay.
            if (i >= c.videosPaid) {
                EXPECT_EQ(ads_->rewardedShown, shownBefore) << "no video offered after " << i;
                break;
            }
            ASSERT_EQ(ads_->rewardedShown, shownBefore + 1);
            ads_->Answer(RewardedAdResult::Finished);
            EXPECT_EQ(UserPrefs::GetIdleAmmoLevel(), i + 1);
            EXPECT_EQ(UserPrefs::GetMoney(), 100) << "a free level";
        }
        EXPECT_EQ(UserPrefs::GetIdleAmmoLevel(), c.videosPaid);
        // After its single video the button falls back to a gray price face, since 100 still buys
        // nothing. The counter on the block records the free level that was used.
        if (c.logic == 1) {
            EXPECT_TRUE(u->ShowsPriceFace(UpgradeKind::Ammo)) << "one free level per scene, then the price";
            EXPECT_FALSE(ammo->interactable);
            EXPECT_TRUE(Gray(ammo));
            EXPECT_EQ(u->incrementalAmmoRewarded, 1);
        }
    }
}

TEST_F(UpgradesTest, WithLogicZeroThePurchaseThatLeftNothingAffordableOffersTheVideo) {
    UserPrefs::SetRemote(Remote::new_rewarded_logic, 0);
    UserPrefs::IncrementMoney(700);   // the first ammo (600) and nothing after it
    UpgradeButtons* u = Block();
    // 700 covers the ammo price of 600. What is left, 100, is below the next ammo price of 800 as
    // well as the 600 and 1200 of the other two, which is the state that brings up the video.
    ASSERT_TRUE(u->buttonUpgradeAmmo->interactable);
    EXPECT_FALSE(u->buttonUpgradeIncome->interactable) << "1200 is out of reach: disabled, price face";
    u->buttonUpgradeAmmo->Press();
    EXPECT_EQ(UserPrefs::GetIdleAmmoLevel(), 1);
    EXPECT_EQ(UserPrefs::GetMoney(), 100);
    EXPECT_TRUE(u->ShowsRewardedFace(UpgradeKind::Ammo)) << "the one just bought turns to its video";
    EXPECT_TRUE(u->buttonUpgradeAmmo->interactable);
    EXPECT_EQ(u->Text_AmmoPrice->text, "800");
}

TEST_F(UpgradesTest, TheLabelsShowTheNextLevelThePriceChargedTheDodgeSecondsAndFull) {
    UserPrefs::SetRemote(Remote::dodge_initial, 5);
    UserPrefs::SetRemote(Remote::dodge_increment_amount, 1);
    UserPrefs::IncrementIdleDodgeTimeLevel();
    UserPrefs::IncrementIdleDodgeTimeLevel();
    for (int i = 0; i < 3; ++i) UserPrefs::IncrementIdleAmmoLevel();
    UserPrefs::SetEconomy_Income_TotalLevel(0);
    UserPrefs::IncrementMoney(5000);
    UpgradeButtons* u = Block();
    // The label gives the time of the next level: 5 + (2 + 1) * 1 = 8 seconds with two levels
    // stored. The level label is one ahead in the same way.
    EXPECT_EQ(u->Text_DodgeTimeAmount->text, "8 Sec");
    EXPECT_EQ(u->Text_DodgeTimeLevel->text, "LEVEL 3");
    // A total of 0 levels is already reached at level 0, so the upgrade is full from the start. It
    // is disabled although 5000 would pay for it.
    EXPECT_EQ(u->Text_IncomePrice->text, "FULL");
    EXPECT_FALSE(u->buttonUpgradeIncome->interactable);
    EXPECT_TRUE(Gray(u->buttonUpgradeIncome.Get()));

    // No remote growth factor stored: what the label says is what is taken.
    const std::string shown = u->Text_AmmoPrice->text;
    // Three levels on from 600, each adding 200 and then multiplying by 1.05: 840, 1092, 1356.6,
    // rounded to 1400.
    EXPECT_EQ(shown, "1400");
    u->buttonUpgradeAmmo->Press();
    // The charge is compared with the text that was shown, not with a second calculation, so label
    // and purchase cannot drift apart unnoticed.
    EXPECT_EQ(UserPrefs::GetMoney(), 5000 - std::stoi(shown));
    EXPECT_EQ(u->Text_AmmoLevel->text, "LEVEL 5");
}

TEST_F(UpgradesTest, AVideoPaysOnceHoweverOftenItIsReportedOrTapped) {
    UserPrefs::SetRemote(Remote::new_rewarded_logic, 2);
    UpgradeButtons* u = Block();
    u->buttonUpgradeDodgeTime->Press();
    u->buttonUpgradeDodgeTime->Press();   // the video is on its way: no second one
    EXPECT_EQ(ads_->rewardedShown, 1);
    ads_->Answer(RewardedAdResult::Finished);
    // The second report of the same video must be ignored, so the level stays at 1.
    ads_->Answer(RewardedAdResult::Finished);
    EXPECT_EQ(UserPrefs::GetIdleDodgeTimeLevel(), 1);

    // A skipped video grants nothing and the offer can be taken again.
    u->buttonUpgradeDodgeTime->Press();
    ads_->Answer(RewardedAdResult::Skipped);
    EXPECT_EQ(UserPrefs::GetIdleDodgeTimeLevel(), 1);
    u->buttonUpgradeDodgeTime->Press();
    // Three videos in all: one for the double press, the skipped one, and this one, which is left
    // open for the next step.
    EXPECT_EQ(ads_->rewardedShown, 3);

    // The block is gone when the video ends: nothing is paid into what comes next.
    u->gameObject()->SetActive(false);
    // The object is destroyed while its video is still pending. The late answer must neither pay
    // nor reach into the block that is gone.
    Engine::Destroy(u->gameObject());
    Frames(1);
    ads_->Answer(RewardedAdResult::Finished);
    EXPECT_EQ(UserPrefs::GetIdleDodgeTimeLevel(), 1);
}

TEST_F(UpgradesTest, APurchaseTheProfileCannotSaveIsPutBack) {
    UserPrefs::IncrementMoney(1000);
    // Puts the 1000 on disk while writing still works, so the profile has a sound state before the
    // fault.
    ASSERT_TRUE(UserPrefs::Save());
    auto fs = std::make_shared<Engine::FaultyFileSystem>();
    Engine::SetFiles(fs);
    UpgradeButtons* u = Block();
    // Armed only after the block is built, so that the failing write is the purchase's own save
    // and not one made during set-up.
    fs->Arm(Engine::FaultyFileSystem::Fault::FailWrite, 1);
    u->buttonUpgradeAmmo->Press();
    EXPECT_EQ(UserPrefs::GetMoney(), 1000) << "no money lost";
    EXPECT_EQ(UserPrefs::GetIdleAmmoLevel(), 0) << "no level for free";
    // The purchase event may be sent only for a purchase that held. One that is rolled back leaves
    // no trace in the analytics either.
    EXPECT_TRUE(EventsNamed("Incremental_Ammo").empty());

    fs->Disarm();
    // The same button must work again once writing does: a failed save may not leave the block
    // stuck.
    u->buttonUpgradeAmmo->Press();
    EXPECT_EQ(UserPrefs::GetMoney(), 400);
    EXPECT_EQ(UserPrefs::GetIdleAmmoLevel(), 1);
    Relaunch();
    EXPECT_EQ(UserPrefs::GetMoney(), 400) << "on disk";
    EXPECT_EQ(UserPrefs::GetIdleAmmoLevel(), 1);
}

// --- god mode -------------------------------------------------------------------------------

class GodModeTest : public UpgradesTest {
protected:
    // Binds just the fields the countdown needs, again under an inactive root, and lets one frame
    // pass so the store can start. A running god mode is picked up in that frame, so the global
    // flag has to be set before this call.
    StoreManager* Store() {
        Engine::GameObject* root = Child("Store", nullptr, false);
        StoreManager* s = root->AddComponent<StoreManager>();
        s->buttonGodModeButton.Reset(Child("GodMode", root)->AddComponent<Engine::Button>());
        s->godModeCountDownTimer.Reset(Child("Timer", root, false));
        s->Text_GodModeTimer.Reset(Child("Count", root)->AddComponent<Engine::Label>());
        root->SetActive(true);
        Frames(1);
        return s;
    }
};

TEST_F(GodModeTest, TheCounterRunsFromTheVideoToZeroAndShowsSixtyAgain) {
    StoreManager* s = Store();
    // The counter is written as "0:60", not "1:00", both at rest and in the first second.
    EXPECT_EQ(s->Text_GodModeTimer->text, "0:60");
    s->GodModeButtonClicked();
    ads_->Answer(RewardedAdResult::Finished);
    EXPECT_TRUE(Globals::IsGodModeOn);
    EXPECT_FALSE(s->buttonGodModeButton->interactable);
    EXPECT_TRUE(s->godModeCountDownTimer->activeSelf());
    EXPECT_EQ(s->Text_GodModeTimer->text, "0:60");
    Seconds(1.0);
    EXPECT_EQ(s->Text_GodModeTimer->text, "0:59");
    EXPECT_EQ(UserPrefs::GetCounterGodMode(), 59) << "every tick is kept";
    Seconds(1.0);
    EXPECT_EQ(s->Text_GodModeTimer->text, "0:58");
    // 1 + 1 + 58 makes the full 60 seconds. At the end the flag falls, the button can be pressed
    // again, and the stored counter is back at 60, ready for the next video.
    Seconds(58.0);
    EXPECT_FALSE(Globals::IsGodModeOn);
    EXPECT_EQ(s->Text_GodModeTimer->text, "0:60");
    EXPECT_TRUE(s->buttonGodModeButton->interactable);
    EXPECT_EQ(UserPrefs::GetCounterGodMode(), 60);
}

TEST_F(GodModeTest, AResumedCountdownGoesOnFromTheSecondItStoodAt) {
    StoreManager* s = Store();
    s->GodModeButtonClicked();
    ads_->Answer(RewardedAdResult::Finished);
    Seconds(18.0);
    ASSERT_EQ(s->Text_GodModeTimer->text, "0:42");
    // The next scene: the flow carries god mode over, the store resumes it.
    ResetRun();
    // Set by hand after the reset and before the store is built. The remaining time comes from the
    // stored counter, 60 - 18 = 42, not from the old store object.
    Globals::IsGodModeOn = true;
    StoreManager* next = Store();
    EXPECT_EQ(next->Text_GodModeTimer->text, "0:42");
    Seconds(1.0);
    EXPECT_EQ(next->Text_GodModeTimer->text, "0:41");
    Seconds(41.0);
    EXPECT_FALSE(Globals::IsGodModeOn) << "42 seconds in all, as many as were left";
}

// --- the landing ----------------------------------------------------------------------------

class LandingTest : public UpgradesTest {
protected:
    // Unlike the other builders this one leaves the root inactive, so nothing runs by itself and
    // the test calls SetTexts() and SetButtonAvailability() on its own. The big button gets no
    // price label because its upgrade is paid with a video.
    StoreLanding* Landing() {
        Engine::GameObject* root = Child("Landing", nullptr, false);
        StoreLanding* l = root->AddComponent<StoreLanding>();
        auto button = [&](const char* name, Engine::Ref<Engine::Button>& b, Engine::Ref<Engine::Label>& feature) {
            Engine::GameObject* o = Child(name, root);
            b.Reset(o->AddComponent<Engine::Button>());
            feature.Reset(Child("Feature", o)->AddComponent<Engine::Label>());
        };
        button("Big", l->BigButton, l->Text_StoreLanding_BigButton_Feature);
        button("Red", l->RedButton, l->Text_StoreLanding_RedButton_Feature);
        button("Yellow", l->YellowButton, l->Text_StoreLanding_YellowButton_Feature);
        l->Text_StoreLanding_RedButton_Price.Reset(Child("RedPrice", root)->AddComponent<Engine::Label>());
        l->Text_StoreLanding_YellowButton_Price.Reset(Child("YellowPrice", root)->AddComponent<Engine::Label>());
        return l;
    }
};

TEST_F(LandingTest, FeatureModeOneOffersAmmoFreeAndDamageAndDodgeForMoney) {
    RemoteConfig::GetInstance().LoadFromText(R"({"upgrade_land_modes":1})", "test");
    UserPrefs::IncrementMoney(1000);   // dodge 600 is affordable, damage 1200 is not
    StoreLanding* l = Landing();
    l->SetTexts();
    l->SetButtonAvailability();
    EXPECT_EQ(l->Text_StoreLanding_BigButton_Feature->text, "Ammo Upgrade +1");
    EXPECT_EQ(l->Text_StoreLanding_RedButton_Feature->text, "Damage +1");
    // Damage has no price setting of its own here: 1200 is the first income price.
    EXPECT_EQ(l->Text_StoreLanding_RedButton_Price->text, "1200");
    EXPECT_EQ(l->Text_StoreLanding_YellowButton_Feature->text, "Dodge +1");
    EXPECT_EQ(l->Text_StoreLanding_YellowButton_Price->text, "600");
    EXPECT_FALSE(l->RedButton->interactable);
    EXPECT_TRUE(l->YellowButton->interactable);

    // The red one tapped all the same (a message): disabled, no level, no money taken.
    l->RedButtonClicked();
    EXPECT_EQ(UserPrefs::GetIdleDamageLevel(), 0);
    EXPECT_EQ(UserPrefs::GetMoney(), 1000);
    l->YellowButtonClicked();
    EXPECT_EQ(UserPrefs::GetIdleDodgeTimeLevel(), 1);
    EXPECT_EQ(UserPrefs::GetMoney(), 400);
    EXPECT_FALSE(l->YellowButton->interactable);

    // The big one: a video, then the free ammo level, once.
    l->BigButtonClicked();
    // The second call comes while the video is pending and must not start another. The doubled
    // answer below must likewise give one level and one event.
    l->BigButtonClicked();
    EXPECT_EQ(ads_->rewardedShown, 1);
    ads_->Answer(RewardedAdResult::Finished);
    ads_->Answer(RewardedAdResult::Finished);
    EXPECT_EQ(UserPrefs::GetIdleAmmoLevel(), 1);
    EXPECT_FALSE(l->BigButton->interactable);
    EXPECT_EQ(EventsNamed("upgrade_land_rewarded").size(), 1u);
}

} // namespace

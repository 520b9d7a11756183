// The level-end money: the multiplier tables, the widget a level offers, the HUD
// money counter, the gift slider and the skin offer, each on a small world of
// its own; then every claim widget of the shipped success screen, played by taps.
#include "game/ui/ClaimWidgets.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "core/util/Enumeration.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Selectable.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/ui/GiftUnlock.h"
#include "game/ui/MoneyCounters.h"
#include "game/ui/ScriptedAds.h"
#include "game/ui/UIManager.h"

using Tolvar::Utils::UserPrefs;

namespace {

// --- Tables ------------------------------------------------------------------------------------

TEST(ClaimTables, AnglesSumsAndCardsGiveTheirMultipliers) {
    // The x5 sector lies across the wrap: 359 and 3.2 degrees both pay 5, and just past it 3.3
    // pays 4. Naming std::pair once fixes the element type for the whole list.
    for (auto [angle, m] : {std::pair{359.0f, 5}, {3.2f, 5}, {3.3f, 4}, {350.0f, 3}, {343.0f, 2}, {0.0f, 5}})
        EXPECT_EQ(Claims::SlidingBarMultiplier(angle), m) << "bar at " << angle;
    // 41.5 and 41.6 sit on either side of a sector edge.
    for (auto [angle, m] : {std::pair{41.5f, 4}, {41.6f, 2}, {90.5f, 5}, {200.0f, 3}, {359.0f, 2}, {0.01f, 4}})
        EXPECT_EQ(Claims::NeedleMultiplier(angle), m) << "needle at " << angle;
    EXPECT_EQ(Claims::NeedleMultiplier(0.0f), std::nullopt) << "exactly 0 keeps the last multiplier";
    // Sums that two dice can't give, such as 0, 1 and 13, must still return a multiplier.
    for (auto [sum, m] : {std::pair{12, 10}, {4, 2}, {11, 2}, {7, 4}, {2, 5}, {1, 2}, {0, 10}, {13, 10}})
        EXPECT_EQ(Claims::DiceMultiplier(sum), m) << "dice sum " << sum;
    // Index 6 and -1 lie outside the six cards and fall back to 2.
    for (auto [index, m] : {std::pair{4, 4}, {0, 2}, {3, 5}, {5, 3}, {6, 2}, {-1, 2}})
        EXPECT_EQ(Claims::CardMultiplier(index), m) << "card " << index;
    EXPECT_EQ(Claims::MultipliedMoney(300, 10), 3000);
    // INT_MAX / 5 is 429496729; ten times that is 4294967290, well above INT_MAX, and would wrap
    // to -6 in 32 bits.
    EXPECT_EQ(Claims::MultipliedMoney(INT_MAX / 5, 10), INT_MAX) << "held to the 32-bit limit, not wrapped";
}

TEST(ClaimTables, TheModeTheLevelAndTheCounterChooseTheWidget) {
    using W = ClaimWidget;
    // Mode 7 rotates through all five, one step per level that shows a widget.
    const W rotation[] = {W::Sliding, W::Monopoly, W::Rotating, W::Cards, W::CardsStraight, W::Sliding};
    // Order 5 is past the last of the five widgets and has to come back to the first.
    for (int order = 0; order < 6; ++order) {
        // The arguments are mode, level, start level, interval and rotation counter. Start 1 with
        // interval 1 offers a widget on level 3, so only the counter varies here.
        const ClaimChoice c = ChooseClaimWidget(7, 3, 1, 1, order);
        EXPECT_EQ(c.widget, rotation[order]) << "order " << order;
        EXPECT_TRUE(c.advancesOrder);
    }
    // -3 counts as 2, the third place in the rotation. A plain % in C++ would leave it at -3,
    // outside the list.
    EXPECT_EQ(ChooseClaimWidget(9, 3, 1, 1, -3).widget, W::Rotating)
        << "a damaged negative counter still picks one";
    // Mode 6 alternates between the two card widgets: even counters give Cards, odd ones
    // CardsStraight.
    EXPECT_EQ(ChooseClaimWidget(6, 3, 1, 1, 4).widget, W::Cards);
    EXPECT_EQ(ChooseClaimWidget(6, 3, 1, 1, 5).widget, W::CardsStraight);
    for (int mode = 1; mode <= 5; ++mode) {
        const ClaimChoice c = ChooseClaimWidget(mode, 3, 1, 1, 0);
        // Fixed modes are the enum's own numbers. The rotation order is a separate list: Monopoly
        // comes second there but is mode 3.
        EXPECT_EQ(static_cast<int>(c.widget), mode);
        EXPECT_FALSE(c.advancesOrder) << "a fixed widget leaves the counter alone";
    }
    EXPECT_EQ(ChooseClaimWidget(0, 3, 1, 1, 0).widget, W::Normal);
    // From level 5 every second level: 5, 7 and 9 only.
    for (int level = 1; level <= 9; ++level) {
        // Start 5, interval 2: level 7 is 2 past the start and gets a widget, level 6 is 1 past it
        // and does not, and levels below 5 never do.
        const ClaimChoice c = ChooseClaimWidget(7, level, 5, 2, 0);
        const bool widget = level == 5 || level == 7 || level == 9;
        EXPECT_EQ(c.widget != W::Normal, widget) << "level " << level;
        EXPECT_EQ(c.advancesOrder, widget) << "the counter moves only with a widget, level " << level;
    }
    // An interval of 0 must not reach a division; it is a case of its own, as is -1 below.
    EXPECT_EQ(ChooseClaimWidget(7, 5, 5, 0, 0).widget, W::Sliding) << "interval 0: the start level only";
    EXPECT_EQ(ChooseClaimWidget(7, 6, 5, 0, 0).widget, W::Normal);
    EXPECT_EQ(ChooseClaimWidget(7, 6, 5, -1, 0).widget, W::Sliding) << "interval -1: every level";
}

// --- Small worlds --------------------------------------------------------------------------------

class MoneyWorldTest : public LevelTesting::LevelFlowTest {
protected:
    void SetUp() override {
        LevelFlowTest::SetUp();
        ads_ = std::make_shared<ScriptedAds>();
        // The scripted ads go in before the manager is asked for, so these tests never start it
        // without them.
        InstallScriptedAds(ads_);
        ADManager::Instance();
    }
    void TearDown() override {
        // Undone in reverse: the run is reset while the scripted ads are still installed, and the
        // base fixture goes last.
        ResetRun();
        UninstallScriptedAds();
        LevelFlowTest::TearDown();
    }
    // Passing active = false lets a test add components and fill in their references first, and
    // switch the object on afterwards.
    static Engine::GameObject* Object(const char* name, Engine::GameObject* parent = nullptr, bool active = true) {
        Engine::GameObject* o = Engine::GameObject::Create(name, parent ? parent->transform() : nullptr);
        o->SetActive(active);
        return o;
    }
    static Engine::Label* LabelOn(Engine::GameObject* parent) {
        return Object("Label", parent)->AddComponent<Engine::Label>();
    }
    /// The HUD counter, started, showing the profile's money.
    CollectionUpdater* Counter() {
        Engine::GameObject* o = Object("Counter");
        auto* c = o->AddComponent<CollectionUpdater>();
        // The label is attached before the first frame runs, so the counter has somewhere to write
        // when it starts.
        c->CoinTextGUI.Reset(LabelOn(o));
        Frames(1);
        return c;
    }
    // Shared with the installed ads, so a test can decide when and how a video ends.
    std::shared_ptr<ScriptedAds> ads_;
};

TEST_F(MoneyWorldTest, TheCounterPaysAndSpendsThroughTheProfileAndCountsUpOnTheLabel) {
    // Adds the difference, which gives exactly 1000 whatever the profile held before.
    UserPrefs::IncrementMoney(1000 - UserPrefs::GetMoney());
    CollectionUpdater* c = Counter();
    ASSERT_EQ(c->CoinTextGUI->text, "1000");
    // Compares addresses: the wallet must be this very counter, not a second object writing to the
    // same profile.
    EXPECT_EQ(&MoneyWallet(), c) << "rewards and the store reach the counter";

    EXPECT_TRUE(c->Collect(300));
    EXPECT_EQ(UserPrefs::GetMoney(), 1300) << "the profile at once";
    // Two frames are enough to begin the count but not to finish it; the two checks below rely on
    // that.
    Frames(2);
    const int midway = std::stoi(c->CoinTextGUI->text);
    EXPECT_GT(midway, 1000);
    EXPECT_LT(midway, 1300) << "the figure counts up";
    Seconds(1.0);
    EXPECT_EQ(c->CoinTextGUI->text, "1300");

    EXPECT_TRUE(c->SpendMoney(900));   // 400 left
    // 500 is more than the 400 left, so the call is refused as a whole and takes nothing.
    EXPECT_FALSE(c->SpendMoney(500));
    EXPECT_EQ(UserPrefs::GetMoney(), 400);
    Seconds(1.0);
    EXPECT_EQ(c->CoinTextGUI->text, "400") << "re-synchronised with the profile, nothing spent";
    // 400 less 150 leaves 250; treated as a signed amount, -150 would have added money.
    EXPECT_TRUE(c->SpendMoney(-150)) << "the amount's size is what is spent";
    EXPECT_EQ(UserPrefs::GetMoney(), 250);

    // Money credited elsewhere (the bonus) only moves the figure.
    EXPECT_TRUE(c->CollectWithoutUpdate(5000));
    Seconds(1.0);
    // 250 on the label plus 5000. The profile stays at 250, because whoever calls this has already
    // credited it or will do so separately.
    EXPECT_EQ(c->CoinTextGUI->text, "5250");
    EXPECT_EQ(UserPrefs::GetMoney(), 250);

    // Starting from 250 this would pass the 32-bit limit, so the profile is already held at
    // INT_MAX when Collect tries to add as much again.
    UserPrefs::IncrementMoney(static_cast<int64_t>(INT_MAX));
    EXPECT_TRUE(c->Collect(INT_MAX));
    EXPECT_EQ(UserPrefs::GetMoney(), INT_MAX);
    EXPECT_EQ(c->totalAmount, INT_MAX) << "held at the limit";
}

TEST_F(MoneyWorldTest, WithoutACounterTheProfilePaysAndRefusesAlike) {
    UserPrefs::IncrementMoney(400 - UserPrefs::GetMoney());
    // No counter exists in this world, so the wallet returned here has to work on the profile
    // directly.
    IMoneyWallet& w = MoneyWallet();
    EXPECT_FALSE(w.SpendMoney(500));
    EXPECT_EQ(UserPrefs::GetMoney(), 400);
    // 400 - 401 would leave -1, so a negative collect that overdraws is refused.
    EXPECT_FALSE(w.Collect(-401));
    EXPECT_TRUE(w.Collect(100));
    EXPECT_EQ(UserPrefs::GetMoney(), 500);
}

TEST_F(MoneyWorldTest, TheNeedlesStopOnlyStops) {
    // Created inactive, so the needle does not sweep before its rect, label and speed are set.
    Engine::GameObject* o = Object("Needle", nullptr, false);
    auto* needle = o->AddComponent<ClaimRotationUpdater>();
    needle->Rect.Reset(Object("Rect", o)->AddComponent<Engine::RectTransform>());
    needle->TextClaimMultiplier.Reset(LabelOn(o));
    // One turn in 3 seconds is 120 degrees a second, which is where the 48 degrees after 0.4
    // seconds come from.
    needle->SweepSeconds = 3.0f;
    o->SetActive(true);
    Seconds(0.4);   // about 48 degrees: the x2 sector
    // Read before Stop(), so the multiplier is checked against the angle the player saw.
    const float z = needle->Rect->transform()->localEulerAngles().z;
    const int m = needle->Stop();
    // At exactly 0 degrees the table has no answer; -1 then makes the comparison fail instead of
    // reading an empty optional.
    EXPECT_EQ(m, Claims::NeedleMultiplier(z).value_or(-1)) << z;
    EXPECT_EQ(needle->TextClaimMultiplier->text, Claims::ClaimCaption(m));
    // Stopping again must return the stored result rather than restart the needle or draw a new
    // one.
    EXPECT_EQ(needle->Stop(), m) << "a second tap (after a skipped video)";
    Seconds(1.0);
    EXPECT_FLOAT_EQ(needle->Rect->transform()->localEulerAngles().z, z) << "the needle stays where it stopped";
    EXPECT_EQ(needle->multiplier, m);
}

TEST_F(MoneyWorldTest, CardsStopOnTheLitCardAndPayItsMultiplier) {
    Engine::GameObject* o = Object("Cards", nullptr, false);
    auto* cards = o->AddComponent<RewardedCardsUI>();
    for (int i = 0; i < 6; ++i) cards->Cards.emplace_back(Object("Card", o)->AddComponent<Engine::Image>());
    // Short enough that the 0.35 seconds below cover several flips.
    cards->Interval = 0.1f;
    o->SetActive(true);
    Seconds(0.35);
    EXPECT_TRUE(cards->IsFlipping());
    // Set by hand, so the result does not depend on how many flips the frames happened to produce.
    cards->currentIndex = 4;
    // The return value is the multiplier, not the index. They agree for card 4, whereas card 3
    // would pay 5.
    EXPECT_EQ(cards->StopFlipping(), 4) << "the fifth of six cards pays four times";
    // Five intervals: a flip still running would have moved the index by now.
    Seconds(0.5);
    EXPECT_EQ(cards->currentIndex, 4) << "stopped";
    EXPECT_EQ(cards->Cards[3]->color, cards->ColorGrayedOut);
}

// --- The gift slider -----------------------------------------------------------------------------

class GiftTest : public MoneyWorldTest {
protected:
    /// A gift view with a slider and a reveal object per progression weapon.
    GiftUpdater* Gift() {
        // Everything is wired while the view is inactive; switching it on and running one frame
        // then starts the updater with all its references in place.
        Engine::GameObject* view = Object("Gift", nullptr, false);
        auto* gift = view->AddComponent<GiftUpdater>();
        gift->GiftSlider.Reset(Object("Slider", view)->AddComponent<SimpleSlider>());
        gift->GiftSlider->FillImage.Reset(Object("Fill", view)->AddComponent<Engine::Image>());
        // One hidden object per weapon, named after it and in progression order. The list is read
        // here, so a test that changes the progression must do it before calling Gift().
        auto* reveal = Object("Weapons", view)->AddComponent<WeaponUnlockUI>();
        for (const std::string& name : UserPrefs::GetProgressionRewardWeaponOrderAsList())
            reveal->WeaponList.emplace_back(Object(name.c_str(), reveal->gameObject(), false));
        gift->GiftToUnlock.Reset(Object("ToUnlock", view, false));
        gift->NotRewardedButtons.Reset(Object("Buttons", view, false));
        view->SetActive(true);
        Frames(1);
        return gift;
    }
    static void SetFraction(float f) {
        // The update adds to what is stored, so the old value has to be cleared first. It takes
        // percent while the getter returns a fraction: 0.75 goes in as 75 and reads back as 0.75.
        UserPrefs::ResetGiftSliderPercentage();
        UserPrefs::UpdateGiftSliderPercentage(f * 100.0f);
    }
    void Fill(GiftUpdater* g) {
        g->UpdateGift();
        // Long enough for the fill animation to end and for an unlock to be recorded.
        Seconds(2.5);
    }
};

TEST_F(GiftTest, AFullSliderUnlocksTheNextWeaponAndWrapsToZero) {
    struct Case {
        float stored;
        int step;
        float finalAmount;
        bool unlocks;
    };
    // 0.75 + 25% lands exactly on full, 0.9 + 30% overshoots to 1.2, and 0.25 + 25% stops at half.
    for (const Case& c : {Case{0.75f, 25, 1.0f, true}, Case{0.9f, 30, 1.2f, true}, Case{0.25f, 25, 0.5f, false}}) {
        SCOPED_TRACE(c.stored);
        ResetRun();
        UserPrefs::SetRemote(Remote::weapon_increment_amount, c.step);
        // The step and the stored fraction must be in place before Gift() builds the view, since
        // the slider takes its starting value from them.
        SetFraction(c.stored);
        GiftUpdater* g = Gift();
        EXPECT_FLOAT_EQ(g->GiftSlider->value(), c.stored) << "starts where the last gift left it";
        // Asked before the fill, because an unlock moves the order on to another weapon.
        const std::optional<std::string> next = UserPrefs::GetUnlockableWeapon();
        ASSERT_TRUE(next);
        Fill(g);
        // finalAmount keeps the overshoot, 1.2 in the second case. The excess is not carried over:
        // the stored fraction still returns to 0.
        EXPECT_NEAR(g->finalAmount, c.finalAmount, 1e-5f);
        EXPECT_NEAR(UserPrefs::GetGiftSliderPercentage(), c.unlocks ? 0.0f : c.finalAmount, 1e-5f);
        EXPECT_NEAR(g->GiftSlider->FillImage->fillAmount, std::min(c.finalAmount, 1.0f), 1e-4f) << "shown full at most";
        EXPECT_EQ(g->unlockedWeapon.has_value(), c.unlocks);
        if (c.unlocks) {
            EXPECT_EQ(std::string(Tolvar::Core::EnumName(*g->unlockedWeapon)), *next);
            EXPECT_TRUE(g->NotRewardedButtons->activeSelf());
        }
    }
}

TEST_F(GiftTest, ATakenGiftIsOwnedOnceAndTheOrderNeverGoesBelowZero) {
    // A step of 100 fills the slider in one go, so a single Fill() unlocks a weapon.
    UserPrefs::SetRemote(Remote::weapon_increment_amount, 100);
    UserPrefs::SetProgressionRewardWeapons("M4A1,AK47,Uzi");
    while (UserPrefs::GetNewWeaponOrder() > 0) UserPrefs::DecreaseWeaponOrder();
    // Order 0 points at M4A1; the unlock moves it to 1 and the take back to 0, where AK47 now is.
    GiftUpdater* g = Gift();
    Fill(g);
    ASSERT_TRUE(g->unlockedWeapon);
    // Copied now, so the later checks do not depend on what TakeGift() does to the field.
    const PlayerGunType taken = *g->unlockedWeapon;
    EXPECT_EQ(taken, PlayerGunType::M4A1);
    const std::string after = "AK47";
    g->TakeGift();
    // The second take must change nothing. A second step back from order 0 is the case the end of
    // this test covers.
    g->TakeGift();
    EXPECT_EQ(UserPrefs::GetCurrentWeapon(), std::string(Tolvar::Core::EnumName(taken)));
    EXPECT_EQ(UserPrefs::GetNewWeaponOrder(), 0);
    // Once M4A1 is owned it leaves the list, so index 0 now means AK47.
    EXPECT_EQ(UserPrefs::GetUnlockableWeapon(), after) << "the next gift is the weapon after the one taken";
    // A take at order 0 stays at 0 (the wrap would point at the end of the list).
    ResetRun();
    while (UserPrefs::GetNewWeaponOrder() > 0) UserPrefs::DecreaseWeaponOrder();
    GiftUpdater* again = Gift();
    // Set directly, without a fill, so the order has not been moved up and the take meets it at 0.
    again->unlockedWeapon = PlayerGunType::Famas;
    again->TakeGift();
    EXPECT_EQ(UserPrefs::GetNewWeaponOrder(), 0);
}

TEST_F(GiftTest, ADeclinedGiftComesRoundAgain) {
    UserPrefs::SetRemote(Remote::weapon_increment_amount, 100);
    GiftUpdater* g = Gift();
    Fill(g);
    ASSERT_TRUE(g->unlockedWeapon);
    const std::string declined(Tolvar::Core::EnumName(*g->unlockedWeapon));
    g->NoThanks();
    g->TakeGift();   // too late: answered
    EXPECT_NE(UserPrefs::GetCurrentWeapon(), declined);
    // One full turn of the list is the limit: a weapon not met within n steps is no longer in it.
    const size_t n = UserPrefs::GetProgressionRewardWeaponOrderAsList().size();
    bool seen = false;
    for (size_t i = 0; i < n && !seen; ++i) {
        // Checked before stepping on, so the current position counts too. An empty optional simply
        // compares unequal.
        seen = UserPrefs::GetUnlockableWeapon() == declined;
        UserPrefs::IncreaseWeaponOrder();
    }
    EXPECT_TRUE(seen) << "still in the rotation";
}

TEST_F(MoneyWorldTest, TheSkinOfferGivesTheSkinOnceForAWatchedVideo) {
    Engine::GameObject* o = Object("CharacterNew");
    auto* offer = o->AddComponent<PlayerUnlockUI>();
    offer->UnlockPlayer(PlayerType::joker);
    // The second call comes while the first video is still unanswered.
    offer->TakeCharacter();
    offer->TakeCharacter();
    EXPECT_EQ(ads_->rewardedShown, 1) << "one video for two taps";
    ads_->Answer(RewardedAdResult::Finished);
    ads_->Answer(RewardedAdResult::Finished);   // a duplicate report
    // The skin arrives only after the finished report, and the event count below shows that the
    // duplicate gave nothing more.
    EXPECT_EQ(UserPrefs::GetSelectedChar(), "joker");
    EXPECT_EQ(EventsNamed("skin_rewarded").size(), 1u);
    // Read after the reward, so the comparison isolates what NoThanks() does.
    const int order = UserPrefs::GetCharUnlockOrder();
    offer->NoThanks();
    EXPECT_EQ(UserPrefs::GetCharUnlockOrder(), order) << "taken: the no thanks changes nothing";
}

// --- The shipped success screen ----------------------------------------------------------------------

class ShippedClaimsTest : public MoneyWorldTest {
protected:
    void SetUp() override {
        MoneyWorldTest::SetUp();
        player_.Uninstall();   // the scene's own player plays
    }
    // Returns null when no button has the name, so check the result wherever the scene might lack
    // it.
    static Engine::Button* ButtonNamed(const std::string& name) {
        for (Engine::Button* b : Engine::World::Get().FindObjectsOfType<Engine::Button>(true))
            if (b->gameObject()->name() == name) return b;
        return nullptr;
    }
};

TEST_F(ShippedClaimsTest, EachWidgetPaysOnceUnderADoubleTapAndADuplicateReport) {
    struct Case {
        int mode;
        const char* button;
        // A prefix: the multiplier paid is appended, so a x4 claim is recorded as the prefix
        // followed by 4.
        const char* widgetEvent;
    };
    const Case cases[] = {{1, "Button_GameFinished_Claim_Sliding", "dynamic_rw_sliding_x"},
                          {2, "Button_GameFinished_Claim_Rotating", "dynamic_rw_rotating_x"},
                          {3, "Button_GameFinished_Claim_Monopoly", "dynamic_rw_monopoly_x"},
                          {4, "Button_GameFinished_Claim_Cards", "dynamic_rw_cards_x"},
                          {5, "Button_GameFinished_Claim_Cards_Straight", "dynamic_rw_cards_straight_x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Events, videos and the run are cleared for each case, because the counts below expect
        // exactly one of each and ads_ serves the whole loop.
        ResetRun();
        Quillon::ClearRecorded();
        ads_->rewardedShown = 0;
        // Mode, level and weapons are set before the scene loads, so the level plays with them
        // from its first frame.
        UserPrefs::SetRemote(Remote::rewarded3x_modes, c.mode);
        UserPrefs::SetLevelNo(6, false);   // 6: every weapon owned goes straight to the claims
        for (const std::string& name : UserPrefs::GetAllWeaponsAsList())
            if (auto gun = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(name)) UserPrefs::AddTo_Inventory_Weapon(*gun);
        ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
        Frames(2);
        Tap();
        // The plain earnings of the level, taken before it ends; the multiplier is worked out from
        // them below.
        const int money = UserPrefs::CalculateMoneyEarned();
        GameManager::Instance()->SetGameEnd(true);
        Seconds(1.0);
        UIManager* ui = UIManager::Instance();
        ASSERT_TRUE(ui->View_GameFinished->IsVisible());
        EXPECT_EQ(static_cast<int>(ui->OfferedClaim()), c.mode);
        Engine::Button* claim = ButtonNamed(c.button);
        ASSERT_NE(claim, nullptr);
        // Taken after the screen is up and before the tap, so the difference is the claim alone.
        const int before = UserPrefs::GetMoney();
        ASSERT_TRUE(claim->Press());
        claim->Press();
        EXPECT_EQ(ads_->rewardedShown, 1) << "one video for two taps";
        ads_->Answer(RewardedAdResult::Finished);
        ads_->Answer(RewardedAdResult::Finished);
        // A tap after the reward has been reported must not start a second payment either.
        claim->Press();
        Seconds(12.0);   // the dice roll and walk at the longest, then the coins fly
        const auto paid = EventsNamed("level_end_reward");
        // Fatal, since the next line reads the first entry.
        ASSERT_EQ(paid.size(), 1u);
        const int amount = paid[0].params["money"];
        EXPECT_EQ(UserPrefs::GetMoney(), before + amount) << "paid once";
        // The payment must be a whole multiple of the earnings, which must not be zero here. With
        // 120 earned and 480 paid, n is 4 and the event name has to end in x4.
        EXPECT_EQ(amount % money, 0);
        const int n = amount / money;
        EXPECT_EQ(EventsNamed(c.widgetEvent + std::to_string(n)).size(), 1u) << "the multiplier shown is the one paid";
        EXPECT_EQ(std::stoi(CollectionUpdater::Instance()->CoinTextGUI->text), before + amount) << "on the counter";
        // After a claim the way on is the next-level button, and the plain offer is gone.
        EXPECT_TRUE(ui->Button_GameFinished_NextLevel->activeSelf());
        EXPECT_FALSE(ui->Button_GameFinished_NoThanks->activeSelf());
    }
}

TEST_F(ShippedClaimsTest, TheDicePayAfterTheirWalkAndANoThanksAfterAFailedVideoPaysOnce) {
    // Mode 3 is the dice board, the one widget whose payment waits for an animation of varying
    // length.
    UserPrefs::SetRemote(Remote::rewarded3x_modes, 3);
    UserPrefs::SetLevelNo(6, false);
    for (const std::string& name : UserPrefs::GetAllWeaponsAsList())
        if (auto gun = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(name)) UserPrefs::AddTo_Inventory_Weapon(*gun);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    Tap();
    const int money = UserPrefs::CalculateMoneyEarned();
    GameManager::Instance()->SetGameEnd(true);
    Seconds(1.0);
    UIManager* ui = UIManager::Instance();
    // A failed video first: the board does not roll, the claim may be tried again.
    ASSERT_TRUE(ButtonNamed("Button_GameFinished_Claim_Monopoly")->Press());
    // This failure must leave the claim open: the second Press() below has to succeed.
    ads_->Answer(RewardedAdResult::Failed);
    Seconds(0.6);
    ASSERT_TRUE(ButtonNamed("Button_GameFinished_Claim_Monopoly")->Press());
    ads_->Answer(RewardedAdResult::Finished);
    Seconds(3.5);   // the dice have shown their faces
    const Dices* dices = ui->MonopolyBoard->DicesRef.Get();
    // Read from the dice themselves, since the roll is not fixed; the times and amounts below all
    // follow from this sum.
    const int sum = dices->Dice1->ShownFace() + dices->Dice2->ShownFace();
    ASSERT_GE(sum, 2);
    // The payment is due 4.25 seconds plus half a second per square after the video. For a sum of
    // 7 that is 7.75 seconds; 3.5 have passed, so 4.15 more stops 0.1 short of it.
    Seconds(sum * 0.5 + 4.25 - 3.5 - 0.1);
    EXPECT_TRUE(EventsNamed("level_end_reward").empty()) << "not before the walk has ended";
    EXPECT_EQ(ui->MonopolyBoard->TokenSquare(), sum - 1) << "a sum of k + 1 ends on square k";
    // Called in the last 0.1 seconds before the payment, when the video has been watched but no
    // money has arrived.
    ui->Claim_NoThanks();   // the dice are committed: no plain money on top
    // Crosses the due time by 0.1 seconds.
    Seconds(0.2);
    ASSERT_EQ(EventsNamed("level_end_reward").size(), 1u);
    // One event with the multiplied amount: a sum of 7 pays four times the earnings.
    EXPECT_EQ(EventsNamed("level_end_reward")[0].params["money"], Claims::DiceMultiplier(sum) * money);

    // Another level: a failed video, then the plain claim pays once.
    ResetRun();
    // The first level left one reward event behind, so the record is emptied before the second.
    Quillon::ClearRecorded();
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    Tap();
    const int plain = UserPrefs::CalculateMoneyEarned();
    GameManager::Instance()->SetGameEnd(true);
    Seconds(1.0);
    ButtonNamed("Button_GameFinished_Claim_Monopoly")->Press();
    ads_->Answer(RewardedAdResult::Failed);
    Seconds(3.1);
    // Taken after the failed video, so money given for the failure itself would not show in this
    // difference.
    const int before = UserPrefs::GetMoney();
    Engine::Button* noThanks = ButtonNamed("Button_GameFinished_NoThanks");
    ASSERT_TRUE(noThanks->Press());
    noThanks->Press();
    // By now the plain money has been claimed, so this report must not add a multiplied payment.
    ads_->Answer(RewardedAdResult::Finished);   // a late report of the failed video
    Seconds(2.0);
    // The earnings exactly once, despite two taps and the late report.
    EXPECT_EQ(UserPrefs::GetMoney(), before + plain);
}

} // namespace

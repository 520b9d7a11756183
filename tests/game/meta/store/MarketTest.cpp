// The market: the random skin unlock's highlight run on a market built in code,
// its hat buttons against the hat list, and the market in the shipped scene used
// by taps (its entry, its tabs' new-item marks, equipping an owned hat).
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/View.h"
#include "engine/time/Time.h"
#include "game/GameRunFixture.h"
#include "game/cosmetics/Hat.h"
#include "game/gameplay/level/GameManager.h"
#include "game/meta/store/MarketManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/AudioController.h"
#include "game/services/FeedbackManager.h"
#include "game/services/RemoteSettings.h"
#include "game/ui/ScriptedAds.h"
#include "game/ui/UIManager.h"

using Tolvar::Utils::UserPrefs;

namespace {

// Gives the market tests a fresh interface state and ads that the test answers itself: a video
// ends when ads_->Answer is called, which lets a test send a report twice.
class MarketTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        // Input on, no layout kept from earlier canvases, and fingers over the
        // interface answered by it again (touch input was reset).
        Engine::UISystem::Get().Reset();
        ads_ = std::make_shared<ScriptedAds>();
        // Installed ahead of the first ADManager::Instance() call, so that the manager comes up
        // with the scripted ads already there.
        InstallScriptedAds(ads_);
        ADManager::Instance();
    }
    void TearDown() override {
        // The run is cleared while the scripted ads are still installed, so nothing being torn
        // down meets a missing ad source.
        ResetRun();
        Engine::UISystem::Get().Reset();   // a run stopped by the test leaves input on
        UninstallScriptedAds();
        GameRunTest::TearDown();
    }

    // Builds one item button. The Selected child is not handed to the button, only placed under it
    // by name, so its name matters. Only skin buttons get a highlight frame; for hats
    // RandomizeCerceve stays unset and must not be read.
    static MarketButton* ItemButton(Engine::GameObject* parent, const char* name, bool frame) {
        Engine::GameObject* o = Engine::GameObject::Create(name, parent->transform());
        Engine::GameObject::Create("Selected", o->transform())->SetActive(false);
        MarketButton* b = o->AddComponent<MarketButton>();
        if (frame) b->RandomizeCerceve.Reset(Engine::GameObject::Create("Frame", o->transform()));
        b->ObjectLocked.Reset(Engine::GameObject::Create("Locked", o->transform()));
        return b;
    }

    /// A market with `skins` skin buttons and `hats` hat buttons, started.
    MarketManager* Market(int skins, int hats = 0) {
        // The skin and hat lists in UserPrefs must be stored before this call. Buttons are matched
        // to names by position when the market starts, and the root stays inactive until all of
        // them are in place.
        Engine::GameObject* root = Engine::GameObject::Create("View_Market");
        root->SetActive(false);
        root->AddComponent<Engine::Canvas>();
        MarketManager* m = root->AddComponent<MarketManager>();
        for (int i = 0; i < skins; ++i) m->MarketPlayerSkins.emplace_back(ItemButton(root, "Skin", true));
        for (int i = 0; i < hats; ++i) {
            MarketButton* b = ItemButton(root, "Hat", false);
            // Set before activation so that the button starts as a hat.
            b->ButtonType = MarketButtonType::Hat;
            m->MarketPlayerHats.emplace_back(b);
        }
        // The hat drawings, named by item.
        for (const std::string& h : UserPrefs::GetAsList(UserPrefs::defaultHats, ","))
            m->Hats.emplace_back(Engine::GameObject::Create(h, root->transform()));
        root->SetActive(true);
        Frames(1);
        return m;
    }

    /// The skin buttons whose highlight frame is on.
    static std::vector<int> Lit(const MarketManager& m) {
        // Returns indexes so that a step can be compared with the button order. It reads the frame
        // of each skin button, which works because Market builds them all with one.
        std::vector<int> lit;
        for (size_t i = 0; i < m.MarketPlayerSkins.size(); ++i)
            if (m.MarketPlayerSkins[i]->RandomizeCerceve->activeSelf()) lit.push_back(static_cast<int>(i));
        return lit;
    }

    std::shared_ptr<ScriptedAds> ads_;
};

TEST_F(MarketTest, OneLockedSkinIsUnlockedAtOnceWithoutAHighlightRun) {
    // With the first two skins owned, joker at index 2 is the only one left to win.
    UserPrefs::SetAllChars("fbi_mavi, neo, joker");
    UserPrefs::Set_Inventory_PlayerSkin("fbi_mavi,neo,");
    MarketManager* m = Market(3);
    ASSERT_EQ(m->MarketPlayerSkins[2]->Ownership, OwnershipType::Locked);
    // No frame is run after this call, so the unlock, the selection and the return of input must
    // all happen before the routine's first wait.
    Engine::StartRoutine(m, m->_Randomize(0));
    EXPECT_TRUE(UserPrefs::IsSkinInInventory("joker"));
    EXPECT_EQ(UserPrefs::GetSelectedChar(), "joker");
    EXPECT_EQ(m->MarketPlayerSkins[2]->Ownership, OwnershipType::Owned);
    EXPECT_TRUE(m->MarketPlayerSkins[2]->IsSelected());
    EXPECT_TRUE(Lit(*m).empty());
    EXPECT_FALSE(m->randomizing);
    EXPECT_TRUE(Engine::UISystem::Get().InputEnabled());
}

TEST_F(MarketTest, AVideoRunsTheHighlightEightTimesOverFourLockedSkinsNeverTwiceInARow) {
    // Button 0 is the skin already owned, which leaves buttons 1 to 4 locked for the run.
    UserPrefs::SetAllChars("fbi_mavi, neo, joker, trump, hitman");
    // The haptic lines checked at the end of the test come from these services, so they have to
    // exist before the run.
    Engine::GameObject* audio = Engine::GameObject::Create("Audio");
    audio->AddComponent<FeedbackManager>();
    audio->AddComponent<AudioController>();
    Engine::LogCapture log;
    MarketManager* m = Market(5);
    m->Randomize_Skin();
    m->Randomize_Skin();   // pressed again at once: one video
    EXPECT_EQ(ads_->rewardedShown, 1);
    ads_->Answer(RewardedAdResult::Finished);
    ads_->Answer(RewardedAdResult::Finished);   // a repeated report runs nothing more
    ASSERT_TRUE(m->randomizing);
    EXPECT_EQ(EventsNamed("unlockrandom_rewarded").size(), 1u);
    EXPECT_FALSE(Engine::UISystem::Get().InputEnabled()) << "no input while it runs";

    // Watch every frame: which button is lit, and when the light moves.
    std::vector<int> steps;
    std::vector<double> at;
    // No button has this index, so the first light always counts as a move.
    int lastLit = -1;
    const double start = Engine::Time::time();
    // The end condition doubles as the recorder: it looks at the frames each time it is asked
    // whether the run is over. The limit of 600 frames only stops a run that never ends.
    ASSERT_TRUE(FramesUntil([&] {
        const std::vector<int> lit = Lit(*m);
        EXPECT_LE(lit.size(), 1u) << "one frame at a time";
        // Only a change of button is recorded. A pick repeated in a row would go unseen here and
        // show up as fewer than eight steps.
        if (!lit.empty() && lit[0] != lastLit) {
            steps.push_back(lit[0]);
            at.push_back(Engine::Time::time() - start);
            lastLit = lit[0];
        }
        return !m->randomizing;
    }, 600));
    ASSERT_EQ(steps.size(), 8u);
    for (size_t i = 0; i < steps.size(); ++i) {
        // Steps are due at 0.35 s, 0.70 s and so on up to 2.80 s. The tolerance is one and a half
        // frames at 60 per second, since a light can only be seen on the frame after it changes.
        EXPECT_NEAR(at[i], 0.35 * static_cast<double>(i + 1), 1.5 / 60.0) << "step " << i;
        EXPECT_NE(steps[i], 0) << "the owned skin is never in the run";
        if (i > 0) {
            EXPECT_NE(steps[i], steps[i - 1]) << "step " << i;
        }
    }
    EXPECT_NE(steps[0], 1) << "the first pick never takes the first locked skin";
    EXPECT_TRUE(Lit(*m).empty());
    // The last button lit must be the prize, so the winner is read from the recorded steps and
    // then looked for in the inventory.
    const std::string won = m->MarketPlayerSkins[static_cast<size_t>(steps.back())]->ItemName;
    EXPECT_TRUE(UserPrefs::IsSkinInInventory(won));
    EXPECT_EQ(UserPrefs::GetSelectedChar(), won);
    EXPECT_EQ(UserPrefs::GetAsList(UserPrefs::Get_Inventory_PlayerSkin(), ",").size(), 2u) << "one skin, once";
    EXPECT_TRUE(Engine::UISystem::Get().InputEnabled());
    // Each step asks for the soft haptic (held to one by its window); the unlock for success.
    EXPECT_TRUE(log.Contains("VIBRATION STARTED : SoftImpact"));
    EXPECT_TRUE(log.Contains("VIBRATION STARTED : Success"));
}

TEST_F(MarketTest, ARunStoppedByClosingTheMarketGivesInputBackAndCanRunAgain) {
    // Three locked skins, so that a real highlight run starts instead of an immediate unlock.
    UserPrefs::SetAllChars("fbi_mavi, neo, joker, trump");
    MarketManager* m = Market(4);
    Engine::StartRoutine(m, m->_Randomize(0));
    // Half a second falls between the first step at 0.35 s and the second at 0.70 s, so a light is
    // on when the market closes.
    Seconds(0.5);
    ASSERT_FALSE(Engine::UISystem::Get().InputEnabled());
    m->gameObject()->SetActive(false);   // the market closes during the run
    // Input is switched off for the whole interface, not just the market. If the stopped run did
    // not give it back, no other screen could be used.
    EXPECT_TRUE(Engine::UISystem::Get().InputEnabled());
    EXPECT_FALSE(m->randomizing);
    EXPECT_EQ(UserPrefs::GetAsList(UserPrefs::Get_Inventory_PlayerSkin(), ",").size(), 1u) << "nothing won";

    m->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_TRUE(Lit(*m).empty()) << "the light went out with the run";
    // The second run goes through the video, which shows that the earlier stop left nothing behind
    // that blocks a new one.
    m->Randomize_Skin();
    ads_->Answer(RewardedAdResult::Finished);
    ASSERT_TRUE(FramesUntil([&] { return !m->randomizing; }, 600));
    EXPECT_EQ(UserPrefs::GetAsList(UserPrefs::Get_Inventory_PlayerSkin(), ",").size(), 2u);
}

TEST_F(MarketTest, ASurplusHatButtonResetsTheListAndLogsItsLine) {
    // Two names against a longer row of buttons: the stored list cannot fit and is replaced by the
    // default one.
    UserPrefs::SetAllHats("WitchHat,CowboyHat2");
    // Owned and worn before the market starts, so resetting the list must leave both as they are.
    UserPrefs::AddTo_PlayerHat_Inventory(HatType::ArmyHelmet);
    UserPrefs::SetPlayerHat(HatType::ArmyHelmet);
    Engine::LogCapture log;
    const size_t listed = UserPrefs::GetAsList(UserPrefs::defaultHats, ",").size();
    // One button for "None", one for each listed hat, and one too many.
    MarketManager* m = Market(0, static_cast<int>(listed) + 2);
    EXPECT_EQ(UserPrefs::GetAllHats(), UserPrefs::defaultHats) << "the list did not fit the buttons";
    EXPECT_TRUE(log.Contains("FAZLADAN HAT BUTONU VAR"));
    // The first button stands for wearing no hat. It is owned without being in the inventory, and
    // is not selected while the helmet is worn.
    EXPECT_EQ(m->MarketPlayerHats[0]->ItemName, "None");
    EXPECT_EQ(m->MarketPlayerHats[0]->Ownership, OwnershipType::Owned);
    EXPECT_FALSE(m->MarketPlayerHats[0]->IsSelected());
    // Starts at 1 because button 0 is "None", so button i carries the list's entry i - 1.
    for (size_t i = 1; i <= listed; ++i) {
        const MarketButton& b = *m->MarketPlayerHats[i];
        const bool army = b.ItemName == "ArmyHelmet";
        EXPECT_EQ(b.Ownership, army ? OwnershipType::Owned : OwnershipType::Locked) << b.ItemName;
        EXPECT_EQ(b.IsSelected(), army) << b.ItemName;
    }
    EXPECT_TRUE(m->MarketPlayerHats[listed + 1]->ItemName.empty()) << "the surplus button is left as it was";
}

// --- the shipped scene ----------------------------------------------------------------------------

class MarketSceneTest : public MarketTest {
protected:
    // Taps the middle of the object through the touch input, so a button covered by something else
    // would not react. Down and up are sent on separate frames, as with a real finger. The
    // assertion ends only this helper: after a failed tap the calling test goes on.
    void TapOn(const Engine::GameObject* go) {
        ASSERT_TRUE(go && go->activeInHierarchy()) << (go ? go->name() : "none");
        const glm::vec2 at = go->GetComponent<Engine::RectTransform>()->ScreenBounds().Center();
        Engine::Touch::Get().InjectDown(0, at);
        Frames(1);
        Engine::Touch::Get().InjectUp(0);
        Frames(1);
    }
    /// The first object of that name under `root`, depth first.
    static Engine::GameObject* Named(Engine::GameObject* root, const std::string& name) {
        // A null root gives null, and so does a name that is not found; TapOn then fails with
        // "none" in its message.
        if (!root) return nullptr;
        if (root->name() == name) return root;
        for (Engine::Transform* child : root->transform()->children())
            if (Engine::GameObject* found = Named(child->gameObject(), name)) return found;
        return nullptr;
    }
};

TEST_F(MarketSceneTest, TheOldLayoutOpensTheMarketItsMarksFollowWhatWasSeenAndAHatIsWorn) {
    // The whole state is stored before the scene loads: the old layout chosen by 0, a level, an
    // owned hat and the new-hat mark, which the entry has to show from the start.
    UserPrefs::SetRemote(Remote::new_store, 0);
    UserPrefs::SetLevelNo(3, false);
    UserPrefs::AddTo_PlayerHat_Inventory(HatType::CowboyHat2);
    UserPrefs::SetNewStoreItemHat(true);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(30);
    UIManager* ui = UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    Engine::GameObject* entry = ui->Button_Market.Get();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->activeInHierarchy()) << "the old layout's entry";
    Engine::GameObject* entryMark = entry->transform()->Find("New")->gameObject();
    EXPECT_TRUE(entryMark->activeSelf()) << "a hat was won";

    TapOn(entry);
    Frames(30);
    ASSERT_TRUE(ui->View_Market->IsVisible());
    MarketManager* market = MarketManager::Instance();
    ASSERT_NE(market, nullptr);
    EXPECT_TRUE(market->Skins_Main->activeSelf());
    EXPECT_TRUE(entryMark->activeSelf()) << "the hats are not seen yet";
    EXPECT_TRUE(market->HatNotif->ExclamationMark->activeSelf());

    // Opening the hats page is what counts as seeing them. It clears the stored flag, and both
    // marks go out while the market is still open.
    TapOn(Named(market->gameObject(), "HatsTab"));
    EXPECT_TRUE(market->Hats_Main->activeSelf());
    EXPECT_FALSE(UserPrefs::GetNewStoreItemHat());
    EXPECT_FALSE(market->HatNotif->ExclamationMark->activeSelf());
    EXPECT_FALSE(entryMark->activeSelf());

    // Found by item name, since the button's position depends on the hat list.
    MarketButton* cowboy = nullptr;
    for (const auto& b : market->MarketPlayerHats)
        if (b && b->ItemName == "CowboyHat2") cowboy = b.Get();
    ASSERT_NE(cowboy, nullptr);
    EXPECT_EQ(cowboy->Ownership, OwnershipType::Owned);
    TapOn(cowboy->gameObject());
    EXPECT_EQ(UserPrefs::GetPlayerHat(), HatType::CowboyHat2);
    EXPECT_TRUE(cowboy->IsSelected());
    ASSERT_NE(market->PlayerUIHat.Get(), nullptr);
    EXPECT_EQ(market->PlayerUIHat->CurrentHatType, HatType::CowboyHat2) << "the preview wears it";

    TapOn(Named(market->gameObject(), "Back"));
    Frames(30);
    EXPECT_FALSE(ui->View_Market->IsVisible());
    // The same taps could also be read as the touch that begins a level, so the game must still be
    // waiting for input after all of them.
    EXPECT_EQ(GameManager::Instance()->GetGameState(), GameState::GameWaitingForInput) << "the taps did not start";
}

} // namespace

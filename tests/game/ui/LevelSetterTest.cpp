// The testers' panel and the language choice of a run: the panel's buttons, its
// opening gestures, its effect on ads, the level markers, and SetLanguage.
#include "game/ui/LevelSetter.h"

#include <gtest/gtest.h>

#include "engine/input/Keys.h"
#include "engine/input/Touch.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Localization.h"
#include "game/GameRunFixture.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/LocalizationController.h"

namespace {

using Tolvar::Utils::UserPrefs;

class LevelSetterTest : public GameRunTest {
protected:
    // Makes the panel on the first call and hands back the same one afterwards. The reference
    // turns false when its object is destroyed, so a call after that would build a new panel.
    LevelSetter* Panel() {
        if (!panel_) panel_.Reset(Engine::GameObject::Create("LevelSetter")->AddComponent<LevelSetter>());
        return panel_.Get();
    }
    Engine::Ref<LevelSetter> panel_;
};

TEST_F(LevelSetterTest, FontSizeFollowsTheScreenHeight) {
    // The heights sit on both sides of each step: 1241 gives 42 and 1240 gives 38, 801 gives 30
    // and 800 gives 40. The size does not simply fall with the height, since the smallest screens
    // get 40.
    const std::pair<int, int> cases[] = {{1300, 42}, {1241, 42}, {1240, 38}, {1101, 38}, {1000, 30}, {801, 30},
                                         {800, 40}, {700, 40}};
    for (const auto& [height, size] : cases) EXPECT_EQ(LevelSetter::FontSizeFor(height), size) << height;
}

TEST_F(LevelSetterTest, IncreaseMoneyCreditsOnlyAWholePositiveNumber) {
    // The whole text has to be a number: "12a" and "1 2" credit nothing instead of their leading
    // digits. A leading space is accepted, so " 12" credits 12.
    const std::pair<const char*, int> cases[] = {{"12a", 0}, {"", 0}, {"-50", 0}, {"0", 0}, {"1 2", 0}, {"500", 500},
                                                 {" 12", 12}};
    for (const auto& [text, credited] : cases) {
        // The balance is read anew for every case because the credits add up over the loop.
        const int before = UserPrefs::GetMoney();
        Panel()->money = text;
        EXPECT_EQ(Panel()->IncreaseMoney(), credited > 0) << text;
        EXPECT_EQ(UserPrefs::GetMoney() - before, credited) << text;
    }
}

TEST_F(LevelSetterTest, UnlockAllWeaponsAndSkinsAddEachCatalogueEntryOnce) {
    Panel()->UnlockAllWeapons();
    // The second call meets a full inventory and must not append the names again; the count below
    // would then be 2.
    Panel()->UnlockAllWeapons();
    for (const std::string& name : UserPrefs::GetAllWeaponsAsList()) EXPECT_TRUE(UserPrefs::IsWeaponInInventory(name)) << name;
    const std::string inventory = UserPrefs::Get_Inventory_Weapons();
    EXPECT_EQ(UserPrefs::GetAllWeaponsAsList().size(), 15u);
    for (const std::string& name : UserPrefs::GetAllWeaponsAsList()) {
        size_t count = 0;
        // The inventory is one string of names, each followed by a comma. A hit counts only at the
        // start or right after a comma, otherwise a name that ends another one, like B in "AB,",
        // would be counted there too.
        for (size_t p = inventory.find(name + ","); p != std::string::npos; p = inventory.find(name + ",", p + 1))
            if (p == 0 || inventory[p - 1] == ',') ++count;
        EXPECT_EQ(count, 1u) << name << " in " << inventory;
    }
    Panel()->UnlockAllSkins();
    EXPECT_TRUE(UserPrefs::IsAllSkinsUnlocked());
}

TEST_F(LevelSetterTest, TheEventBoxOpensTheMatrixEventFromItsStartLevel) {
    UserPrefs::SetRemote<int>(Remote::matrix_event_start_level, 12);
    // Level 4 lies below the event's start of 12, so opening the event has to move the stored
    // level up.
    UserPrefs::SetLevelNo(4, false);
    Panel()->SetEventAvailable();
    EXPECT_TRUE(UserPrefs::GetMatrixModeAvailability());
    EXPECT_EQ(UserPrefs::GetLevelNo(), 12);
    Panel()->SetEventAvailable();   // already past the start: the level stays
    EXPECT_EQ(UserPrefs::GetLevelNo(), 12);
}

TEST_F(LevelSetterTest, ASecondFingerOrF2FlipsThePanelOnceAndItsPresenceStopsTheAds) {
    LevelSetter* panel = Panel();
    Frames(1);
    EXPECT_FALSE(panel->IsGUIOn);
    EXPECT_TRUE(ADManager::DebugPanelExists()) << "open or closed, a panel means no banner and no interstitial";
    Engine::Touch::Get().InjectDown(0, {100, 100});
    Engine::Touch::Get().InjectDown(1, {200, 200});
    Frames(5);   // two fingers held: one flip, not one per frame
    EXPECT_TRUE(panel->IsGUIOn);
    // Only the second finger lifts and comes down again while the first stays on the screen; that
    // new touch is a second flip and closes the panel.
    Engine::Touch::Get().InjectUp(1);
    Frames(1);
    Engine::Touch::Get().InjectDown(1, {200, 200});
    Frames(1);
    EXPECT_FALSE(panel->IsGUIOn);
    // Both fingers leave before the key is pressed, so the next flip can come from F2 alone.
    Engine::Touch::Get().InjectUp(0);
    Engine::Touch::Get().InjectUp(1);
    Frames(1);
    Engine::Keys::Press(Engine::Key::F2);
    // Two frames run after one press and the panel is still open, so a press flips it once and not
    // once per frame.
    Frames(2);
    EXPECT_TRUE(panel->IsGUIOn);
    // The ads were already held back while the panel was closed, so it takes the end of the object
    // itself to let them return.
    Engine::Destroy(panel->gameObject());
    Frames(1);
    EXPECT_FALSE(ADManager::DebugPanelExists());
}

TEST_F(LevelSetterTest, LevelMarkersShowTheLevelsPlaceInItsGroupOfFive) {
    Leveldesignui* ui = Engine::GameObject::Create("Markers")->AddComponent<Leveldesignui>();
    std::vector<Engine::Image*> images;
    for (int i = 0; i < 5; ++i) {
        images.push_back(Engine::GameObject::Create("M" + std::to_string(i))->AddComponent<Engine::Image>());
        // The widget's list and the local one are filled in the same order, so an index means the
        // same marker in both.
        ui->imageList.emplace_back(images.back());
    }
    // 7 leaves 2 when divided by 5, which is the second marker, index 1: the one before it is done
    // and the three after it are still to come.
    ui->ColourFor(7);
    EXPECT_EQ(ui->levelMod, 2);
    EXPECT_EQ(images[0]->color, ui->colorBack);
    EXPECT_EQ(images[1]->color, ui->colorCurrent);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(images[i]->color, ui->colorNext) << i;
    ui->endGameImages = true;   // the counter starts at 0: the markers move one along
    // 9 leaves 4. Without the flag that would be index 3; with it the current marker is index 4
    // and the four before it are done.
    ui->ColourFor(9);
    EXPECT_EQ(ui->levelMod, 4);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(images[i]->color, i == 4 ? ui->colorCurrent : ui->colorBack) << i;
}

TEST_F(LevelSetterTest, SetLanguageKeepsEnglishUnlessTheRunChoseALanguage) {
    Engine::Localization::Get().Reload();
    // German is set on the engine directly, not chosen for the run, so SetLanguage goes back to
    // English.
    Engine::Localization::Get().SetCurrent("de");
    LocalizationController::SetLanguage();
    EXPECT_TRUE(LocalizationController::IsCurrentLanguageEnglish());
    EXPECT_EQ(LocalizationController::CHALLENGE(), "CHALLENGE");
    ASSERT_TRUE(LocalizationController::ChooseForRun("de"));
    LocalizationController::SetLanguage();   // the level manager, after the panel's reload
    EXPECT_FALSE(LocalizationController::IsCurrentLanguageEnglish());
    EXPECT_EQ(LocalizationController::FULL(), "MAX");
    // A term missing from the table comes back as it was asked for, so a label still has something
    // to show.
    EXPECT_EQ(LocalizationController::GetTranslation("NO SUCH TERM"), "NO SUCH TERM");
    EXPECT_FALSE(LocalizationController::ChooseForRun("xx"));
    // A label placed in a scene shows its text in the run's language as it wakes.
    Engine::Label* label = Engine::GameObject::Create("Label")->AddComponent<Engine::Label>();
    EXPECT_EQ(label->text, "");
    Engine::GameObject* o = Engine::GameObject::Create("Placed");
    // The label stays asleep until its text is set, because the text is the key that is looked up
    // when it wakes.
    o->SetActive(false);
    Engine::Label* placed = o->AddComponent<Engine::Label>();
    placed->text = "TAP TO PLAY";
    o->SetActive(true);
    EXPECT_EQ(placed->text, Engine::Localization::Get().Table("de")->terms.at("TAP TO PLAY"));
    // Guards the line above: if the German entry were equal to its key, that check would pass
    // without any translation.
    EXPECT_NE(placed->text, "TAP TO PLAY");
    // The choice for the run is static state that outlives this test, so English is put back for
    // the tests that follow.
    ASSERT_TRUE(LocalizationController::ChooseForRun("en"));
}

} // namespace

/*
 * Checks which level template the level manager places for a stored level number, and which number
 * the player is shown. The fixture points the engine at a content folder of the test's own, writes
 * small templates there and adds a HUD label. Each test then stores the level number, and in some
 * cases an order and a template count, before it creates the manager, because the choice is made
 * during that creation. Results are read back through the placed object's name, the manager's
 * fields, the label, the stored record or the captured log.
 */
#include "game/gameplay/level/LevelManager.h"

#include <gtest/gtest.h>

#include "engine/ui/Localization.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/ui/Localization.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/persistence/UserPrefs.h"
#include "game/ui/HudWidgets.h"

using Tolvar::Utils::UserPrefs;

namespace LevelTesting {
namespace {

// Level templates of their own in a content folder of the test: a Level and one
// checkpoint, each named after its number so the placed one can be told.
class LevelChoiceTest : public LevelFlowTest {
protected:
    // The shipped content folder is noted before the switch, since the words are copied from it
    // and TearDown needs it again.
    void SetUp() override {
        LevelFlowTest::SetUp();
        previousContent_ = Engine::ContentFolder();
        content_ = data_.File("content");
        std::filesystem::create_directories(content_ + "/resources/Levels");
        // The shipped words, so the level label reads as a player sees it.
        std::filesystem::copy(previousContent_ + "/localization", content_ + "/localization");
        // The reload has to follow the switch, so that the words come from the copy in the test's
        // folder.
        Engine::SetContentFolder(content_);
        Engine::Localization::Get().Reload();
        MakeLevelLabel();
    }
    // The content folder is global to the engine: left switched, it would make later tests look
    // for their resources in this test's folder.
    void TearDown() override {
        Engine::SetContentFolder(previousContent_);
        Engine::Localization::Get().Reload();
        LevelFlowTest::TearDown();
    }
    // Both ends are included, and files already there outside the range stay, so two calls can
    // leave a gap between them. The number goes into the file name and the root's name alike,
    // which lets PlacedName tell which file was used.
    void WriteTemplates(int first, int last) const {
        for (int n = first; n <= last; ++n)
            std::ofstream(content_ + "/resources/Levels/Level" + std::to_string(n) + ".json")
                << R"({"name": "Level)" << n
                << R"(", "components": [{"type": "Level"}], "children": [{"name": "01_Checkpoint", "children": [)"
                << R"({"name": "Checkpoint", "components": [{"type": "Checkpoint"}]}]}]})";
    }
    void RemoveTemplates() const {
        std::filesystem::remove_all(content_ + "/resources/Levels");
        std::filesystem::create_directories(content_ + "/resources/Levels");
        Engine::Resources::UnloadAll();
    }
    /// The HUD's level label, which the level manager writes when it places a level.
    void MakeLevelLabel() {
        // The label must exist before the manager does, because its text is written while the
        // level is being placed.
        Engine::GameObject* hud = Engine::GameObject::Create("LevelProgress");
        label_.Reset(hud->AddComponent<Engine::Label>());
        hud->AddComponent<ProgressUpdater>()->LevelText_GUI.Reset(label_.Get());
    }
    std::string Shown() const { return label_ ? label_->text : "(no label)"; }
    // The level is already placed when this returns, with no frame run, so everything the choice
    // depends on has to be stored beforehand.
    static LevelManager* MakeLevelManager() {
        return Engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    }
    static std::string PlacedName(const LevelManager* m) {
        const Engine::GameObject* go = m->CurrentLevelGO.Get();
        return go ? go->name() : "(none)";
    }

    std::string previousContent_, content_;
    Engine::Ref<Engine::Label> label_;
};

TEST_F(LevelChoiceTest, TheStoredLevelPicksItsTemplateAndThePlayerSeesTheStoredNumber) {
    WriteTemplates(1, 70);
    struct Case {
        int stored;
        const char* order;   // nullptr: the default order 1..70
        const char* placed;
        int shown;
        // Rows that leave this out use 25, far fewer than the 70 templates on disk, so wrapping
        // over the count differs from wrapping over the files.
        int count = 25;      // the stored number of templates the game wraps over
    };
    // With an order, the entry at (level - 1) mod its length is used: level 75 of 70 gives 74 mod
    // 70 = 4, the fifth entry, Level5. Without one, it is level mod count, where a remainder of 0
    // means the last template: 50 mod 25 = 0 places Level25, and 100 mod 70 = 30 places Level30.
    const Case cases[] = {
        {1, nullptr, "Level1", 1},
        {70, nullptr, "Level70", 70},
        {71, nullptr, "Level1", 71},
        {75, nullptr, "Level5", 75},
        {4, "5, 3,,x,7", "Level5", 4},   // reads as 5, 3, 7: (4 - 1) mod 3 = 0
        {2, "5, 3,,x,7", "Level3", 2},
        {6, "5, 3,,x,7", "Level7", 6},
        {3, "9,0,12", "Level12", 3},
        {2, "9,0,12", "Level2", 2},      // template 0 does not exist: 2 mod 25
        {1, "99", "Level1", 1},          // template 99 does not exist: 1 mod 25
        // No order, or one with no number in it: the level wraps over the stored count
        // although templates up to 70 exist.
        {26, "", "Level1", 26},
        {30, "", "Level5", 30},
        {50, "", "Level25", 50},
        {70, "", "Level20", 70},
        {30, "x, ,y", "Level5", 30},
        {25, "x, ,y", "Level25", 25},
        {71, "", "Level1", 71, 70},
        {100, "x,y", "Level30", 100, 70},
        {70, "", "Level70", 70, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.stored) + ", order \"" + (c.order ? c.order : "default") + "\", " +
                     std::to_string(c.count) + " templates");
        ResetRun();
        // The reset clears the label made in SetUp along with the world, so each case needs a new
        // one.
        MakeLevelLabel();
        UserPrefs::SetLevelNo(c.stored, false);
        LocalPrefs::SetInt("TotalLevelCount", c.count);
        if (c.order) UserPrefs::SetLevelOrder(c.order);
        else UserPrefs::SetLevelOrder(UserPrefs::defaultLevels());

        LevelManager* m = MakeLevelManager();
        EXPECT_EQ(PlacedName(m), c.placed);
        EXPECT_EQ(m->CurrentLevelNo, c.shown);
        EXPECT_EQ(Shown(), "LEVEL " + std::to_string(c.shown));
        ASSERT_NE(m->CurrentLevel.Get(), nullptr);
        EXPECT_EQ(m->CurrentLevel->gameObject(), m->CurrentLevelGO.Get());
        EXPECT_EQ(m->TotalLevelCount, c.count);
        EXPECT_EQ(m->CurrentLevelGO->transform()->position(), glm::vec3(0.0f));
    }
}

TEST_F(LevelChoiceTest, MissingTemplatesFallBackToOnesThatExist) {
    WriteTemplates(1, 20);   // the stored count says 25
    struct Case {
        int stored;
        const char* placed;
        int shown;
        int storedAfter;
    };
    // Level 23 ends at 23 mod 20 = 3. A fallback changes only the template: the shown and stored
    // numbers stay, except below 1, where both become 1.
    const Case cases[] = {
        {20, "Level20", 20, 20},
        {45, "Level20", 45, 45},   // 45 mod 25 = 20
        {23, "Level3", 23, 23},    // neither 23 nor 23 mod 25 exists: wraps over the 20 there are
        {0, "Level1", 1, 1},       // no level below the first: level 1, and the record mended
        {-4, "Level1", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ResetRun();
        UserPrefs::SetLevelNo(c.stored, false);
        LevelManager* m = MakeLevelManager();
        EXPECT_EQ(PlacedName(m), c.placed);
        EXPECT_EQ(m->CurrentLevelNo, c.shown);
        EXPECT_EQ(UserPrefs::GetLevelNo(), c.storedAfter);
    }
}

TEST_F(LevelChoiceTest, WithoutAnyTemplateTheSceneStaysUpWithoutALevel) {
    // Capturing starts before the manager is created, as the error is logged during its creation.
    Engine::LogCapture log;
    UserPrefs::SetLevelNo(5, false);
    GameManager* gm = MakeManager();
    LevelManager* m = MakeLevelManager();
    EXPECT_EQ(m->CurrentLevelGO.Get(), nullptr);
    EXPECT_EQ(m->CurrentLevel.Get(), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "No level template can be placed for level 5"));
    EXPECT_EQ(m->GetExistingLevelCount(), 0);

    Frames(2);
    Tap();
    Tap();
    EXPECT_EQ(gm->GetGameState(), GameState::GameRunning);
    gm->SetNextCheckpoint();   // no checkpoint to move from
    EXPECT_EQ(gm->GetGameState(), GameState::GameRunning);
}

TEST_F(LevelChoiceTest, ABrokenTemplateIsReportedAndAnotherOneIsPlaced) {
    WriteTemplates(1, 3);
    // Written after the good templates, so that it replaces the valid Level2. The temporary stream
    // closes at the end of the statement, so the file is complete before the manager reads it.
    std::ofstream(content_ + "/resources/Levels/Level2.json") << R"({"name": "Level2", "components": [{"type": "Levl"}]})";
    Engine::LogCapture log;
    UserPrefs::SetLevelNo(2, false);
    LevelManager* m = MakeLevelManager();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "unknown component type \"Levl\""));
    EXPECT_EQ(PlacedName(m), "Level3") << "the next template that places";
    EXPECT_EQ(m->CurrentLevelNo, 2);
}

// Counting goes up from 1 and ends at the missing 5, giving 4 although seven files exist, while
// asking for a single number looks at that number alone, so 6 is found.
TEST_F(LevelChoiceTest, TheExistingCountStopsAtTheFirstGap) {
    WriteTemplates(1, 4);
    WriteTemplates(6, 8);
    LevelManager* m = MakeLevelManager();
    EXPECT_EQ(m->GetExistingLevelCount(), 4);
    EXPECT_TRUE(m->GetIfLevelExist(6));
    EXPECT_FALSE(m->GetIfLevelExist(5));
    EXPECT_FALSE(m->GetIfLevelExist(0));
}

} // namespace
} // namespace LevelTesting

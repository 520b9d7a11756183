/*
 * Tests how a colour set travels from a list to the scene. SetLevelColors picks a set by index,
 * then writes it to the shared materials, the sky and fog settings and the renderers matched by a
 * name rule or a ColorSlot; LevelManager decides which list and index to pass. The generated lists
 * encode their index in the colours, so a painted value shows which set it came from. The last two
 * tests cover the JSON side: what the parser does with bad values, and whether the shipped lists
 * are complete.
 */
#include "game/cosmetics/ColorManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/render/RenderView.h"
#include "engine/scene/Resources.h"
#include "game/GameRunFixture.h"
#include "game/cosmetics/Display.h"
#include "game/gameplay/level/Level.h"
#include "game/gameplay/level/LevelManager.h"

namespace {

// The indicator copies the ground and the hand copies the sky, so both differ from set to set.
// Wall and Bar are the same in each set and tell only which material was applied, not which index.
FiveColor SetOf(const Engine::Color& sky, const Engine::Color& ground) {
    FiveColor c;
    c.ColorSky = sky;
    c.Ground = ground;
    c.Wall = Engine::Color(0.1f, 0.2f, 0.3f);
    c.Bar = Engine::Color(0.4f, 0.5f, 0.6f);
    c.PlayerIndicator = ground;
    c.PlayerHand = sky;
    return c;
}

/// `n` sets whose sky and ground tell them apart: set i has sky (i/20, 0, 0).
ColorFiveScriptable Sets(int n, float ground = 0.5f) {
    // The ground's blue carries the index and its green marks the list: entry 11 of Sets(12, 0.9f)
    // has the ground (0, 0.9, 0.55). Keep both if the colours change, as the level manager test
    // reads them back.
    ColorFiveScriptable list;
    for (int i = 0; i < n; ++i)
        list.Colors.push_back(SetOf(Engine::Color(i / 20.0f, 0, 0), Engine::Color(0, ground, i / 20.0f)));
    return list;
}

// The render settings are process-wide and SetLevelColors writes the sky and fog into them, so
// they are reset before and after each test. The base fixture is set up first and torn down last.
class ColorManagerTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        Engine::RenderSettings::Reset();
    }
    void TearDown() override {
        Engine::RenderSettings::Reset();
        GameRunTest::TearDown();
    }
    ColorManager* Manager(std::vector<std::string> rules = {}) {
        Engine::GameObject* go = Engine::GameObject::Create("ColorManager");
        // Inactive while it is put together, so the rules are already in place when the component
        // wakes.
        go->SetActive(false);
        ColorManager* cm = go->AddComponent<ColorManager>();
        cm->NameRules = std::move(rules);
        go->SetActive(true);
        return cm;
    }
    static Engine::MeshRenderer* Mesh(const std::string& name, Engine::Transform* parent = nullptr) {
        Engine::GameObject* go = Engine::GameObject::Create(name, parent);
        auto* r = go->AddComponent<Engine::MeshRenderer>();
        // A grey that no generated set contains, so an unpainted renderer can be recognised; the
        // alpha of 0.5 shows whether painting touched it.
        r->material.color = Engine::Color(0.9f, 0.9f, 0.9f, 0.5f);
        return r;
    }
};

TEST_F(ColorManagerTest, TheSetPaintsSlotsNamedContentSkyAndFogButNotTheBarAlt) {
    // A rule is a name, or parent/name, then the material. The names need not be equal: "Leg"
    // takes Leg2 and "Visual_Cover" takes Visual_Cover3. The rim under Leg2 must become Bar, while
    // the same name without that parent stays unpainted. The entry without "=" must not stop the
    // others from working.
    ColorManager* cm = Manager({"Leg/Visual_Rim=Bar", "Leg=Ground", "Visual_Cover=Wall", "Bad rule"});
    Engine::MeshRenderer* track = Mesh("Leg2");
    Engine::MeshRenderer* rim = Mesh("Visual_Rim", track->transform());
    Engine::MeshRenderer* chestRim = Mesh("Visual_Rim");   // not under a track piece
    Engine::MeshRenderer* cover = Mesh("Visual_Cover3");
    Engine::GameObject* slotted = Engine::GameObject::Create("Statue");
    slotted->SetActive(false);
    slotted->AddComponent<ColorSlot>()->Material = SharedMaterial::BarAlt;
    Engine::MeshRenderer* statue = Mesh("Visual_Body", slotted->transform());
    // Activated only now, when the slot has its material and the mesh is already a child, so the
    // slot wakes with everything it needs.
    slotted->SetActive(true);

    const ColorFiveScriptable list = Sets(3);
    // Set 2 has the sky (0.1, 0, 0) and the ground (0, 0.5, 0.1).
    cm->SetLevelColors(2, list);
    const FiveColor& c = list.Colors[2];
    EXPECT_EQ(cm->ChoosenColorNo, 2);
    EXPECT_EQ(cm->CurrentColorSet.ColorSky, c.ColorSky);
    EXPECT_EQ(Engine::RenderSettings::Current().backgroundColor, c.ColorSky);
    EXPECT_EQ(Engine::RenderSettings::Current().fogColor, c.ColorSky);
    EXPECT_EQ(cm->materialGround.color, c.Ground);
    // Painted renderers keep their own alpha (glass stays see-through).
    EXPECT_EQ(track->material.color, Engine::Color(c.Ground.r, c.Ground.g, c.Ground.b, 0.5f));
    EXPECT_EQ(rim->material.color, Engine::Color(c.Bar.r, c.Bar.g, c.Bar.b, 0.5f));
    EXPECT_EQ(cover->material.color, Engine::Color(c.Wall.r, c.Wall.g, c.Wall.b, 0.5f));
    EXPECT_EQ(chestRim->material.color, Engine::Color(0.9f, 0.9f, 0.9f, 0.5f)) << "the parent rule does not match";
    EXPECT_EQ(statue->material.color, Engine::Color(0.9f, 0.9f, 0.9f, 0.5f)) << "the set leaves the bar-alt material";

    // An object made later (a pooled bullet) takes its slot's colour when it wakes.
    Engine::GameObject* bullet = Engine::GameObject::Create("Bullet");
    bullet->SetActive(false);
    bullet->AddComponent<ColorSlot>()->Material = SharedMaterial::Ground;
    Engine::MeshRenderer* ball = Mesh("Ball", bullet->transform());
    // SetLevelColors is not called again after this, so the slot itself has to fetch the current
    // ground colour on activation. The green then goes from the mesh's 0.9 to 0.5.
    bullet->SetActive(true);
    EXPECT_EQ(ball->material.color.g, c.Ground.g);
}

TEST_F(ColorManagerTest, AnIndexOutsideTheListFallsBackToSetZeroWithAWarning) {
    ColorManager* cm = Manager();
    const ColorFiveScriptable list = Sets(3);
    // 3 is the first index past the end of a list of three, and -1 lies before its start.
    for (int index : {3, -1, 1000}) {
        // A new capture for each index, so a warning from an earlier round cannot satisfy the
        // check.
        Engine::LogCapture log;
        cm->SetLevelColors(index, list);
        EXPECT_EQ(cm->CurrentColorSet.ColorSky, list.Colors[0].ColorSky) << index;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "set 0 is used")) << index;
    }
    Engine::LogCapture log;
    // An empty list has no set 0 to fall back to: a default FiveColor is used instead, and the log
    // entry is an error rather than a warning.
    cm->SetLevelColors(0, ColorFiveScriptable{});
    EXPECT_EQ(cm->CurrentColorSet.ColorSky, FiveColor{}.ColorSky);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "empty"));
}

// The level manager's choice: entry 11 of the overriding list when the scene goes
// green whatever the level's own colour; the level's override; else its number.
TEST_F(ColorManagerTest, TheLevelManagerPicksTheListAndIndexAndTheIndicatorsFollow) {
    ColorManager* cm = Manager();
    Engine::GameObject* go = Engine::GameObject::Create("LevelManager");
    // Neither this object nor the level is ever activated, so the choice is made only by the
    // direct SetColorSelection calls below.
    go->SetActive(false);
    LevelManager* lm = go->AddComponent<LevelManager>();
    // Twelve entries each, because the green scene needs index 11. The ground's green tells the
    // lists apart: 0.5 for the level's own, 0.9 for the overriding one.
    lm->_ColorFiveScriptable = Sets(12, 0.5f);
    lm->_ColorFiveScriptable_Overrided = Sets(12, 0.9f);
    Engine::GameObject* levelGO = Engine::GameObject::Create("Level");
    levelGO->SetActive(false);
    Level* level = levelGO->AddComponent<Level>();

    Engine::GameObject* marker = Engine::GameObject::Create("Marker");
    marker->SetActive(false);
    PivotColor* pivot = marker->AddComponent<PivotColor>();
    Engine::Image* ring = Engine::GameObject::Create("Ring", marker->transform())->AddComponent<Engine::Image>();
    Engine::Image* hand = Engine::GameObject::Create("Hand", marker->transform())->AddComponent<Engine::Image>();
    pivot->image.Reset(ring);
    pivot->imageHandUI.Reset(hand);

    struct Case {
        const char* what;
        bool green;
        bool overrides;
        int levelNo;
        int overridedNo;
        int wantIndex;
        float wantGround;
    };
    // The overriding list is expected as soon as either switch is on. The blue checked below is
    // the index divided by 20: 0.1 for set 2, 0.2 for set 4 and 0.55 for set 11. In the last row
    // the level asks for set 3 and must still get 11.
    const Case cases[] = {
        {"level 7 plays set 2", false, false, 7, 0, 2, 0.5f},
        {"the level overrides with set 4", false, true, 7, 4, 4, 0.9f},
        {"green beats the level's number", true, false, 7, 0, 11, 0.9f},
        {"green beats the level's override", true, true, 1, 3, 11, 0.9f},
    };
    for (const Case& k : cases) {
        // The manager and the level are reused by all the cases, so each round sets every input
        // again; otherwise a switch from the previous row would carry over.
        cm->makeGreenAllScene = k.green;
        level->overrideColor = k.overrides;
        level->overridedColorNo = k.overridedNo;
        lm->CurrentLevel.Reset(level);
        lm->CurrentLevelNo = k.levelNo;
        lm->SetColorSelection();
        EXPECT_EQ(cm->ChoosenColorNo, k.wantIndex) << k.what;
        EXPECT_EQ(lm->SelectedColorNo, k.wantIndex) << k.what;
        EXPECT_FLOAT_EQ(cm->materialGround.color.g, k.wantGround) << k.what;
        EXPECT_FLOAT_EQ(cm->materialGround.color.b, k.wantIndex / 20.0f) << k.what;
        // The marker is inactive, so its images take the new set only through this call, which
        // must come after the selection.
        pivot->SetPivotColors();
        EXPECT_EQ(ring->color, cm->CurrentColorSet.PlayerIndicator) << k.what;
        EXPECT_EQ(hand->color, cm->CurrentColorSet.PlayerHand) << k.what;
    }
}

TEST_F(ColorManagerTest, AColourThatDoesNotParseKeepsItsDefaultAndIsReported) {
    std::vector<std::string> errors;
    // "#10203" has five digits, which is no colour form, while an array of three numbers is
    // accepted. The second entry, 7, is not an object at all.
    auto list = ParseColorFive(R"({"Colors": [{"ColorSky": "#10203", "Ground": [0.5, 0.5, 0.5]}, 7]})", "x.json", &errors);
    ASSERT_TRUE(list);
    // The unusable entry still takes its place in the list, so the indices of later sets would not
    // shift.
    ASSERT_EQ(list->Colors.size(), 2u);
    EXPECT_EQ(list->Colors[0].ColorSky, ColorDefaults::White);
    EXPECT_EQ(list->Colors[0].Ground, Engine::Color(0.5f, 0.5f, 0.5f));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "x.json: /Colors/0/ColorSky: not a colour, the default is kept");
    EXPECT_NE(errors[1].find("/Colors/1"), std::string::npos);
    // A wrong top level or broken JSON gives no list at all, unlike a bad value inside a set,
    // which costs only that value.
    EXPECT_FALSE(ParseColorFive("[1, 2]", "y.json", &errors));
    EXPECT_FALSE(ParseColorFive("{", "y.json", &errors));
}

// The shipped lists: every set names every field, index 11 exists in both, and
// the twelve level sets have at least six different skies.
TEST_F(ColorManagerTest, EveryShippedSetNamesEveryFieldAndTheSkiesDiffer) {
    for (const char* path : {"Colors/ColorFive", "Colors/ColorFiveOverrided"}) {
        // The raw JSON is read as well, because the parser is silent about an absent field: the
        // set in the test above has no Wall or Bar, and neither is among its two errors.
        std::ifstream in(Engine::Resources::FilePath(path));
        ASSERT_TRUE(in) << path;
        std::stringstream text;
        text << in.rdbuf();
        const nlohmann::json j = nlohmann::json::parse(text.str());
        ASSERT_GE(j["Colors"].size(), 12u) << path;
        for (size_t i = 0; i < j["Colors"].size(); ++i) {
            const nlohmann::json& set = j["Colors"][i];
            for (const auto& [name, member] : FiveColor::ColorFields()) EXPECT_TRUE(set.contains(name)) << path << " " << i << " " << name;
            for (const char* name : {"gradient", "Info1", "Info2", "Info3"}) EXPECT_TRUE(set.contains(name)) << path << " " << i << " " << name;
        }
        std::vector<std::string> errors;
        const auto list = LoadColorFive(path, &errors);
        ASSERT_TRUE(list) << path;
        // The text after the check is evaluated only on failure, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    const auto list = LoadColorFive("Colors/ColorFive");
    std::set<std::string> skies;
    // Equal skies collapse into one entry of the set, so its size is the number of different ones.
    // The size check above guarantees the twelve indices.
    for (int i = 0; i < 12; ++i) skies.insert(list->Colors[static_cast<size_t>(i)].ColorSky.ToHex());
    EXPECT_GE(skies.size(), 6u);
}

} // namespace

/*
 * Checks a level from the moment its object is switched on until its settings, checkpoints and
 * player position have reached the rest of the game. Several tests assemble an inactive "Level"
 * object, fill in its fields and only then activate it, because activation is what makes the level
 * act on them. Level numbers live in UserPrefs and are stored before a manager or a level is made.
 * The last two tests need no level at all: they call the level manager's counting and colour rules
 * directly.
 */
#include "game/gameplay/level/Level.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Utils::UserPrefs;

namespace LevelTesting {
namespace {

using LevelTest = LevelFlowTest;

TEST_F(LevelTest, CheckpointsAreOrderedByTheirParentsNamesAndTheLastIsFinal) {
    MakeManager();
    BuiltLevel b = BuildLevel({1, 1, 1});
    ASSERT_EQ(b.level->Checkpoints.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(b.level->Checkpoints[i].Get(), b.checkpoints[i]) << i;
        EXPECT_EQ(b.checkpoints[i]->IsFinalCheckPoint, i == 2) << i;
    }
    StandInManager(b.level);
    // CurrentCheckpoint is read after a frame has run with both the level and its manager in
    // place.
    Frames(1);
    EXPECT_EQ(GameManager::Instance()->CurrentCheckpoint.Get(), b.checkpoints[0]);
    EXPECT_EQ(b.checkpoints[1]->ShooterTrigger.Get(), b.shooters[1]) << "found under the same parent";
}

// The list is given against the name order, 02_Z before 01_A, so a level that sorted it anyway
// would fail here. The final flag stays off for both, which shows that a supplied list gets no
// last-checkpoint marking either.
TEST_F(LevelTest, ATemplatesOwnCheckpointListIsKeptAsItIs) {
    MakeManager();
    Engine::GameObject* a = Engine::GameObject::Create("01_A");
    Checkpoint* first = Engine::GameObject::Create("Checkpoint", a->transform())->AddComponent<Checkpoint>();
    Engine::GameObject* z = Engine::GameObject::Create("02_Z");
    Checkpoint* second = Engine::GameObject::Create("Checkpoint", z->transform())->AddComponent<Checkpoint>();

    Engine::GameObject* root = Engine::GameObject::Create("Level");
    // Inactive while being built: the list has to be filled before the component starts, or the
    // level would start with an empty one.
    root->SetActive(false);
    Level* level = root->AddComponent<Level>();
    level->Checkpoints = {Engine::Ref<Checkpoint>(second), Engine::Ref<Checkpoint>(first)};
    root->SetActive(true);
    EXPECT_EQ(level->CheckpointList(), (std::vector<Checkpoint*>{second, first}));
    EXPECT_FALSE(first->IsFinalCheckPoint);
    EXPECT_FALSE(second->IsFinalCheckPoint);
}

TEST_F(LevelTest, TheFirstCheckpointsSettingsGoToTheGameFlow) {
    GameManager* gm = MakeManager();
    Engine::GameObject* root = Engine::GameObject::Create("Level");
    root->SetActive(false);
    Level* level = root->AddComponent<Level>();
    level->PlayerDodgeAtFirstCP = PlayerDodge::ShootFirst;
    level->PlayerStartTypeAtFirstCP = PlayerStart::Twerk;
    level->EnemyAwarenessAtFirstCP = EnemyAwareness::UnAware;
    level->AnimationLengthBeforeDodge = 2.5f;
    root->SetActive(true);
    // No frame runs between activation and these checks, so the level has to hand its settings
    // over during activation itself.
    EXPECT_EQ(gm->PlayerDodgeType, PlayerDodge::ShootFirst);
    EXPECT_EQ(gm->PlayerStartType, PlayerStart::Twerk);
    EXPECT_EQ(gm->EnemyStartType, EnemyAwareness::UnAware);
    EXPECT_FLOAT_EQ(gm->AnimationLength_BeforeDodge, 2.5f);
}

TEST_F(LevelTest, HostagesAppearOnlyAtTheFirstCheckpointOfTheChosenLevels) {
    struct Rule {
        int mode, start, interval;
        std::vector<int> levels;   // levels 1..12 with hostages
    };
    // With a mode other than 0 the hostage levels are the start plus whole intervals: start 5 and
    // interval 4 give 5 and 9, and 13 is out of range. For INT_MIN the distance of level 1 is
    // 2147483649, which divides by 3, hence 1, 4, 7, 10. With INT_MAX as interval the distances
    // for levels 1 to 12 fall between one and two intervals, so none match.
    const Rule rules[] = {
        {1, 3, 3, {3, 6, 9, 12}},
        {0, 3, 3, {}},
        {1, 4, 0, {4}},          // an interval of 0: only the start level
        {2, 5, 4, {5, 9}},
        {1, 7, -2, {7}},         // a negative interval is read as 0, not as a division
        {1, INT_MIN, 3, {1, 4, 7, 10}},   // remote extremes: no overflow in the distance
        {1, INT_MIN, INT_MAX, {}},
    };
    for (const Rule& r : rules) {
        std::vector<int> got;
        for (int level = 1; level <= 12; ++level)
            if (Level::IsHostageLevel(level, r.mode, r.start, r.interval)) got.push_back(level);
        EXPECT_EQ(got, r.levels) << r.mode << " " << r.start << " " << r.interval;
    }

    // In a level: the first checkpoint keeps its hostage, the others lose theirs.
    UserPrefs::SetRemote(Remote::hostage_mod, 1);
    for (int levelNo : {3, 4}) {
        SCOPED_TRACE(levelNo);
        ResetRun();
        // Order matters: the number is stored first, the manager then takes it up, and the level
        // built last decides about its hostages by it.
        UserPrefs::SetLevelNo(levelNo, false);
        StandInManager(nullptr);   // the level number of this run
        BuiltLevel b = BuildLevel({1, 1});
        // Held weakly: a hostage taken off is destroyed at the end of the frame.
        const Engine::Ref<Hostage> first(b.hostages[0]), second(b.hostages[1]);
        Frames(1);
        const bool hostages = levelNo == 3;
        EXPECT_EQ(b.checkpoints[0]->Hostages.size(), hostages ? 1u : 0u);
        EXPECT_EQ(static_cast<bool>(first), hostages);
        EXPECT_TRUE(b.checkpoints[1]->Hostages.empty());
        EXPECT_FALSE(second) << "its object destroyed";
    }
}

TEST_F(LevelTest, ThePlayerStandsOnThePlaceholderOneUnitLower) {
    Engine::GameObject* player = PlayerObject();
    // With no offset of its own the player stands exactly where its parent does, so the last check
    // can expect the parent's position.
    player->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    Engine::GameObject* root = Engine::GameObject::Create("Level");
    root->SetActive(false);
    root->AddComponent<Level>();
    Engine::GameObject* spot = Engine::GameObject::Create("Player_Dull", root->transform());
    spot->SetTag("Player_Dull");
    spot->transform()->SetPosition({2.0f, 1.0f, -3.0f});
    spot->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f});
    root->SetActive(true);
    Frames(1);

    const Engine::Transform* parent = player->transform()->parent();
    EXPECT_FALSE(spot->activeSelf());
    EXPECT_NEAR(glm::distance(parent->position(), glm::vec3(2.0f, 0.0f, -3.0f)), 0.0f, 1e-5f);
    // A turn of 90 degrees about the y axis takes the forward direction from +z to +x, which shows
    // that the placeholder's rotation is taken over too.
    EXPECT_NEAR(glm::distance(parent->forward(), glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(player->transform()->position(), glm::vec3(2.0f, 0.0f, -3.0f)), 0.0f, 1e-5f);
}

TEST_F(LevelTest, TheBonusRuleRepeatsEveryThirdLevelOnceWhenABonusIsAvailable) {
    struct Step {
        bool bonus;
        int levelAfter;
        bool bonusFlagAfter;
    };
    UserPrefs::SetLevelNo(6, false);
    // The steps share the stored state, so their order counts. Level 6 with the flag clear stays
    // at 6 and sets the flag; the next call finds it set, clears it and moves to 7. At 9 the level
    // would repeat as well, but no bonus is available, so it goes to 10.
    const Step steps[] = {
        {true, 6, true},     // 6 is a multiple of 3: its bonus run comes next
        {true, 7, false},    // after the bonus run
        {true, 8, false},    // 7 is not a multiple of 3
        {true, 9, false},
        {false, 10, false},  // without a bonus every level moves on
    };
    for (const Step& s : steps) {
        const int result = BaseLevelManager::IncreaseLevelNo(s.bonus);
        EXPECT_EQ(result, s.levelAfter);
        // The stored pair is checked besides the returned number, since the next call starts from
        // what was stored.
        EXPECT_EQ(UserPrefs::GetUserLevel(), (UserLevel{s.levelAfter, s.bonusFlagAfter}));
    }
}

TEST_F(LevelTest, TheColourNumberChangesEveryThreeLevelsAndWraps) {
    UserPrefs::SetLevelNo(1, false);
    LevelManager* m = StandInManager(nullptr);
    m->_ColorFiveScriptable.Colors.assign(4, FiveColor{});
    struct Case {
        int level;
        int colour;
    };
    // Three levels share a colour: (level - 1) / 3, wrapped at the four sets. Level 12 gives 11 /
    // 3 = 3, level 13 gives 4 and wraps to 0, level 16 gives 5 and wraps to 1.
    for (const Case c : {Case{1, 0}, Case{3, 0}, Case{4, 1}, Case{12, 3}, Case{13, 0}, Case{15, 0}, Case{16, 1}}) {
        m->CurrentLevelNo = c.level;
        EXPECT_EQ(m->GetLevelColorNo(), c.colour) << c.level;
        EXPECT_EQ(m->SelectedColorNo, c.colour);
    }
    m->ColorSelection = ColorSelection::SelectColor;
    m->SelectedColorNo = 9;
    EXPECT_EQ(m->GetLevelColorNo(), 3) << "limited to the last set";
    m->ColorSelection = ColorSelection::RandomizeColor;
    // A random choice can only be held to its range, so it is drawn repeatedly and each result
    // must be a valid index.
    for (int i = 0; i < 20; ++i) {
        const int n = m->GetLevelColorNo();
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 4);
    }
}

} // namespace
} // namespace LevelTesting

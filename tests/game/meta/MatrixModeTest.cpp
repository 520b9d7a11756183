/*
 * Checks the matrix event from its stored challenge list to the buttons, fees and event names that
 * follow from it. Most cases write a list of statuses into UserPrefs, then either call the
 * manager's static planning functions or build a manager by hand and read its objects back.
 * UserPrefs is the shared state: the list and the on/off flag have to be stored before the
 * managers that work from them are created. The countdown group at the end needs no fixture, since
 * it is plain arithmetic on times.
 */
#include "game/meta/events/MatrixModeManager.h"
#include "game/meta/events/RemainingTimePopupUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Utils::UserPrefs;

namespace {

using S = MatrixModeStatus;

// Numbers the challenges from 1 in the order given, so the status at index 2 belongs to challenge
// 3. Tests that index the stored list directly have to allow for that offset.
MatrixModeContainer ListOf(std::vector<S> statuses) {
    MatrixModeContainer c;
    for (size_t i = 0; i < statuses.size(); ++i) c.MatrixModeList.push_back({static_cast<int>(i) + 1, statuses[i]});
    return c;
}

class MatrixModeTest : public LevelTesting::LevelFlowTest {
protected:
    /// A manager whose challenge list has five rows, each with its three backgrounds
    /// and two lock icons, and the list's three buttons.
    MatrixModeManager* MakeMatrix() {
        // The root stays inactive until the references below are filled in, so nothing that runs
        // on activation can meet an unset one.
        Engine::GameObject* root = Engine::GameObject::Create("MatrixEvent");
        root->SetActive(false);
        MatrixModeManager* m = root->AddComponent<MatrixModeManager>();
        // The parts are parented to the root, not to their row, and the same names repeat for each
        // row. Looking one up by name would be ambiguous, so the tests reach them through the
        // row's references.
        const auto child = [root](const std::string& name) {
            Engine::GameObject* go = Engine::GameObject::Create(name, root->transform());
            return Engine::Ref<Engine::GameObject>(go);
        };
        for (int i = 0; i < 5; ++i) {
            Engine::GameObject* row = Engine::GameObject::Create("Row" + std::to_string(i), root->transform());
            auto* ui = row->AddComponent<MatrixModeChallengeUI>();
            ui->Green = child("Green"), ui->Yellow = child("Yellow"), ui->Gray = child("Gray");
            ui->Locked = child("Locked"), ui->Unlocked = child("Unlocked");
            ui->ChallengeText.Reset(row->AddComponent<Engine::Label>());
            m->ChallengeUIs.emplace_back(ui);
        }
        m->JoinButton_Challenge = child("Join");
        m->ContinueButton_Challenge = child("Continue");
        m->ContinueRewardedButton_Challenge = child("Rewarded");
        m->EventCompleteGO = child("Complete");
        m->NoThanksButton = child("NoThanks");
        root->SetActive(true);
        return m;
    }
    // Turns the rows into one character each, so a whole list compares as a short string. 'G'
    // needs green alone with the unlocked icon on and the locked icon off; 'Y' and '-' need their
    // background alone without that icon pair. Anything mixed, such as two backgrounds at once,
    // becomes '?' and fails the comparison instead of passing as one of them.
    static std::string Looks(const MatrixModeManager& m) {
        std::string out;
        for (const auto& ref : m.ChallengeUIs) {
            const MatrixModeChallengeUI* r = ref.Get();
            const bool green = r->Green->activeSelf(), yellow = r->Yellow->activeSelf(), gray = r->Gray->activeSelf();
            const bool open = r->Unlocked->activeSelf() && !r->Locked->activeSelf();
            out += green && !yellow && !gray && open ? 'G' : yellow && !green && !gray && !open ? 'Y'
                 : gray && !green && !yellow && !open                                         ? '-'
                                                                                              : '?';
        }
        return out;
    }
};

TEST_F(MatrixModeTest, TheFirstChallengeIsJoinedByTheFeeItShowsOrByAVideoWhenTheMoneyIsShort) {
    // Fixes the fee at 1000 so that the two balances below, 999 and 1000, sit on either side of
    // it.
    UserPrefs::SetRemote<int>(Remote::matrix_event_entrance_fee, 1000);
    UserPrefs::SetMatrixModeValues(ListOf({S::NotEntered, S::NotEntered, S::NotEntered, S::NotEntered, S::NotEntered}));
    const std::optional<MatrixMode> first = UserPrefs::GetNextMatrixModeLevel();

    // One short of the fee: the video button replaces the paid one. It reads JOIN and counts as a
    // new join, because no challenge has been entered yet.
    const MatrixButtons poor = MatrixModeManager::PlanButtons(first, 999, MatrixModeManager::EntranceFee());
    EXPECT_TRUE(poor.rewarded);
    EXPECT_FALSE(poor.join);
    EXPECT_FALSE(poor.cont);
    EXPECT_EQ(poor.rewardedText, "JOIN");
    EXPECT_TRUE(poor.newlyJoining);

    // Money equal to the fee is enough; the comparison includes the boundary.
    const MatrixButtons rich = MatrixModeManager::PlanButtons(first, 1000, MatrixModeManager::EntranceFee());
    EXPECT_TRUE(rich.join);
    EXPECT_FALSE(rich.rewarded);
    EXPECT_EQ(rich.joinText, "1000");

    // The join takes the very fee the button showed, and the event is on for the next load.
    UserPrefs::IncrementMoney(1000 - UserPrefs::GetMoney());
    MatrixModeManager* m = MakeMatrix();
    m->JoinMatrixModeWithMoney();
    // The balance was brought to exactly 1000 by adding the difference, so zero here shows the fee
    // was taken once and in full.
    EXPECT_EQ(UserPrefs::GetMoney(), 0);
    EXPECT_EQ(m->moneyToSpend, 1000);
    EXPECT_TRUE(UserPrefs::GetMatrixModeIsOn());
    EXPECT_EQ(EventsNamed("event_joined").size(), 1u);
}

TEST_F(MatrixModeTest, TheListShowsFinishedChallengesGreenTheNextYellowAndOffersWhatTheNextOneNeeds) {
    UserPrefs::SetRemote<int>(Remote::matrix_event_entrance_fee, 1000);
    // One row of the table: the stored statuses, the expected string from Looks, and whether the
    // join, continue, rewarded and complete objects are on.
    struct Case {
        std::vector<S> list;
        const char* looks;
        bool join, cont, rewarded, complete;
    };
    // The next challenge is the first one not finished, and its status picks the button.
    // NotEntered after finished ones gives the plain continue, while Failed or Entered asks for a
    // video, even for challenge 1. With nothing left to play, all three buttons are off and the
    // complete object is on.
    const Case cases[] = {
        {{S::Finished, S::Finished, S::NotEntered, S::NotEntered, S::NotEntered}, "GGY--", false, true, false, false},
        {{S::Finished, S::Finished, S::Failed, S::NotEntered, S::NotEntered}, "GGY--", false, false, true, false},
        {{S::Entered, S::NotEntered, S::NotEntered, S::NotEntered, S::NotEntered}, "Y----", false, false, true, false},
        {{S::Finished, S::Finished, S::Finished, S::Finished, S::Finished}, "GGGGG", false, false, false, true},
    };
    for (const Case& c : cases) {
        UserPrefs::SetMatrixModeValues(ListOf(c.list));
        MatrixModeManager* m = MakeMatrix();
        // No frame is run in this loop, so the list is built by a direct call.
        m->CreateMatrixMode();
        SCOPED_TRACE(c.looks);
        EXPECT_EQ(Looks(*m), c.looks);
        EXPECT_EQ(m->JoinButton_Challenge->activeSelf(), c.join);
        EXPECT_EQ(m->ContinueButton_Challenge->activeSelf(), c.cont);
        EXPECT_EQ(m->ContinueRewardedButton_Challenge->activeSelf(), c.rewarded);
        EXPECT_EQ(m->EventCompleteGO->activeSelf(), c.complete);
        if (c.complete) EXPECT_FALSE(m->NoThanksButton->activeSelf());
        // The text counts from 1 while the rows are indexed from 0.
        EXPECT_EQ(m->ChallengeUIs[2]->ChallengeText->text, "Challenge 3");
        Engine::Destroy(m->gameObject());
    }
}

// Ownership is a substring search in the inventory text, so "Revolver2" also counts as owning
// "Revolver" and the prize moves on to "Negev". Without any match the first prize is given, and
// when all are owned the result is an empty string. A new weapon whose name contains another's
// would therefore hide the shorter one from the prizes.
TEST_F(MatrixModeTest, ThePrizeIsTheFirstUnownedWeaponCountingOwnershipBySubstring) {
    const std::vector<std::string> prizes = {"Revolver", "Negev", "Famas"};
    EXPECT_EQ(MatrixModeManager::PrizeWeapon(prizes, "DesertEagle,Revolver2,"), "Negev");
    EXPECT_EQ(MatrixModeManager::PrizeWeapon(prizes, "DesertEagle,"), "Revolver");
    EXPECT_EQ(MatrixModeManager::PrizeWeapon(prizes, "Revolver,Negev,Famas"), "");
}

TEST_F(MatrixModeTest, BelowTheStartLevelTheLockedButtonShowsAndInAChallengeNeitherDoes) {
    // The second argument is the start level and the third the player's level: 2 is below 3, so
    // the locked button stands in for the menu button. At 3 against 3 the event is already
    // reached.
    const auto below = MatrixModeManager::MenuButtons(true, 3, 2, false);
    EXPECT_FALSE(below.menu);
    EXPECT_EQ(below.locked, true);
    const auto reached = MatrixModeManager::MenuButtons(true, 3, 3, false);
    EXPECT_TRUE(reached.menu);
    EXPECT_EQ(reached.locked, false);
    // With -1 as the start level the menu button shows, but the locked state is an empty optional.
    // That differs from false: no decision is made for the locked button, and callers have to
    // handle the missing value.
    EXPECT_TRUE(MatrixModeManager::MenuButtons(true, -1, 1, false).menu);
    EXPECT_FALSE(MatrixModeManager::MenuButtons(true, -1, 1, false).locked.has_value());
    EXPECT_FALSE(MatrixModeManager::MenuButtons(false, 1, 5, false).menu);
    EXPECT_EQ(MatrixModeManager::MenuButtons(true, 1, 5, true).menu, false);

    // Pressing the locked button reports the click and must leave the event off.
    MatrixModeManager* m = MakeMatrix();
    m->MatrixModeNotThereYetPressed();
    EXPECT_EQ(EventsNamed("locked_matrix_event_clicked").size(), 1u);
    EXPECT_FALSE(UserPrefs::GetMatrixModeIsOn());
}

TEST_F(MatrixModeTest, ResultsOfAChallengeMoveTheEventOnAndClosingTheListMidChallengeGivesItUp) {
    // List and flag are stored before the game manager is made, because it is expected to know at
    // once that the mode is on.
    UserPrefs::SetMatrixModeValues(ListOf({S::Finished, S::Finished, S::NotEntered, S::NotEntered, S::NotEntered}));
    UserPrefs::SetMatrixModeOnOff(true);
    GameManager* gm = MakeManager();
    ASSERT_TRUE(gm->IsMatrixModeOn);
    // The level manager builds challenge 3, the next one.
    LevelManager* lm = Engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    // Two finished challenges make the third the next one, and the level manager counts from 1 as
    // the list does.
    ASSERT_EQ(lm->CurrentMatrixLevelNo, 3);
    MatrixModeManager* m = MakeMatrix();
    // Gives the new components a frame before the state changes they have to react to.
    Frames(1);

    // The run goes through GameRunning first, so the failure arrives as the end of a started
    // level.
    gm->CurrentGameState.SetValue(GameState::GameRunning);
    gm->CurrentGameState.SetValue(GameState::GameFailed);
    EXPECT_EQ(UserPrefs::GetMatrixModeList()[2].Status, S::Failed);
    EXPECT_EQ(EventsNamed("event_level3_failed").size(), 1u);
    EXPECT_TRUE(m->failed);
    // Joining decides the name first, then a failure, which puts the challenge number in it;
    // otherwise the continue name is used. The number 2 in the last call leaves no trace in its
    // result.
    EXPECT_EQ(MatrixModeManager::RewardedEventName(false, m->failed, 3), "event_level3_tryagain_rw");
    EXPECT_EQ(MatrixModeManager::RewardedEventName(true, false, 1), "event_joined_rw");
    EXPECT_EQ(MatrixModeManager::RewardedEventName(false, false, 2), "event_continue_rw");

    // A success after the failure overwrites Failed with Finished for the same challenge, which
    // moves the next one from 3 to 4.
    gm->CurrentGameState.SetValue(GameState::GameSuccess);
    EXPECT_EQ(UserPrefs::GetMatrixModeList()[2].Status, S::Finished);
    ASSERT_TRUE(UserPrefs::GetNextMatrixModeLevel().has_value());
    EXPECT_EQ(UserPrefs::GetNextMatrixModeLevel()->LevelNo, 4);
    EXPECT_TRUE(UserPrefs::GetMatrixModeIsOn());   // the next challenge follows

    // Closing the list while the event is on counts as giving up: the flag goes off and one event
    // is sent.
    m->ToggleMatrixModeChallenge(false);
    EXPECT_FALSE(UserPrefs::GetMatrixModeIsOn());
    EXPECT_EQ(EventsNamed("event_giveup").size(), 1u);
}

TEST_F(MatrixModeTest, AChallengeThatCannotBeBuiltSwitchesTheEventOffAndANormalLevelIsPlayed) {
    // The two ways a challenge can fail to build: no unfinished challenge is left, or challenge 2
    // is next but its prefix matches no level.
    struct Case {
        std::vector<S> list;
        const char* prefix;
    };
    const Case cases[] = {
        {{S::Finished, S::Finished, S::Finished, S::Finished, S::Finished}, "Matrix"},
        {{S::Finished, S::NotEntered, S::NotEntered, S::NotEntered, S::NotEntered}, "NoSuchChallenge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        UserPrefs::SetMatrixModeValues(ListOf(c.list));
        UserPrefs::SetMatrixModeOnOff(true);
        Engine::GameObject* go = Engine::GameObject::Create("LevelManager");
        // Inactive while the prefix is set, since the level is built on activation and would
        // otherwise use the default prefix.
        go->SetActive(false);
        LevelManager* lm = go->AddComponent<LevelManager>();
        lm->EventLevelPrefix = c.prefix;
        go->SetActive(true);
        EXPECT_FALSE(UserPrefs::GetMatrixModeIsOn());
        EXPECT_EQ(lm->CurrentMatrixLevelNo, 0);
        ASSERT_NE(lm->CurrentLevelGO.Get(), nullptr);
        // rfind with position 0 can match only at the very start, so this is a test for the prefix
        // "Level", not for the word anywhere in the name.
        EXPECT_EQ(lm->CurrentLevelGO->name().rfind("Level", 0), 0u) << lm->CurrentLevelGO->name();
        Engine::Destroy(go);
        if (lm->CurrentLevelGO.Get()) Engine::Destroy(lm->CurrentLevelGO.Get());
        Frames(1);
    }
}

} // namespace

namespace {

// The next start is the first start plus whole weeks, rounded up past the current time. Three
// weeks and a day gives week 4, and thirty weeks and five seconds gives week 31.
TEST(MatrixRemainingTime, TheNextStartKeepsTheWeeklyRhythmHoweverManyWeeksHavePassed) {
    const double start = 1798891200.0;   // a Saturday noon
    constexpr double week = 7 * 86400.0;
    // Three weeks and a day later: the same weekday and time in the coming week.
    EXPECT_DOUBLE_EQ(RemainingTimePopupUI::NextStart(start, start + 3 * week + 86400), start + 4 * week);
    // Long past ten weeks: no cap, still on the rhythm.
    EXPECT_DOUBLE_EQ(RemainingTimePopupUI::NextStart(start, start + 30 * week + 5), start + 31 * week);
    // A first start still 100 seconds ahead is returned as it is, not moved on by a week.
    EXPECT_DOUBLE_EQ(RemainingTimePopupUI::NextStart(start, start - 100), start);
    // Leftover seconds are cut off, not rounded: 59 of them still leave the text at 15M.
    EXPECT_EQ(RemainingTimePopupUI::TimerText(2 * 86400 + 3 * 3600 + 15 * 60 + 59), "2D 3H 15M");
}

} // namespace

#pragma once
// The Matrix mode event: a dodge challenge of five special levels, open on the
// days start-up computed. The manager lives on the start screen of every game
// scene: the menu button (or the locked one below the event's start level), the
// invitation, the challenge list, joining by the fee or by a rewarded video,
// continuing, the results of a challenge and the prize at the end.
//
// Every join, continue, give-up and prize reloads the game scene; the profile's
// Matrix flag then tells the level manager to build the next challenge instead
// of a normal level. So the manager's own flags live for one scene.
#include <optional>
#include <string>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/View.h"
#include "game/persistence/MatrixMode.h"

/// One row of the challenge list: green when finished, yellow for the next one, gray after it.
class MatrixModeChallengeUI : public GameBehaviour {
public:
    Engine::Ref<Engine::GameObject> Green, Yellow, Gray;
    Engine::Ref<Engine::Label> ChallengeText;
    Engine::Ref<Engine::GameObject> Locked, Unlocked;
    MatrixMode myMode;

    enum class Look { Finished, Next, Later };
    static Look LookOf(const MatrixMode& mm, bool isNext);
    /// "Challenge 3" (the localized word outside English).
    static std::string RowText(const std::string& challengeText, int index);

    void SetMatrixMode(const MatrixMode& mm, int index, const std::string& challengeText, bool isNext);
};

/// What the challenge list's buttons show for the next challenge.
struct MatrixButtons {
    bool join = false, cont = false, rewarded = false, noThanks = true, complete = false;
    bool newlyJoining = false;
    /// The rewarded button's caption: "JOIN" for the first challenge, "CONTINUE" after it (empty: leave it).
    std::string rewardedText, continueText;
    /// The join button's caption: the fee.
    std::string joinText;
};

class MatrixModeManager : public Tolvar::Core::Singleton<MatrixModeManager> {
public:
    // --- the scene's parts ----------------------------------------------------------------
    Engine::Ref<Engine::GameObject> NoThanksButton, EventCompleteGO;
    Engine::Ref<Engine::Label> Text_EventComplete, Text_NextEvent;
    Engine::Ref<Engine::View> View_Weapon;
    std::vector<Engine::Ref<Engine::GameObject>> Weapons;   ///< each named like a weapon
    Engine::Ref<Engine::GameObject> MatrixModeButton, MatrixModeButton_NewStore;
    Engine::Ref<Engine::View> View_LetsGoView;
    Engine::Ref<Engine::View> NotYetPopUp;
    Engine::Ref<Engine::View> View_BonusMoney;
    Engine::Ref<Engine::GameObject> MatrixMode_NotThereYet, MatrixMode_NotThereYet_NewStore;
    Engine::Ref<Engine::Label> Text_MatrixModeStartLevel, Text_MatrixModeStartLevel_NewStore;
    Engine::Ref<Engine::Label> Text_PopUpMessage, Text_PopUpTitle, MatrixModeEventName;
    Engine::Ref<Engine::Label> Text_JoinButtonFee, Text_ContinueButton, Text_ContinueRewardedButton;
    Engine::Ref<Engine::GameObject> JoinButton_Challenge, ContinueButton_Challenge, ContinueRewardedButton_Challenge;
    Engine::Ref<Engine::View> MatrixModeChallenge;
    std::vector<Engine::Ref<MatrixModeChallengeUI>> ChallengeUIs;
    /// The fail screen shown when a challenge is lost (its decline brings the list back).
    Engine::Ref<Engine::View> View_GameOver;

    // --- state ------------------------------------------------------------------------------
    bool isMatrixModeAvailable = false;
    std::optional<MatrixMode> NextMatrixMode;
    std::optional<Engine::DateTime> startingTime;
    std::string message, title;
    int moneyToSpend = 0;
    bool IsMatrixEventFeatureOn = false;
    std::string WeaponUnlocked;
    bool newlyJoining = false, joinedWithRewarded = false, failed = false, isMatrixModeLevelReached = false;
    /// The invitation was shown in this scene: the game flow then skips the quest's welcome.
    bool LetsGoOpened = false;

    /// The prize money when every prize weapon is owned.
    static constexpr int kBonusMoney = 25000;

    // --- rules, without a scene -----------------------------------------------------------------
    /// The one fee the join button shows and the join charges (a negative setting is no fee).
    static int EntranceFee();
    static MatrixButtons PlanButtons(const std::optional<MatrixMode>& next, int64_t money, int fee);
    /// The first prize whose name does not occur in the owned-weapons text (empty: all owned).
    static std::string PrizeWeapon(const std::vector<std::string>& prizes, const std::string& ownedWeapons);
    /// Whether the menu button (true) or the locked one shows; none: leave the locked one as it is.
    struct ButtonsShown { bool menu = false; std::optional<bool> locked; };
    static ButtonsShown MenuButtons(bool featureOn, int startLevel, int levelNo, bool inMatrixRun);

    /// The analytics name of a join or continue through a video.
    static std::string RewardedEventName(bool newlyJoining, bool failed, int matrixLevelNo);

    // --- buttons --------------------------------------------------------------------------------
    void MatrixModeButtonPressed();
    void MatrixModeNotThereYetPressed();
    void LetsGoButtonClicked();
    void JoinMatrixModeWithMoney();
    void EnterMatrixMode();
    void EnterMatrixModeRewarded();
    void TakeWeapon();
    void TakeMoney();
    void ToggleMatrixModeChallenge(bool isShow);
    void Toggle_MatrixModeNotExistPopUp(bool isShow);

    // --- asked by the screens -------------------------------------------------------------------
    void ActivateMatrixModeButton();

    void Init();
    void InitWeapons();
    void CreateMatrixMode();
    void UpdateButtonStatus();
    void Toggle_MatrixMode_LetsGoView();
    void ToggleMatrixModeButton(bool isOn);
    void ToggleMatrixModeNotThereYet(bool isOn);
    void ToggleMatrixModeWeapon(bool isOn);
    void Toggle_BonusMoney(bool isOn);
    void MatrixModeOn();
    void GameStateChanged();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    static bool InMatrixRun();
    static int LevelNo();
    static int MatrixLevelNo();
    void Reload();

    bool reloadAsked_ = false;
    bool subscribed_ = false;
};

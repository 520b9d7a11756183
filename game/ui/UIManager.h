#pragma once
// The screen manager: which screen the player sees around and during a level.
// The start screen (tap to run, settings, the death machine gun offer, the
// market entry), the running HUD (progress, ammunition, dodge timer, reload
// button, shoot assist ring), the success sequence (new skin, weapon, hat or
// bonus money by the level number modulo 5, then the success screen with its
// claims) and the fail screen (no thanks, hostage rewind, protection).
//
// It follows the game state and the player state and is the one place through
// which other parts show or hide these screens. Buttons and views' "hide
// finished" events reach it as messages bound in the scene (OnMessage).
//
// Rewarded flows pay at most once per offer: a tap is ignored while the offer is
// being processed (released 0.5 s after the tap, so a skipped or failed video can
// be tried again), and a paid offer ignores every later tap and every later
// report of a video.
#include <any>
#include <optional>
#include <string>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/View.h"
#include "game/gameplay/level/Screens.h"
#include "game/meta/events/CountdownProtectionUI.h"
#include "game/meta/store/StoreLanding.h"
#include "game/ui/BaseUIManager.h"
#include "game/ui/ClaimWidgets.h"

class UIManager : public BaseUIManager, public IGameScreens, public ILandingExit, public ISecondChanceScreens {
public:
    /// The one screen manager of the loaded scene, or null.
    static UIManager* Instance() { return Tolvar::Core::Singleton<UIManager>::Instance(); }

    // --- Views -------------------------------------------------------------------------------
    Engine::Ref<Engine::View> View_TapToRun;
    Engine::Ref<Engine::View> View_IncrementalIdle;
    Engine::Ref<Engine::View> View_GameHUD;
    Engine::Ref<Engine::View> View_BulletsUI;
    Engine::Ref<Engine::View> View_DragToShoot;
    Engine::Ref<Engine::View> View_GameFinished;
    Engine::Ref<Engine::View> View_GameOver;
    Engine::Ref<Engine::View> View_GameOverHostage;
    Engine::Ref<Engine::View> View_GiftOpen;
    Engine::Ref<Engine::View> View_CharacterNew;
    Engine::Ref<Engine::View> View_NewHat;
    Engine::Ref<Engine::View> View_MoneyEarned;
    Engine::Ref<Engine::View> View_Market;
    Engine::Ref<Engine::View> View_StoreLanding;

    // --- The success screen's claims ---------------------------------------------------------
    Engine::Ref<Engine::GameObject> NormalClaim;
    Engine::Ref<Engine::GameObject> SlidingClaim;
    Engine::Ref<Engine::GameObject> RotatingClaim;
    Engine::Ref<Engine::GameObject> MonopolyClaim;
    Engine::Ref<Engine::GameObject> CardsClaim;
    Engine::Ref<Engine::GameObject> CardsClaimStraight;
    Engine::Ref<Engine::GameObject> Button_GameFinished_Claim;
    Engine::Ref<Engine::GameObject> Button_GameFinished_Claim_Sliding;
    Engine::Ref<Engine::GameObject> Button_GameFinished_Claim_Rotating;
    Engine::Ref<Engine::GameObject> Button_GameFinished_Claim_Monopoly;
    Engine::Ref<Engine::GameObject> Button_GameFinished_Claim_Cards;
    Engine::Ref<Engine::GameObject> Button_GameFinished_Claim_Cards_Straight;
    Engine::Ref<Engine::GameObject> Button_GameFinished_NoThanks;
    Engine::Ref<Engine::GameObject> Button_GameFinished_NextLevel;
    Engine::Ref<Engine::Label> Text_Claimx3;
    Engine::Ref<ClaimRotationUpdater> SlidingClaimUpdater;
    Engine::Ref<ClaimRotationUpdater> RotatingClaimUpdater;
    Engine::Ref<Monopoly> MonopolyBoard;
    Engine::Ref<RewardedCardsUI> RewardedCardsUpdater;
    Engine::Ref<RewardedCardsUI> RewardedCardsUpdaterStraight;

    // --- Start screen ------------------------------------------------------------------------
    Engine::Ref<Engine::GameObject> DeathMachineGun;
    Engine::Ref<Engine::GameObject> DeathMachineGun_NewStore;
    float DeathMachineGun_NewStore2_UIHeight = 0.0f;
    Engine::Ref<Engine::GameObject> dailyLoginButton;
    Engine::Ref<Engine::GameObject> MarketAndSettings;
    // The live events' start-screen buttons (the Matrix event, the daily login, the quest bar).
    Engine::Ref<Engine::GameObject> EventButtons;
    Engine::Ref<Engine::GameObject> MarketAndSettings_NewStore;
    /// The start screen's entry to the market (the layout without the new store).
    Engine::Ref<Engine::GameObject> Button_Market;
    Engine::Ref<Engine::GameObject> settingsBGGO;
    Engine::Ref<Engine::GameObject> butonVibrationGO;
    Engine::Ref<Engine::GameObject> butonSoundGO;
    Engine::Ref<Engine::RectTransform> Incremental;
    Engine::Ref<Engine::RectTransform> TapToRunText;
    Engine::Ref<Engine::RectTransform> StoreButton;
    Engine::Ref<Engine::RectTransform> Menu_NewStore;
    float Incremental_NewUIHeight = 0.0f;
    float TapToRun_NewUIHeight = 0.0f;
    float StoreButton_NewUIHeight = 0.0f;
    float NewStore_BannerOnHeight = 150.0f;

    // --- HUD ---------------------------------------------------------------------------------
    Engine::Ref<Engine::GameObject> GoAmmoReloadButton;
    Engine::Ref<Engine::GameObject> GoAmmoReloadShinyButton;
    Engine::Ref<Engine::GameObject> DodgeTimer;
    Engine::Ref<Engine::Label> Text_DodgeTimer;
    Engine::Ref<Engine::Image> Image_DodgeTimer;
    Engine::Ref<Engine::Label> TextAmmo;
    Engine::Ref<Engine::GameObject> LevelProgressUIGO;
    Engine::Ref<Engine::GameObject> ShootAssistRing;
    Engine::Ref<Engine::GameObject> View_DontKillHostage;

    /// Panels drawn in the darkest colour of the level's colour set, so the screens
    /// match the level they stand over.
    std::vector<Engine::Ref<Engine::Image>> LevelColorPanels;

    // --- Flags and remote values (all read or reset when the scene starts) -------------------
    bool NewStore = false;
    int rate_us_level = 0;
    bool rate_us_prompt = false;
    int new_rewarded_logic = 0;
    int reload_feature = 0;
    bool rewarded_death_machine_gun = false;
    int rewarded3x_modes = 0;
    bool shoot_tutorial_active = false;
    int new_menu = 0;
    bool dodgeTimerIsOn_remote = false;
    int incrementalAmmoRewarded = 0;
    int incrementalDodgeRewarded = 0;
    int incrementalIncomeRewarded = 0;
    bool isIncrementalRewardedWatched = false;
    /// The death machine gun offer is being processed (released 0.5 s after a tap).
    bool dmgClicked = false;
    /// A level-end claim is being processed (released 0.5 s after a tap).
    bool claimed = false;
    /// The bonus money offer has been answered.
    bool moneyEarnedClicked = false;
    bool deactivatedLevelProgress = false;
    /// The settings panel is open.
    bool settingsButonMini = false;
    Engine::RoutineHandle settingsCloseHandle;
    Engine::TweenHandle tweener;

    // Offers already paid: nothing pays twice, whatever the buttons or the ad report.
    bool dmgRewarded = false;
    bool hatRewarded = false;
    /// The new hat offer is being processed (released 0.5 s after a tap).
    bool hatClicked = false;
    bool hostageRewound = false;
    /// The level's money has been paid (plain or multiplied).
    bool levelMoneyPaid = false;
    /// The reload button on screen is an open offer; a watched video closes it.
    bool reloadOfferOpen = false;
    /// A reload video has been asked for and has not answered yet.
    bool reloadRequested = false;

    // --- Accessors ---------------------------------------------------------------------------
    /// The money of the level just won, taken when the run succeeds: the stored
    /// level moves on right after, and with it what CalculateMoneyEarned answers.
    int LevelMoney() const;
    int currentLevelNo() const;
    bool isbannerOn() const;
    bool isStoreLandingActive() const;
    bool isLandingOk() const;
    /// The landing rule for a level and its live settings (isLandingOk uses it).
    static bool IsLandingAllowed(int levelNo, int startLevel, int interval, bool isMatrixMode);

    // --- Plain view toggles ------------------------------------------------------------------
    void Toggle_TapToRun(bool isShow) override { ToggleView(View_TapToRun.Get(), isShow); }
    void Toggle_GameFinished(bool isShow) { ToggleView(View_GameFinished.Get(), isShow); }
    void Toggle_GameOver(bool isShow) { ToggleView(View_GameOver.Get(), isShow); }
    void Toggle_GameOverHostage(bool isShow) { ToggleView(View_GameOverHostage.Get(), isShow); }
    void Toggle_GameHUD(bool isShow) { ToggleView(View_GameHUD.Get(), isShow); }
    void Toggle_GiftOpen(bool isShow) { ToggleView(View_GiftOpen.Get(), isShow); }
    void Toggle_CharacterNew(bool isShow) { ToggleView(View_CharacterNew.Get(), isShow); }
    void Toggle_MoneyEarned(bool isShow) { ToggleView(View_MoneyEarned.Get(), isShow); }
    void Toggle_DragToShoot(bool isShow) override { ToggleView(View_DragToShoot.Get(), isShow); }
    void Toggle_NewHat(bool isShow) { ToggleView(View_NewHat.Get(), isShow); }
    void Toggle_Market(bool isShow) { ToggleView(View_Market.Get(), isShow); }
    void Toggle_View_StoreLanding(bool isShow) { ToggleView(View_StoreLanding.Get(), isShow); }

    // --- Toggles with a rule of their own ----------------------------------------------------
    /// Never on level 1.
    void Toggle_IncrementalIdle(bool isShow);
    void Toggle_UIBullets(bool isShow);
    void Toggle_DontKillHostage(bool isShow) override;
    void Toggle_MatrixModePopUp(bool isShow);
    void Toggle_ShootAssistRing(bool isShow);
    /// "reload_appeared" is sent when the button comes up, not while it stays up.
    void Toggle_AmmoReloadButton(bool isOn) override;
    /// Opens the settings panel (closing itself after 3 real seconds) or closes it.
    void Toggle_SettingsButton(bool miniSettings = false);
    void Toggle_SettingsButtonOff();

    // --- HUD operations ----------------------------------------------------------------------
    void UpdateAmmoCount(int ammo) override;
    void ToggleDodgeTimer(bool isOn, float time = 0.0f) override;
    void DeactivateLevelProgressUI() override;
    /// A copy of the game flow's freeze-feature template under the HUD; null without one.
    Engine::GameObject* CreateFreezeFeature(Enemy* enemy) override;
    void GetMoreAmmo();

    // --- Start screen ------------------------------------------------------------------------
    void DeathMachineGunClicked();
    void OpenMarket();
    void CloseMarket();
    void Sound_Toggled(bool isOn);
    void Vibration_Toggled(bool isOn);

    // --- Fail screen -------------------------------------------------------------------------
    void GameOver_NoThanks();
    void RewindHostage();
    void GotProtection() override;

    // --- Success sequence --------------------------------------------------------------------
    void Create_NewPlayerSkin_EndScene();
    void Event_NewPlayerSkin_Hide_Finished();
    void Create_WeaponUnlock_EndScene();
    void Event_WeaponUnlock_Hide_Finished();
    void Create_HatUnlock_EndScene();
    void Event_HatUnlock_Hide_Finished();
    void NewHat_TakeIt();
    void NewHat_NoThanks();
    void Create_MoneyEarned_EndScene();
    void EarnedMoney_TakeIt();
    void EarnedMoney_NoThanks();
    void Event_MoneyEarned_Hide_Finished();
    void UpdateEarnedText();
    void CallNextLevel(bool isInstant) override;

    // --- Level-end claims --------------------------------------------------------------------
    /// Which claim widget the success screen offers (rewarded3x_modes and the widget levels).
    void SetRewarded3xModes();
    /// The widget this level offers.
    ClaimWidget OfferedClaim() const { return offeredClaim_; }
    /// The level's money times 3 for a watched video.
    void Claimx3();
    /// The level's money times the frozen widget's multiplier for a watched video.
    void Claimx3Sliding();
    void Claimx3Rotating();
    void ClaimCards();
    void ClaimCardsStraight();
    /// The dice roll after the video; the money follows the token's walk.
    void ClaimMonopoly();
    /// The level's money as it is, then the upgrade landing or the next level.
    void Claim_NoThanks();
    /// The success screen's next-level button.
    void NextLevel();

    // --- Subscriptions -----------------------------------------------------------------------
    void GameStateChanged();
    void PlayerStateChanged();

    bool OnMessage(const std::string& name, const std::any& arg) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    /// The delay of the level-end coin animation before the money is paid.
    static constexpr float kCoinAnimationSeconds = 1.7f;
    /// The delay of the coins' last flight, as every claim gives it.
    static constexpr float kCoinDelay = 0.5f;
    static constexpr int kBonusMoney = 5000;
    static constexpr float kGuardRelease = 0.5f;

private:
    bool IsMatrixMode() const;
    void ShowRewarded(std::function<void()> watched, std::function<void()> skipped = {},
                      std::function<void()> failed = {});
    void SetActive(const Engine::Ref<Engine::GameObject>& object, bool active);
    void PayLevelMoney(int amount, std::function<void()> afterPaid);
    void ShowGiftOrFinished(bool giftAfterHalfTransition);
    void TintLevelPanels();

    struct RewardedClaim;
    /// The rewarded claims of the widgets share one flow; `multiplier` freezes the
    /// widget at the tap and gives its multiplier.
    void ClaimWithWidget(const RewardedClaim& claim);
    void PayClaim(int multiplier, const char* widgetEvent);
    void HideClaimButtons();
    bool ClaimBusy() const { return claimed || levelMoneyPaid || claimAdPending_; }

    std::optional<int> levelMoney_;
    ClaimWidget offeredClaim_ = ClaimWidget::Normal;
    /// A claim's video has been asked for and has not answered yet.
    bool claimAdPending_ = false;

    bool subscribedGame_ = false;
    bool subscribedPlayer_ = false;
    bool nextLevelAsked_ = false;
};

#pragma once
// The names and tags of scene objects the bot finds its way by: the screens'
// views and buttons, the crosshair, the player's control points and the parts
// of the enemies' and hostages' ragdolls. The bot reads the scene as a player's
// eyes would, so these are the only ties between it and the scene's layout;
// a test checks every one against the shipped game scene and the templates it
// instantiates, so a renamed object fails there by name instead of leaving the
// bot quietly blind.

namespace Evade::SceneNames {

/// The scene every level is played in (data/scenes/Game.json).
inline constexpr const char* kGameScene = "Game";

// The end screens.
inline constexpr const char* kViewGameFinished = "View_GameFinished";
inline constexpr const char* kViewNewHat = "View_NewHat";
inline constexpr const char* kViewGameOver = "View_GameOver";
inline constexpr const char* kViewGameOverHostage = "View_GameOverHostage";

// The end screens' buttons. The claim buttons all start with the claim's name
// (the multiplied claim carries its multiplier after it).
inline constexpr const char* kButtonTornado = "Button_Tornado";
inline constexpr const char* kButtonNextLevel = "Button_GameFinished_NextLevel";
inline constexpr const char* kButtonClaimPrefix = "Button_GameFinished_Claim";
inline constexpr const char* kButtonFinishedNoThanks = "Button_GameFinished_NoThanks";
inline constexpr const char* kButtonNoThanks = "NoThanks";
inline constexpr const char* kButtonTryAgain = "TryAgain";
/// The gift's free take (no video).
inline constexpr const char* kButtonGiftTake = "Button_Gift_Take";
// The claims whose multiplier moves until the button stops it; their caption
// shows the multiplier under the marker ("CLAIM x5").
inline constexpr const char* kButtonClaimSliding = "Button_GameFinished_Claim_Sliding";
inline constexpr const char* kButtonClaimRotating = "Button_GameFinished_Claim_Rotating";
inline constexpr const char* kButtonClaimCards = "Button_GameFinished_Claim_Cards";
inline constexpr const char* kButtonClaimCardsStraight = "Button_GameFinished_Claim_Cards_Straight";
inline constexpr const char* kButtonStoreWeapons = "WeaponsButton";
inline constexpr const char* kButtonStoreSkins = "SkinsButton";
inline constexpr const char* kButtonStoreHats = "HatsButton";
inline constexpr const char* kViewStoreLanding = "View_StoreLanding";

// The Matrix dodge event: the start screen's button, the invitation, the
// challenge list's join and continue buttons and the prizes at its end.
inline constexpr const char* kButtonMatrixMode = "MatrixModeButton";
inline constexpr const char* kButtonMatrixLetsGo = "Button_LetsGo";
inline constexpr const char* kButtonMatrixJoin = "JoinButton_Challenge";
inline constexpr const char* kButtonMatrixContinue = "ContinueButton_Challenge";
inline constexpr const char* kButtonMatrixRewarded = "ContinueRewardedButton_Challenge";
inline constexpr const char* kButtonMatrixTakeWeapon = "Button_MatrixTakeWeapon";
inline constexpr const char* kButtonMatrixTakeMoney = "Button_MatrixTakeMoney";
inline constexpr const char* kViewMatrixChallenge = "View_MatrixModeChallenge";
inline constexpr const char* kViewMatrixLetsGo = "View_LetsGoView";
// The daily login popup: the day's claim, the reward's take and the close.
inline constexpr const char* kViewDailyLogin = "View_DailyLogin";
inline constexpr const char* kButtonDailyOpenReward = "Button_DailyOpenReward";
inline constexpr const char* kButtonDailyClaim = "Button_DailyClaim";
inline constexpr const char* kButtonDailyClose = "Button_DailyClose";
// The quest's popups: its prize and its info.
inline constexpr const char* kViewQuestPrize = "View_QuestPrize";
inline constexpr const char* kViewQuestInfo = "View_QuestInfo";
inline constexpr const char* kButtonQuestPrizeClose = "Button_QuestPrizeClose";
inline constexpr const char* kButtonQuestInfoClose = "Button_QuestInfoClose";
inline constexpr const char* kViewQuestWelcome = "View_QuestWelcome";
inline constexpr const char* kButtonQuestWelcomeJoin = "Button_QuestWelcomeJoin";
// The market (the layout without the new store): its entry on the start screen and its view.
inline constexpr const char* kButtonMarket = "Button_Market";
inline constexpr const char* kViewMarket = "View_Market";

/// The crosshair's rect: shots go through its anchor.
inline constexpr const char* kCrosshair = "Crossair";

// The tags of the player's draggable control points, one per body part.
inline constexpr const char* kTagHead = "Head";
inline constexpr const char* kTagSpine = "Spine";
inline constexpr const char* kTagRightHand = "RightHand";
inline constexpr const char* kTagLeftHand = "LeftHand";
inline constexpr const char* kTagRightFoot = "RightFoot";
inline constexpr const char* kTagLeftFoot = "LeftFoot";

// The ragdoll parts a shot can meet.
inline constexpr const char* kTagRagdollEnemy = "RagdollEnemy";
inline constexpr const char* kTagRagdollHostage = "RagdollHostage";
/// The part of an enemy a headshot meets (its name contains this).
inline constexpr const char* kHeadPart = "Head";

} // namespace Evade::SceneNames

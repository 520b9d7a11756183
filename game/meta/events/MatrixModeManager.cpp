/*
 * Runs a chain of challenge levels beside the normal game, keeping progress in UserPrefs and
 * redrawing the scene's widgets from it. Start reads the settings, picks the prize weapon, fills
 * the rows and may open the invitation. Button presses arrive by name through OnMessage; joining,
 * continuing, giving up and taking a prize end in Reload, so whatever the next scene needs has to
 * be in UserPrefs before that. GameStateChanged records a win or loss and opens the view that
 * follows. PlanButtons and MenuButtons decide what is visible, and UpdateButtonStatus and
 * ActivateMatrixModeButton apply it.
 */
#include "game/meta/events/MatrixModeManager.h"

#include <string>

#include "core/util/Enumeration.h"
#include "core/util/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/GameTypes.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/persistence/DateText.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/LocalizationController.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(MatrixModeChallengeUI, "MatrixModeChallengeUI",
    field(&MatrixModeChallengeUI::Green, "Green"),
    field(&MatrixModeChallengeUI::Yellow, "Yellow"),
    field(&MatrixModeChallengeUI::Gray, "Gray"),
    field(&MatrixModeChallengeUI::ChallengeText, "ChallengeText"),
    field(&MatrixModeChallengeUI::Locked, "Locked"),
    field(&MatrixModeChallengeUI::Unlocked, "Unlocked"))

EVADE_REGISTER_COMPONENT(MatrixModeManager, "MatrixModeManager",
    field(&MatrixModeManager::NoThanksButton, "NoThanksButton"),
    field(&MatrixModeManager::EventCompleteGO, "EventCompleteGO"),
    field(&MatrixModeManager::Text_EventComplete, "Text_EventComplete"),
    field(&MatrixModeManager::Text_NextEvent, "Text_NextEvent"),
    field(&MatrixModeManager::View_Weapon, "View_Weapon"),
    field(&MatrixModeManager::Weapons, "Weapons"),
    field(&MatrixModeManager::MatrixModeButton, "MatrixModeButton"),
    field(&MatrixModeManager::MatrixModeButton_NewStore, "MatrixModeButton_NewStore"),
    field(&MatrixModeManager::View_LetsGoView, "View_LetsGoView"),
    field(&MatrixModeManager::NotYetPopUp, "NotYetPopUp"),
    field(&MatrixModeManager::View_BonusMoney, "View_BonusMoney"),
    field(&MatrixModeManager::MatrixMode_NotThereYet, "MatrixMode_NotThereYet"),
    field(&MatrixModeManager::MatrixMode_NotThereYet_NewStore, "MatrixMode_NotThereYet_NewStore"),
    field(&MatrixModeManager::Text_MatrixModeStartLevel, "Text_MatrixModeStartLevel"),
    field(&MatrixModeManager::Text_MatrixModeStartLevel_NewStore, "Text_MatrixModeStartLevel_NewStore"),
    field(&MatrixModeManager::Text_PopUpMessage, "Text_PopUpMessage"),
    field(&MatrixModeManager::Text_PopUpTitle, "Text_PopUpTitle"),
    field(&MatrixModeManager::MatrixModeEventName, "MatrixModeEventName"),
    field(&MatrixModeManager::Text_JoinButtonFee, "Text_JoinButtonFee"),
    field(&MatrixModeManager::Text_ContinueButton, "Text_ContinueButton"),
    field(&MatrixModeManager::Text_ContinueRewardedButton, "Text_ContinueRewardedButton"),
    field(&MatrixModeManager::JoinButton_Challenge, "JoinButton_Challenge"),
    field(&MatrixModeManager::ContinueButton_Challenge, "ContinueButton_Challenge"),
    field(&MatrixModeManager::ContinueRewardedButton_Challenge, "ContinueRewardedButton_Challenge"),
    field(&MatrixModeManager::MatrixModeChallenge, "MatrixModeChallenge"),
    field(&MatrixModeManager::ChallengeUIs, "ChallengeUIs"),
    field(&MatrixModeManager::View_GameOver, "View_GameOver"))

namespace {

// An empty reference is skipped here and in the two helpers below, so callers pass parts the scene
// may not have without checking them first.
void SetActive(const Engine::Ref<Engine::GameObject>& ref, bool on) {
    if (Engine::GameObject* go = ref.Get()) go->SetActive(on);
}

void SetText(const Engine::Ref<Engine::Label>& ref, const std::string& text) {
    if (Engine::Label* l = ref.Get()) l->text = text;
}

void ToggleView(const Engine::Ref<Engine::View>& ref, bool show) {
    if (Engine::View* v = ref.Get()) v->Toggle(show);
}

} // namespace

// --- one row of the list ---------------------------------------------------------------------------

MatrixModeChallengeUI::Look MatrixModeChallengeUI::LookOf(const MatrixMode& mm, bool isNext) {
    // Status is tested before isNext, so a finished row stays green even when the caller marks it
    // as the next one.
    if (mm.Status == MatrixModeStatus::Finished) return Look::Finished;
    return isNext ? Look::Next : Look::Later;
}

// The index counts from 0 and the caption from 1, so index 2 ends in "3". Outside English
// challengeText is ignored, because that label comes from the remote settings as one fixed string.
std::string MatrixModeChallengeUI::RowText(const std::string& challengeText, int index) {
    const std::string word =
        LocalizationController::IsCurrentLanguageEnglish() ? challengeText : LocalizationController::CHALLENGE();
    return word + " " + std::to_string(index + 1);
}

// Each part is switched explicitly, off as well as on, because the same row is redrawn after every
// result. Exactly one of the three colours is on, and the next challenge still counts as locked:
// only a finished one shows Unlocked.
void MatrixModeChallengeUI::SetMatrixMode(const MatrixMode& mm, int index, const std::string& challengeText,
                                          bool isNext) {
    myMode = mm;
    SetText(ChallengeText, RowText(challengeText, index));
    const Look look = LookOf(mm, isNext);
    SetActive(Unlocked, look == Look::Finished);
    SetActive(Green, look == Look::Finished);
    SetActive(Locked, look != Look::Finished);
    SetActive(Yellow, look == Look::Next);
    SetActive(Gray, look == Look::Later);
}

// --- rules ----------------------------------------------------------------------------------------------

int MatrixModeManager::EntranceFee() {
    // The button and the charge read the same value: the button cannot promise a
    // join for 1000 that then costs nothing, or the other way round.
    const int fee = UserPrefs::GetRemoteInt(Remote::matrix_event_entrance_fee, 1000);
    // A setting of -500 becomes 0, so the button reads "0", any player with no money passes the
    // fee test in PlanButtons, and DecreaseMoney is never handed a negative sum.
    return fee < 0 ? 0 : fee;
}

// Chooses from the status first and the level number second. A challenge already tried can only be
// resumed by video, a fresh first one is joined by fee or video, and a fresh later one gets the
// plain continue button. The result is only a plan: UpdateButtonStatus puts it on the screen.
MatrixButtons MatrixModeManager::PlanButtons(const std::optional<MatrixMode>& next, int64_t money, int fee) {
    MatrixButtons b;
    // No next challenge means the event is done: the join, continue and rewarded buttons stay off
    // and the completion notice takes their place.
    if (!next) {
        b.noThanks = false;
        b.complete = true;
        return b;
    }
    // Init writes Entered as soon as a challenge's scene loads, so an attempt left halfway is
    // treated here like a lost one. For the first challenge no caption is set in this branch, and
    // the button keeps the text it has.
    if (next->Status == MatrixModeStatus::Entered || next->Status == MatrixModeStatus::Failed) {
        b.rewarded = true;
    } else if (next->LevelNo <= 1) {
        b.newlyJoining = true;
        // Money equal to the fee is enough. With a fee of 1000, a player holding 999 gets the
        // video button captioned as a join, and one holding 1000 gets the join button showing
        // "1000".
        if (money < fee) {
            b.rewarded = true;
            b.rewardedText = LocalizationController::JOIN();
        } else {
            b.join = true;
            b.joinText = std::to_string(fee);
        }
    } else {
        b.cont = true;
    }
    // From the second challenge on both captions speak of continuing, whichever of the two buttons
    // the branches above made visible.
    if (next->LevelNo >= 2) {
        b.newlyJoining = false;
        b.continueText = b.rewardedText = LocalizationController::CONTINUE();
    }
    return b;
}

std::string MatrixModeManager::PrizeWeapon(const std::vector<std::string>& prizes, const std::string& ownedWeapons) {
    // Kept as the event has always counted: a prize whose name occurs anywhere in the
    // owned list is owned ("Revolver" in "Revolver2"). The prizes are a short list made
    // for the event, and counting by substring can only skip a prize, never give one twice.
    for (const std::string& name : prizes)
        if (!name.empty() && ownedWeapons.find(name) == std::string::npos) return name;
    // Also the result for an empty prize list. GameStateChanged reads the empty name as the sign
    // to offer the bonus money instead of a weapon.
    return {};
}

// Works out the menu button and the locked button together, so that they are never both on. With
// the feature off, both end up hidden.
MatrixModeManager::ButtonsShown MatrixModeManager::MenuButtons(bool featureOn, int startLevel, int levelNo,
                                                               bool inMatrixRun) {
    ButtonsShown shown;
    if (featureOn) {
        // A start level below 0 means there is no level gate. The locked button is then left
        // unset, which tells the caller not to touch it.
        if (startLevel < 0) {
            shown.menu = true;
        } else {
            // Reaching the start level is enough: with a start level of 5, level 4 shows the
            // locked button and level 5 the menu button.
            const bool locked = levelNo < startLevel;
            shown.menu = !locked;
            shown.locked = locked;
        }
    } else {
        shown.locked = false;
    }
    // This comes last because a running challenge overrides everything decided above and hides
    // both buttons.
    if (inMatrixRun) {
        shown.menu = false;
        shown.locked = false;
    }
    return shown;
}

// A join is tested before a loss, so it wins if both flags are set. After losing the third
// challenge the name is "event_level3_tryagain_rw". Init clears the failed flag, so a retry made
// after the scene was loaded again is reported as a plain continue.
std::string MatrixModeManager::RewardedEventName(bool newlyJoining, bool failed, int matrixLevelNo) {
    if (newlyJoining) return "event_joined_rw";
    if (failed) return "event_level" + std::to_string(matrixLevelNo) + "_tryagain_rw";
    return "event_continue_rw";
}

// --- life ------------------------------------------------------------------------------------------------

bool MatrixModeManager::InMatrixRun() {
    const GameManager* gm = GameManager::Instance();
    // Without a GameManager the scene counts as a normal one.
    return gm && gm->IsMatrixModeOn;
}

int MatrixModeManager::LevelNo() { return LevelManager::LevelNoOfThisRun(); }

// Returns 0 when there is no LevelManager. Init relies on that and writes a status only for
// numbers above 0.
int MatrixModeManager::MatrixLevelNo() {
    const LevelManager* lm = LevelManager::Instance();
    return lm ? lm->CurrentMatrixLevelNo : 0;
}

// The order of calls matters. Init sets the feature, level and availability flags that the
// invitation tests at the end, and it may change a challenge's status, which the later reads of
// the profile have to see. NextMatrixMode must also be filled before the invitation is decided.
void MatrixModeManager::Start() {
    // At Start, not Awake: in the first scene of a launch start-up writes the event's
    // calendar and its five challenges as the scene wakes.
    Init();
    InitWeapons();
    NextMatrixMode = UserPrefs::GetNextMatrixModeLevel();
    CreateMatrixMode();
    Toggle_MatrixMode_LetsGoView();
}

void MatrixModeManager::OnEnable() {
    // The flag prevents a second registration when the component is enabled again. If there is no
    // GameManager yet it stays false, so a later enable tries once more.
    if (GameManager* gm = GameManager::Instance(); gm && !subscribed_) {
        gm->CurrentGameState.OnValueChange.Subscribe([this] { GameStateChanged(); }, this);
        subscribed_ = true;
    }
}

// The handler holds a plain pointer to this object, so it has to be removed before the object
// goes. The subscription is found again by the same pointer that was passed when subscribing.
void MatrixModeManager::OnDisable() {
    if (!subscribed_) return;
    subscribed_ = false;
    if (GameManager* gm = GameManager::Instance()) gm->CurrentGameState.OnValueChange.Unsubscribe(this);
}

void MatrixModeManager::Init() {
    IsMatrixEventFeatureOn = UserPrefs::GetRemoteBool(Remote::matrix_event_feature, true);
    const int startLevel = UserPrefs::GetRemoteInt(Remote::matrix_event_start_level, 1);
    isMatrixModeLevelReached = UserPrefs::GetLevelNo() >= startLevel;
    const std::string levelText = LocalizationController::LEVEL() + " " + std::to_string(startLevel);
    SetText(Text_MatrixModeStartLevel, levelText);
    SetText(Text_MatrixModeStartLevel_NewStore, levelText);
    ActivateMatrixModeButton();
    // Marks the challenge as Entered the moment its scene loads, not when it ends. A player who
    // quits halfway therefore finds it Entered next time, and PlanButtons offers the video.
    if (InMatrixRun() && MatrixLevelNo() > 0) UserPrefs::SetMatrixModeStatus(MatrixLevelNo(), MatrixModeStatus::Entered);
    isMatrixModeAvailable = UserPrefs::GetMatrixModeAvailability();
    // Only a closed event has an opening to wait for. While it is open, startingTime is not
    // touched.
    if (!isMatrixModeAvailable) startingTime = DateText::Parse(UserPrefs::GetMatrixModeStartDate());
    message = UserPrefs::GetRemoteString(Remote::matrix_event_not_currently_exist,
                                         "You should wait a little longer for the event :)");
    title = UserPrefs::GetRemoteString(Remote::matrix_event_name, "Dodge Event!");
    SetText(Text_PopUpMessage, message);
    SetText(Text_PopUpTitle, title);
    failed = false;
}

// Fixes the prize for this scene: the win branch and TakeWeapon both read WeaponUnlocked later.
// The first pass collects the names and the second shows the chosen model alone. When everything
// is owned the name is empty and all models are hidden. Empty references are skipped in both
// passes.
void MatrixModeManager::InitWeapons() {
    std::vector<std::string> names;
    for (const auto& ref : Weapons)
        if (const Engine::GameObject* go = ref.Get()) names.push_back(go->name());
    WeaponUnlocked = PrizeWeapon(names, UserPrefs::Get_Inventory_Weapons());
    for (const auto& ref : Weapons)
        if (Engine::GameObject* go = ref.Get()) go->SetActive(!WeaponUnlocked.empty() && go->name() == WeaponUnlocked);
}

// Reads the feature setting and the level itself instead of using the flags Init stored, so a
// screen can call it at any time and get the current state.
void MatrixModeManager::ActivateMatrixModeButton() {
    const bool featureOn = UserPrefs::GetRemoteBool(Remote::matrix_event_feature, true);
    // The fallback of -1 means no gate, so without a configured start level the menu button is
    // shown at every level.
    const ButtonsShown shown = MenuButtons(featureOn, UserPrefs::GetRemoteInt(Remote::matrix_event_start_level, -1),
                                           UserPrefs::GetLevelNo(), InMatrixRun());
    ToggleMatrixModeButton(shown.menu);
    if (shown.locked) ToggleMatrixModeNotThereYet(*shown.locked);
}

void MatrixModeManager::CreateMatrixMode() {
    const std::string label = UserPrefs::GetRemoteString(Remote::matrix_event_challenge_name, "Challenge");
    SetText(MatrixModeEventName, UserPrefs::GetRemoteString(Remote::matrix_event_name, "Dodge Event!"));
    const std::vector<MatrixMode> list = UserPrefs::GetMatrixModeList();
    const std::optional<MatrixMode> next = UserPrefs::GetNextMatrixModeLevel();
    // Stops at the end of the shorter list. Five rows show at most five challenges, and a row
    // without a challenge keeps the look it had.
    for (size_t i = 0; i < list.size() && i < ChallengeUIs.size(); ++i) {
        MatrixModeChallengeUI* row = ChallengeUIs[i].Get();
        if (!row) continue;
        // The next challenge is matched by its LevelNo, not by its place in the list. The status
        // test keeps a finished challenge from being marked.
        const bool isNext = next && next->LevelNo == list[i].LevelNo && list[i].Status != MatrixModeStatus::Finished;
        row->SetMatrixMode(list[i], static_cast<int>(i), label, isNext);
    }
    UpdateButtonStatus();
}

// Reads the next challenge and the money from the profile each time, so it must run after a status
// has been written, as GameStateChanged does.
void MatrixModeManager::UpdateButtonStatus() {
    const std::optional<MatrixMode> next = UserPrefs::GetNextMatrixModeLevel();
    const MatrixButtons b = PlanButtons(next, UserPrefs::GetMoney(), EntranceFee());
    SetActive(ContinueButton_Challenge, b.cont);
    SetActive(ContinueRewardedButton_Challenge, b.rewarded);
    SetActive(JoinButton_Challenge, b.join);
    SetActive(EventCompleteGO, b.complete);
    // The button is only ever switched off here, when the event is complete. Otherwise it keeps
    // the state it has in the scene.
    if (b.complete) SetActive(NoThanksButton, false);
    // Kept for later presses: EnterMatrixMode and the video callback use it to tell a first join
    // from a continue when they report.
    newlyJoining = b.newlyJoining;
    if (!b.joinText.empty()) SetText(Text_JoinButtonFee, b.joinText);
    if (!b.rewardedText.empty()) SetText(Text_ContinueRewardedButton, b.rewardedText);
    if (!b.continueText.empty()) SetText(Text_ContinueButton, b.continueText);
}

void MatrixModeManager::Toggle_MatrixMode_LetsGoView() {
    const GameManager* gm = GameManager::Instance();
    // Despite its name this needs a GameManager with both flags false: neither the very first open
    // nor a scene after a level has been played.
    const bool laterScene = gm && !gm->IsFirstOpen && !gm->IsPlayedOnce;
    if (!IsMatrixEventFeatureOn || !isMatrixModeAvailable || !laterScene || !NextMatrixMode ||
        !isMatrixModeLevelReached || InMatrixRun())
        return;
    ToggleView(View_LetsGoView, true);
    // Must be set during Start, because QuestEventManager reads it only once, in its first Update,
    // to decide whether its own popup may open.
    LetsGoOpened = true;
}

void MatrixModeManager::ToggleMatrixModeButton(bool isOn) {
    SetActive(MatrixModeButton, isOn);
    SetActive(MatrixModeButton_NewStore, isOn);
}

void MatrixModeManager::ToggleMatrixModeNotThereYet(bool isOn) {
    SetActive(MatrixMode_NotThereYet, isOn);
    SetActive(MatrixMode_NotThereYet_NewStore, isOn);
}

void MatrixModeManager::ToggleMatrixModeWeapon(bool isOn) { ToggleView(View_Weapon, isOn); }
void MatrixModeManager::Toggle_BonusMoney(bool isOn) { ToggleView(View_BonusMoney, isOn); }

// --- the menu ---------------------------------------------------------------------------------------------

void MatrixModeManager::MatrixModeButtonPressed() {
    Quillon::Event("event_icon_clicked", LevelNo());
    // Asked again at each press, since the event may have opened or closed while the start screen
    // was showing.
    isMatrixModeAvailable = UserPrefs::GetMatrixModeAvailability();
    if (isMatrixModeAvailable) ToggleMatrixModeChallenge(true);
    else Toggle_MatrixModeNotExistPopUp(true);
}

void MatrixModeManager::MatrixModeNotThereYetPressed() { Quillon::Event("locked_matrix_event_clicked", LevelNo()); }

void MatrixModeManager::LetsGoButtonClicked() {
    if (Engine::View* v = View_LetsGoView.Get()) v->Hide(true);
    ToggleMatrixModeChallenge(true);
}

void MatrixModeManager::Toggle_MatrixModeNotExistPopUp(bool isShow) { ToggleView(NotYetPopUp, isShow); }

void MatrixModeManager::ToggleMatrixModeChallenge(bool isShow) {
    // With the feature off, closing is ignored as well as opening, so no give-up can be recorded.
    if (!IsMatrixEventFeatureOn) return;
    if (isShow) {
        CreateMatrixMode();   // the rows and buttons as the profile has them now
        ToggleView(MatrixModeChallenge, true);
        return;
    }
    if (!InMatrixRun()) {
        ToggleView(MatrixModeChallenge, false);
        return;
    }
    // Closing the list during a challenge gives the event up for now: the next load is a normal level.
    Quillon::Event("event_giveup", MatrixLevelNo());
    // The flag has to be cleared before the reload, because the next scene is built from it. The
    // challenge's status is left alone, so its place in the list is kept.
    UserPrefs::SetMatrixModeOnOff(false);
    Reload();
}

// --- joining and continuing -------------------------------------------------------------------------

void MatrixModeManager::JoinMatrixModeWithMoney() {
    const int fee = EntranceFee();
    moneyToSpend = fee;
    // The money can be short even though the button was shown, as the balance may have changed
    // since it was drawn. The player is then offered the video, whose callback reports the join
    // under its own name, so "event_joined" is sent only for a paid fee.
    if (!UserPrefs::DecreaseMoney(fee)) {
        EnterMatrixModeRewarded();
        return;
    }
    Quillon::Event("event_joined", LevelNo());
    MatrixModeOn();
}

void MatrixModeManager::EnterMatrixMode() {
    if (!newlyJoining) Quillon::Event("event_continue", LevelNo());
    MatrixModeOn();
}

void MatrixModeManager::EnterMatrixModeRewarded() {
    // Without an ad manager the press does nothing: nothing is reported and no challenge starts.
    if (!ADManager::Exists()) return;
    Engine::Ref<MatrixModeManager> self(this);
    ADManager::Instance()->ShowRewardAds([self] {
        MatrixModeManager* m = self.Get();
        if (!m) return;   // the scene went while the video played: nothing joins a scene that is gone
        Quillon::Event(RewardedEventName(m->newlyJoining, m->failed, MatrixLevelNo()), LevelNo());
        m->joinedWithRewarded = true;
        m->MatrixModeOn();
    });
}

void MatrixModeManager::MatrixModeOn() {
    // This saved flag is what carries the decision over the reload, so it is written first.
    UserPrefs::SetMatrixModeOnOff(true);
    Reload();
}

void MatrixModeManager::Reload() {
    if (reloadAsked_) return;   // one reload, however many taps
    // The flag is not cleared again, because the restarted scene brings its own manager.
    reloadAsked_ = true;
    if (LevelManager* lm = LevelManager::Instance()) lm->RestartOnlyScene();
}

// --- results -------------------------------------------------------------------------------------------

void MatrixModeManager::GameStateChanged() {
    const GameManager* gm = GameManager::Instance();
    // Normal levels end in the same game states, so anything outside a challenge is ignored.
    if (!gm || !gm->IsMatrixModeOn) return;
    const int n = MatrixLevelNo();
    switch (gm->GetGameState()) {
    case GameState::GameFailed:
        Quillon::Event("event_level" + std::to_string(n) + "_failed", LevelNo());
        failed = true;
        // The status must be saved before UpdateButtonStatus, which reads it back: Failed is what
        // turns the offer into the video button.
        UserPrefs::SetMatrixModeStatus(n, MatrixModeStatus::Failed);
        UpdateButtonStatus();
        ToggleView(View_GameOver, true);
        break;
    case GameState::GameSuccess: {
        Quillon::Event("event_level" + std::to_string(n) + "_succeed", LevelNo());
        UserPrefs::SetMatrixModeStatus(n, MatrixModeStatus::Finished);
        CreateMatrixMode();
        SetText(Text_ContinueButton, LocalizationController::CONTINUE());
        // The views open a second later, when the scene may already be gone, so the callbacks hold
        // a reference they can test and not a plain pointer.
        Engine::Ref<MatrixModeManager> self(this);
        // Read after Finished was saved, so an empty result means that this win completed the last
        // open challenge.
        if (UserPrefs::GetNextMatrixModeLevel()) {
            CallMethod([self] { if (MatrixModeManager* m = self.Get()) m->ToggleMatrixModeChallenge(true); }, 1.0f);
        } else {
            // Cleared at once, not when the prize is taken, so a player who quits before claiming
            // comes back to a normal level.
            UserPrefs::SetMatrixModeOnOff(false);
            CallMethod(
                [self] {
                    MatrixModeManager* m = self.Get();
                    if (!m) return;
                    // The choice was made by InitWeapons when the scene started: a weapon if one
                    // was still missing, otherwise the bonus money.
                    if (!m->WeaponUnlocked.empty()) m->ToggleMatrixModeWeapon(true);
                    else m->Toggle_BonusMoney(true);
                },
                1.0f);
        }
        break;
    }
    default: break;
    }
}

// --- prizes ------------------------------------------------------------------------------------------------

void MatrixModeManager::TakeWeapon() {
    Quillon::Event(joinedWithRewarded ? "event_claim3x_rw" : "event_claim", MatrixLevelNo());
    // The prize is known only by the name of its scene object, which has to match a PlayerGunType
    // name. The weapon is added and also put in hand. As it is then in the inventory text,
    // InitWeapons picks another prize in the next scene. A name that does not match gives nothing,
    // but the scene reloads all the same.
    if (const auto type = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(WeaponUnlocked)) {
        UserPrefs::AddTo_Inventory_Weapon(*type);
        UserPrefs::SetCurrentWeapon(*type);
        Log::Info(this, "Matrix event prize taken: " + WeaponUnlocked);
    } else if (!WeaponUnlocked.empty()) {
        Log::Warning(this, "The Matrix event's prize \"" + WeaponUnlocked + "\" is no weapon: nothing is given");
    }
    Reload();
}

void MatrixModeManager::TakeMoney() {
    Quillon::Event(joinedWithRewarded ? "event_claim3x_rw" : "event_claim", MatrixLevelNo());
    // Paid straight into the profile and not through PayEventMoney, as the scene is reloaded right
    // after.
    UserPrefs::IncrementMoney(kBonusMoney);
    Reload();
}

bool MatrixModeManager::OnMessage(const std::string& name, const std::any& arg) {
    using Call = void (MatrixModeManager::*)();
    // Senders know these methods only by the strings, so renaming a method must leave its string
    // alone. The table is built once and shared by all calls.
    static const std::pair<const char*, Call> plain[] = {
        {"MatrixModeButtonPressed", &MatrixModeManager::MatrixModeButtonPressed},
        {"MatrixModeNotThereYetPressed", &MatrixModeManager::MatrixModeNotThereYetPressed},
        {"LetsGoButtonClicked", &MatrixModeManager::LetsGoButtonClicked},
        {"JoinMatrixModeWithMoney", &MatrixModeManager::JoinMatrixModeWithMoney},
        {"EnterMatrixMode", &MatrixModeManager::EnterMatrixMode},
        {"EnterMatrixModeRewarded", &MatrixModeManager::EnterMatrixModeRewarded},
        {"TakeWeapon", &MatrixModeManager::TakeWeapon},
        {"TakeMoney", &MatrixModeManager::TakeMoney},
    };
    for (const auto& [n, call] : plain)
        if (name == n) {
            (this->*call)();
            return true;
        }
    if (name == "HideLetsGoView") {
        if (Engine::View* v = View_LetsGoView.Get()) v->Hide();
        return true;
    }
    // The pointer form of any_cast gives null instead of throwing when the argument is missing or
    // is no bool. Both cases count as false, which for the challenge list means closing it, and
    // during a challenge that gives the event up.
    const bool* flag = std::any_cast<bool>(&arg);
    if (name == "ToggleMatrixModeChallenge") {
        ToggleMatrixModeChallenge(flag && *flag);
        return true;
    }
    if (name == "Toggle_MatrixModeNotExistPopUp") {
        Toggle_MatrixModeNotExistPopUp(flag && *flag);
        return true;
    }
    return false;
}

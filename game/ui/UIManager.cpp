/*
 * Turns changes of game and player state into screens, and button messages into rewards.
 * GameStateChanged runs the start, success and fail screens; after a win the level number picks a
 * skin, gift, hat or bonus money offer, and each path ends at the claim screen. There one claim
 * pays through PayLevelMoney, and the way to the next level opens. Videos go through ShowRewarded:
 * short-lived flags stop double taps, while lasting ones such as levelMoneyPaid stop a second
 * payment. Start must read the remote values before it arranges the screens.
 */
#include "game/ui/UIManager.h"

#include "game/meta/events/MatrixModeManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>

#include "core/util/Enumeration.h"
#include "core/util/Log.h"
#include "engine/platform/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Selectable.h"
#include "game/Globals.h"
#include "game/cosmetics/Hat.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/enemies/Hostage.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/CamManager.h"
#include "game/gameplay/enemies/Target.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerShooter.h"
#include "game/services/AudioController.h"
#include "game/ui/EnemyFreezeFeatureUI.h"
#include "game/ui/FeedbackWidgets.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/Quillon.h"
#include "game/meta/store/StoreManager.h"
#include "game/ui/GiftUnlock.h"
#include "game/ui/MoneyCounters.h"
#include "game/ui/NoThanksUI.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

// The strings are the keys used for binding and need not match the member: MonopolyBoard goes by
// "Monopoly". Renaming a member must leave its string alone.
EVADE_REGISTER_COMPONENT(UIManager, "UIManager",
    field(&UIManager::View_TapToRun, "View_TapToRun"),
    field(&UIManager::View_IncrementalIdle, "View_IncrementalIdle"),
    field(&UIManager::View_GameHUD, "View_GameHUD"),
    field(&UIManager::View_BulletsUI, "View_BulletsUI"),
    field(&UIManager::View_DragToShoot, "View_DragToShoot"),
    field(&UIManager::View_GameFinished, "View_GameFinished"),
    field(&UIManager::View_GameOver, "View_GameOver"),
    field(&UIManager::View_GameOverHostage, "View_GameOverHostage"),
    field(&UIManager::View_GiftOpen, "View_GiftOpen"),
    field(&UIManager::View_CharacterNew, "View_CharacterNew"),
    field(&UIManager::View_NewHat, "View_NewHat"),
    field(&UIManager::View_MoneyEarned, "View_MoneyEarned"),
    field(&UIManager::View_Market, "View_Market"),
    field(&UIManager::View_StoreLanding, "View_StoreLanding"),
    field(&UIManager::NormalClaim, "NormalClaim"),
    field(&UIManager::SlidingClaim, "SlidingClaim"),
    field(&UIManager::RotatingClaim, "RotatingClaim"),
    field(&UIManager::MonopolyClaim, "MonopolyClaim"),
    field(&UIManager::CardsClaim, "CardsClaim"),
    field(&UIManager::CardsClaimStraight, "CardsClaimStraight"),
    field(&UIManager::Button_GameFinished_Claim, "Button_GameFinished_Claim"),
    field(&UIManager::Button_GameFinished_Claim_Sliding, "Button_GameFinished_Claim_Sliding"),
    field(&UIManager::Button_GameFinished_Claim_Rotating, "Button_GameFinished_Claim_Rotating"),
    field(&UIManager::Button_GameFinished_Claim_Monopoly, "Button_GameFinished_Claim_Monopoly"),
    field(&UIManager::Button_GameFinished_Claim_Cards, "Button_GameFinished_Claim_Cards"),
    field(&UIManager::Button_GameFinished_Claim_Cards_Straight, "Button_GameFinished_Claim_Cards_Straight"),
    field(&UIManager::Button_GameFinished_NoThanks, "Button_GameFinished_NoThanks"),
    field(&UIManager::Button_GameFinished_NextLevel, "Button_GameFinished_NextLevel"),
    field(&UIManager::Text_Claimx3, "Text_Claimx3"),
    field(&UIManager::SlidingClaimUpdater, "SlidingClaimUpdater"),
    field(&UIManager::RotatingClaimUpdater, "RotatingClaimUpdater"),
    field(&UIManager::MonopolyBoard, "Monopoly"),
    field(&UIManager::RewardedCardsUpdater, "RewardedCardsUpdater"),
    field(&UIManager::RewardedCardsUpdaterStraight, "RewardedCardsUpdaterStraight"),
    field(&UIManager::DeathMachineGun, "DeathMachineGun"),
    field(&UIManager::DeathMachineGun_NewStore, "DeathMachineGun_NewStore"),
    field(&UIManager::DeathMachineGun_NewStore2_UIHeight, "DeathMachineGun_NewStore2_UIHeight"),
    field(&UIManager::dailyLoginButton, "dailyLoginButton"),
    field(&UIManager::MarketAndSettings, "MarketAndSettings"),
    field(&UIManager::EventButtons, "EventButtons"),
    field(&UIManager::MarketAndSettings_NewStore, "MarketAndSettings_NewStore"),
    field(&UIManager::Button_Market, "Button_Market"),
    field(&UIManager::settingsBGGO, "settingsBGGO"),
    field(&UIManager::butonVibrationGO, "butonVibrationGO"),
    field(&UIManager::butonSoundGO, "butonSoundGO"),
    field(&UIManager::Incremental, "Incremental"),
    field(&UIManager::TapToRunText, "TapToRunText"),
    field(&UIManager::StoreButton, "StoreButton"),
    field(&UIManager::Menu_NewStore, "Menu_NewStore"),
    field(&UIManager::Incremental_NewUIHeight, "Incremental_NewUIHeight"),
    field(&UIManager::TapToRun_NewUIHeight, "TapToRun_NewUIHeight"),
    field(&UIManager::StoreButton_NewUIHeight, "StoreButton_NewUIHeight"),
    field(&UIManager::NewStore_BannerOnHeight, "NewStore_BannerOnHeight"),
    field(&UIManager::GoAmmoReloadButton, "GoAmmoReloadButton"),
    field(&UIManager::GoAmmoReloadShinyButton, "GoAmmoReloadShinyButton"),
    field(&UIManager::DodgeTimer, "DodgeTimer"),
    field(&UIManager::Text_DodgeTimer, "Text_DodgeTimer"),
    field(&UIManager::Image_DodgeTimer, "Image_DodgeTimer"),
    field(&UIManager::TextAmmo, "TextAmmo"),
    field(&UIManager::LevelProgressUIGO, "LevelProgressUIGO"),
    field(&UIManager::ShootAssistRing, "ShootAssistRing"),
    field(&UIManager::View_DontKillHostage, "View_DontKillHostage"),
    field(&UIManager::settingsButonMini, "settingsButonMini"),
    field(&UIManager::LevelColorPanels, "LevelColorPanels"))

namespace {

/// Three times the level's money, held to the 32-bit range: the money comes from
/// remote factors and may already stand at the limit.
int Tripled(int money) { return Claims::MultipliedMoney(money, 3); }

/// A money label's text: "+1700".
std::string PlusAmount(int amount) {
    std::string text(1, '+');
    text += std::to_string(amount);
    return text;
}

void Event(const std::string& name, int level, std::optional<Params> params = std::nullopt) {
    Quillon::Event(name, level, params);
}

GameManager* Flow() { return GameManager::Instance(); }

// Null in gives null out, so an unset reference can be passed straight through to SetActive.
Engine::GameObject* ParentOf(Engine::GameObject* o) { return o ? o->ParentObject() : nullptr; }

// Moves the height alone and keeps x as the scene has it.
void SetY(Engine::RectTransform* rect, float y) {
    if (!rect) return;
    glm::vec2 p = rect->anchoredPosition();
    p.y = y;
    rect->SetAnchoredPosition(p);
}

} // namespace

// --- Accessors ---------------------------------------------------------------------------------

int UIManager::currentLevelNo() const { return LevelManager::LevelNoOfThisRun(); }

// Only the value 1 turns the banner on; any other number, like the default 0, leaves it off.
bool UIManager::isbannerOn() const { return UserPrefs::GetRemoteInt(Remote::new_menu_banner_onoff, 0) == 1; }

bool UIManager::isStoreLandingActive() const {
    return UserPrefs::GetRemoteQuillon<int>(Remote::upgrade_land_feature, 0) > 0;
}

// Start 1 and interval 3 allow levels 1, 4, 7 and so on. Interval 0 allows the start level alone,
// and -1 each level from the start on.
bool UIManager::IsLandingAllowed(int levelNo, int startLevel, int interval, bool isMatrixMode) {
    if (isMatrixMode || levelNo < startLevel) return false;
    // In 64 bits: the start and the interval are remote values, and a start far
    // below zero would overflow the difference in 32.
    const int64_t d = static_cast<int64_t>(levelNo) - startLevel;
    // Tested before the remainder below, which would otherwise divide by zero.
    if (interval == 0) return d == 0;
    if (interval == -1) return true;
    // Any other negative interval works as its size: the spacing is what matters.
    return d % interval == 0;
}

bool UIManager::isLandingOk() const {
    // Without remote values the landing comes at level 1 and then at every third level.
    const int start = UserPrefs::GetRemoteQuillon<int>(Remote::upgrade_land_start_level, 1);
    const int interval = UserPrefs::GetRemoteQuillon<int>(Remote::upgrade_land_interval, 3);
    if (!IsLandingAllowed(currentLevelNo(), start, interval, IsMatrixMode())) return false;
    // Nothing left to buy on one of the tracks: the landing would only show a
    // maxed-out button. The damage track is bounded by the income total.
    if (UserPrefs::GetIdleAmmoLevel() >= UserPrefs::GetEconomy_Ammo_TotalLevel()) return false;
    if (UserPrefs::GetIdleDodgeTimeLevel() >= UserPrefs::GetEconomy_Dodge_TotalLevel()) return false;
    if (UserPrefs::GetIdleDamageLevel() >= UserPrefs::GetEconomy_Income_TotalLevel()) return false;
    return true;
}

bool UIManager::IsMatrixMode() const {
    const GameManager* gm = Flow();
    return gm && gm->IsMatrixModeOn;
}

// From the success state on, levelMoney_ holds the figure, so the label and the claims work from
// the same base. value_or evaluates its argument even then, so CalculateMoneyEarned must stay free
// of side effects.
int UIManager::LevelMoney() const { return levelMoney_.value_or(UserPrefs::CalculateMoneyEarned()); }

// An unset reference is skipped, which lets a scene leave out pieces it does not use.
void UIManager::SetActive(const Engine::Ref<Engine::GameObject>& object, bool active) {
    if (Engine::GameObject* o = object.Get()) o->SetActive(active);
}

void UIManager::ShowRewarded(std::function<void()> watched, std::function<void()> skipped,
                             std::function<void()> failed) {
    // Callbacks run only while this manager lives: a video that answers after the
    // scene was left pays nothing into the next one.
    Engine::Ref<UIManager> self(this);
    // Wraps each callback with a test of the manager made when the callback runs, not when the
    // video starts.
    auto guard = [self](std::function<void()> f) -> std::function<void()> {
        // An absent callback stays absent, so the ad manager does not take an empty wrapper for a
        // real one.
        if (!f) return {};
        return [self, f = std::move(f)] {
            if (self) f();
        };
    };
    ADManager::Instance()->ShowRewardAds(guard(std::move(watched)), guard(std::move(skipped)),
                                         guard(std::move(failed)));
}

// --- Toggles with a rule of their own -----------------------------------------------------------

void UIManager::Toggle_IncrementalIdle(bool isShow) {
    // Level 1 has no upgrade screen, whoever asks for it; hiding goes through on any level.
    ToggleView(View_IncrementalIdle.Get(), isShow && currentLevelNo() != 1);
}

void UIManager::Toggle_UIBullets(bool isShow) {
    // The reload offer belongs to the magazine, so it is withdrawn when the magazine goes.
    if (!isShow) Toggle_AmmoReloadButton(false);
    ToggleView(View_BulletsUI.Get(), isShow);
}

void UIManager::Toggle_DontKillHostage(bool isShow) { SetActive(View_DontKillHostage, isShow); }

void UIManager::Toggle_MatrixModePopUp(bool isShow) {
    if (MatrixModeManager* matrix = MatrixModeManager::Instance()) matrix->ToggleMatrixModeChallenge(isShow);
}

// The remote switch can only hold the ring back; a call to hide it works either way.
void UIManager::Toggle_ShootAssistRing(bool isShow) { SetActive(ShootAssistRing, shoot_tutorial_active && isShow); }

void UIManager::Toggle_AmmoReloadButton(bool isOn) {
    // Value 2 picks the shiny button and 1 the plain one.
    Engine::GameObject* button = reload_feature == 2   ? GoAmmoReloadShinyButton.Get()
                                 : reload_feature == 1 ? GoAmmoReloadButton.Get()
                                                       : nullptr;
    // With the feature off neither button nor the offer flag is touched.
    if (reload_feature != 1 && reload_feature != 2) return;
    // Only the step from hidden to shown opens an offer and logs it. A repeated call while the
    // button is up does not log again, nor reopen an offer already used.
    const bool wasActive = button && button->activeSelf();
    if (isOn && !wasActive) {
        Event("reload_appeared", currentLevelNo());
        reloadOfferOpen = true;
    }
    // Closing the offer here is what makes a video that reports later reload nothing.
    if (!isOn) reloadOfferOpen = false;
    if (button) button->SetActive(isOn);
}

// The argument is ignored: each call flips the current state.
void UIManager::Toggle_SettingsButton(bool /*miniSettings*/) {
    const bool wasOpen = settingsButonMini;
    settingsButonMini = !settingsButonMini;
    // Stops the timer of an earlier opening. Opened at 0 s, closed at 1 s and opened again at 2 s,
    // the panel would otherwise be shut at 3 s by the first timer instead of at 5 s.
    if (settingsCloseHandle) Engine::StopRoutine(settingsCloseHandle);
    settingsCloseHandle = {};
    if (wasOpen) {
        SetActive(settingsBGGO, false);
        SetActive(butonVibrationGO, false);
        SetActive(butonSoundGO, false);
        return;
    }
    SetActive(settingsBGGO, true);
    SetActive(butonVibrationGO, true);
    SetActive(butonSoundGO, true);
    // Real seconds: the panel may be opened while slow motion runs.
    settingsCloseHandle = CallMethodRealtime([this] { Toggle_SettingsButtonOff(); }, 3.0f);
}

// Does not stop a pending timer. That timer can only close what is closed already, and
// Toggle_SettingsButton stops it before the panel opens again.
void UIManager::Toggle_SettingsButtonOff() {
    settingsButonMini = false;
    SetActive(settingsBGGO, false);
    SetActive(butonVibrationGO, false);
    SetActive(butonSoundGO, false);
}

// --- HUD operations -------------------------------------------------------------------------------

void UIManager::UpdateAmmoCount(int ammo) {
    Engine::Label* label = TextAmmo.Get();
    if (!label) return;
    label->text = std::to_string(ammo);
    // The number changes with each call, but a new punch waits until the last has ended, so quick
    // shots do not pile up on the label's scale.
    if (!tweener.IsActive()) tweener = Engine::Tweens::PunchScale(label->transform(), glm::vec3(0.1f), 0.1, 10, 1.0f);
}

void UIManager::ToggleDodgeTimer(bool isOn, float /*time*/) {
    // Filled again on hiding as well as showing, so the next countdown starts from a full ring.
    if (Engine::Image* image = Image_DodgeTimer.Get()) image->fillAmount = 1.0f;
    SetActive(DodgeTimer, isOn && dodgeTimerIsOn_remote);
}

void UIManager::DeactivateLevelProgressUI() {
    // Works once: after the first call the flag stops any further one, even if the bar has been
    // shown again since.
    if (deactivatedLevelProgress) return;
    SetActive(LevelProgressUIGO, false);
    deactivatedLevelProgress = true;
}

// Returns null when the game manager, its template or the HUD is missing, so the caller must test
// the result. The widget becomes a child of the HUD.
Engine::GameObject* UIManager::CreateFreezeFeature(Enemy* enemy) {
    const GameManager* gm = Flow();
    if (!gm || !gm->FreezeFeatureUITemplate.IsSet()) return nullptr;
    Engine::View* hud = View_GameHUD.Get();
    if (!hud) return nullptr;
    Engine::GameObject* widget = Instantiate(gm->FreezeFeatureUITemplate.Root(), hud->gameObject());
    if (!widget) return nullptr;
    // Inactive children are searched too. A widget without a countdown is still returned, with a
    // warning in the log.
    if (EnemyFreezeFeatureUI* countdown = widget->GetComponentInChildren<EnemyFreezeFeatureUI>(true))
        countdown->AssignEnemy(enemy);
    else
        Log::Warning(this, "The freeze template has no countdown: it shows nothing");
    return widget;
}

void UIManager::GetMoreAmmo() {
    // The button on screen is one offer: a second tap while its video runs, or a
    // late report of an earlier video, reloads nothing more.
    if (!reloadOfferOpen || reloadRequested) return;
    reloadRequested = true;
    // Released after a fixed time whatever the video does, so one that never answers does not lock
    // the button for good.
    CallMethod([this] { reloadRequested = false; }, kGuardRelease);
    ShowRewarded([this] {
        // Tested again when the video reports, since the offer may have been withdrawn while it
        // ran.
        if (!reloadOfferOpen) return;
        // Cleared before the reload, so a second report finds no offer.
        reloadOfferOpen = false;
        Event("reload_rw_clicked", currentLevelNo());
        const GameManager* gm = Flow();
        // Without a game manager the gun is reloaded to 50 percent.
        if (const PlayerController* player = PlayerController::Instance())
            if (Gun* gun = player->CurrentGun()) gun->ReloadWithPercentage(gm ? gm->ReloadPercentage : 50);
        // The living enemies at the current checkpoint have their freeze timers reset along with
        // the reload; dead or missing ones are passed over.
        if (gm)
            if (Checkpoint* cp = gm->CurrentCheckpoint.Get())
                if (TriggerShooter* trigger = cp->ShooterTrigger.Get())
                    for (const auto& root : trigger->EnemiesAtThisPoint)
                        if (EnemyRoot* r = root.Get())
                            if (Enemy* e = r->CurrentEnemy.Get(); e && e->IsEnemyAlive()) e->ResetFreezeTimer();
        Toggle_AmmoReloadButton(false);
    });
}

// --- Start screen ------------------------------------------------------------------------------------

void UIManager::DeathMachineGunClicked() {
    // dmgClicked lasts a short while and stops double taps; dmgRewarded stays set once the gun has
    // been given.
    if (dmgClicked || dmgRewarded) return;
    dmgClicked = true;
    CallMethod([this] { dmgClicked = false; }, kGuardRelease);
    ShowRewarded([this] {
        // The tap flag can run out before a video answers, so two videos may report; the second
        // stops here.
        if (dmgRewarded) return;
        dmgRewarded = true;
        UserPrefs::SetDeathMachineGun(true);
        if (PlayerController* player = PlayerController::Instance()) {
            player->SetGunType();
            player->AssignGun();
        }
        // Both layouts' buttons go, as this code does not ask which one was pressed.
        SetActive(DeathMachineGun, false);
        SetActive(DeathMachineGun_NewStore, false);
        Event("death_machinegun_rewarded", currentLevelNo());
    });
}

void UIManager::OpenMarket() {
    ToggleView(View_IncrementalIdle.Get(), false);
    ToggleView(View_GameHUD.Get(), false);
    ToggleView(View_Market.Get(), true);
    // CloseMarket brings this button back.
    SetActive(Button_Market, false);
}

void UIManager::CloseMarket() {
    ToggleView(View_Market.Get(), false);
    // Goes through the rule for level 1, which a plain ToggleView would pass by.
    Toggle_IncrementalIdle(true);
    ToggleView(View_GameHUD.Get(), true);
    // The button returns only with the old store layout, and only if the scene has a market view
    // to open.
    SetActive(Button_Market, !NewStore && View_Market);
}

// The switch says the new choice; the audio controller stores it and makes the game obey.
void UIManager::Sound_Toggled(bool isOn) {
    AudioController* audio = AudioController::Instance();
    // Without an audio controller the choice is still stored, but nothing is played.
    if (!audio) return UserPrefs::SetSound(isOn);
    audio->SetAudio(isOn);
    // Comes after the switch, so the click itself follows the new choice.
    audio->PlayButtonClick();
}

void UIManager::Vibration_Toggled(bool isOn) {
    AudioController* audio = AudioController::Instance();
    if (!audio) return UserPrefs::SetVibration(isOn);
    audio->SetVibration(isOn);
    audio->PlayButtonClick();
}

// --- Fail screen ---------------------------------------------------------------------------------------

void UIManager::GameOver_NoThanks() {
    if (!IsMatrixMode()) {
        if (nextLevelAsked_) return;   // one reload, however many taps
        // CallNextLevel shares this flag, so a restart and a move to the next level cannot both be
        // asked for in one scene.
        nextLevelAsked_ = true;
        if (LevelManager* lm = LevelManager::Instance()) lm->RestartLevel();
        else RestartGame();
        return;
    }
    // In the event the pop-up takes the place of the fail screen and nothing is reloaded from
    // here.
    Toggle_MatrixModePopUp(true);
    ToggleView(View_GameOver.Get(), false);
}

void UIManager::RewindHostage() {
    // Set only by a watched video and not cleared here: a skipped one leaves the offer open, a
    // watched one uses it up.
    if (hostageRewound) return;
    ShowRewarded([this] {
        if (hostageRewound) return;
        hostageRewound = true;
        ToggleView(View_GameOverHostage.Get(), false);
        ToggleView(View_GameHUD.Get(), true);
        ToggleView(View_BulletsUI.Get(), true);
        GameManager* gm = Flow();
        if (gm) {
            gm->IsHostageKilled = false;
            // The hostage too, or its checkpoint would stay failed with every enemy dead.
            if (Checkpoint* cp = gm->CurrentCheckpoint.Get())
                for (const auto& ref : cp->Hostages)
                    if (Hostage* h = ref.Get(); h && h->IsHostageKilled) h->ReviveHostage();
            // Comes after the flag is cleared and the hostages are revived, so whatever this call
            // sets off finds the checkpoint restored.
            gm->SetGameRunning(false);
        }
        if (PlayerController* player = PlayerController::Instance()) {
            if (PlayerShooter* shooter = player->Shooter())
                if (Target* target = shooter->Target.Get()) target->ToggleTarget(true);
            player->SetPlayerShooting();
        }
    });
}

void UIManager::GotProtection() {
    ToggleView(View_GameOver.Get(), false);
    ToggleView(View_GameHUD.Get(), true);
}

// --- Success sequence ----------------------------------------------------------------------------------

void UIManager::ShowGiftOrFinished(bool giftAfterHalfTransition) {
    // The gift needs a weapon still locked and a view to show it in. The delay of half a menu
    // transition lets the view before it get part of the way out.
    if (!UserPrefs::IsAllWeaponsUnlocked() && View_GiftOpen) {
        ToggleView(View_GiftOpen.Get(), true, false,
                   giftAfterHalfTransition ? Globals::MenuTransitionSpeed * 0.5f : 0.0f);
        return;
    }
    // Every weapon owned, or no gift slider in this scene: straight to the claims.
    ToggleView(View_GameFinished.Get(), true);
}

void UIManager::Create_NewPlayerSkin_EndScene() {
    const std::optional<std::string> name = UserPrefs::GetUnlockableChar();
    // The profile holds the skin as text, so it must first match a PlayerType.
    const bool known = name && Tolvar::Core::Enumeration<PlayerType>::GetEnum(*name).has_value();
    // The view is still hidden here, so inactive children are searched as well.
    PlayerUnlockUI* offer =
        View_CharacterNew ? View_CharacterNew->gameObject()->GetComponentInChildren<PlayerUnlockUI>(true) : nullptr;
    if (known && offer) {
        // The offer is filled before its view is shown, so the player does not see the previous
        // contents.
        offer->UnlockPlayer(*Tolvar::Core::Enumeration<PlayerType>::GetEnum(*name));
        ToggleView(View_CharacterNew.Get(), true, false, 1.5f);
        return;
    }
    // A name that is no skin cannot be offered: move past it.
    if (!known) UserPrefs::IncreaseCharUnlockOrder();
    // A known skin without an offer widget in the scene also ends here, but its place in the
    // unlock order is kept for another time.
    ToggleView(View_GameFinished.Get(), true, false, 1.5f);
}

// The skin offer was an extra step, so the chain goes on to the gift or the claims.
void UIManager::Event_NewPlayerSkin_Hide_Finished() { ShowGiftOrFinished(true); }

void UIManager::Create_WeaponUnlock_EndScene() { ShowGiftOrFinished(true); }

// The gift comes last before the claims, so no further offer is tested.
void UIManager::Event_WeaponUnlock_Hide_Finished() { ToggleView(View_GameFinished.Get(), true); }

void UIManager::Create_HatUnlock_EndScene() {
    const HatType hat = UserPrefs::GetUnlockableHat();
    // With no hat left to unlock, or no view for it, the player goes straight to the claims.
    if (hat == HatType::None || !View_NewHat) {
        ToggleView(View_GameFinished.Get(), true);
        return;
    }
    if (PlayerController* player = PlayerController::Instance()) {
        // The hat is only shown on the player here; it enters the inventory in NewHat_TakeIt.
        if (Hat* holder = player->gameObject()->GetComponentInChildren<Hat>(true)) holder->SetHat(hat);
        player->Animation_ShowOffNewHat(true);
    }
    if (CamManager* cams = CamManager::Instance()) cams->Active_HatCamera();
    ToggleView(View_NewHat.Get(), true);
}

void UIManager::NewHat_TakeIt() {
    // hatClicked runs out after a short while, hatRewarded does not, so a late second video cannot
    // give another hat.
    if (hatRewarded || hatClicked) return;
    hatClicked = true;
    CallMethod([this] { hatClicked = false; }, kGuardRelease);
    ShowRewarded(
        [this] {
            if (hatRewarded) return;
            hatRewarded = true;
            Log::InfoBold(this, "REWARDED WATCHED");
            // Read before NewHat_NoThanks, which moves the unlock order on; after that the profile
            // would name another hat.
            const HatType hat = UserPrefs::GetUnlockableHat();
            UserPrefs::AddTo_PlayerHat_Inventory(hat);
            UserPrefs::SetPlayerHat(hat);
            UserPrefs::SetNewStoreItemHat(true);
            Event("hat_rewarded", currentLevelNo());
            // All three outcomes of the video leave through here, so the pose, the camera and the
            // view are put back the same way.
            NewHat_NoThanks();
        },
        [this] {
            Log::InfoBold(this, "REWARDED SKIPPED");
            NewHat_NoThanks();
        },
        [this] {
            Log::InfoBold(this, "REWARDED FAILED");
            NewHat_NoThanks();
        });
}

void UIManager::NewHat_NoThanks() {
    // The offer is answered once: a late video report or a second tap does not
    // move the unlock order on again.
    if (!View_NewHat || !View_NewHat->IsVisible()) return;
    ToggleView(View_NewHat.Get(), false);
    if (PlayerController* player = PlayerController::Instance()) {
        player->Animation_ShowOffNewHat(false);
        player->SetHat();
    }
    if (CamManager* cams = CamManager::Instance()) cams->Activate_PlayerCamera();
    ToggleView(View_GameFinished.Get(), true);
    // A hat refused moves the order on just as a hat taken does.
    UserPrefs::IncreaseHatUnlockOrder();
}

void UIManager::Event_HatUnlock_Hide_Finished() { ToggleView(View_GameFinished.Get(), true, false, 0.25f); }

void UIManager::Create_MoneyEarned_EndScene() { ToggleView(View_MoneyEarned.Get(), true); }

void UIManager::EarnedMoney_TakeIt() {
    if (moneyEarnedClicked) return;
    ShowRewarded(
        [this] {
            // The first answer settles the offer. If "no thanks" was pressed while the video ran,
            // its report finds the flag set and pays nothing.
            if (moneyEarnedClicked) return;
            moneyEarnedClicked = true;
            Event("bonusmoney_rewarded", currentLevelNo());
            // The bonus is paid through the HUD counter when the view's coins reach it.
            auto pay = [this] {
                MoneyWallet().Collect(kBonusMoney);
                // The view closes only once the bonus is paid. Closing it earlier would end the
                // coins' routine, and the payment with it.
                ToggleView(View_MoneyEarned.Get(), false, false, 0.5f);
            };
            CollectionUpdaterGeneral* coins =
                View_MoneyEarned ? View_MoneyEarned->gameObject()->GetComponentInChildren<CollectionUpdaterGeneral>()
                                 : nullptr;
            // A view without coins pays at once, so the bonus does not depend on the animation.
            if (!coins) {
                pay();
                return;
            }
            // The null keeps the label bound in the scene. The amount is set before the flight,
            // which copies it at the start.
            coins->UpdateCollectionText(kBonusMoney, nullptr);
            coins->UpdateCollection(kCoinDelay, [pay](int) { pay(); });
        },
        [this] {
            Log::InfoBold(this, "REWARDED SKIPPED");
            EarnedMoney_NoThanks();
        },
        [this] {
            Log::InfoBold(this, "REWARDED FAILED");
            EarnedMoney_NoThanks();
        });
}

// Also the way out for a skipped or failed video. Once the bonus has been granted it does nothing,
// so it cannot close the view under the flying coins.
void UIManager::EarnedMoney_NoThanks() {
    if (moneyEarnedClicked) return;
    moneyEarnedClicked = true;
    ToggleView(View_MoneyEarned.Get(), false);
}

void UIManager::Event_MoneyEarned_Hide_Finished() { ShowGiftOrFinished(true); }

void UIManager::UpdateEarnedText() {
    GameFinishCollectionUpdater* coins = GameFinishCollectionUpdater::Instance();
    if (!coins) return;
    // PayLevelMoney flies coins only from a counter that is active, so the container has to be on
    // before a claim.
    SetActive(coins->Container, true);
    // Once a claim is on its way the counter shows what it pays.
    if (!levelMoneyPaid) coins->UpdateOnlyShownText(LevelMoney());
}

void UIManager::CallNextLevel(bool isInstant) {
    auto next = [this] {
        // Tested when the call runs, not when it is planned: if the player presses on during the
        // one-second wait, the delayed call finds the flag set and does nothing.
        if (nextLevelAsked_) return;
        nextLevelAsked_ = true;
        if (LevelManager* lm = LevelManager::Instance()) lm->NextLevel();
        else RestartGame();
    };
    if (isInstant) next();
    else CallMethod(next, 1.0f);
}

// --- Level-end claims --------------------------------------------------------------------------------

void UIManager::SetRewarded3xModes() {
    const int start = UserPrefs::GetRemoteInt(Remote::dynamic_bar_startlevel, 1);
    const int interval = UserPrefs::GetRemoteInt(Remote::dynamic_bar_interval, 1);
    // The choice is made from the remote mode, the level and the player's place in the rotation.
    const ClaimChoice choice =
        ChooseClaimWidget(rewarded3x_modes, currentLevelNo(), start, interval, UserPrefs::GetNextRewarded());
    offeredClaim_ = choice.widget;
    // Each panel is compared with the same single choice, so at most one of them is on.
    SetActive(NormalClaim, choice.widget == ClaimWidget::Normal);
    SetActive(SlidingClaim, choice.widget == ClaimWidget::Sliding);
    SetActive(RotatingClaim, choice.widget == ClaimWidget::Rotating);
    SetActive(MonopolyClaim, choice.widget == ClaimWidget::Monopoly);
    SetActive(CardsClaim, choice.widget == ClaimWidget::Cards);
    SetActive(CardsClaimStraight, choice.widget == ClaimWidget::CardsStraight);
    // The stored order moves on only when the choice asks for it. Start makes this call once, so a
    // scene uses up one step at most.
    if (choice.advancesOrder) UserPrefs::NextRewardedIncrement();
}

void UIManager::HideClaimButtons() {
    // Pointers to the members, so the references are not copied. The next level button goes too,
    // and comes back once the money is paid.
    for (auto* b : {&Button_GameFinished_Claim, &Button_GameFinished_Claim_Sliding, &Button_GameFinished_Claim_Rotating,
                    &Button_GameFinished_Claim_Monopoly, &Button_GameFinished_Claim_Cards,
                    &Button_GameFinished_Claim_Cards_Straight, &Button_GameFinished_NoThanks,
                    &Button_GameFinished_NextLevel})
        SetActive(*b, false);
}

void UIManager::PayLevelMoney(int amount, std::function<void()> afterPaid) {
    // Set before the coins fly, so a claim answered during the flight pays nothing more.
    levelMoneyPaid = true;
    // Whichever claim paid, the late "No thanks" must not come back.
    if (View_GameFinished)
        if (NoThanksUI* nt = View_GameFinished->gameObject()->GetComponent<NoThanksUI>()) nt->Disable();
    Event("level_end_reward", currentLevelNo(), Params::New().Set("money", amount));
    // The money reaches the counter (and the profile) when the coins have flown to it.
    auto pay = [amount, afterPaid = std::move(afterPaid)] {
        // The wallet is looked up at this moment, not when the claim was made, so the counter then
        // on screen gets the money.
        MoneyWallet().Collect(amount);
        if (afterPaid) afterPaid();
    };
    // An inactive counter cannot be relied on to run the routine that ends the flight, so the
    // payment then waits on this manager's own timer.
    if (GameFinishCollectionUpdater* coins = GameFinishCollectionUpdater::Instance();
        coins && coins->gameObject()->activeInHierarchy()) {
        // Must come before the flight, which copies the amount it will report.
        coins->UpdateCollectionText(amount);
        coins->UpdateCollection(kCoinDelay, [pay = std::move(pay)](int) { pay(); });
        return;
    }
    CallMethod(std::move(pay), kCoinAnimationSeconds);
}

void UIManager::Claimx3() {
    if (ClaimBusy()) return;
    // Two flags mark a claim under way: this one falls after a fixed time, claimAdPending_ with
    // the video's answer, whichever of the three it is.
    claimed = true;
    CallMethod([this] { claimed = false; }, kGuardRelease);
    claimAdPending_ = true;
    auto answered = [this] { claimAdPending_ = false; };
    ShowRewarded(
        [this, answered] {
            answered();
            // Another claim may have paid while the video ran.
            if (levelMoneyPaid) return;
            HideClaimButtons();
            // Level money of 500 pays 1500. The next level button appears only after the wallet
            // has been credited, so leaving the scene cannot cut the payment off.
            PayLevelMoney(Tripled(LevelMoney()), [this] { SetActive(Button_GameFinished_NextLevel, true); });
            Event("claimx3_rewarded", currentLevelNo());
        },
        answered, answered);
}

// What one widget claim needs, so that the video, the flags and the payment are written once for
// all of them.
struct UIManager::RewardedClaim {
    /// Freezes the widget and gives its multiplier; none when the widget is missing.
    std::function<std::optional<int>()> stop;
    // A pointer to the member, so the panel is looked up in the manager when the video has been
    // watched.
    Engine::Ref<Engine::GameObject> UIManager::*container;
    const char* widgetEvent;
};

void UIManager::ClaimWithWidget(const RewardedClaim& claim) {
    if (ClaimBusy()) return;
    // Stopped before the video starts, so the player gets the multiplier that stood there at the
    // press. A missing widget returns before any flag is set.
    const std::optional<int> multiplier = claim.stop();
    if (!multiplier) return;
    claimed = true;
    CallMethod([this] { claimed = false; }, kGuardRelease);
    claimAdPending_ = true;
    auto answered = [this] { claimAdPending_ = false; };
    const int n = *multiplier;
    // The claim is a temporary that is gone by the time the video answers, so its parts are copied
    // into the callback. The event text is a literal and outlives it.
    ShowRewarded(
        [this, answered, n, container = claim.container, widgetEvent = claim.widgetEvent] {
            answered();
            if (levelMoneyPaid) return;
            HideClaimButtons();
            SetActive(this->*container, false);
            PayClaim(n, widgetEvent);
        },
        answered, answered);
}

// Multiplier 4 with "dynamic_rw_sliding_x" logs "dynamic_rw_sliding_x4" and then "dynamic_rw_x4",
// and level money of 500 pays 2000.
void UIManager::PayClaim(int multiplier, const char* widgetEvent) {
    std::string name = widgetEvent;
    name += std::to_string(multiplier);
    Event(name, currentLevelNo());
    std::string any = "dynamic_rw_x";
    any += std::to_string(multiplier);
    Event(any, currentLevelNo());
    PayLevelMoney(Claims::MultipliedMoney(LevelMoney(), multiplier),
                  [this] { SetActive(Button_GameFinished_NextLevel, true); });
    // The same event as the plain claim's, so it counts rewarded claims whatever the widget or
    // multiplier.
    Event("claimx3_rewarded", currentLevelNo());
}

namespace {

// The widget and the method have separate type parameters, so the method may come from a base
// class of the widget.
template <class W, class F>
std::function<std::optional<int>()> Stopper(const Engine::Ref<W>& widget, F stop) {
    // Holds the widget by reference, which works because ClaimWithWidget calls it before
    // returning. Do not keep it for later.
    return [&widget, stop]() -> std::optional<int> {
        if (W* w = widget.Get()) return (w->*stop)();
        return std::nullopt;
    };
}

} // namespace

void UIManager::Claimx3Sliding() {
    // The widget, its panel and its event prefix must belong together: a wrong panel here would
    // leave the right one on screen after the payment.
    ClaimWithWidget({Stopper(SlidingClaimUpdater, &ClaimRotationUpdater::Stop), &UIManager::SlidingClaim,
                     "dynamic_rw_sliding_x"});
}

void UIManager::Claimx3Rotating() {
    ClaimWithWidget({Stopper(RotatingClaimUpdater, &ClaimRotationUpdater::Stop), &UIManager::RotatingClaim,
                     "dynamic_rw_rotating_x"});
}

void UIManager::ClaimCards() {
    ClaimWithWidget(
        {Stopper(RewardedCardsUpdater, &RewardedCardsUI::StopFlipping), &UIManager::CardsClaim, "dynamic_rw_cards_x"});
}

void UIManager::ClaimCardsStraight() {
    ClaimWithWidget({Stopper(RewardedCardsUpdaterStraight, &RewardedCardsUI::StopFlipping),
                     &UIManager::CardsClaimStraight, "dynamic_rw_cards_straight_x"});
}

// Unlike the other widgets, the board is started after the video, so there is no multiplier to
// hold while it plays.
void UIManager::ClaimMonopoly() {
    // The same guard as the other claims: one video, one roll, one payment.
    if (ClaimBusy() || !MonopolyBoard) return;
    claimed = true;
    CallMethod([this] { claimed = false; }, kGuardRelease);
    claimAdPending_ = true;
    auto answered = [this] { claimAdPending_ = false; };
    ShowRewarded(
        [this, answered] {
            answered();
            if (levelMoneyPaid || !MonopolyBoard) return;
            // The result is known as the roll starts; the rest is the wait until the dice have
            // shown it.
            const auto [multiplier, sum] = MonopolyBoard->StartRollingDices();
            HideClaimButtons();
            levelMoneyPaid = true;   // committed: the no-thanks stays away while the dice roll
            if (View_GameFinished)
                if (NoThanksUI* nt = View_GameFinished->gameObject()->GetComponent<NoThanksUI>()) nt->Disable();
            // The wait grows by half a second for each point: a sum of 7 gives 7 * 0.5 + 4.25 =
            // 7.75 s. The board stays up until then.
            CallMethod(
                [this, multiplier] {
                    SetActive(MonopolyClaim, false);
                    PayClaim(multiplier, "dynamic_rw_monopoly_x");
                },
                static_cast<float>(sum) * 0.5f + 4.25f);
        },
        answered, answered);
}

void UIManager::Claim_NoThanks() {
    // A rewarded claim that has paid, or a dice roll under way, makes this button do nothing.
    if (levelMoneyPaid) return;
    const int amount = LevelMoney();
    HideClaimButtons();
    SetActive(SlidingClaim, false);
    SetActive(RotatingClaim, false);
    // Pays the level's money once, without a multiplier.
    PayLevelMoney(amount, [this] {
        // The store landing needs its remote switch, a level that fits the interval with upgrades
        // left to buy, and a view in this scene. Otherwise the next level follows after a second.
        if (isStoreLandingActive() && isLandingOk() && View_StoreLanding) {
            ToggleView(View_GameFinished.Get(), false);
            ToggleView(View_StoreLanding.Get(), true);
        } else {
            CallNextLevel(false);
        }
    });
}

void UIManager::NextLevel() { CallNextLevel(true); }

// --- Subscriptions ---------------------------------------------------------------------------------------

void UIManager::GameStateChanged() {
    const GameManager* gm = Flow();
    if (!gm) return;
    switch (gm->GetGameState()) {
    case GameState::GameWaitingForInput:
        // On an ordinary level the start screen is left as Start arranged it; only the event
        // changes it here.
        if (!gm->IsMatrixModeOn) break;
        ToggleView(View_IncrementalIdle.Get(), false);
        if (MatrixModeManager* matrix = MatrixModeManager::Instance()) matrix->ActivateMatrixModeButton();
        // The parents are switched off, not the buttons, so the offer's whole container goes.
        SetActive(Engine::Ref<Engine::GameObject>(ParentOf(DeathMachineGun.Get())), false);
        SetActive(Engine::Ref<Engine::GameObject>(ParentOf(DeathMachineGun_NewStore.Get())), false);
        // The store's main menu is in use with the new store layout only.
        if (StoreManager* store = StoreManager::Instance(); store && NewStore) store->Hide_MainMenu();
        SetActive(Button_Market, false);
        break;
    case GameState::GameRunning:
        ToggleView(View_IncrementalIdle.Get(), false);
        ToggleView(View_TapToRun.Get(), false);
        Toggle_SettingsButtonOff();
        SetActive(MarketAndSettings, false);
        SetActive(MarketAndSettings_NewStore, false);
        SetActive(Button_Market, false);
        // A start-screen button left over the level would take the presses meant for the aim
        // (and open the event's list in the middle of a shot).
        SetActive(EventButtons, false);
        break;
    case GameState::GameSuccess: {
        // An event run gets no level money and no offers from here.
        if (gm->IsMatrixModeOn) break;
        // Fixed before anything shows or pays it, so the labels and the claims agree.
        levelMoney_ = UserPrefs::CalculateMoneyEarned();
        const int money = *levelMoney_;
        // Level money of 500 reads "+1500".
        if (Engine::Label* l = Text_Claimx3.Get()) l->text = PlusAmount(Tripled(money));
        UpdateEarnedText();
        // At rate_us_level with rate_us_prompt the store review is asked for here
        // (NativeManager::RateApp) once the native services manager exists.
        if (UserPrefs::GetInterstitialBeforeClaim() && ADManager::Exists()) ADManager::Instance()->ShowInterstitial();
        const int level = currentLevelNo();
        // Adding 5 keeps the remainder between 0 and 4 for a negative level too: -1 gives 4. Level
        // 8 gives 3, the skin offer; 9 gives 4, the gift; 10 gives 0, the hat; 11 and 12 go to the
        // default.
        switch (((level % 5) + 5) % 5) {
        case 3:
            if (!UserPrefs::IsAllSkinsUnlocked()) Create_NewPlayerSkin_EndScene();
            else ToggleView(View_MoneyEarned.Get(), true);
            break;
        case 4:
            Create_WeaponUnlock_EndScene();
            break;
        case 0:
            Create_HatUnlock_EndScene();
            break;
        default:
            ShowGiftOrFinished(true);
            break;
        }
        break;
    }
    case GameState::GameFailed:
        if (gm->IsMatrixModeOn) break;
        // A killed hostage has a fail screen of its own, the one that offers the rewind.
        ToggleView(gm->IsHostageKilled ? View_GameOverHostage.Get() : View_GameOver.Get(), true);
        if (CamManager* cams = CamManager::Instance()) cams->Activate_PlayerCamera();
        break;
    case GameState::GameRestarting:
        break;
    }
}

void UIManager::PlayerStateChanged() {
    const PlayerController* player = PlayerController::Instance();
    if (!player) return;
    switch (player->CurrPlayerState.Value()) {
    // The dodge timer is not touched here, so it can run during the dodge; the other states switch
    // it off.
    case PlayerState::Dodging:
        Toggle_AmmoReloadButton(false);
        ToggleView(View_BulletsUI.Get(), false);
        Toggle_ShootAssistRing(false);
        break;
    // The reload button is left alone: entering this state neither offers a reload nor takes one
    // away.
    case PlayerState::Shooting:
        ToggleDodgeTimer(false);
        ToggleView(View_BulletsUI.Get(), true);
        Toggle_ShootAssistRing(true);
        break;
    // Any other state hides all the shooting and dodging pieces.
    default:
        ToggleDodgeTimer(false);
        Toggle_AmmoReloadButton(false);
        ToggleView(View_BulletsUI.Get(), false);
        Toggle_ShootAssistRing(false);
        break;
    }
}

void UIManager::OnEnable() {
    if (GameManager* gm = Flow()) {
        // The last argument is the key that OnDisable unsubscribes with.
        gm->CurrentGameState.OnValueChange.Subscribe([this] { GameStateChanged(); }, this);
        subscribedGame_ = true;
    }
    // A player missing at this moment is not looked for later: its changes go unseen until this
    // component is enabled again.
    if (PlayerController* player = PlayerController::Instance()) {
        player->CurrPlayerState.OnValueChange.Subscribe([this] { PlayerStateChanged(); }, this);
        subscribedPlayer_ = true;
    }
}

void UIManager::OnDisable() {
    // Only what was subscribed is taken back, and only if the manager still exists.
    if (subscribedGame_)
        if (GameManager* gm = Flow()) gm->CurrentGameState.OnValueChange.Unsubscribe(this);
    if (subscribedPlayer_)
        if (PlayerController* player = PlayerController::Instance()) player->CurrPlayerState.OnValueChange.Unsubscribe(this);
    subscribedGame_ = subscribedPlayer_ = false;
}

void UIManager::Start() {
    // 1. Counters, remote values, the store layout.
    incrementalAmmoRewarded = incrementalDodgeRewarded = incrementalIncomeRewarded = 0;
    // These reads come first because the toggles below depend on them: reload_feature picks the
    // reload button and shoot_tutorial_active decides on the ring.
    rate_us_level = UserPrefs::GetRemoteInt(Remote::rate_us_level, 1);
    rate_us_prompt = UserPrefs::GetRemoteBool(Remote::rate_us_prompt, true);
    new_rewarded_logic = UserPrefs::GetRemoteInt(Remote::new_rewarded_logic, 0);
    reload_feature = UserPrefs::GetRemoteInt(Remote::reload_feature, 0);
    rewarded_death_machine_gun = UserPrefs::GetRemoteBool(Remote::rewarded_death_machine_gun, false);
    rewarded3x_modes = UserPrefs::GetRemoteInt(Remote::rewarded3x_modes, 0);
    shoot_tutorial_active = UserPrefs::GetRemoteBool(Remote::shoot_tutorial_active, false);
    new_menu = UserPrefs::GetRemoteInt(Remote::new_menu, 0);
    const GameManager* gm = Flow();
    NewStore = gm && gm->NewStore;

    // 2. The start screen. The upgrade buttons are refreshed here (UpdateAllIdle)
    // once the upgrades store exists.
    ToggleView(View_TapToRun.Get(), true);
    // The prompt breathes, so the screen reads as waiting for the finger.
    if (Engine::RectTransform* prompt = TapToRunText.Get())
        Engine::Tweens::Scale(prompt->transform(), 1.06f, 0.6)
            .SetEase(Engine::Ease::InOutSine)
            .SetLoops(-1, Engine::LoopType::Yoyo)
            .SetUnscaledTime(true);
    // The later Toggle_IncrementalIdle(true) keeps to the same rule, so it does not bring the view
    // back on level 1.
    if (currentLevelNo() == 1) ToggleView(View_IncrementalIdle.Get(), false);

    // 3. HUD pieces that wait for their moment.
    dodgeTimerIsOn_remote = UserPrefs::GetDodgeTimerToggle();
    // Needs the remote toggle read just above.
    ToggleDodgeTimer(false);
    // Flips the stored state: a scene that sets settingsButonMini gets the settings closed here,
    // one that does not gets them open for 3 seconds.
    Toggle_SettingsButton();
    Toggle_AmmoReloadButton(false);
    Toggle_ShootAssistRing(false);
    // The magazine waits for the shooting. Its view may stay active while hidden (so
    // the icon row can be filled before it shows): hide it at once.
    ToggleView(View_BulletsUI.Get(), false, true);

    // 4. The death machine gun offer.
    SetActive(DeathMachineGun, rewarded_death_machine_gun);
    // One switch drives both buttons; step 6 shows the container of one layout only, so a single
    // offer is seen.
    SetActive(DeathMachineGun_NewStore, rewarded_death_machine_gun);

    // 5. The new menu layout.
    if (new_menu != 0) {
        Toggle_AmmoReloadButton(false);
        ToggleView(View_BulletsUI.Get(), false);
        // Heights come from the scene's fields, and a missing rect is skipped.
        SetY(Incremental.Get(), Incremental_NewUIHeight);
        SetY(TapToRunText.Get(), TapToRun_NewUIHeight);
        SetY(StoreButton.Get(), StoreButton_NewUIHeight);
    }

    // 6. The store layout: the store's main menu with the new store, the upgrade
    // buttons of the start screen with the old one.
    Engine::Ref<Engine::GameObject> dmgContainer(ParentOf(DeathMachineGun.Get()));
    // The containers are the buttons' parents, so a layout can hide its offer without changing
    // whether the offer itself is on.
    Engine::Ref<Engine::GameObject> dmgNewStoreContainer(ParentOf(DeathMachineGun_NewStore.Get()));
    if (NewStore) {
        Toggle_AmmoReloadButton(false);
        ToggleView(View_BulletsUI.Get(), false);
        SetActive(dmgContainer, false);
        SetActive(dmgNewStoreContainer, true);
        if (StoreManager* store = StoreManager::Instance()) store->Show_MainMenu(true);
    } else {
        if (StoreManager* store = StoreManager::Instance()) store->Hide_MainMenu();
        SetActive(dmgContainer, true);
        SetActive(dmgNewStoreContainer, false);
        Toggle_IncrementalIdle(true);
    }
    SetActive(Button_Market, !NewStore && View_Market);

    // 7. The daily login entry.
    SetActive(dailyLoginButton, gm && gm->isDailyLoginOn);

    // 8. Room for the banner.
    if (isbannerOn()) {
        SetY(Menu_NewStore.Get(), NewStore_BannerOnHeight);
        // Doubles the height the prompt has now, so it must follow step 5: a prompt at -300 goes
        // to -600, whether that came from the scene or from the new menu.
        if (Engine::RectTransform* r = TapToRunText.Get()) SetY(r, r->anchoredPosition().y * 2.0f);
    }

    // 9. The claim widget.
    SetRewarded3xModes();

    TintLevelPanels();

    // The settings switches show the stored choices, their knobs already on that side.
    auto showSetting = [](const Engine::Ref<Engine::GameObject>& button, bool on) {
        Engine::GameObject* o = button.Get();
        if (!o) return;
        // Set without notifying, or opening the scene would act like a press, with a click and a
        // write to the profile.
        if (Engine::Toggle* t = o->GetComponentInChildren<Engine::Toggle>(true)) t->SetIsOnWithoutNotify(on);
        if (ToggleController* c = o->GetComponentInChildren<ToggleController>(true)) c->ShowState(on);
    };
    showSetting(butonSoundGO, UserPrefs::GetSound());
    showSetting(butonVibrationGO, UserPrefs::GetVibration());
    // Their strike-through marks belong to the audio controller, which shows them as the settings are.
    if (AudioController* audio = AudioController::Instance()) {
        auto mark = [](const Engine::Ref<Engine::GameObject>& button) {
            Engine::GameObject* o = button.Get();
            // The mark is found by its path under the button, so renaming those children in the
            // scene loses it; the result is then null.
            Engine::Transform* t = o ? o->transform()->Find("Caption/OffMark") : nullptr;
            return t ? t->gameObject() : nullptr;
        };
        audio->SetMarks(mark(butonSoundGO), mark(butonVibrationGO));
    }

    // 10. The current state once.
    GameStateChanged();

    // 11.
    Engine::LogInfo("remote deneme: " + UserPrefs::GetUnlockableChar().value_or(""));
}

void UIManager::TintLevelPanels() {
    const LevelManager* lm = LevelManager::Instance();
    if (!lm) return;
    // A colour number without a set leaves the panels as the scene painted them.
    const FiveColor* set = lm->_ColorFiveScriptable.At(lm->SelectedColorNo);
    if (!set) return;
    const Engine::Color& c = set->ColorSky;
    // Each channel is scaled alike, which keeps the hue: a sky of 0.6, 0.8, 1.0 becomes 0.21,
    // 0.28, 0.35. The panel's own alpha is kept.
    for (const auto& ref : LevelColorPanels)
        if (Engine::Image* image = ref.Get())
            // The level's sky, deep enough that white type stays crisp on it.
            image->color = Engine::Color(c.r * 0.35f, c.g * 0.35f, c.b * 0.35f, image->color.a);
}

// --- Messages bound in the scene ---------------------------------------------------------------------------

bool UIManager::OnMessage(const std::string& name, const std::any& arg) {
    auto flag = [&arg] {
        // An argument that is missing or no bool reads as false, so CallNextLevel without one
        // waits its second.
        if (const bool* b = std::any_cast<bool>(&arg)) return *b;
        return false;
    };
    using Call = void (UIManager::*)();
    // The strings must match the messages bound in the scene exactly. A new handler without an
    // argument needs only a row here; one that takes a flag goes in the chain below.
    static const std::pair<const char*, Call> plain[] = {
        {"Claimx3", &UIManager::Claimx3},
        {"Claimx3Sliding", &UIManager::Claimx3Sliding},
        {"Claimx3Rotating", &UIManager::Claimx3Rotating},
        {"ClaimMonopoly", &UIManager::ClaimMonopoly},
        {"ClaimCards", &UIManager::ClaimCards},
        {"ClaimCardsStraight", &UIManager::ClaimCardsStraight},
        {"Claim_NoThanks", &UIManager::Claim_NoThanks},
        {"NextLevel", &UIManager::NextLevel},
        {"DeathMachineGunClicked", &UIManager::DeathMachineGunClicked},
        {"OpenMarket", &UIManager::OpenMarket},
        {"CloseMarket", &UIManager::CloseMarket},
        {"GameOver_NoThanks", &UIManager::GameOver_NoThanks},
        {"RewindHostage", &UIManager::RewindHostage},
        {"GotProtection", &UIManager::GotProtection},
        {"GetMoreAmmo", &UIManager::GetMoreAmmo},
        {"Toggle_SettingsButtonOff", &UIManager::Toggle_SettingsButtonOff},
        {"Event_NewPlayerSkin_Hide_Finished", &UIManager::Event_NewPlayerSkin_Hide_Finished},
        {"Event_WeaponUnlock_Hide_Finished", &UIManager::Event_WeaponUnlock_Hide_Finished},
        {"Event_HatUnlock_Hide_Finished", &UIManager::Event_HatUnlock_Hide_Finished},
        {"Event_MoneyEarned_Hide_Finished", &UIManager::Event_MoneyEarned_Hide_Finished},
        {"NewHat_TakeIt", &UIManager::NewHat_TakeIt},
        {"NewHat_NoThanks", &UIManager::NewHat_NoThanks},
        {"EarnedMoney_TakeIt", &UIManager::EarnedMoney_TakeIt},
        {"EarnedMoney_NoThanks", &UIManager::EarnedMoney_NoThanks},
        {"UpdateEarnedText", &UIManager::UpdateEarnedText},
    };
    for (const auto& [message, call] : plain)
        if (name == message) {
            (this->*call)();
            // Stops at the first match, so a name listed twice would run its first row only.
            return true;
        }
    if (name == "Toggle_SettingsButton") Toggle_SettingsButton(flag());
    else if (name == "Sound_Toggled") Sound_Toggled(flag());
    else if (name == "Vibration_Toggled") Vibration_Toggled(flag());
    else if (name == "CallNextLevel") CallNextLevel(flag());
    else return false;
    // Reached for a handled name; an unknown one has returned false above, so the sender can tell
    // the two apart.
    return true;
}

/*
 * Runs the store's screens: switches between the home view and the item pages, keeps the money
 * labels current, announces equipped items through events and drives the god mode countdown. Scene
 * clicks enter through OnMessage and mostly end in ToggleView, with CurrentView recording which
 * page is open. God mode is held in counterGodMode, Globals::IsGodModeOn and the profile, so the
 * paths that start or end it have to change them together. Start settles god mode and fills any
 * test inventory before it decides which pages to offer.
 */
#include "game/meta/store/StoreManager.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "core/util/Enumeration.h"
#include "core/util/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/Globals.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/PlayerController.h"
#include "engine/ui/RectTransform.h"
#include "game/meta/store/DailyLoginSlot.h"
#include "game/meta/store/StoreItems.h"
#include "game/meta/store/UpgradeButtons.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/AudioController.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(StoreManager, "StoreManager",
    field(&StoreManager::View_Home, "View_Home"),
    field(&StoreManager::View_Skins, "View_Skins"),
    field(&StoreManager::View_Guns, "View_Guns"),
    field(&StoreManager::View_Hats, "View_Hats"),
    field(&StoreManager::View_DailyLogin, "View_DailyLogin"),
    field(&StoreManager::Text_Money, "Text_Money"),
    field(&StoreManager::Text_PagesMoney, "Text_PagesMoney"),
    field(&StoreManager::goGodMode, "goGodMode"),
    field(&StoreManager::godModeCountDownTimer, "godModeCountDownTimer"),
    field(&StoreManager::buttonGodModeButton, "buttonGodModeButton"),
    field(&StoreManager::Text_GodModeTimer, "Text_GodModeTimer"),
    field(&StoreManager::HomeUpgrades, "HomeUpgrades"),
    field(&StoreManager::Button_Skins, "Button_Skins"),
    field(&StoreManager::Button_Hats, "Button_Hats"),
    field(&StoreManager::Button_Guns, "Button_Guns"),
    field(&StoreManager::Button_DailyLogin, "Button_DailyLogin"))

namespace {
// Both the length of a granted run and the value the counter goes back to when a run ends.
constexpr int kGodModeSeconds = 60;
int LevelNo() { return LevelManager::LevelNoOfThisRun(); }
} // namespace

bool StoreManager::isbannerOn() { return UserPrefs::GetRemoteInt(Remote::new_menu_banner_onoff, 0) == 1; }

void StoreManager::Banner(bool on) {
    if (ADManager::Exists()) ADManager::Instance()->BannerAds(on);
}

void StoreManager::Event(const std::string& name) { Quillon::Event(name, LevelNo()); }

// --- start and the game's states --------------------------------------------------------------

void StoreManager::OnEnable() { Subscribe(); }

void StoreManager::OnDisable() {
    // The flag is cleared even when the game manager is already gone, so the next enable
    // subscribes afresh.
    if (GameManager* gm = GameManager::Instance(); gm && subscribed_) gm->CurrentGameState.OnValueChange.Unsubscribe(this);
    subscribed_ = false;
    // The countdown stops with the store; the seconds left are in the profile already.
    StopCountdown();
}

void StoreManager::Subscribe() {
    // Called from OnEnable and again from Start, in case the game manager did not exist the first
    // time. The flag keeps the second call from subscribing twice.
    if (subscribed_) return;
    if (GameManager* gm = GameManager::Instance()) {
        gm->CurrentGameState.OnValueChange.Subscribe([this] { GameStateChanged(); }, this);
        subscribed_ = true;
    }
}

void StoreManager::Start() {
    Subscribe();
    CurrentView = View_Home;
    CheckNewStoreType();
    // Read before the branches below, because they decide by it. God mode off means a plain reset,
    // on with no seconds left means it has run out, and on with seconds left resumes the count.
    counterGodMode = UserPrefs::GetCounterGodMode();
    if (!Globals::IsGodModeOn) {
        if (Engine::Button* b = buttonGodModeButton.Get()) b->interactable = true;
        DeactivateGodMode();
    } else if (counterGodMode < 1) {
        Globals::IsGodModeOn = false;
        DeactivateGodMode();
    } else {
        GodModeTimerActivatedOnStart();
    }
    // Hats and guns are added one at a time, skipping names that match no enumeration value, while
    // the skins are written as one whole list.
    if (UserPrefs::GetFullInventoryForTest()) {
        for (const std::string& name : UserPrefs::GetAsList(UserPrefs::GetAllHats(), ","))
            if (auto hat = Tolvar::Core::Enumeration<HatType>::GetEnum(name)) UserPrefs::AddTo_PlayerHat_Inventory(*hat);
        for (const std::string& name : UserPrefs::GetAllWeaponsAsList())
            if (auto gun = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(name)) UserPrefs::AddTo_Inventory_Weapon(*gun);
        UserPrefs::Set_Inventory_PlayerSkin(UserPrefs::GetAllChars());
    }
    OfferFilledPages();
    UpdateMoneyText();
}

void StoreManager::OfferFilledPages() {
    // A page is worth offering only if its view exists and holds at least one item button. Daily
    // login goes by its setting in the profile instead.
    auto hasItems = [](const Engine::Ref<Engine::View>& page) {
        const Engine::View* v = page.Get();
        if (!v) return false;
        return !v->gameObject()->GetComponentsInChildren<StoreButtonUI>(true).empty();
    };
    const std::pair<Engine::GameObject*, bool> buttons[] = {
        {Button_Skins.Get(), hasItems(View_Skins)},
        {Button_Hats.Get(), hasItems(View_Hats)},
        {Button_Guns.Get(), hasItems(View_Guns)},
        {Button_DailyLogin.Get(), UserPrefs::GetGetDailyLoginIsOn()},
    };
    // The offered buttons close up from the top slot, one button's pitch apart (as laid out).
    constexpr float kPitch = 130.0f;
    std::optional<glm::vec2> slot;
    for (const auto& [button, offered] : buttons) {
        if (!button) continue;
        button->SetActive(offered);
        auto* rect = button->GetComponent<Engine::RectTransform>();
        if (!rect) continue;
        // The top slot comes from the first button with a rect, even if that button is hidden, so
        // the first offered one moves up into its place. With the top at y = 0 and only skins and
        // guns offered, skins sit at 0 and guns at -130.
        if (!slot) slot = rect->anchoredPosition();
        if (!offered) continue;
        rect->SetAnchoredPosition(*slot);
        slot->y -= kPitch;
    }
}

void StoreManager::GameStateChanged() {
    const GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (gm->GetGameState() == GameState::GameRunning) {
        // Back can bring the home view up again, so home is hidden after it and not before.
        if (CurrentView && CurrentView != View_Home) Back();
        if (Engine::View* home = View_Home.Get()) home->Hide();
    } else if (gm->GetGameState() == GameState::GameSuccess) {
        // A won level writes the seconds left to the profile.
        UserPrefs::SetCounterGodMode(counterGodMode);
    }
}

// --- pages ---------------------------------------------------------------------------------

void StoreManager::ToggleView(Engine::View* view) {
    // Asking for the page already open does nothing, so it plays no click and does not notify the
    // daily login slot again.
    if (!view || view == CurrentView.Get()) return;
    Engine::View* before = CurrentView.Get();
    if (before) before->Hide();
    if (before == View_DailyLogin.Get()) DailyLoginSlot::Get().Closed(before->gameObject());
    view->Show();
    CurrentView.Reset(view);
    UpdateMoneyText();   // what was earned or spent since the page last showed
    if (view == View_DailyLogin.Get()) DailyLoginSlot::Get().Opened(view->gameObject());
    AudioController::Play(&AudioController::ButtonClick, HapticType::Selection);
}

void StoreManager::Show_MainMenu(bool instant) {
    // From another page the change goes through ToggleView, click included. When home is already
    // current, or nothing is open, ToggleView is bypassed, since it ignores a request for the
    // current view. The instant flag matters only on that direct path.
    if (CurrentView && CurrentView != View_Home) ToggleView(View_Home.Get());
    else if (Engine::View* home = View_Home.Get()) {
        CurrentView = View_Home;
        home->Show(instant);
    }
    UpdateMoneyText();
    // With the menu banner switched on remotely, the banner is left as it is.
    if (!isbannerOn()) Banner(false);
}

void StoreManager::Hide_MainMenu() {
    if (Engine::View* home = View_Home.Get()) home->Hide(true);
    if (!isbannerOn()) Banner(false);
}

void StoreManager::Show_Store() {
    ToggleView(View_Skins.Get());
    Event("shop_button_touched");
    Banner(true);
}

void StoreManager::Show_Skins() {
    ToggleView(View_Skins.Get());
    Event("skin_tab_touched");
    Banner(true);
}

void StoreManager::Show_Hats() {
    ToggleView(View_Hats.Get());
    Event("hat_tab_touched");
    Banner(true);
}

void StoreManager::Show_Guns(bool atEnd) {
    // Remembered beyond this call: it makes Back close the page instead of going home, and keeps
    // UpdateGun from re-equipping the player.
    isGunStoreAtEnd = atEnd;
    Event("weapon_tab_touched");
    ToggleView(View_Guns.Get());
    if (!atEnd) Banner(true);
}

void StoreManager::Show_DailyLogin() {
    ToggleView(View_DailyLogin.Get());
    Banner(true);
}

void StoreManager::Back() {
    // Guns opened with atEnd do not lead back to the home view. The open page is closed and
    // CurrentView emptied, and clearing the flag makes the next Back go home again.
    if (!isGunStoreAtEnd) {
        Show_MainMenu();
        return;
    }
    if (Engine::View* v = CurrentView.Get()) {
        v->Hide();
        if (v == View_DailyLogin.Get()) DailyLoginSlot::Get().Closed(v->gameObject());
    }
    CurrentView.Reset();
    isGunStoreAtEnd = false;
}

// Reads the profile anew on each call, so it has to be called after money changes for the labels
// to follow.
void StoreManager::UpdateMoneyText() {
    const std::string money = std::to_string(UserPrefs::GetMoney());
    if (Engine::Label* l = Text_Money.Get()) l->text = money;
    for (const auto& ref : Text_PagesMoney)
        if (Engine::Label* l = ref.Get()) l->text = money;
}

// --- what was equipped ------------------------------------------------------------------------

void StoreManager::UpdateSkin(const std::string& name) {
    if (auto skin = Tolvar::Core::Enumeration<PlayerType>::GetEnum(name)) SkinUpdated.Raise(*skin);
}

// The name is turned back into its enumeration value, and one that matches nothing raises no
// event.
void StoreManager::UpdateHat(const std::string& name) {
    if (auto hat = Tolvar::Core::Enumeration<HatType>::GetEnum(name)) HatUpdated.Raise(*hat);
}

void StoreManager::UpdateGun(const std::string& name) {
    const auto gun = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(name);
    // Only the event depends on a known name; the upgrade texts and the re-equip below run either
    // way.
    if (gun) GunUpdated.Raise(*gun);
    Log::Info(this, "GUN UPDATED : " + name);
    for (UpgradeButtons* u : gameObject()->GetComponentsInChildren<UpgradeButtons>(true)) u->UpdateAmmoTexts(false);
    if (!isGunStoreAtEnd)
        if (PlayerController* player = PlayerController::Instance()) player->EquipCurrentGun();
}

// --- god mode ------------------------------------------------------------------------------

void StoreManager::CheckNewStoreType() {
    const GameManager* gm = GameManager::Instance();
    // Store type 2 shows the god mode panel in place of the home upgrades. Any other type hides
    // the panel and leaves the upgrades as the scene has them.
    const bool godMode = gm && gm->NewStoreType == 2;
    if (Engine::GameObject* g = goGodMode.Get()) g->SetActive(godMode);
    if (Engine::GameObject* u = HomeUpgrades.Get(); u && godMode) u->SetActive(false);
}

void StoreManager::GodModeEffects(bool on) {
    if (PlayerController* player = PlayerController::Instance())
        for (const auto& ref : player->GodModeEffect)
            if (Engine::GameObject* effect = ref.Get()) effect->SetActive(on);
}

// Emptying the handle makes a second call harmless, which matters because DeactivateGodMode also
// calls this when the countdown itself has finished.
void StoreManager::StopCountdown() {
    if (countdown_) Engine::StopRoutine(countdown_);
    countdown_ = {};
}

void StoreManager::RunGodMode(int seconds) {
    // An earlier countdown is stopped first; otherwise two would write the same counter.
    StopCountdown();
    countdown_ = CountdownRealtime(
        seconds, 1,
        [this](int left) {
            // Set before the label is refreshed, because UpdateGodModeCounterText reads this
            // field.
            counterGodMode = left;
            // In memory at once, on disk with the next save: a closed game resumes here.
            UserPrefs::SetCounterGodMode(left);
            UpdateGodModeCounterText();
        },
        [this] { DeactivateGodMode(); });
}

void StoreManager::GodModeButtonClicked() {
    if (Globals::IsGodModeOn) return;
    // The offer carries the same condition as the check above, so it holds only while god mode is
    // still off.
    godModeOffer_.Show(
        this, [] { return !Globals::IsGodModeOn; },
        [this] {
            UserPrefs::SetCounterGodMode(kGodModeSeconds);
            counterGodMode = kGodModeSeconds;
            if (Engine::Button* b = buttonGodModeButton.Get()) b->interactable = false;
            if (Engine::GameObject* t = godModeCountDownTimer.Get()) t->SetActive(true);
            Globals::IsGodModeOn = true;
            UserPrefs::ActivateGodMode();
            // The grant is given no action of its own; the flag, the counter and the profile have
            // been set by the lines above.
            Store::Grant({});
            AudioController::Play(&AudioController::ButtonClick, HapticType::Success);
            UpdateGodModeCounterText();
            RunGodMode(kGodModeSeconds);
            GodModeEffects(true);
            // Comes after the god mode flag is set, and DeactivateGodMode makes the same call
            // after clearing it.
            if (BodyController* body = BodyController::Instance()) body->UpdateDodgeTime();
        });
}

// Picks up a run that was still going, from the seconds in counterGodMode rather than a fresh 60,
// and with no offer or grant.
void StoreManager::GodModeTimerActivatedOnStart() {
    if (Engine::Button* b = buttonGodModeButton.Get()) b->interactable = false;
    UpdateGodModeCounterText();
    if (Engine::GameObject* t = godModeCountDownTimer.Get()) t->SetActive(true);
    Globals::IsGodModeOn = true;
    UserPrefs::ActivateGodMode();
    // The seconds left go on as they were: each tick writes the remainder itself,
    // so the resumed count neither skips nor repeats a second.
    RunGodMode(counterGodMode);
    GodModeEffects(true);
}

// Ends a run and also serves as the reset to the idle state: Start calls it when god mode is off,
// so it must work with no countdown going.
void StoreManager::DeactivateGodMode() {
    StopCountdown();
    GodModeEffects(false);
    if (Engine::Button* b = buttonGodModeButton.Get()) b->interactable = true;
    if (Engine::GameObject* t = godModeCountDownTimer.Get()) t->SetActive(false);
    Globals::IsGodModeOn = false;
    UserPrefs::DeactivateGodMode();
    if (BodyController* body = BodyController::Instance()) body->UpdateDodgeTime();
    // Back to the full 60 in memory and in the profile, so the finished run's last value is not
    // kept and the label reads "0:60".
    counterGodMode = kGodModeSeconds;
    UserPrefs::SetCounterGodMode(kGodModeSeconds);
    UpdateGodModeCounterText();
}

void StoreManager::UpdateGodModeCounterText() {
    if (counterGodMode < 0) return;
    char text[16];
    // The "0:" is fixed text and not a minute count: 7 shows as "0:07" and 60 as "0:60". Sixteen
    // characters hold any int that gets this far, at most 2 + 10 digits and the terminator.
    std::snprintf(text, sizeof text, "0:%02d", counterGodMode);
    if (Engine::Label* l = Text_GodModeTimer.Get()) l->text = text;
}

bool StoreManager::OnMessage(const std::string& name, const std::any& arg) {
    if (name == "Show_MainMenu") Show_MainMenu();
    else if (name == "Show_Store") Show_Store();
    else if (name == "Show_Skins") Show_Skins();
    else if (name == "Show_Hats") Show_Hats();
    else if (name == "Show_Guns") {
        // The pointer form of any_cast gives null when the message carries no bool, so a plain
        // Show_Guns opens the page with atEnd false.
        const bool* atEnd = std::any_cast<bool>(&arg);
        Show_Guns(atEnd && *atEnd);
    } else if (name == "Show_DailyLogin") Show_DailyLogin();
    else if (name == "Back") Back();
    else if (name == "GodModeButtonClicked") GodModeButtonClicked();
    else return false;
    return true;
}

/*
 * Stops and restarts the frame loop in answer to interface messages and platform signals.
 * OnMessage and OnSignal both lead to Pause, Resume or RestartLevel, and paused_ makes a repeated
 * call do nothing. Awake takes the instance pointer and the signal hook, and OnDestroy gives both
 * back; the game state subscription lasts from OnEnable to OnDisable and drives the HUD button.
 */
#include "game/ui/PauseMenu.h"

#include "core/util/Log.h"
#include "engine/loop/Loop.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/ui/DodgeReplay.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(PauseMenu, "PauseMenu",
    field(&PauseMenu::PauseButton, "PauseButton"),
    field(&PauseMenu::View_Pause, "View_Pause"),
    field(&PauseMenu::SoundToggle, "SoundToggle"),
    field(&PauseMenu::VibrationToggle, "VibrationToggle"))

namespace {
PauseMenu* gInstance = nullptr;
}

PauseMenu* PauseMenu::Instance() { return gInstance; }

void PauseMenu::Awake() {
    gInstance = this;
    // The hook holds a reference it can test, not a bare pointer, so a signal that finds the menu
    // destroyed is dropped.
    signalHook_ = Engine::Application::AddSignalHook(
        [self = Engine::Ref<PauseMenu>(this)](Engine::Application::Signal s) {
            if (PauseMenu* menu = self.Get()) menu->OnSignal(s);
        });
}

void PauseMenu::OnEnable() {
    if (GameManager* gm = GameManager::Instance())
        gm->CurrentGameState.OnValueChange.Subscribe([this] { GameStateChanged(); }, this);
}

// The subscription reports changes only, so the state already in force is applied here.
void PauseMenu::Start() { GameStateChanged(); }

void PauseMenu::OnDisable() {
    if (GameManager* gm = GameManager::Instance()) gm->CurrentGameState.OnValueChange.Unsubscribe(this);
}

void PauseMenu::GameStateChanged() {
    const GameManager* gm = GameManager::Instance();
    // Without a game manager the button is hidden.
    if (Engine::GameObject* button = PauseButton.Get())
        button->SetActive(gm && gm->GetGameState() == GameState::GameRunning);
}

void PauseMenu::OnDestroy() {
    // The next scene's menu may already have taken the pointer, and must keep it.
    if (gInstance == this) gInstance = nullptr;
    Engine::Application::RemoveSignalHook(signalHook_);
    // A scene that goes away paused (a load from outside) must not leave the next one stopped.
    if (paused_) Engine::Loop::SetPaused(false);
}

void PauseMenu::Pause() {
    if (paused_) return;
    // A replay under way ends first: the pause is the game's, and going on resumes the game.
    if (DodgeReplay* replay = DodgeReplay::Instance()) replay->Stop();
    paused_ = true;
    Engine::Loop::SetPaused(true);
    ShowSettings();
    // Instant: tweens wait while paused, an animated panel would never come in.
    if (Engine::View* v = View_Pause.Get()) v->Show(true);
    Log::Info(this, "Paused");
}

void PauseMenu::Resume() {
    if (!paused_) return;
    paused_ = false;
    if (Engine::View* v = View_Pause.Get()) v->Hide(true);
    Engine::Loop::SetPaused(false);
    Log::Info(this, "Resumed");
}

void PauseMenu::RestartLevel() {
    // The loop has to run again before the level restarts; when nothing is paused this does
    // nothing.
    Resume();
    if (LevelManager* lm = LevelManager::Instance()) lm->RestartFromTopRightButton();
}

void PauseMenu::OnSignal(Engine::Application::Signal signal) {
    using Signal = Engine::Application::Signal;
    switch (signal) {
    case Signal::Back:
        if (paused_) Resume();
        else Pause();
        break;
    case Signal::FocusLost:
        // Does nothing when already paused, but the save below still runs.
        Pause();
        // The phone may end a game in the background: what the player has is on disk now.
        if (!UserPrefs::Save()) Log::Warning(this, "The profile could not be saved on the way to the background");
        break;
    case Signal::FocusGained: break;   // the player resumes when ready
    }
}

void PauseMenu::ShowSettings() {
    // Set without notifying, or showing the stored choice would count as a change by the player.
    if (Engine::Toggle* t = SoundToggle.Get()) t->SetIsOnWithoutNotify(UserPrefs::GetSound());
    if (Engine::Toggle* t = VibrationToggle.Get()) t->SetIsOnWithoutNotify(UserPrefs::GetVibration());
}

bool PauseMenu::OnMessage(const std::string& name, const std::any& arg) {
    auto flag = [&arg] {
        // The pointer form of any_cast gives null for another type instead of throwing, so a
        // missing flag reads as false.
        if (const bool* b = std::any_cast<bool>(&arg)) return *b;
        return false;
    };
    if (name == "Pause_Open") Pause();
    else if (name == "Pause_Resume") Resume();
    else if (name == "Pause_Restart") RestartLevel();
    else if (name == "Pause_Sound") UserPrefs::SetSound(flag());
    else if (name == "Pause_Vibration") UserPrefs::SetVibration(flag());
    else return false;
    // Reached for handled names only; an unknown one has returned false above.
    return true;
}

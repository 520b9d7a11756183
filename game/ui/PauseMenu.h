#pragma once
// The pause: the HUD's pause button, Esc on the desktop (a phone's back key) and
// the window losing the focus (a phone's app going to the background) stop the
// game and open a small panel: resume, sound, vibration, restart the level.
//
// Stopping is the frame loop's pause (Engine::Loop::SetPaused): no game or real
// time passes for the game, so the dodge's countdown, the routines, the tweens and
// the ads' cool-downs all wait, and fingers reach the interface alone. Going to
// the background also saves the profile, once, as a phone may end the game there.
#include <string>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/View.h"

class PauseMenu : public GameBehaviour {
public:
    // --- the parts, bound in the screens template ---------------------------------
    Engine::Ref<Engine::GameObject> PauseButton;   ///< on the HUD
    Engine::Ref<Engine::View> View_Pause;
    Engine::Ref<Engine::Toggle> SoundToggle;
    Engine::Ref<Engine::Toggle> VibrationToggle;

    /// The scene's pause menu, or null.
    static PauseMenu* Instance();

    /// Stops the game and opens the panel (nothing when it is paused already).
    void Pause();
    /// Closes the panel and lets the game go on where it stopped.
    void Resume();
    /// Goes on, then plays the level again from its start.
    void RestartLevel();
    bool IsPaused() const { return paused_; }

    /// A platform signal: the back key toggles the pause, losing the focus pauses and saves.
    void OnSignal(Engine::Application::Signal signal);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    void ShowSettings();
    /// The button is there only while a level is played: over an end screen or the
    /// start screen it would pause nothing the player cares about.
    void GameStateChanged();

    bool paused_ = false;
    int signalHook_ = 0;
};

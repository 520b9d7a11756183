#pragma once
// The HUD's feedback pieces: the hand that shows the first dodge of the game,
// the animated on/off switch, floating texts at world positions ("HEADSHOT"
// rising from the head hit), the prize text of the quest popups, texts that fade
// out as they come from their pool, and a canvas input switch.
#include <any>
#include <functional>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "core/behaviour/GameBehaviour.h"
#include "core/behaviour/Singleton.h"
#include "engine/pool/ObjectPools.h"
#include "engine/scene/TemplateRef.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/enemies/EnemyWidgets.h"

/// Shows how to dodge, on level 1 only: while the player dodges the hand sweeps
/// to the right three times, then goes back where it stood.
class TutorialHand : public GameBehaviour {
public:
    Engine::Ref<Engine::Image> handImage;
    glm::vec3 localPosition{0.0f};
    /// Canvas units the hand sweeps to the right.
    static constexpr float kSweepLength = 300.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void PlayerStateChanged();

private:
    Engine::TweenHandle sweep_;
};

/// An animated on/off switch: the knob slides across and the background changes.
/// Each switch keeps its own progress, so two switches moving at once do not
/// share one (and a half-finished one never jumps).
class ToggleController : public GameBehaviour {
public:
    bool isOn = true;
    std::string toggleOnBGImage, toggleOffBGImage;
    Engine::Ref<Engine::Image> toggleBgImage;
    Engine::Ref<Engine::RectTransform> toggle;
    Engine::Ref<Engine::RectTransform> handle;
    float handleSize = 0.0f, onPosX = 0.0f, offPosX = 0.0f, handleOffset = 0.0f;
    float speed = 4.0f;
    bool switching = false;
    /// This switch's progress through its move, 0..1.
    float t = 0.0f;

    /// Measures the switch at the end of the frame and shows the current side.
    void SetupToggle();
    void Switching() { switching = true; }
    /// One frame of the move away from `toggleStatus`.
    void Toggle(bool toggleStatus);
    void SmoothMove(Engine::RectTransform* toggleHandle, float startPosX, float endPosX);
    Engine::Color SmoothColor(const Engine::Color& startCol, const Engine::Color& endCol);
    void Transparency(Engine::CanvasGroup* alphaObj, float startAlpha, float endAlpha);
    void StopSwitching();
    void DoYourStaff() {}
    /// Shows `on` at once, without a move (the stored choice when a screen opens).
    void ShowState(bool on);

    void Start() override { SetupToggle(); }
    void Update() override;
    /// "Switching", bound to a toggle's change: the knob moves to the toggle's new
    /// side, and follows a second tap that comes before the move has ended.
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    void Measure();
    /// Where a bound toggle wants the switch; unset without one.
    std::optional<bool> wanted_;
};

/// The knob's drag handle: a drag that begins on it flips its parent's switch.
class ToggleButton : public GameBehaviour, public Engine::IDragHandler {
public:
    Engine::Ref<ToggleController> toggleController;

    void Awake() override;
    void OnBeginDrag(const Engine::PointerEvent& e) override;
};

/// Floating texts over world points, from a pool under this object.
class UITextUpdater : public Tolvar::Core::Singleton<UITextUpdater>, public IFloatingTexts {
public:
    float AscendQuantity = 50.0f;
    bool IsRichText = true;
    Engine::TemplateRef TextTemplate;
    /// Seconds a text stays out of its pool (its fade is over by then).
    static constexpr double kTextSeconds = 1.0;

    /// The text at the viewport point of `worldPosition` seen by the main camera; with `animate` it rises.
    Engine::GameObject* CreateTextOnScreen(const std::string& text, const glm::vec3& worldPosition, bool animate);
    void CreateTextOnScreen(const std::string& text, const glm::vec3& worldPosition) override {
        CreateTextOnScreen(text, worldPosition, true);
    }
};

/// The prize amount of a quest popup (the quest event writes it when it has prizes to show).
class PopUpTextUI : public GameBehaviour {
public:
    Engine::Ref<Engine::Label> PopUpText;
    void UpdateText(const std::string& text);
};

/// A label that fades out when it comes from its pool and gets its colour back when it returns.
class FadeOutRichText : public GameBehaviour, public Engine::IPoolable {
public:
    bool AutoFadeOut = true;
    float AutoFadeOutTime = 0.5f;
    float AutoFadeOutDelay = 0.5f;
    Engine::Ref<Engine::Label> TextToFadeOut;
    Engine::Color colorAtStart = Engine::Color::White();

    void FadeOut(std::function<void()> OnFadeOutFinished, float second, float delay);

    void Awake() override;
    void OnSpawned() override;
    void OnDespawned() override;
    void OnDestroy() override;

protected:
    /// FadeOuttext has no completion call.
    bool callsBack_ = true;

private:
    bool remembered_ = false;
    Engine::TweenHandle fade_;
};

/// The same for a plain label; it never calls back.
class FadeOuttext : public FadeOutRichText {
public:
    FadeOuttext() { callsBack_ = false; }
};

/// Sets its canvas group's input flags when it starts and each time it is enabled again.
class CanvasRaycastUpdater : public GameBehaviour {
public:
    bool IsInteractable = true;
    bool IsRaycastBlocked = true;
    Engine::Ref<Engine::CanvasGroup> canvasGroup;

    void Start() override;
    void OnEnable() override;

private:
    void Apply();
};

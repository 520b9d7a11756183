#pragma once
// Small displays of the in-level HUD that the rest of the game drives: the level
// label with the level progress bar, a fill bar with a percentage, the dodge
// countdown, and the magazine of bullet icons.
#include <functional>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/pool/ObjectPools.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/scene/TemplateRef.h"
#include "game/gameplay/level/Screens.h"

/// A fill bar, optionally with its percentage written next to it.
class SimpleSlider : public GameBehaviour {
public:
    bool IncludeVibration = false;
    bool ShowPercentage = false;
    Engine::Ref<Engine::Label> TextPercentage;
    Engine::Ref<Engine::Label> TextPercentageGUI;
    Engine::Ref<Engine::Image> FillImage;

    float value() const { return value_; }
    /// Stores the value and redraws.
    void SetValue(float v);
    /// Fill = clamp01(value); with ShowPercentage the labels show floor(fill x 100) + "%".
    void UpdateValue();
    /// Tweens the value to min(newValue, 1) over 1.5 s after `delay` seconds, then onFinished.
    void UpdateValueWithAnimation(float newValue, std::function<void()> onFinished = {}, float delay = 0.0f);

private:
    float value_ = 0.0f;
    Engine::TweenHandle tween_;
};

/// The level label and the level's progress bar.
class ProgressUpdater : public Tolvar::Core::Singleton<ProgressUpdater>, public ILevelProgressDisplay {
public:
    Engine::Ref<Engine::Label> LevelText;
    Engine::Ref<Engine::Label> LevelText_GUI;
    Engine::Ref<SimpleSlider> Slider;

    /// Reports a missing label or slider, and writes the level of this run: the
    /// level manager places the level before the screens exist.
    void Init();
    /// 1 - clamp01((end - max(current, start)) / (end - start)).
    void UpdateSlider(float currentPosition, float startPosition, float endPosition);
    void UpdateSlider(float progressValue) override;
    /// "BONUS", or "LEVEL " and the number, on each label present.
    void UpdateLevelText(int levelNo, bool isBonus) override;
    /// The Matrix challenge's name and the number.
    void UpdateMatrixModeLevelText(int levelNo) override;

    void Start() override { Init(); }
};

/// The dodge countdown shown during dodge mode. It counts real seconds, so slow
/// motion does not stretch it.
class DodgeTimerUI : public GameBehaviour {
public:
    Engine::Ref<Engine::Label> Text_DodgeTimer;
    Engine::Ref<Engine::Image> Image_DodgeTimer;
    /// Seconds left, and the seconds the countdown started from. Without a dodge
    /// controller the scene's duration is used.
    float duration = 5.0f;
    float initialDuration = 5.0f;
    bool startCountDown = false;
    bool alerting = false;
    int alertMin = 10;
    Engine::TweenHandle alertTween;

    static bool dodgeTimerIsOn_remote();

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void ShowDuration(float seconds);
    float DodgeModeDuration() const;
};

/// One icon of the magazine display.
class UIBullet : public GameBehaviour, public Engine::IPoolable {
public:
    bool bulletActive = true;

    void Awake() override;
    void OnSpawned() override;
    /// Spends the icon (grayed, with a punch); false when it was spent already or
    /// when asked to show it on (which only grays it).
    bool ToggleBullet(bool isOn);

private:
    Engine::Ref<Engine::UIEffect> effect_;
};

/// The magazine of bullet icons under its own object.
class UIBulletUpdater : public Tolvar::Core::Singleton<UIBulletUpdater>, public IMagazineDisplay {
public:
    /// The template of one icon (a UIBullet).
    Engine::TemplateRef BulletTemplate;
    std::vector<Engine::Ref<UIBullet>> uiBullets;
    /// Canvas units from one icon to the next along the row (0: where the template
    /// puts them), squeezed so that the whole magazine fits in RowWidth when set.
    float Spacing = 0.0f;
    float RowWidth = 0.0f;

    /// Rebuilds `totalCount` icons; with `bulletCountToReload` not 0 the first
    /// total - current of them are spent at once.
    void UpdateUIWithBulletCount(int totalCount, int bulletCountToReload) override;
    /// Spends the first icon still full.
    void DecreaseBullet() override;

    void OnEnable() override;
    void OnDisable() override;

private:
    void GameStateChanged();
};

#pragma once
// The freeze countdown over one enemy's head while the player shoots: a copy of
// the game flow's widget template, placed under the HUD by the screens for each
// living enemy. It fills up over the game flow's FreezeSecondInterval of running
// game time (physics steps, so slow motion stretches it as it stretches the game);
// when it is full the enemy fires again. Any game state but running (a pause, the
// end, a rewind's wait) starts it from nothing again.
#include "core/behaviour/GameBehaviour.h"
#include "engine/core/Object.h"
#include "game/gameplay/enemies/EnemyWidgets.h"

#include <glm/glm.hpp>

namespace Engine {
class RectTransform;
}
class Enemy;
class SimpleSlider;

class EnemyFreezeFeatureUI : public GameBehaviour, public IFreezeCountdown {
public:
    Engine::Ref<Engine::RectTransform> rectTransform;
    Engine::Ref<Enemy> attachedEnemy;
    Engine::Ref<SimpleSlider> simpleSlider;
    /// Seconds left.
    float timer = 0.0f;
    bool isTimerOn = false;

    /// Counts down over `enemy`: takes the slider of this widget and starts.
    void AssignEnemy(Enemy* enemy);
    void ResetTimer() override;
    /// Both anchors to the main camera's viewport point of `worldPosition`.
    void UpdatePosition(const glm::vec3& worldPosition);
    void GameStateChanged();

    /// The full bar: past this the countdown is over.
    static constexpr float kFullAt = 0.99f;
    /// The widget floats this far above the enemy's hat.
    static constexpr float kAboveHat = 1.0f;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    static float Interval();
    void Unsubscribe();
    bool subscribed_ = false;
};

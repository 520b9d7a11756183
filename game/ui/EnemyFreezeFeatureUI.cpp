/*
 * Fills a bar over an enemy's head while the game runs and tells the enemy when it is full.
 * AssignEnemy arms the countdown; each physics step then follows the hat and, in GameRunning,
 * takes the step off timer and shows the elapsed share on the slider. A subscription to the game
 * state puts timer back to a full interval when the state is not running. It is removed on disable
 * or destroy, whichever comes first.
 */
#include "game/ui/EnemyFreezeFeatureUI.h"

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/level/GameManager.h"
#include "game/ui/HudWidgets.h"

EVADE_REGISTER_COMPONENT(EnemyFreezeFeatureUI, "EnemyFreezeFeatureUI",
    field(&EnemyFreezeFeatureUI::rectTransform, "rectTransform"),
    field(&EnemyFreezeFeatureUI::attachedEnemy, "attachedEnemy"),
    field(&EnemyFreezeFeatureUI::simpleSlider, "simpleSlider"),
    field(&EnemyFreezeFeatureUI::timer, "timer"),
    field(&EnemyFreezeFeatureUI::isTimerOn, "isTimerOn"))

float EnemyFreezeFeatureUI::Interval() {
    const GameManager* gm = GameManager::Instance();
    // The 10 seconds only give timer a start value; without a manager FixedUpdate does not count.
    return gm ? gm->FreezeSecondInterval : 10.0f;
}

void EnemyFreezeFeatureUI::Awake() { timer = Interval(); }

void EnemyFreezeFeatureUI::OnEnable() {
    timer = Interval();
    if (!rectTransform) rectTransform.Reset(GetComponent<Engine::RectTransform>());
    if (subscribed_) return;
    // With no manager yet, subscribed_ stays false and the next enable tries again.
    if (GameManager* gm = GameManager::Instance()) {
        // The second argument is the key that Unsubscribe passes to take this callback off again.
        gm->CurrentGameState.OnValueChange.Subscribe([self = Engine::Ref<EnemyFreezeFeatureUI>(this)] {
            if (self) self->GameStateChanged();
        }, this);
        subscribed_ = true;
    }
}

void EnemyFreezeFeatureUI::OnDisable() { Unsubscribe(); }

void EnemyFreezeFeatureUI::OnDestroy() {
    isTimerOn = false;
    Unsubscribe();
}

void EnemyFreezeFeatureUI::Unsubscribe() {
    if (!subscribed_) return;
    // Cleared before the manager is looked up, so a widget that outlives its manager can subscribe
    // to a new one later.
    subscribed_ = false;
    if (GameManager* gm = GameManager::Instance()) gm->CurrentGameState.OnValueChange.Unsubscribe(this);
}

void EnemyFreezeFeatureUI::AssignEnemy(Enemy* enemy) {
    attachedEnemy.Reset(enemy);
    simpleSlider.Reset(GetComponent<SimpleSlider>());
    if (SimpleSlider* slider = simpleSlider.Get()) slider->SetValue(0.0f);
    isTimerOn = true;
    // Over its enemy from the first frame, not at the screen's middle until the first step.
    if (enemy)
        if (const Engine::Transform* hat = enemy->GetHatTransform())
            UpdatePosition(hat->position() + glm::vec3(0.0f, kAboveHat, 0.0f));
}

void EnemyFreezeFeatureUI::ResetTimer() { timer = Interval(); }

// Entering GameRunning changes nothing here: timer was already refilled when the game left it.
void EnemyFreezeFeatureUI::GameStateChanged() {
    const GameManager* gm = GameManager::Instance();
    if (!gm || gm->GetGameState() != GameState::GameRunning) timer = Interval();
}

void EnemyFreezeFeatureUI::UpdatePosition(const glm::vec3& worldPosition) {
    Engine::RectTransform* rect = rectTransform.Get();
    const Engine::Camera* camera = Engine::Camera::main();
    if (!rect || !camera) return;
    const glm::vec3 viewport = camera->WorldToViewportPoint(worldPosition);
    rect->SetAnchors(glm::vec2(viewport.x, viewport.y), glm::vec2(viewport.x, viewport.y));
}

void EnemyFreezeFeatureUI::FixedUpdate() {
    if (!isTimerOn) return;
    Enemy* enemy = attachedEnemy.Get();
    if (enemy)
        if (const Engine::Transform* hat = enemy->GetHatTransform())
            UpdatePosition(hat->position() + glm::vec3(0.0f, kAboveHat, 0.0f));
    // The widget has followed the hat by now, so it keeps its place even in steps that do not
    // count.
    SimpleSlider* slider = simpleSlider.Get();
    const GameManager* gm = GameManager::Instance();
    if (!slider || !gm || gm->GetGameState() != GameState::GameRunning) return;
    const float interval = Interval();
    // The enemy side never makes a widget for an interval of 0 or less; one left over
    // from a changed setting stops rather than divides by it.
    if (interval <= 0.0f) {
        isTimerOn = false;
        return;
    }
    timer -= static_cast<float>(Engine::Time::fixedDeltaTime());
    // With an interval of 10 and 2.5 seconds left the bar stands at 0.75; kFullAt is passed when
    // less than 0.1 seconds remain.
    slider->SetValue(1.0f - timer / interval);
    if (slider->value() > kFullAt) {
        // Switched off before the call below, which must stay last because this widget may not
        // outlive it.
        isTimerOn = false;
        // The enemy destroys this widget and, alive, has the shooting scene made again.
        if (enemy) enemy->DestroyFreezeFeature(true);
    }
}

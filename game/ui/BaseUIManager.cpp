/*
 * Shows or hides views, at once or through a timed call, and restarts the game scene after
 * cancelling the scheduled calls.
 */
#include "game/ui/BaseUIManager.h"

#include "engine/scene/SceneManager.h"
#include "engine/time/Scheduler.h"

void BaseUIManager::ToggleView(Engine::View* view, bool isOn, bool isInstant, float delay) {
    if (!view) return;
    if (delay == 0.0f) {
        view->Toggle(isOn, isInstant);
        return;
    }
    // The view may be gone when the delay ends, so the call holds a reference it can check.
    Engine::Ref<Engine::View> target(view);
    CallMethodWithDelay(
        [target, isOn, isInstant] {
            if (Engine::View* v = target.Get()) v->Toggle(isOn, isInstant);
        },
        delay, this);
}

void BaseUIManager::RestartGame() {
    Engine::Scheduler::Get().CancelAll();
    Engine::SceneManager::LoadScene(kGameScene);
}

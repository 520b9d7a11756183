/*
 * Starts asynchronous scene loads after a delay and keeps each returned operation in its object,
 * so the stored pointer stays null until the first delayed call has run.
 */
#include "game/gameplay/level/SceneLoading.h"

#include "engine/scene/ComponentRegistry.h"

EVADE_REGISTER_COMPONENT(SceneLoaderObject, "SceneLoaderObject",
    field(&SceneLoaderObject::loadAsync, "loadAsync"),
    field(&SceneLoaderObject::waitFor, "waitFor"),
    field(&SceneLoaderObject::SceneName, "SceneName"))

EVADE_REGISTER_COMPONENT(SceneChanger, "SceneChanger")

void SceneLoaderObject::Start() {
    if (!loadAsync) return;
    CallMethod(
        [this] {
            operation_ = Engine::SceneManager::LoadSceneAsync(SceneName);
            operation_->allowSceneActivation = true;
        },
        waitFor);
}

void SceneChanger::StartChangingScene(const std::string& sceneName) {
    // The name is captured by value because the caller's string may be gone when the delay ends.
    CallMethodWithDelay(
        [this, sceneName] {
            asyncOperation = Engine::SceneManager::LoadSceneAsync(sceneName);
            asyncOperation->allowSceneActivation = true;
        },
        kDelaySeconds, this);
}

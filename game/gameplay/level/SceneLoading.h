#pragma once
// Asynchronous scene loads: SceneLoaderObject loads a scene a little while after
// it starts (the first scene hands over to the game scene this way), and
// SceneChanger starts a load half a second after it is asked.
#include <memory>
#include <string>

#include "core/behaviour/Singleton.h"
#include "engine/scene/SceneManager.h"

class SceneLoaderObject : public GameBehaviour {
public:
    bool loadAsync = false;
    /// Seconds of game time before the load starts.
    float waitFor = 1.0f;
    std::string SceneName;

    /// The load started by this object, once it has started.
    std::shared_ptr<Engine::AsyncOperation> Operation() const { return operation_; }

    void Start() override;

private:
    std::shared_ptr<Engine::AsyncOperation> operation_;
};

class SceneChanger : public Tolvar::Core::Singleton<SceneChanger> {
public:
    /// The running asynchronous load.
    std::shared_ptr<Engine::AsyncOperation> asyncOperation;

    /// After 0.5 s, an asynchronous load of the scene, activated as soon as it is ready.
    void StartChangingScene(const std::string& sceneName);
    void ChangeSceneEnded() {}

    static constexpr float kDelaySeconds = 0.5f;
};

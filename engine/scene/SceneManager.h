#pragma once
// Scene loading. A scene is a JSON file data/scenes/<name>.json (the same object
// format as templates). Loads requested during a frame happen at its end: the
// old scene's objects are destroyed (survivors stay) and the new one is built.
#include <memory>
#include <string>

namespace Engine {

/// Progress of an asynchronous load; the load completes at the end of a frame.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0.0f;
    bool allowSceneActivation = true;
    bool failed = false;
    std::string error;
};

class SceneManager {
public:
    /// Queues a load of the named scene for the end of this frame.
    static void LoadScene(const std::string& name);
    /// As LoadScene, reporting through the operation; with allowSceneActivation
    /// false the load waits (progress 0.9) until it is set.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    /// Loads at once (start-up and tests). False with the reason on failure.
    static bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
    /// The frame loop calls this at the end of each frame. Returns false when a
    /// pending load failed (the message names the file and JSON path).
    static bool ProcessPendingLoad(std::string* error = nullptr);
    static bool HasPendingLoad();
    static const std::string& ActiveSceneName();
};

} // namespace Engine

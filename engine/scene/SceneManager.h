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
    /// Loads at once (start-up and tests). False on failure, with the reason in `error`
    /// when given, else in the log; the old scene then stays as it was.
    static bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
    /// The frame loop calls this at the end of each frame. Returns false when a
    /// pending load failed (the message names the file and JSON path; in `error`
    /// when given, else in the log).
    static bool ProcessPendingLoad(std::string* error = nullptr);
    static bool HasPendingLoad();
    /// Drops a queued load (its operation reports failed, with the reason).
    static void CancelPendingLoad();
    static const std::string& ActiveSceneName();
};

} // namespace Engine

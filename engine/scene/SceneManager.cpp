/*
 * Loads scenes in two stages: Prepare reads and checks a file into prototypes, and Activate
 * switches the world to a new scene and copies the prototypes into it. A file that fails in the
 * first stage never reaches the second, so the active scene stays. LoadScene and LoadSceneAsync
 * only fill a single pending slot, which ProcessPendingLoad later serves, perhaps over several
 * calls. LoadSceneNow runs both stages at once and does not touch that slot.
 */
#include "engine/scene/SceneManager.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/core/Systems.h"
#include "engine/core/World.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"
#include "engine/scene/TemplateFormat.h"

namespace Engine {

namespace {

const char* const kSceneKeys[] = {"name", "objects"};

/// A scene read and checked, waiting to replace the active one: its objects as prototypes.
class PreparedScene {
public:
    PreparedScene() = default;
    // Not copyable, because the destructor destroys the prototypes: one copy going away would take
    // the objects the other still lists.
    PreparedScene(const PreparedScene&) = delete;
    PreparedScene& operator=(const PreparedScene&) = delete;
    ~PreparedScene() { Discard(); }

    std::string name;
    std::vector<Ref<GameObject>> roots;

    // May be called repeatedly. Activate and the failure path call it early, and the destructor
    // then finds an empty list.
    void Discard() {
        for (auto& r : roots)
            if (GameObject* go = r.Get()) DestroyImmediate(go);
        roots.clear();
    }
};

std::string SceneFile(const std::string& name) { return ContentFolder() + "/scenes/" + name + ".json"; }
std::string SceneDisplayName(const std::string& name) { return "data/scenes/" + name + ".json"; }

/// Reads data/scenes/<name>.json into prototypes. False with "file: /path: message".
bool Prepare(const std::string& name, PreparedScene& out, std::string& error) {
    std::string why;
    // Must come before SceneFile, which joins the name into a path unchecked; a name such as
    // "../x" stops here.
    if (!IsContentPath(name, &why)) {
        error = "SceneManager: invalid scene name \"" + name + "\": " + why;
        return false;
    }
    const std::string display = SceneDisplayName(name);
    std::optional<std::string> text = Files().Read(SceneFile(name));
    if (!text) {
        error = display + ": no such scene";
        return false;
    }
    Json json;
    try {
        json = Json::parse(*text);
    } catch (const Json::parse_error& e) {
        // Drops the JSON library's own prefix: "[json.exception.parse_error.101] parse error at
        // ..." becomes "parse error at ...". Text without that prefix is kept whole.
        std::string what = e.what();
        if (auto pos = what.find("] "); what.rfind("[json.exception", 0) == 0 && pos != std::string::npos)
            what = what.substr(pos + 2);
        error = display + ": invalid JSON: " + what;
        return false;
    }
    LoadContext ctx(display);
    // Also destroys the roots read so far, so a failure in the third object does not leave the
    // first two behind.
    auto failed = [&] {
        error = ctx.Error();
        out.Discard();
        return false;
    };
    if (!json.is_object()) {
        ctx.Fail("", "expected a scene object {\"name\": ..., \"objects\": [...]}, got " + DescribeJson(json));
        return failed();
    }
    // Unknown keys are errors, so a misspelt "object" is reported instead of giving an empty
    // scene.
    for (auto it = json.begin(); it != json.end(); ++it) {
        bool known = false;
        for (const char* k : kSceneKeys) known = known || it.key() == k;
        if (!known) {
            ctx.Fail(JsonPointerChild("", it.key()), "unknown key \"" + it.key() + "\" (a scene has name, objects)");
            return failed();
        }
    }
    // Only the type of this value is checked; the scene is named after the requested path below.
    if (auto n = json.find("name"); n != json.end() && !n->is_string()) {
        ctx.Fail("/name", "expected a string, got " + DescribeJson(*n));
        return failed();
    }
    out.name = name;
    // A scene without "objects" is valid and has no roots.
    if (auto objects = json.find("objects"); objects != json.end()) {
        if (!objects->is_array()) {
            ctx.Fail("/objects", "expected a list, got " + DescribeJson(*objects));
            return failed();
        }
        for (size_t i = 0; i < objects->size(); ++i) {
            GameObject* root = ReadPrototype((*objects)[i], ctx, "/objects/" + std::to_string(i));
            if (!root) return failed();
            out.roots.emplace_back(root);
        }
    }
    // One id space for the whole scene: objects may refer across roots.
    if (!ctx.ResolveReferences()) return failed();
    return true;
}

/// Replaces the active scene by the prepared one.
void Activate(PreparedScene& scene) {
    World::Get().BeginNewScene(scene.name);
    // Loops over its own copy of the list, so a system that adds or removes systems in its
    // callback cannot disturb the iteration.
    for (ISystem* s : std::vector<ISystem*>(Systems::All())) s->OnSceneChanged();
    std::vector<const GameObject*> originals;
    for (auto& r : scene.roots)
        if (GameObject* go = r.Get()) originals.push_back(go);
    // One call for all roots, so that references from one root to another end up at the copies.
    // The prototypes are needed until it returns.
    InstantiateGroup(originals);
    scene.Discard();
}

// `op` is null for a plain LoadScene, which has nobody to notify. `prepared` stays null until the
// file has been read, and is then kept while the switch waits for permission.
struct Pending {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
    std::unique_ptr<PreparedScene> prepared;
};

std::optional<Pending>& ThePending() {
    static auto* pending = new std::optional<Pending>();   // outlives static teardown, like the world
    return *pending;
}

// Replacing a request also destroys any prototypes it had prepared, through PreparedScene's
// destructor. The message uses the old name, so it is built before the reset.
void Queue(const std::string& name, std::shared_ptr<AsyncOperation> op) {
    auto& pending = ThePending();
    if (pending) {
        // The later request wins; whoever waits on the earlier one hears why it ended.
        if (pending->op) {
            pending->op->failed = true;
            pending->op->isDone = true;
            pending->op->error = "SceneManager: the load of \"" + pending->name + "\" was replaced by a load of \"" +
                                 name + "\"";
        }
        pending.reset();
    }
    pending = Pending{name, std::move(op), nullptr};
}

} // namespace

void SceneManager::LoadScene(const std::string& name) { Queue(name, nullptr); }

// The caller and the slot share the operation, so the caller can hold back the switch through
// allowSceneActivation and can still read the outcome after the slot is emptied.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    Queue(name, op);
    return op;
}

bool SceneManager::LoadSceneNow(const std::string& name, std::string* error) {
    // Misuse throws and leaves `error` unset; only a failed Prepare is reported through the return
    // value.
    if (World::Get().InPass())
        throw std::logic_error("SceneManager: LoadSceneNow cannot run inside a frame pass; use LoadScene");
    PreparedScene scene;
    std::string message;
    if (!Prepare(name, scene, message)) {
        if (error) *error = message;
        else LogError(message);
        return false;
    }
    Activate(scene);
    return true;
}

// False means that preparing failed. True covers an empty slot and a load still waiting for
// permission as well as a finished switch, so it does not prove that a scene was loaded.
bool SceneManager::ProcessPendingLoad(std::string* error) {
    auto& pending = ThePending();
    if (!pending) return true;
    // Skipped on later calls for a waiting load, so the file is read and checked once per request.
    if (!pending->prepared) {
        auto prepared = std::make_unique<PreparedScene>();
        std::string message;
        if (!Prepare(pending->name, *prepared, message)) {
            if (error) *error = message;
            else LogError(message);
            if (pending->op) {
                pending->op->failed = true;
                pending->op->error = message;
                pending->op->isDone = true;
            }
            pending.reset();
            return false;
        }
        pending->prepared = std::move(prepared);
    }
    if (pending->op && !pending->op->allowSceneActivation) {
        pending->op->progress = 0.9f;   // read and checked; waits for permission to switch
        return true;
    }
    // Taken out first: a behaviour woken by the new scene may queue the next load.
    Pending current = std::move(*pending);
    // Moving out of the optional leaves it engaged, so without this reset HasPendingLoad would
    // still report the load.
    pending.reset();
    Activate(*current.prepared);
    // Set after Activate, so code woken by the new scene still sees the operation as unfinished.
    if (current.op) {
        current.op->progress = 1.0f;
        current.op->isDone = true;
    }
    return true;
}

bool SceneManager::HasPendingLoad() { return ThePending().has_value(); }

// Does nothing when the slot is empty. A load already prepared loses its prototypes in the reset.
void SceneManager::CancelPendingLoad() {
    auto& pending = ThePending();
    if (pending && pending->op) {
        pending->op->failed = true;
        pending->op->isDone = true;
        pending->op->error = "SceneManager: the load of \"" + pending->name + "\" was cancelled";
    }
    pending.reset();
}

const std::string& SceneManager::ActiveSceneName() { return World::Get().activeSceneName(); }

} // namespace Engine

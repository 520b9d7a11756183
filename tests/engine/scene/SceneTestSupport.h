#pragma once
// Shared by the template, Instantiate and scene tests: a temporary content folder
// and a few registered component types that use every kind of field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/TemplateRef.h"

namespace SceneTest {

enum class Mood { Calm = 0, Angry = 3, Sleepy = 7 };

/// A behaviour with a field of every kind. Counts live instances (prototypes
/// included) so tests can see that a failed load leaves nothing behind.
class Holder : public Engine::Behaviour {
public:
    Holder() { ++alive; }
    ~Holder() override { --alive; }
    static int alive;

    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    Mood mood = Mood::Calm;
    glm::vec2 v2{0.0f};
    glm::vec3 v3{0.0f};
    glm::vec4 v4{0.0f};
    glm::quat turn{1, 0, 0, 0};
    Engine::Color tint;
    Engine::LayerMask mask;
    int layer = 0;
    std::vector<int> numbers;
    std::vector<Mood> moods;
    std::vector<bool> switches;
    std::vector<int> layers;
    std::vector<std::string> words;
    Engine::Ref<Engine::GameObject> target;
    Engine::Ref<Holder> peer;
    Engine::Ref<Engine::Transform> point;
    std::vector<Engine::Ref<Engine::GameObject>> targets;
    std::vector<Engine::Ref<Holder>> peers;
    Engine::TemplateRef spawn;
    int runtimeOnly = 0;   // not registered: never loaded or copied
};

/// Records what it saw when it woke: whether its references were already the copies'.
class Watcher : public Engine::Behaviour {
public:
    Engine::Ref<Holder> watched;
    std::string name;
    static std::vector<std::string> log;

    bool sawWatched = false;          // the reference was set in Awake
    bool watchedWasPrototype = true;  // ... to a template object instead of the copy
    int watchedCountInAwake = -1;     // ... whose fields were already copied
    int childCountInAwake = -1;

    void Awake() override {
        log.push_back(name + ".Awake");
        if (Holder* h = watched.Get()) {
            sawWatched = true;
            watchedWasPrototype = h->gameObject()->IsPrototype();
            watchedCountInAwake = h->count;
        }
        childCountInAwake = transform()->root()->childCount();
    }
    void OnEnable() override { log.push_back(name + ".OnEnable"); }
};

/// Never registered.
class Unlisted : public Engine::Behaviour {};

/// A temporary content folder with data/ layout, and a clean world and cache.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Writes <content>/<relative> (e.g. "resources/Levels/Level1.json").
    void Write(const std::string& relative, const std::string& text);
    void WriteTemplate(const std::string& path, const std::string& json) { Write("resources/" + path + ".json", json); }
    void WriteScene(const std::string& name, const std::string& json) { Write("scenes/" + name + ".json", json); }
    std::string folder_;
};

} // namespace SceneTest

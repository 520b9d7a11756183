/*
 * Checks how SceneManager replaces the live scene, both at once through LoadSceneNow and deferred
 * through LoadSceneAsync. A deferred request is made inside Update and carried out by
 * ProcessPendingLoad, which the tests call by hand after the frame's passes; the shared
 * AsyncOperation then tells how it went. Scenes are written as JSON into the temporary content
 * folder. Refs to old objects and the count Holder::alive show what was destroyed, kept or left
 * behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "engine/core/Systems.h"
#include "engine/core/Transform.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"

using namespace Engine;
using SceneTest::Holder;
using ::testing::StartsWith;

namespace {

class Scenes : public SceneTest::ContentTest {};

// Manager names the id "player" before the object with that id appears, and the two are separate
// roots. The reference can therefore be resolved only after the later root has been read.
constexpr const char* kLevelScene = R"({
  "name": "Level",
  "objects": [
    {"name": "Manager", "components": [{"type": "TestHolder", "target": "player", "count": 1}]},
    {"name": "Player", "id": "player", "tag": "Player", "children": [{"name": "Head"}]}
  ]})";

/// Hears scene changes and checks the old scene is already gone when it does.
class SceneListener : public ISystem {
public:
    const char* SystemName() const override { return "SceneListener"; }
    // A Ref tests false once its object is destroyed, so this records the state at the moment of
    // the call. The flag starts as false and so also fails the test if the call is missing.
    void OnSceneChanged() override {
        ++calls;
        oldSceneGoneFirst = !watched;
    }
    Ref<GameObject> watched;
    int calls = 0;
    bool oldSceneGoneFirst = false;
};

/// Asks for a scene from inside Update, as the game's buttons do.
class Loader : public Behaviour {
public:
    std::shared_ptr<AsyncOperation> op;
    bool allowActivation = true;
    // The stored operation is the guard against asking again in later frames. Setting
    // allowSceneActivation after the request is early enough because the load is carried out in
    // ProcessPendingLoad, not inside LoadSceneAsync.
    void Update() override {
        if (op) return;
        op = SceneManager::LoadSceneAsync("Level");
        op->allowSceneActivation = allowActivation;
    }
};

// Leaves out ProcessPendingLoad, so a test can look at the world between the frame's passes and
// the point where a requested scene takes over.
void RunFramePasses() {
    World& w = World::Get();
    w.RunPendingStarts();
    w.RunUpdate();
    w.RunLateUpdate();
    w.FlushDestroyed();
}

} // namespace

TEST_F(Scenes, LoadKeepsSurvivorsAndDestroysTheRest) {
    WriteScene("Level", kLevelScene);
    GameObject* survivor = GameObject::Create("Survivor");
    GameObject::Create("SurvivorChild", survivor->transform());
    DontDestroyOnLoad(survivor);
    // Held by Ref and not by raw pointer, because both are tested after the load has destroyed
    // them.
    Ref<GameObject> old = GameObject::Create("OldLevel");
    Ref<Holder> oldHolder = old->AddComponent<Holder>();

    SceneListener listener;
    listener.watched = old.Get();
    Systems::Register(&listener);
    std::string error;
    // The result is kept and checked after Unregister. A failing ASSERT returns at once and would
    // leave Systems with a pointer to a listener that lived on this test's stack.
    const bool loaded = SceneManager::LoadSceneNow("Level", &error);
    Systems::Unregister(&listener);
    ASSERT_TRUE(loaded) << error;

    EXPECT_EQ(SceneManager::ActiveSceneName(), "Level");
    EXPECT_FALSE(old);
    EXPECT_FALSE(oldHolder);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(listener.oldSceneGoneFirst);
    EXPECT_TRUE(IsAlive(survivor));
    // The child was not marked itself; it survives through its parent.
    EXPECT_EQ(survivor->transform()->childCount(), 1);

    GameObject* player = World::Get().Find("Player");
    ASSERT_TRUE(player);
    EXPECT_FALSE(player->IsPrototype());
    EXPECT_EQ(player->sceneId(), World::Get().activeSceneId());
    auto* manager = World::Get().Find("Manager")->GetComponent<Holder>();
    EXPECT_EQ(manager->target.Get(), player);   // references cross the scene's roots
    // The one left is Manager's Holder; the one on OldLevel went with its object.
    EXPECT_EQ(Holder::alive, 1);                 // the scene's prototypes are gone again

    // Loading again rebuilds the scene: the survivor stays, the level is replaced.
    Ref<GameObject> firstPlayer = player;
    ASSERT_TRUE(SceneManager::LoadSceneNow("Level"));
    EXPECT_FALSE(firstPlayer);
    EXPECT_EQ(World::Get().FindGameObjectsWithTag("Player").size(), 1u);
    EXPECT_TRUE(IsAlive(survivor));
}

TEST_F(Scenes, ABadSceneIsRejectedAndTheOldSceneStays) {
    // The first object is valid and the second names an id that does not exist, so the scene must
    // fail as a whole. Indices in the reported path count from zero: /objects/1 is "Bad".
    WriteScene("Broken", R"({"objects": [
        {"name": "Fine", "components": [{"type": "TestHolder"}]},
        {"name": "Bad", "components": [{"type": "TestHolder", "peer": "nobody"}]}]})");
    Ref<GameObject> old = GameObject::Create("OldLevel");
    old->AddComponent<Holder>();
    const int holders = Holder::alive;

    std::string error;
    EXPECT_FALSE(SceneManager::LoadSceneNow("Broken", &error));
    EXPECT_EQ(error, R"(data/scenes/Broken.json: /objects/1/components/0/peer: no object or component has the id "nobody")");
    {
        LogCapture log;   // without a place for the reason, it goes to the log
        EXPECT_FALSE(SceneManager::LoadSceneNow("Broken"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, error));
    }
    EXPECT_TRUE(old);
    EXPECT_EQ(Holder::alive, holders);
    // OldLevel alone: the valid object "Fine" did not reach the world either.
    EXPECT_EQ(World::Get().ObjectCount(), 1u);

    EXPECT_FALSE(SceneManager::LoadSceneNow("Missing", &error));
    EXPECT_EQ(error, "data/scenes/Missing.json: no such scene");
    // A name that leads out of the scenes folder is refused for its form, with a different message
    // from that of a missing file.
    EXPECT_FALSE(SceneManager::LoadSceneNow("../resources/Secret", &error));
    EXPECT_THAT(error, StartsWith("SceneManager: invalid scene name"));

    // Deferred, the failure is reported by the frame's end and by the operation.
    auto op = SceneManager::LoadSceneAsync("Broken");
    EXPECT_FALSE(SceneManager::ProcessPendingLoad(&error));
    // isDone turns true on failure too, so code that waits for it must also look at failed. The
    // request is dropped, not tried again.
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    EXPECT_EQ(op->error, error);
    EXPECT_FALSE(SceneManager::HasPendingLoad());
    EXPECT_TRUE(old);
}

TEST_F(Scenes, AsyncLoadCompletesAtTheEndOfTheFrame) {
    WriteScene("Level", kLevelScene);
    GameObject* menu = GameObject::Create("Menu");
    auto* loader = menu->AddComponent<Loader>();
    Ref<GameObject> menuRef = menu;

    RunFramePasses();   // Update asks for the load
    ASSERT_TRUE(loader->op);
    // Copied out because the load destroys Menu and its Loader; the shared pointer keeps the
    // operation readable afterwards.
    auto op = loader->op;
    EXPECT_FALSE(op->isDone);
    EXPECT_TRUE(menuRef);   // nothing happens inside the frame
    EXPECT_TRUE(SceneManager::HasPendingLoad());

    ASSERT_TRUE(SceneManager::ProcessPendingLoad());   // the frame's end
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_FALSE(menuRef);
    EXPECT_TRUE(World::Get().Find("Player"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Level");
}

TEST_F(Scenes, AsyncLoadWaitsForActivationWhenAsked) {
    WriteScene("Level", kLevelScene);
    GameObject* menu = GameObject::Create("Menu");
    // Set before the first frame, since Loader passes the value on once, when it makes its
    // request.
    menu->AddComponent<Loader>()->allowActivation = false;
    Ref<GameObject> menuRef = menu;
    RunFramePasses();
    auto op = menu->GetComponent<Loader>()->op;

    // Update runs again in each round, but Loader already has its operation and makes no second
    // request. ProcessPendingLoad returns true while it waits, so its result tells of failure and
    // not of completion; isDone tells that.
    for (int frame = 0; frame < 3; ++frame) {
        RunFramePasses();
        ASSERT_TRUE(SceneManager::ProcessPendingLoad());
        EXPECT_FALSE(op->isDone);
        EXPECT_FLOAT_EQ(op->progress, 0.9f);
        EXPECT_TRUE(menuRef);
    }
    // The pending load shares this operation, so setting the flag here is what lets the next
    // ProcessPendingLoad finish.
    op->allowSceneActivation = true;
    ASSERT_TRUE(SceneManager::ProcessPendingLoad());
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(menuRef);
    EXPECT_TRUE(World::Get().Find("Player"));
}

// The shipped game scene holds game components; the game's tests load it
// (tests/game/gameplay/level/GameSceneTest.cpp).

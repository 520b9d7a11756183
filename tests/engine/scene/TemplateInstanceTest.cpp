/*
 * Checks the TemplateInstance component, which puts a copy of a template under its own object when
 * it wakes. The scenes are loaded through SceneManager, so the copy is made while the scene itself
 * is waking, and Watcher::log shows where its Awake falls among the scene's own. The second test
 * covers a slot with no template and one whose template does not exist.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateInstance.h"

using namespace Engine;
using SceneTest::Holder;
using SceneTest::Watcher;

namespace {

class TemplateInstances : public SceneTest::ContentTest {};

TEST_F(TemplateInstances, ASceneTakesInATemplateOnceUnderItsSlotInSceneOrder) {
    WriteTemplate("Parts/Runner", R"({
      "name": "RunnerRoot", "transform": {"position": [0, 0, 2]},
      "components": [{"type": "TestWatcher", "name": "runner"}],
      "children": [{"name": "Runner", "id": "r", "components": [{"type": "TestHolder", "id": "h", "count": 7, "target": "r"}]}]
    })");
    WriteScene("Run", R"({"name": "Run", "objects": [
      {"name": "Before", "components": [{"type": "TestWatcher", "name": "before"}]},
      {"name": "Slot", "transform": {"position": [5, 0, 0]},
       "components": [{"type": "TemplateInstance", "Template": "Parts/Runner"}]},
      {"name": "After", "components": [{"type": "TestWatcher", "name": "after"}]}
    ]})");
    Watcher::log.clear();
    std::string error;
    ASSERT_TRUE(SceneManager::LoadSceneNow("Run", &error)) << error;

    GameObject* slot = World::Get().Find("Slot");
    ASSERT_NE(slot, nullptr);
    auto* instance = slot->GetComponent<TemplateInstance>();
    ASSERT_NE(instance->Instance(), nullptr);
    EXPECT_EQ(instance->Instance()->ParentObject(), slot);
    // The slot's (5, 0, 0) plus the template root's own (0, 0, 2) gives (5, 0, 2).
    EXPECT_EQ(instance->Instance()->transform()->position(), glm::vec3(5, 0, 2)) << "the root's local placement";
    Holder* h = World::Get().Find("Runner")->GetComponent<Holder>();
    EXPECT_EQ(h->count, 7);
    EXPECT_EQ(h->target.Get(), h->gameObject()) << "references inside the template point into the copy";
    EXPECT_FALSE(h->gameObject()->IsPrototype());

    // Each watcher logs Awake and then OnEnable, so the Awakes are at the even positions. The
    // runner's falls between those of Before and After, which means the template was placed during
    // the slot's turn and not after the whole scene had woken.
    const std::vector<std::string> awakes = {Watcher::log[0], Watcher::log[2], Watcher::log[4]};
    EXPECT_EQ(awakes, (std::vector<std::string>{"before.Awake", "runner.Awake", "after.Awake"}));

    // Waking again (a deactivated slot shown again) places nothing more.
    slot->SetActive(false);
    slot->SetActive(true);
    EXPECT_EQ(slot->transform()->childCount(), 1);
}

TEST_F(TemplateInstances, AMissingTemplateIsLoggedAndLeavesTheSlotEmpty) {
    WriteScene("Run", R"({"name": "Run", "objects": [
      {"name": "Unset", "components": [{"type": "TemplateInstance"}]}
    ]})");
    LogCapture log;
    std::string error;
    // An unset slot is an error in the log, not a reason to reject the scene.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Run", &error)) << error;
    EXPECT_TRUE(log.Contains("TemplateInstance on 'Unset': no template set"));
    GameObject* late = GameObject::Create("Late");
    // Switched off before the component is added, so that it wakes at SetActive(true), when
    // Template already has its path. On an active object it could wake with the path still unset.
    late->SetActive(false);
    late->AddComponent<TemplateInstance>()->Template = TemplateRef("Parts/Gone");
    late->SetActive(true);
    EXPECT_EQ(late->transform()->childCount(), 0);
    EXPECT_TRUE(log.Contains("Parts/Gone"));
    EXPECT_EQ(World::Get().Find("Unset")->transform()->childCount(), 0);
}

} // namespace

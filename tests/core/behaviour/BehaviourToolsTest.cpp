// The behaviour base's non-timed tools and the self-creating singleton.
#include <gtest/gtest.h>

#include "core/behaviour/GameBehaviour.h"
#include "core/behaviour/Singleton.h"
#include "engine/FrameFixture.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace {

// Calls the behaviour helpers and the singleton accessor directly, then reads the outcome from a
// returned handle, a reference passed in or captured log lines. Tool forwards to the assignment
// check with the component type fixed to Transform, and Service gives the singleton template a
// concrete type. The singleton test depends on its order: destroying the instance comes last,
// because Instance() yields null from then on.
class Tool : public GameBehaviour {
public:
    bool Check(const Engine::Ref<Engine::Transform>& r) const { return CheckIfObjectAssigned<Engine::Transform>(r); }
};

class Service : public Tolvar::Core::SingletonWithDestroy<Service> {};

using BehaviourTools = Engine::Testing::FrameFixture;

TEST_F(BehaviourTools, DelayedCallWithoutCallbackSchedulesNothing) {
    Engine::TimerHandle h = GameBehaviour::CallMethodWithDelay({}, 0.1f);
    EXPECT_FALSE(h);
}

TEST_F(BehaviourTools, UnassignedComponentIsReportedWithCallerAndType) {
    auto* tool = Engine::GameObject::Create("tool")->AddComponent<Tool>();
    // Capturing starts after the tool exists, and the assigned case must log nothing, so the
    // single line counted below belongs to the failing check.
    Engine::LogCapture capture;
    EXPECT_TRUE(tool->Check(Engine::Ref<Engine::Transform>(tool->transform())));
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_FALSE(tool->Check({}));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, Engine::LogLevel::Error);
    // The search is case-sensitive, so the object's own name, "tool", would not satisfy it.
    EXPECT_NE(capture.Lines()[0].text.find("Tool : The component Transform is not assigned!"), std::string::npos)
        << capture.Lines()[0].text;
}

TEST_F(BehaviourTools, SceneObjectLookupTakesFirstDirectChildAndKeepsAssignedField) {
    auto* root = Engine::GameObject::Create("root");
    auto* first = Engine::GameObject::Create("Panel", root->transform());
    // A second child with the same name makes the lookup ambiguous; expecting `first` pins the
    // result to the earlier one.
    Engine::GameObject::Create("Panel", root->transform());
    auto* other = Engine::GameObject::Create("other", root->transform());
    Engine::GameObject::Create("Deep", other->transform());

    Engine::Ref<Engine::GameObject> field;
    GameBehaviour::CheckAndAssignSceneObject(field, root->transform(), "Panel");
    EXPECT_EQ(field.Get(), first);

    // The root does have a "Panel" child, so an overwritten field would show up as `first` instead
    // of `other`.
    Engine::Ref<Engine::GameObject> assigned(other);
    GameBehaviour::CheckAndAssignSceneObject(assigned, root->transform(), "Panel");
    EXPECT_EQ(assigned.Get(), other);

    Engine::Ref<Engine::GameObject> deep;
    GameBehaviour::CheckAndAssignSceneObject(deep, root->transform(), "Deep");   // grandchildren are not searched
    EXPECT_FALSE(deep);
}

TEST_F(BehaviourTools, SelfCreatingSingletonSurvivesLoadsAndRefusesAfterShutdown) {
    Service* s = Service::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->gameObject()->name().find("Service (Singleton)") != std::string::npos, true) << s->gameObject()->name();
    EXPECT_EQ(s->gameObject()->sceneId(), 0);   // kept across scene loads
    EXPECT_EQ(Service::Instance(), s);
    Engine::World::Get().BeginNewScene("Game");
    EXPECT_EQ(Service::Instance(), s);

    Engine::DestroyImmediate(s->gameObject());
    Engine::LogCapture capture;
    EXPECT_EQ(Service::Instance(), nullptr);
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Warning, "already destroyed. Returning null."));
}

} // namespace

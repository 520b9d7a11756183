// Which per-frame passes a behaviour is called in comes from the methods its type
// overrides: nothing to declare by hand, nothing to forget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"

using namespace Engine;

namespace {

// Each behaviour below appends its pass here, so the contents show both which passes ran and in
// what order. It outlives a test and has to be cleared before each use.
std::vector<std::string> g_calls;

// Left open for inheritance, unlike most types here, because RegisteredLate derives from it.
class LateOnly : public Behaviour {
public:
    void LateUpdate() override { g_calls.push_back("late"); }
};

class UpdatingBase : public Behaviour {
public:
    void Update() override { g_calls.push_back("update"); }
};
// Overrides nothing itself: Update comes from its base.
class InheritsUpdate final : public UpdatingBase {};

// Lifecycle methods kept private, as several game behaviours do.
class PrivateFixed final : public Behaviour {
private:
    // Private access must not hide the override: the pass has to be found and called just as for a
    // public one.
    void FixedUpdate() override { g_calls.push_back("fixed"); }
};

class NoPasses final : public Behaviour {
public:
    // Overridden so that the type is not simply empty; it must still come out with no passes at
    // all.
    void Start() override {}   // not a per-frame pass
};

class AllPasses final : public Behaviour {
public:
    void FixedUpdate() override { g_calls.push_back("fixed"); }
    void Update() override { g_calls.push_back("update"); }
    void LateUpdate() override { g_calls.push_back("late"); }
};

// Made through the registry, as templates and Instantiate make components.
class RegisteredLate final : public LateOnly {};
// Lets the type be found in ComponentRegistry and created through its entry, without AddComponent
// being given the type.
EVADE_REGISTER_COMPONENT(RegisteredLate, "BehaviourPassesTest.RegisteredLate")

static_assert(PassesOf<LateOnly>() == Behaviour::kLateUpdate);
// The passes are known at compile time, so a wrong set stops the build before a test can run.
static_assert(PassesOf<InheritsUpdate>() == Behaviour::kUpdate);
static_assert(PassesOf<PrivateFixed>() == Behaviour::kFixedUpdate);
static_assert(PassesOf<NoPasses>() == 0);
static_assert(PassesOf<AllPasses>() == Behaviour::kAll);

// Runs the World's steps by hand, once each: starts come before the passes, and destroyed objects
// are flushed at the end. A fixed number of fixed updates per frame keeps the expected call list
// exact.
void Frame() {
    World& w = World::Get();
    w.RunPendingStarts();
    w.RunFixedUpdate();
    w.RunUpdate();
    w.RunLateUpdate();
    w.FlushDestroyed();
}

class BehaviourPasses : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Reset();
        g_calls.clear();
    }
    void TearDown() override { World::Get().Reset(); }
};

} // namespace

TEST_F(BehaviourPasses, EachTypeIsCalledInThePassesItOverrides) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one names
        // its concrete type in AddComponent and returns it as a Behaviour, so one loop can treat
        // them alike.
        Behaviour* (*add)(GameObject*);
        unsigned passes;
        std::vector<std::string> calls;   // one frame: fixed, update, late
    };
    const Case cases[] = {
        {"late only", [](GameObject* g) -> Behaviour* { return g->AddComponent<LateOnly>(); },
         Behaviour::kLateUpdate, {"late"}},
        {"update inherited", [](GameObject* g) -> Behaviour* { return g->AddComponent<InheritsUpdate>(); },
         Behaviour::kUpdate, {"update"}},
        {"private fixed update", [](GameObject* g) -> Behaviour* { return g->AddComponent<PrivateFixed>(); },
         Behaviour::kFixedUpdate, {"fixed"}},
        {"none", [](GameObject* g) -> Behaviour* { return g->AddComponent<NoPasses>(); }, 0u, {}},
        {"all", [](GameObject* g) -> Behaviour* { return g->AddComponent<AllPasses>(); },
         Behaviour::kAll, {"fixed", "update", "late"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh World, the behaviour of the case before would go on adding its calls to
        // this one's list.
        World::Get().Reset();
        g_calls.clear();
        Behaviour* b = c.add(GameObject::Create(c.name));
        EXPECT_EQ(b->passes(), c.passes);
        Frame();
        Frame();
        // Two frames must give the same calls twice over, in frame order: for "all" that is fixed,
        // update, late, fixed, update, late. This also shows that a behaviour stays in its passes
        // after the first frame.
        std::vector<std::string> twice = c.calls;
        twice.insert(twice.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(g_calls, twice);
    }
}

TEST_F(BehaviourPasses, LateOnlyIsLeftOutOfTheOtherPasses) {
    auto* b = GameObject::Create("late")->AddComponent<LateOnly>();
    World& w = World::Get();
    w.RunPendingStarts();
    w.RunFixedUpdate();
    w.RunUpdate();
    EXPECT_TRUE(g_calls.empty());
    // An empty list alone could also mean that an empty base method was called; the bits show that
    // the behaviour is not listed for those passes.
    EXPECT_EQ(b->passes() & (Behaviour::kFixedUpdate | Behaviour::kUpdate), 0u);   // not even dispatched
    w.RunLateUpdate();
    EXPECT_EQ(g_calls, std::vector<std::string>{"late"});
}

TEST_F(BehaviourPasses, ComponentsMadeByTheRegistryKeepTheirTypesPasses) {
    const ComponentType* type = ComponentRegistry::Find<RegisteredLate>();
    ASSERT_NE(type, nullptr);
    GameObject* go = GameObject::Create("registered");
    // Here the component arrives as an already made instance, so its passes cannot come from a
    // type given to AddComponent. RegisteredLate overrides nothing itself, so the inherited
    // LateUpdate must be found as well.
    auto* b = dynamic_cast<Behaviour*>(go->AddComponentInstance(type->create()));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->passes(), Behaviour::kLateUpdate);
    Frame();
    EXPECT_EQ(g_calls, std::vector<std::string>{"late"});
}

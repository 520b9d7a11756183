/*
 * Checks two ways of reaching an implementation of an interface: `Installed`, which answers with a
 * fallback object until a Scope puts another in its place, and `InScene`, which looks among the
 * components of the scene. The number from Greet tells which object answered: 0 is the fallback, 7
 * the installed one, 2 to 4 the scene's components. The world is reset around each test, so a
 * component left by one test cannot answer in the next.
 */
#include "game/Seams.h"

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace {

class IGreeter {
public:
    virtual ~IGreeter() = default;
    virtual int Greet() const = 0;
};

class SilentGreeter final : public IGreeter {
public:
    int Greet() const override { return 0; }
};

class SceneGreeter : public Engine::Component, public IGreeter {
public:
    int answer = 1;
    int Greet() const override { return answer; }
};

using Greeter = Installed<IGreeter, SilentGreeter>;

class SeamsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::World::Get().Reset(); }
    void TearDown() override { Engine::World::Get().Reset(); }
};

TEST_F(SeamsTest, TheStandInAnswersUntilOneIsInstalledAndAgainOnceItIsRemoved) {
    struct Loud final : IGreeter {
        int Greet() const override { return 7; }
    } loud, other;
    EXPECT_FALSE(Greeter::IsInstalled());
    EXPECT_EQ(Greeter::Get().Greet(), 0);
    {
        // The Scope's lifetime is the installation: leaving the block must bring the fallback
        // back, which the two checks after it rely on.
        Greeter::Scope installed(loud);
        EXPECT_TRUE(Greeter::IsInstalled());
        EXPECT_EQ(&Greeter::Get(), &loud);
        Greeter::Remove(&other);   // not the installed one: nothing changes
        EXPECT_EQ(&Greeter::Get(), &loud);
    }
    EXPECT_FALSE(Greeter::IsInstalled());
    EXPECT_EQ(Greeter::Get().Greet(), 0);
}

TEST_F(SeamsTest, TheSceneAnswersThroughItsActiveImplementationAndANewOneAfterTheOldIsGone) {
    EXPECT_EQ(InScene<IGreeter>::Find(), nullptr) << "nothing in the scene";
    Engine::GameObject* off = Engine::GameObject::Create("Off");
    off->AddComponent<SceneGreeter>()->answer = 2;
    off->SetActive(false);
    EXPECT_EQ(InScene<IGreeter>::Find(), nullptr) << "an inactive one does not answer";

    Engine::GameObject* first = Engine::GameObject::Create("First");
    first->AddComponent<SceneGreeter>()->answer = 3;
    ASSERT_NE(InScene<IGreeter>::Find(), nullptr);
    EXPECT_EQ(InScene<IGreeter>::Find()->Greet(), 3);

    // Find has already returned `first`, so a remembered pointer would dangle from here on. The
    // next Find has to notice that and answer with `second`, 4 instead of 3.
    Engine::DestroyImmediate(first);
    Engine::GameObject* second = Engine::GameObject::Create("Second");
    second->AddComponent<SceneGreeter>()->answer = 4;
    ASSERT_NE(InScene<IGreeter>::Find(), nullptr) << "the cache does not keep a destroyed one";
    EXPECT_EQ(InScene<IGreeter>::Find()->Greet(), 4);
}

} // namespace

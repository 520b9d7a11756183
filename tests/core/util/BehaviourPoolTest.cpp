/*
 * Checks a pool that fills itself with copies of a template component, placed under a root object,
 * and hands them out and takes them back. The fixture builds the template and the root in a
 * freshly reset world, and MakePool supplies the wake and sleep callbacks. The tests watch the
 * pool through those callbacks' effects, through the root's child count, and through a Ref that
 * notices when its object is destroyed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/util/BehaviourPool.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"

using namespace Tolvar::Core;
using Engine::GameObject;

namespace {

class PooledShell : public Engine::Behaviour {
public:
    int Damage = 0;
    bool asleep = false;
};

} // namespace

// Only Damage is listed as a field. A copy's asleep flag does not depend on that, because the pool
// runs the sleep callback on new copies.
EVADE_REGISTER_COMPONENT(PooledShell, "PooledShell", field(&PooledShell::Damage, "Damage"))

namespace {

class BehaviourPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::World::Get().Reset();
        GameObject* proto = GameObject::CreatePrototype("Shell");
        shellTemplate = proto->AddComponent<PooledShell>();
        shellTemplate->Damage = 30;
        root = GameObject::Create("Shells");
    }
    void TearDown() override { Engine::World::Get().Reset(); }

    BehaviourPool<PooledShell> MakePool(int count) {
        // The first callback wakes an object and the second puts it to sleep. Both set the flag
        // and the object's active state together, so the two should always agree.
        return BehaviourPool<PooledShell>(
            shellTemplate, root, count, [](PooledShell* s) { s->asleep = false; s->gameObject()->SetActive(true); },
            [](PooledShell* s) { s->asleep = true; s->gameObject()->SetActive(false); });
    }

    PooledShell* shellTemplate = nullptr;
    GameObject* root = nullptr;
};

TEST_F(BehaviourPoolTest, CopiesTheTemplateUnderTheRootAndCycles) {
    auto pool = MakePool(2);
    ASSERT_EQ(root->transform()->childCount(), 2);
    for (Engine::Transform* child : root->transform()->children()) {
        auto* shell = child->gameObject()->GetComponent<PooledShell>();
        ASSERT_NE(shell, nullptr);
        EXPECT_EQ(shell->Damage, 30);
        EXPECT_TRUE(shell->asleep);
        EXPECT_FALSE(child->gameObject()->activeSelf());
    }

    PooledShell* a = pool.GetNewObject();
    PooledShell* b = pool.GetNewObject();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a->asleep);
    EXPECT_THROW(pool.GetNewObject(), InvalidOperationException);

    pool.ReleaseObject(a);
    // Releasing the same object twice must not make it available twice. With b still out, one
    // GetNewObject returns a and leaves the pool empty.
    pool.ReleaseObject(a);
    pool.ReleaseObject(shellTemplate);  // not from this pool
    pool.ReleaseObject(nullptr);
    EXPECT_TRUE(a->asleep);
    EXPECT_EQ(pool.GetNewObject(), a);
    EXPECT_FALSE(pool.IsObjectAvailable());
}

TEST_F(BehaviourPoolTest, KillingDestroysTheCopiesAndOutsideDestructionIsSafe) {
    auto pool = MakePool(3);
    PooledShell* inUse = pool.GetNewObject();
    Engine::Ref<PooledShell> watched(inUse);

    // Three copies less one leaves two. The object in use has to survive this cut, since the test
    // goes on to use it. The flush comes before the child count so that pending destruction has
    // taken effect.
    pool.DecCapacity(1);
    EXPECT_EQ(pool.Capacity(), 2);
    Engine::World::Get().FlushDestroyed();
    EXPECT_EQ(root->transform()->childCount(), 2);

    // A pooled object destroyed by someone else reads as null, never as freed memory.
    Engine::DestroyImmediate(inUse->gameObject());
    EXPECT_FALSE(watched);
    pool.IncCapacity(1);
    EXPECT_EQ(pool.Capacity(), 3);
    std::vector<PooledShell*> handedOut;
    while (pool.IsObjectAvailable()) handedOut.push_back(pool.GetNewObject());
    // The object destroyed from outside still counts towards the capacity of 3 but is not handed
    // out again. That leaves the one idle copy and the one just added.
    EXPECT_EQ(handedOut.size(), 2u);
    for (PooledShell* s : handedOut) EXPECT_NE(s, nullptr);
    // Asking for more than the capacity removes whatever is left.
    pool.DecCapacity(10);
    Engine::World::Get().FlushDestroyed();
    EXPECT_EQ(root->transform()->childCount(), 0);
}

} // namespace

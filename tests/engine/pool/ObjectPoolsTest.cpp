#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/pool/ObjectPools.h"

using namespace Engine;

namespace {

std::vector<std::string> g_events;

class BulletProbe : public Behaviour, public IPoolable {
public:
    void OnEnable() override { g_events.push_back("enable"); }
    void OnDisable() override { g_events.push_back("disable"); }
    void OnSpawned() override { g_events.push_back("spawned at " + std::to_string(static_cast<int>(transform()->position().x))); }
    void OnDespawned() override { g_events.push_back("despawned"); }
};

class Pools : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Reset();
        ObjectPools::Get().Forget();
        g_events.clear();
        made = 0;
        // Until templates load from data, a copy is made by hand from the prototype.
        ObjectPools::Get().SetInstantiator([this](GameObject* proto) {
            ++made;
            GameObject* go = GameObject::Create(proto->name() + "(Clone)");
            go->AddComponent<BulletProbe>();
            return go;
        });
        bullet = GameObject::CreatePrototype("Bullet");
        bullet->transform()->SetLocalScale(glm::vec3(0.5f));
    }
    void TearDown() override {
        ObjectPools::Get().Forget();
        ObjectPools::Get().SetInstantiator({});
        World::Get().Reset();
    }
    GameObject* bullet = nullptr;
    int made = 0;
};

} // namespace

TEST_F(Pools, DespawnedCopiesAreReusedAndTheirBehavioursAreTold) {
    ObjectPools& pools = ObjectPools::Get();
    GameObject* a = pools.Spawn(bullet, glm::vec3(3, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->transform()->localScale(), glm::vec3(0.5f));   // the template's scale
    EXPECT_TRUE(pools.IsSpawned(a));
    EXPECT_TRUE(pools.Despawn(a));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pools.AvailableCount(bullet), 1);

    g_events.clear();
    GameObject* b = pools.Spawn(bullet, glm::vec3(7, 0, 0), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(b, a);   // the same object again
    EXPECT_EQ(made, 1);
    // Placed before it is enabled, told after.
    EXPECT_EQ(g_events, (std::vector<std::string>{"enable", "spawned at 7"}));
    GameObject* c = pools.Spawn(bullet);
    EXPECT_NE(c, a);
    EXPECT_EQ(pools.SpawnedCount(bullet), 2);

    // Under a parent at the template's local placement.
    GameObject* muzzle = GameObject::Create("Muzzle");
    muzzle->transform()->SetPosition(glm::vec3(10, 2, 0));
    pools.Despawn(c);
    GameObject* d = pools.Spawn(bullet, muzzle->transform());
    EXPECT_EQ(d->transform()->parent(), muzzle->transform());
    EXPECT_EQ(d->transform()->localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(d->transform()->position(), glm::vec3(10, 2, 0));

    // A copy that died with its parent is not handed out again.
    DestroyImmediate(muzzle);
    pools.DespawnAll();
    EXPECT_EQ(pools.AvailableCount(bullet), 1);
    EXPECT_NE(pools.Spawn(bullet), nullptr);
    EXPECT_NE(pools.Spawn(bullet), nullptr);
    EXPECT_EQ(made, 3);
}

TEST_F(Pools, ASecondDespawnOfTheSameSpawnDoesNothingAndWarns) {
    ObjectPools& pools = ObjectPools::Get();
    GameObject* a = pools.Spawn(bullet);
    pools.Despawn(a);
    g_events.clear();
    LogCapture log;
    EXPECT_FALSE(pools.Despawn(a));
    EXPECT_TRUE(g_events.empty());   // no second OnDespawned
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Bullet(Clone)' is already despawned"));
    EXPECT_EQ(pools.AvailableCount(bullet), 1);

    // Something that never came from a pool is destroyed, with a warning.
    GameObject* stray = GameObject::Create("Stray");
    EXPECT_FALSE(pools.Despawn(stray));
    EXPECT_TRUE(stray->IsDestroyed());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Stray' did not come from a pool"));
}

TEST_F(Pools, DelayedDespawnIsCancelledByAnEarlierOne) {
    ObjectPools& pools = ObjectPools::Get();
    GameObject* a = pools.Spawn(bullet);
    pools.Despawn(a, 1.5);
    pools.Advance(1.0);
    EXPECT_TRUE(pools.IsSpawned(a));
    pools.Advance(0.6);
    EXPECT_FALSE(pools.IsSpawned(a));   // put away when its time came

    // Despawned early, then spawned again: the old wait must not take the new spawn.
    GameObject* b = pools.Spawn(bullet);
    ASSERT_EQ(b, a);
    pools.Despawn(b, 1.5);
    pools.Despawn(b);
    GameObject* again = pools.Spawn(bullet);
    ASSERT_EQ(again, a);
    LogCapture log;
    pools.Advance(2.0);
    EXPECT_TRUE(pools.IsSpawned(again));
    EXPECT_TRUE(log.Lines().empty());

    // Game time: at time scale 0 the wait does not run down.
    pools.Despawn(again, 0.5);
    for (int i = 0; i < 100; ++i) pools.Advance(0.0);
    EXPECT_TRUE(pools.IsSpawned(again));
}

TEST_F(Pools, PrewarmMakesCopiesAheadWithoutSpawningThem) {
    ObjectPools& pools = ObjectPools::Get();
    pools.Prewarm(bullet, 4);
    EXPECT_EQ(made, 4);
    EXPECT_EQ(pools.AvailableCount(bullet), 4);
    EXPECT_EQ(pools.SpawnedCount(bullet), 0);
    for (int i = 0; i < 4; ++i) pools.Spawn(bullet);
    EXPECT_EQ(made, 4);
    pools.Prewarm(bullet, 2);   // none free: two more
    EXPECT_EQ(made, 6);

    // A copy that cannot be made fails loudly and spawns nothing.
    pools.SetInstantiator([](GameObject*) { return nullptr; });
    pools.Forget();
    LogCapture log;
    EXPECT_EQ(pools.Spawn(bullet), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "copying 'Bullet' failed"));
}

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace Engine;

namespace {

std::vector<std::string> g_log;

class Probe : public Behaviour {
public:
    explicit Probe(std::string id) : id_(std::move(id)) {}
    std::string id_;
    std::function<void(Probe&)> onUpdate, onEnable, onDisable, onStart;

    void Awake() override { g_log.push_back(id_ + ".Awake"); }
    void OnEnable() override { g_log.push_back(id_ + ".OnEnable"); if (onEnable) onEnable(*this); }
    void Start() override { g_log.push_back(id_ + ".Start"); if (onStart) onStart(*this); }
    void Update() override { g_log.push_back(id_ + ".Update"); if (onUpdate) onUpdate(*this); }
    void OnDisable() override { g_log.push_back(id_ + ".OnDisable"); if (onDisable) onDisable(*this); }
    void OnDestroy() override { g_log.push_back(id_ + ".OnDestroy"); }
};

void Frame() {
    World& w = World::Get();
    w.RunPendingStarts();
    w.RunUpdate();
    w.RunLateUpdate();
    w.FlushDestroyed();
}

class ObjectModel : public ::testing::Test {
protected:
    void SetUp() override { World::Get().Reset(); g_log.clear(); }
    void TearDown() override { World::Get().Reset(); }
};

} // namespace

TEST_F(ObjectModel, LifecycleOrderAcrossEnableDisableAndDestroy) {
    GameObject* go = GameObject::Create("a");
    Probe* p = go->AddComponent<Probe>("p");
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    Frame();
    EXPECT_EQ(g_log.back(), "p.Update");
    EXPECT_EQ(g_log[2], "p.Start");

    g_log.clear();
    go->SetActive(false);
    Frame();                        // no update while inactive
    go->SetActive(true);
    Frame();                        // Start is not repeated
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.OnDisable", "p.OnEnable", "p.Update"}));

    g_log.clear();
    Ref<Probe> ref(p);
    Destroy(go);
    EXPECT_FALSE(ref);              // empty at once
    EXPECT_TRUE(g_log.empty());     // callbacks wait for the end of the frame
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(World::Get().ObjectCount(), 0u);
}

TEST_F(ObjectModel, CreatedInactiveAwakesOnlyWhenActivated) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent->transform());
    auto* p = child->AddComponent<Probe>("c");
    p->SetEnabled(false);
    EXPECT_TRUE(g_log.empty());
    parent->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake"}));   // awake even though disabled
    p->SetEnabled(true);
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update"}));
}

TEST_F(ObjectModel, CallbacksThatDisableDestroyAndCreateOthers) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    auto* pa = a->AddComponent<Probe>("a");
    auto* pb = b->AddComponent<Probe>("b");
    Frame();
    g_log.clear();

    // a's update disables b (b must not update this frame), then b is re-enabled
    // from a's next update and a destroys itself from b's OnEnable.
    int frame = 0;
    pa->onUpdate = [&](Probe&) {
        if (frame == 0) b->SetActive(false);
        if (frame == 1) b->SetActive(true);
    };
    pb->onEnable = [&](Probe&) { Destroy(a); GameObject::Create("late")->AddComponent<Probe>("late"); };
    Frame();
    ++frame;
    Frame();
    ++frame;
    Frame();
    std::vector<std::string> want = {
        "a.Update", "b.OnDisable",                            // frame 0
        "a.Update", "b.OnEnable", "late.Awake", "late.OnEnable",
        "b.Update",                                           // a is marked, b updates, late waits
        "a.OnDisable", "a.OnDestroy",                         // end of frame 1
        "late.Start", "b.Update", "late.Update",              // frame 2
    };
    EXPECT_EQ(g_log, want);
}

TEST_F(ObjectModel, DestroyingChildFromParentsOnDisableIsSafe) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child", root->transform());
    auto* pr = root->AddComponent<Probe>("r");
    child->AddComponent<Probe>("c");
    pr->onDisable = [&](Probe&) { Destroy(child); Destroy(root); };
    Frame();
    g_log.clear();
    root->SetActive(false);
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.OnDisable", "c.OnDisable", "c.OnDestroy", "r.OnDestroy"}));
    EXPECT_EQ(World::Get().ObjectCount(), 0u);
}

TEST_F(ObjectModel, RefStaysEmptyWhenTheSlotIsReused) {
    GameObject* a = GameObject::Create("a");
    Ref<GameObject> ref(a);
    Ref<Transform> tref(a->transform());
    DestroyImmediate(a);
    GameObject* b = GameObject::Create("b");   // may reuse a's slot
    EXPECT_FALSE(ref);
    EXPECT_FALSE(tref);
    EXPECT_TRUE(Ref<GameObject>(b));
}

TEST_F(ObjectModel, ComponentLookupsAndSceneQueries) {
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", root->transform());
    GameObject* leaf = GameObject::Create("leaf", mid->transform());
    leaf->SetTag("Player");
    auto* pl = leaf->AddComponent<Probe>("leaf");
    auto* pr = root->AddComponent<Probe>("root");
    mid->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Probe>(), pr);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
    EXPECT_EQ(leaf->GetComponentInParent<Probe>(true), pl);
    EXPECT_EQ(World::Get().FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(World::Get().FindObjectsOfType<Probe>(true).size(), 2u);
    EXPECT_EQ(World::Get().FindWithTag("Player"), nullptr);   // inactive
    mid->SetActive(true);
    EXPECT_EQ(World::Get().FindWithTag("Player"), leaf);
    EXPECT_EQ(root->transform()->Find("mid/leaf"), leaf->transform());
    EXPECT_EQ(World::Get().FindObjectsOfType<Probe>()[0], pl->CreationOrder() < pr->CreationOrder() ? pl : pr);
}

// The type searches answer from an index the world keeps per queried type: it
// must follow frees (immediate and at the end of the frame), the compaction of
// the lists, and components made after the first search, in creation order.
namespace {
class Marked {
public:
    virtual ~Marked() = default;
};
class MarkedProbe final : public Behaviour, public Marked {};
} // namespace

TEST_F(ObjectModel, TypeSearchesFollowFreesCompactionAndNewComponents) {
    World& w = World::Get();
    std::vector<Probe*> probes;
    for (int i = 0; i < 100; ++i) probes.push_back(GameObject::Create("p" + std::to_string(i))->AddComponent<Probe>(std::to_string(i)));
    GameObject* marked = GameObject::Create("marked");
    MarkedProbe* mp = marked->AddComponent<MarkedProbe>();
    EXPECT_EQ(w.FindObjectsOfType<Probe>().size(), 100u);
    EXPECT_EQ(w.FindObjectOfType<Marked>(), static_cast<Marked*>(mp));   // an interface, cast across

    // Every third goes: some now (the lists compact every 64 immediate frees), the rest at the frame's end.
    std::vector<Probe*> expected;
    for (int i = 0; i < 100; ++i) {
        if (i % 3 == 0) {
            if (i < 50) DestroyImmediate(probes[i]->gameObject());
            else Destroy(probes[i]->gameObject());
        } else {
            expected.push_back(probes[i]);
        }
    }
    EXPECT_EQ(w.FindObjectsOfType<Probe>().size(), 66u);   // the ones marked read as gone already
    Frame();
    Probe* later = GameObject::Create("later")->AddComponent<Probe>("later");
    expected.push_back(later);
    EXPECT_EQ(w.FindObjectsOfType<Probe>(), expected);
    DestroyImmediate(marked);
    EXPECT_EQ(w.FindObjectOfType<Marked>(), nullptr);
    later->SetEnabled(false);
    expected.pop_back();
    EXPECT_EQ(w.FindObjectsOfType<Probe>(), expected);
    EXPECT_EQ(w.FindObjectsOfType<Probe>(true).size(), expected.size() + 1);
    w.Reset();
    EXPECT_TRUE(w.FindObjectsOfType<Probe>(true).empty());
    Probe* fresh = GameObject::Create("fresh")->AddComponent<Probe>("fresh");
    EXPECT_EQ(w.FindObjectsOfType<Probe>(), std::vector<Probe*>{fresh});
}

// Whether a component is a T is remembered per class: a class seen not to be a
// T must not answer for another class, a base, an interface and a final class
// each find what a dynamic_cast would.
namespace {
class LoudProbe : public Probe {
public:
    LoudProbe() : Probe("loud") {}
};
} // namespace

TEST_F(ObjectModel, ComponentLookupsByBaseInterfaceAndFinalClass) {
    GameObject* plain = GameObject::Create("plain");
    Probe* probe = plain->AddComponent<Probe>("plain");
    EXPECT_EQ(plain->GetComponent<Marked>(), nullptr);   // Probe is now known not to be Marked
    EXPECT_EQ(plain->GetComponent<MarkedProbe>(), nullptr);

    GameObject* both = GameObject::Create("both");
    LoudProbe* loud = both->AddComponent<LoudProbe>();
    MarkedProbe* marked = both->AddComponent<MarkedProbe>();
    EXPECT_EQ(both->GetComponent<Marked>(), static_cast<Marked*>(marked));
    EXPECT_EQ(both->GetComponent<MarkedProbe>(), marked);
    EXPECT_EQ(both->GetComponent<Probe>(), static_cast<Probe*>(loud));   // a subclass of the base asked for
    EXPECT_EQ(both->GetComponent<Transform>(), both->transform());
    EXPECT_EQ(both->GetComponents<Behaviour>(), (std::vector<Behaviour*>{loud, marked}));
    EXPECT_EQ(plain->GetComponent<Probe>(), probe);
    EXPECT_EQ(World::Get().FindObjectsOfType<Probe>(), (std::vector<Probe*>{probe, loud}));
    EXPECT_EQ(World::Get().FindObjectsOfType<Marked>(), std::vector<Marked*>{marked});
}

TEST_F(ObjectModel, SceneChangeKeepsSurvivors) {
    GameObject* keep = GameObject::Create("keep");
    keep->AddComponent<Probe>("keep");
    DontDestroyOnLoad(keep);
    GameObject* gone = GameObject::Create("gone");
    gone->AddComponent<Probe>("gone");
    g_log.clear();
    World::Get().BeginNewScene("Game");
    EXPECT_EQ(g_log, (std::vector<std::string>{"gone.OnDisable", "gone.OnDestroy"}));
    EXPECT_EQ(World::Get().Find("keep"), keep);
    EXPECT_EQ(World::Get().Find("gone"), nullptr);
}

TEST(TransformMath, ParentingKeepsOrResetsWorldPlacement) {
    World::Get().Reset();
    GameObject* p = GameObject::Create("p");
    p->transform()->SetPosition({1, 2, 3});
    p->transform()->SetEulerAngles({0, 90, 0});
    p->transform()->SetLocalScale({2, 2, 2});
    GameObject* c = GameObject::Create("c");
    c->transform()->SetPosition({1, 2, 5});
    c->transform()->SetParent(p->transform(), true);
    glm::vec3 wp = c->transform()->position();
    EXPECT_NEAR(wp.x, 1, 1e-5); EXPECT_NEAR(wp.y, 2, 1e-5); EXPECT_NEAR(wp.z, 5, 1e-5);
    EXPECT_NEAR(c->transform()->lossyScale().x, 1, 1e-5);
    // Yaw 90 turns forward (+Z) into +X.
    glm::vec3 f = p->transform()->forward();
    EXPECT_NEAR(f.x, 1, 1e-5); EXPECT_NEAR(f.z, 0, 1e-5);
    glm::vec3 local = p->transform()->InverseTransformPoint({1, 2, 5});
    glm::vec3 back = p->transform()->TransformPoint(local);
    EXPECT_NEAR(back.z, 5, 1e-5);

    GameObject* d = GameObject::Create("d");
    d->transform()->SetLocalPosition({0, 0, 1});
    d->transform()->SetParent(p->transform(), false);
    glm::vec3 dp = d->transform()->position();   // local (0,0,1) scaled 2 and yawed: (2, 0, 0) from parent
    EXPECT_NEAR(dp.x, 3, 1e-5); EXPECT_NEAR(dp.y, 2, 1e-5); EXPECT_NEAR(dp.z, 3, 1e-5);

    c->transform()->LookAt(glm::vec3(1, 10, 5));   // straight up: no NaN
    EXPECT_FALSE(std::isnan(c->transform()->rotation().w));
    World::Get().Reset();
}

TEST(TransformMath, EulerRoundTripsInZXYOrder) {
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 45, 5), glm::vec3(0, 270, 0), glm::vec3(80, 0, 170)}) {
        glm::vec3 back = ToEulerDegrees(EulerDegrees(e));
        glm::quat a = EulerDegrees(e), b = EulerDegrees(back);
        EXPECT_LT(QuatAngle(a, b), 1e-2f) << e.x << "," << e.y << "," << e.z;
    }
}

// Dirty-marking stops at a transform that is dirty already; a cache that keeps a
// version must still see every move of an ancestor, whatever was read between.
TEST(TransformMath, VersionsSeeEveryMoveOfAnAncestorEvenUnderADirtyChild) {
    World::Get().Reset();
    Transform* root = GameObject::Create("root")->transform();
    Transform* mid = GameObject::Create("mid")->transform();
    Transform* leaf = GameObject::Create("leaf")->transform();
    mid->SetParent(root, false);
    leaf->SetParent(mid, false);
    leaf->SetLocalPosition({0, 0, 1});
    const uint64_t seen = leaf->Version();
    EXPECT_EQ(leaf->Version(), seen) << "nothing moved";

    mid->SetLocalPosition({1, 0, 0});    // leaf dirty, not read
    root->SetLocalPosition({0, 5, 0});   // the walk stops at mid, already dirty
    EXPECT_NE(leaf->Version(), seen);
    EXPECT_EQ(leaf->position(), glm::vec3(1, 5, 1));

    const uint64_t again = leaf->Version();
    root->SetLocalPosition({0, 6, 0});
    mid->SetLocalPosition({2, 0, 0});
    EXPECT_NE(leaf->Version(), again);
    EXPECT_EQ(leaf->position(), glm::vec3(2, 6, 1));
    const uint64_t settled = leaf->Version();
    mid->SetLocalPosition({2, 0, 0});    // the same place is still a set: caches look again
    EXPECT_NE(leaf->Version(), settled);
    World::Get().Reset();
}

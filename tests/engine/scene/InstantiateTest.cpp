/*
 * Checks how Instantiate copies object hierarchies: where references point afterwards, when the
 * copy's behaviours wake, where the different call forms place the copy, and what happens when a
 * component type is not registered. The tests build originals in the live world or as JSON
 * templates that go through WriteTemplate and Resources::Load, then look at what the copy holds.
 * Holder and Watcher supply the evidence through their fields, the static Watcher::log and the
 * static count Holder::alive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"

using namespace Engine;
using SceneTest::Holder;
using SceneTest::Watcher;

namespace {

class Instantiating : public SceneTest::ContentTest {};

bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::distance(a, b) < 1e-4f; }

} // namespace

TEST_F(Instantiating, RemapsReferencesInsideTheCopyAndKeepsThoseOutside) {
    // original: Root(Holder) -> Arm(Holder) -> Hand ; Outsider(Holder) elsewhere in the scene
    GameObject* root = GameObject::Create("Root");
    GameObject* arm = GameObject::Create("Arm", root->transform());
    GameObject* hand = GameObject::Create("Hand", arm->transform());
    GameObject* outsider = GameObject::Create("Outsider");
    auto* rh = root->AddComponent<Holder>();
    auto* ah = arm->AddComponent<Holder>();
    auto* oh = outsider->AddComponent<Holder>();
    rh->count = 11;
    rh->target = hand;
    rh->peer = oh;
    rh->point = arm->transform();
    // One entry of each sort: inside the copied hierarchy, outside it, null, and the copied root
    // itself. Order and the null slot must survive, since the whole list is compared below.
    rh->targets = {hand, outsider, nullptr, root};
    rh->peers = {ah, oh, rh};
    ah->peer = rh;
    ah->target = outsider;
    // The enabled state is not among Holder's registered fields, so the copy has to carry it over
    // separately.
    ah->SetEnabled(false);
    rh->runtimeOnly = 5;

    GameObject* copy = Instantiate(root);
    ASSERT_TRUE(copy);
    ASSERT_NE(copy, root);
    // Children are reached by index, which relies on the copy having the same shape as the
    // original.
    GameObject* armCopy = copy->transform()->GetChild(0)->gameObject();
    GameObject* handCopy = armCopy->transform()->GetChild(0)->gameObject();
    auto* rc = copy->GetComponent<Holder>();
    auto* ac = armCopy->GetComponent<Holder>();
    ASSERT_TRUE(rc && ac);

    EXPECT_EQ(rc->count, 11);
    EXPECT_EQ(rc->target.Get(), handCopy);          // inside: moved to the copy
    EXPECT_EQ(rc->peer.Get(), oh);                  // outside: kept
    EXPECT_EQ(rc->point.Get(), armCopy->transform());
    EXPECT_EQ(rc->targets, (std::vector<Ref<GameObject>>{handCopy, outsider, nullptr, copy}));
    EXPECT_EQ(rc->peers, (std::vector<Ref<Holder>>{ac, oh, rc}));
    EXPECT_EQ(ac->peer.Get(), rc);
    EXPECT_EQ(ac->target.Get(), outsider);
    EXPECT_FALSE(ac->enabled());
    EXPECT_EQ(rc->runtimeOnly, 0);                  // only registered fields are copied

    // The original is untouched.
    EXPECT_EQ(rh->target.Get(), hand);
    EXPECT_EQ(rh->peers[0].Get(), ah);
    // Root, Arm, Hand and Outsider plus three copies make 7; an eighth object would mean the
    // outsider was copied too.
    EXPECT_EQ(World::Get().ObjectCount(), 7u);
}

TEST_F(Instantiating, ATemplateCopyWakesInPreorderWithItsReferencesAlreadyRemapped) {
    WriteTemplate("Rig", R"({
      "name": "Rig",
      "components": [{"type": "TestWatcher", "name": "root", "watched": "deep"}],
      "children": [
        {"name": "Body", "components": [{"type": "TestWatcher", "name": "body", "watched": "deep"}],
         "children": [{"name": "Hand", "components": [{"type": "TestHolder", "id": "deep", "count": 7}]}]},
        {"name": "Sleeping", "active": false, "components": [{"type": "TestWatcher", "name": "sleeping"}]},
        {"name": "Tail", "components": [{"type": "TestWatcher", "name": "tail"}]}
      ]})");
    auto t = Resources::Load("Rig");
    ASSERT_TRUE(t);
    EXPECT_TRUE(Watcher::log.empty());   // prototypes are never called

    GameObject* copy = Instantiate(*t);
    ASSERT_TRUE(copy);
    // Each object gets Awake and OnEnable together before the next one wakes, parents before
    // children and siblings in order. Sleeping is inactive, so its watcher logs nothing, and Hand
    // carries a Holder, which does not log.
    EXPECT_EQ(Watcher::log, (std::vector<std::string>{"root.Awake", "root.OnEnable", "body.Awake", "body.OnEnable",
                                                      "tail.Awake", "tail.OnEnable"}));
    auto* w = copy->GetComponent<Watcher>();
    // The root wakes first, yet its reference leads to Hand two levels down. These checks pass
    // only if Hand was built, filled with count 7 and linked before the first Awake ran.
    EXPECT_TRUE(w->sawWatched);
    EXPECT_FALSE(w->watchedWasPrototype);
    EXPECT_EQ(w->watchedCountInAwake, 7);
    EXPECT_EQ(w->childCountInAwake, 3);   // the whole hierarchy existed already
    EXPECT_EQ(w->watched.Get(), copy->transform()->Find("Body/Hand")->gameObject()->GetComponent<Holder>());
    EXPECT_FALSE(copy->transform()->Find("Sleeping")->gameObject()->activeSelf());
    // The copy holds four watchers but 3 are found: root, body and tail. The one on the inactive
    // Sleeping object is left out as well.
    EXPECT_EQ(World::Get().FindObjectsOfType<Watcher>().size(), 3u);   // the template's own are not found
}

TEST_F(Instantiating, PlacesTheCopyInEveryForm) {
    WriteTemplate("Crate", R"({"name": "Crate", "transform": {"position": [1, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
                              "components": [{"type": "TestHolder", "count": 3}]})");
    auto t = Resources::Load("Crate");
    ASSERT_TRUE(t);
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    // With an offset of 10 and a scale of 0.5, local and world placement give different numbers in
    // the cases below.
    parent->transform()->SetLocalScale(glm::vec3(0.5f));

    GameObject* plain = Instantiate(*t);
    EXPECT_EQ(plain->transform()->parent(), nullptr);
    EXPECT_TRUE(Near(plain->transform()->position(), {1, 0, 0}));
    EXPECT_TRUE(Near(plain->transform()->localScale(), glm::vec3(2)));

    // Forward is +Z, so half a turn about Y gives (0, 0, -1), while the template's own 90 degrees
    // would give (1, 0, 0).
    const glm::quat yaw180 = EulerDegrees({0, 180, 0});
    GameObject* placed = Instantiate(*t, glm::vec3(0, 5, 0), yaw180);
    EXPECT_TRUE(Near(placed->transform()->position(), {0, 5, 0}));
    EXPECT_TRUE(Near(placed->transform()->forward(), {0, 0, -1}));

    GameObject* local = Instantiate(*t, parent->transform());   // template placement becomes local
    EXPECT_EQ(local->transform()->parent(), parent->transform());
    EXPECT_TRUE(Near(local->transform()->localPosition(), {1, 0, 0}));
    // The parent's x of 10 plus the template's x of 1 scaled by 0.5 gives 10.5.
    EXPECT_TRUE(Near(local->transform()->position(), {10.5f, 0, 0}));

    // To stay in place under this parent the copy needs a local x of (1 - 10) / 0.5 = -18 and a
    // local scale of 2 / 0.5 = 4.
    GameObject* stays = Instantiate(*t, parent->transform(), true);   // world placement kept
    EXPECT_TRUE(Near(stays->transform()->position(), {1, 0, 0}));
    EXPECT_TRUE(Near(stays->transform()->lossyScale(), glm::vec3(2)));
    EXPECT_TRUE(Near(stays->transform()->forward(), {1, 0, 0}));

    // An explicit position is in world space even with a parent. Taken as local, it would come out
    // as (11.5, 1.5, 1.5).
    GameObject* under = Instantiate(*t, glm::vec3(3, 3, 3), yaw180, parent->transform());
    EXPECT_EQ(under->transform()->parent(), parent->transform());
    EXPECT_TRUE(Near(under->transform()->position(), {3, 3, 3}));
    EXPECT_TRUE(Near(under->transform()->forward(), {0, 0, -1}));

    // A component's form copies its object and hands back the copied component.
    Holder* h = Instantiate(t->GetComponent<Holder>(), parent->transform());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->count, 3);
    EXPECT_FALSE(h->gameObject()->IsPrototype());
    EXPECT_EQ(h->transform()->parent(), parent->transform());

    // A live object copied plainly lands where the original is in the world.
    GameObject* again = Instantiate(local);
    EXPECT_EQ(again->transform()->parent(), nullptr);
    // The original's local x is 1 and its world x 10.5. With no parent, carrying over the local
    // value would put the copy at 1.
    EXPECT_TRUE(Near(again->transform()->position(), {10.5f, 0, 0}));
}

// The unregistered component sits on the child, while the root's own component could be copied.
// That is enough to make the whole call return null, and no partial copy may stay behind.
TEST_F(Instantiating, AnObjectWithAnUnregisteredComponentIsNotCopied) {
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<Holder>();
    GameObject* child = GameObject::Create("Child", root->transform());
    child->AddComponent<SceneTest::Unlisted>();
    const size_t before = World::Get().ObjectCount();
    // Holder::alive counts constructed Holders, so a leftover copy of the root's component would
    // show here even if the world did not list its object.
    const int holders = Holder::alive;

    LogCapture log;
    EXPECT_EQ(Instantiate(root), nullptr);
    // The message names the object that carries the component, not the root that was passed in.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Child\": its component SceneTest::Unlisted is not registered"));
    EXPECT_EQ(World::Get().ObjectCount(), before);
    EXPECT_EQ(Holder::alive, holders);
}

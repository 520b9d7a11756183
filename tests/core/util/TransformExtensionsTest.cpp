/*
 * Checks placement, searching, aiming, capsule conversion and layer changes on small object trees,
 * and list shuffling on plain vectors. The transform tests build their trees with Make in the one
 * shared world, which the fixture resets before and after each of them. Expected positions and
 * directions are worked out by hand and compared within a tolerance, because rotations bring
 * rounding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "core/util/ListExtensions.h"
#include "core/util/TransformExtensions.h"
#include "engine/core/World.h"

using namespace Tolvar::Utils;
using namespace Tolvar::Utils::TransformExtensions;
using Engine::GameObject;
using Engine::Transform;

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class TransformExtensionsTest : public ::testing::Test {
protected:
    // The world outlives a single test, so it is reset on both sides: leftovers neither reach this
    // test nor leak into the next suite.
    void SetUp() override { Engine::World::Get().Reset(); }
    void TearDown() override { Engine::World::Get().Reset(); }

    // Without a parent the object is created at the top level. The pointer is not owned by the
    // caller and should not be used after the world is reset.
    GameObject* Make(const std::string& name, GameObject* parent = nullptr, const std::string& tag = "Untagged") {
        GameObject* go = parent ? GameObject::Create(name, parent->transform()) : GameObject::Create(name);
        go->SetTag(tag);
        return go;
    }
};

TEST_F(TransformExtensionsTest, PlacementResets) {
    GameObject* parent = Make("parent");
    parent->transform()->SetPosition({10, 0, 0});
    GameObject* child = Make("child", parent);
    Transform* t = child->transform();
    t->SetLocalPosition({1, 2, 3});
    t->SetLocalEulerAngles({0, 45, 0});
    t->SetLocalScale({2, 2, 2});

    AddWorldX(t, 1);
    AddWorldY(t, -2);
    // The parent at x 10 puts the child at (11, 2, 3), and the two steps make it (12, 0, 3). The
    // child's own turn and scale must not bend or stretch steps taken along world axes.
    ExpectNear(t->position(), {12, 0, 3});
    ResetScale(t);
    EXPECT_EQ(t->localScale(), glm::vec3(1));
    ResetLocalPosition(t);
    // A local position of zero is the parent's own position, not the world origin.
    ExpectNear(t->position(), {10, 0, 0});
    ResetLocal(t);
    // The quaternion constructor takes w first, so this is the identity; the 45 degree turn set
    // above has survived until this call.
    EXPECT_EQ(t->localRotation(), glm::quat(1, 0, 0, 0));
    ResetLocal(nullptr);  // a missing reference is ignored
}

TEST_F(TransformExtensionsTest, TaggedDescendantsDepthFirstInChildOrder) {
    GameObject* root = Make("root", nullptr, "Enemy");  // the parent itself is not tested
    GameObject* a = Make("a", root, "Enemy");
    GameObject* a1 = Make("a1", a, "Enemy");
    // Its tag does not match, yet the search must still go through it to reach a2x.
    GameObject* a2 = Make("a2", a, "Other");
    GameObject* a2x = Make("a2x", a2, "Enemy");
    GameObject* b = Make("b", root, "Enemy");
    b->SetActive(false);  // inactive ones count too

    std::vector<GameObject*> found = FindObjectsWithTag(root->transform(), "Enemy");
    // A parent comes before its children and a whole branch before the next sibling; a
    // level-by-level search would give a, b, a1, a2x instead.
    EXPECT_EQ(found, (std::vector<GameObject*>{a, a1, a2x, b}));
    std::vector<Transform*> transforms = FindTransformsWithTag(root->transform(), "Enemy");
    ASSERT_EQ(transforms.size(), 4u);
    EXPECT_EQ(transforms[2], a2x->transform());
    EXPECT_TRUE(FindObjectsWithTag(nullptr, "Enemy").empty());
}

TEST_F(TransformExtensionsTest, LookTowardsWithYStaysUpright) {
    Transform* self = Make("self")->transform();
    self->SetPosition({0, 0, 0});
    const glm::vec3 above(3, 5, 3);  // ahead to the right, and well above

    // The height difference is dropped before aiming: (3, 5, 3) becomes (3, 0, 3), a heading of 45
    // degrees between +Z and +X.
    LookTowardsWithY(self, above);
    ExpectNear(self->up(), {0, 1, 0});
    ExpectNear(self->forward(), glm::normalize(glm::vec3(1, 0, 1)));

    // The extra angle is added to the heading, so 45 plus 45 degrees points along +X.
    LookTowardsWithY(self, above, 45);
    ExpectNear(self->up(), {0, 1, 0});
    ExpectNear(self->forward(), {1, 0, 0});

    // The plain look does pitch.
    LookTowards(self, above);
    ExpectNear(self->forward(), glm::normalize(above));

    GameObject* target = Make("target");
    target->transform()->SetPosition({0, 0, -4});
    LookAwayFrom(self, target);
    ExpectNear(self->forward(), {0, 0, 1});
    LookAt(self, target);
    ExpectNear(self->forward(), {0, 0, -1});
    // This one is compared in degrees, where rounding weighs more, hence the wider tolerance.
    ExpectNear(Engine::ToEulerDegrees(GetLookAtRotationWithY(self, target->transform())), {0, 180, 0}, 1e-3f);
}

// The height includes both round ends, so the end points lie height / 2 - radius from the centre,
// and never less than zero. With the object at y 1, height 2 and radius 0.5 that gives y 1.5 and
// 0.5.
TEST_F(TransformExtensionsTest, CapsuleEndPoints) {
    GameObject* go = Make("enemy");
    go->transform()->SetPosition({0, 1, 0});
    struct Case {
        CapsuleShape shape;
        glm::vec3 scale;
        glm::vec3 point0, point1;
        float radius;
    };
    // Scale along the capsule's axis stretches its height, and the larger absolute scale across it
    // widens the radius. In the third row, y scale 2 moves the centre to y 2 and makes the height
    // 4, so the ends are 2 ± 1.5. In the fourth, the radius becomes 0.5 * 3 = 1.5, more than half
    // the height, which leaves a sphere.
    const Case cases[] = {
        {{{0, 0, 0}, 0.5f, 2.0f, 1}, {1, 1, 1}, {0, 1.5f, 0}, {0, 0.5f, 0}, 0.5f},
        {{{0, 0, 0}, 0.5f, 0.8f, 1}, {1, 1, 1}, {0, 1, 0}, {0, 1, 0}, 0.5f},  // shorter than wide: a sphere
        {{{0, 0.5f, 0}, 0.5f, 2.0f, 1}, {1, 2, 1}, {0, 3.5f, 0}, {0, 0.5f, 0}, 0.5f},
        {{{0, 0, 0}, 0.5f, 2.0f, 0}, {1, 3, -2}, {0, 1, 0}, {0, 1, 0}, 1.5f},  // widest cross scale, mirrored
        {{{0, 0, 0}, 0.25f, 4.0f, 2}, {1, 1, 1}, {0, 1, 1.75f}, {0, 1, -1.75f}, 0.25f},
        {{{0, 0, 0}, 0.5f, 2.0f, 7}, {1, 1, 1}, {0, 1, 0}, {0, 1, 0}, 0.0f},  // unknown axis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.shape.direction << " height " << c.shape.height);
        go->transform()->SetLocalScale(c.scale);
        WorldCapsule w = ToWorldSpaceCapsule(go->transform(), c.shape);
        ExpectNear(w.point0, c.point0);
        ExpectNear(w.point1, c.point1);
        EXPECT_NEAR(w.radius, c.radius, 1e-5f);
    }
    // Turned on its side, the Y capsule lies along the world X axis.
    go->transform()->SetLocalScale({1, 1, 1});
    // A quarter turn about Z carries local +Y to world -X, which is why point0 has the negative x.
    go->transform()->SetEulerAngles({0, 0, 90});
    WorldCapsule side = ToWorldSpaceCapsule(go->transform(), CapsuleShape{});
    ExpectNear(side.point0, {-0.5f, 1, 0});
    ExpectNear(side.point1, {0.5f, 1, 0});
}

TEST_F(TransformExtensionsTest, SetLayerReachesInactiveDescendants) {
    GameObject* root = Make("root");
    GameObject* child = Make("child", root);
    GameObject* grandchild = Make("grandchild", child);
    child->SetActive(false);

    SceneObjectExtensions::SetLayer(root, 4, false);
    EXPECT_EQ(root->layer(), 4);
    // Without the recursive flag the change stops at the object itself.
    EXPECT_EQ(child->layer(), 0);

    SceneObjectExtensions::SetLayer(root, 9, true);
    EXPECT_EQ(root->layer(), 9);
    EXPECT_EQ(child->layer(), 9);
    EXPECT_EQ(grandchild->layer(), 9);
}

TEST(ListExtensions, ShuffleIsASeededPermutation) {
    std::vector<int> sorted(20);
    std::iota(sorted.begin(), sorted.end(), 0);

    Engine::RandomSource a(42), b(42);
    std::vector<int> first = sorted, second = sorted;
    ListExtensions::Shuffle(first, a);
    ListExtensions::Shuffle(second, b);
    // Equal seeds must give equal orders, so a shuffle can be repeated.
    EXPECT_EQ(first, second);
    EXPECT_NE(first, sorted);
    std::vector<int> check = first;
    std::sort(check.begin(), check.end());
    // Sorting restores the input exactly, so no element was lost or doubled.
    EXPECT_EQ(check, sorted);

    std::vector<int> empty, one{7};
    // Lists with nothing to swap must pass through unchanged, here without a random source being
    // given.
    ListExtensions::Shuffle(empty);
    ListExtensions::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
}

} // namespace

// The active ragdoll in the frame loop: parts that follow the pose, hits that
// flinch and settle, a death that falls to the floor in one piece, and the
// bullet test of the dodge: the IK bends the head's collider out of a ray.
#include "engine/FrameFixture.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/Ragdoll.h"
#include "engine/scene/Instantiate.h"

using namespace Engine;

namespace {

// Gives each test a floor and a way to build enemies with a rig, an animator and a ragdoll. The
// base fixture is set up first and torn down last, so the physics settings are reset while it is
// still in place.
class RagdollTest : public Testing::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        Physics::ResetSettings();
        detail::PhysicsWorld::Get().ClearContacts();
        LayerMask::SetLayerName(kRagdollLayer, "EnemyRagdoll");
        GameObject* floor = GameObject::Create("Floor");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0 and the heights in the
        // tests are heights above the floor.
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    }
    void TearDown() override {
        Physics::ResetSettings();
        FrameFixture::TearDown();
    }

    // The body parts have this layer to themselves: a mask of 1u << 11 lets a ray see them and not
    // the floor.
    static constexpr int kRagdollLayer = 11;

    // Plain pointers into the scene, not owners: they dangle once the enemy's object is destroyed.
    struct Body {
        GameObject* go;
        HumanoidRig* rig;
        Animator* animator;
        Ragdoll* ragdoll;
    };
    Body MakeEnemy(const glm::vec3& at = {0, 0, 0}) {
        Body b;
        b.go = GameObject::Create("Enemy");
        b.go->transform()->SetPosition(at);
        b.rig = b.go->AddComponent<HumanoidRig>();
        b.animator = b.go->AddComponent<Animator>("Animators/Enemy");
        b.ragdoll = b.go->AddComponent<Ragdoll>("RagdollEnemy", kRagdollLayer);
        return b;
    }
    Transform* Bone(const Body& b, HumanBone bone) { return b.rig->GetBone(bone); }

    // Largest gap between a joint's two sides: the child bone and its rest place on the parent.
    float WorstJointGap(const Body& b) {
        float worst = 0;
        const RigDefinition& def = *b.rig->Definition();
        for (int i = 0; i < kHumanBoneCount; ++i) {
            const RigBone& rb = def.bones[i];
            // The root hangs on no parent and has no joint, which is also why a limp body has one
            // joint fewer than it has bones.
            if (rb.parent < 0) continue;
            // The rest offset goes through the parent's current position and rotation, so a bent
            // joint still measures 0 and only one pulled apart counts.
            const glm::vec3 anchor = b.rig->GetBone(def.bones[rb.parent].bone)->TransformPoint(rb.position);
            worst = std::max(worst, glm::length(b.rig->GetBone(rb.bone)->position() - anchor));
        }
        return worst;
    }
};

} // namespace

TEST_F(RagdollTest, EveryBoneIsATaggedBodyPartThatFollowsThePose) {
    Body b = MakeEnemy();
    // One muscle for each bone. The sleeping test relies on this when it indexes the list with a
    // HumanBone.
    ASSERT_EQ(b.ragdoll->muscles().size(), static_cast<size_t>(kHumanBoneCount));
    for (const Muscle& m : b.ragdoll->muscles()) {
        SCOPED_TRACE(HumanBoneName(m.bone));
        ASSERT_TRUE(m.collider && m.rigidbody);
        EXPECT_EQ(m.target->gameObject()->tag(), "RagdollEnemy");
        EXPECT_EQ(m.target->gameObject()->layer(), kRagdollLayer);
        // A living body's parts are moved by the pose, not by forces.
        EXPECT_TRUE(m.rigidbody->isKinematic());
        EXPECT_NE(m.target->GetComponent<RagdollHitReceiver>(), nullptr);
    }
    EXPECT_EQ(b.ragdoll->rootTarget(), Bone(b, HumanBone::Hips));

    // A copy takes the copied parts over instead of adding a second set.
    GameObject* copy = Instantiate(b.go, glm::vec3(3, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    auto* copyRagdoll = copy->GetComponent<Ragdoll>();
    ASSERT_EQ(copyRagdoll->muscles().size(), static_cast<size_t>(kHumanBoneCount));
    for (const Muscle& m : copyRagdoll->muscles()) {
        EXPECT_EQ(m.target->gameObject()->GetComponents<Collider>().size(), 1u);
        // A receiver that still pointed at the original would pass hits on the copy to the wrong
        // enemy.
        EXPECT_EQ(m.target->GetComponent<RagdollHitReceiver>()->ragdoll(), copyRagdoll);
        EXPECT_TRUE(m.target->IsChildOf(copy->transform()));
    }
    // The copy's parts share the ragdoll layer, so it is removed before the ray test below.
    DestroyImmediate(copy);

    // Crouching: the hips' collider goes down with the pose, and a ray finds it there.
    b.animator->SetTrigger("Cover_Crouch_YereComelme");
    // Sixty frames are one second, time enough for the crouch to take hold.
    Frames(60);
    const float hipsY = Bone(b, HumanBone::Hips)->position().y;
    EXPECT_LT(hipsY, 0.75f);
    RaycastHit hit;
    // The ray starts 3 units in front of the body at the height the hips have now. Had the
    // collider stayed at standing height, the ray would pass under it or strike another part.
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0, hipsY, 3), glm::vec3(0, 0, -1), hit, 10, LayerMask(1u << kRagdollLayer)));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Hips");
}

TEST_F(RagdollTest, AKilledBodyFallsToTheFloorInOnePieceAndGetsUpWhenAlive) {
    Body b = MakeEnemy();
    Frames(10);
    const glm::vec3 stood = Bone(b, HumanBone::Hips)->position();
    b.ragdoll->Kill();
    // The shove comes after Kill, so it lands on a body that is already limp. The chest is pushed
    // along -z at its own position.
    b.ragdoll->Hit(static_cast<int>(HumanBone::Chest), 10, glm::vec3(0, 0, -600), Bone(b, HumanBone::Chest)->position());
    Frames(180);   // three seconds

    EXPECT_FALSE(b.ragdoll->IsAlive());
    for (const Muscle& m : b.ragdoll->muscles()) {
        SCOPED_TRACE(HumanBoneName(m.bone));
        const glm::vec3 p = m.target->position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_FALSE(m.rigidbody->isKinematic());
        EXPECT_GT(p.y, -0.05f) << "nothing sinks through the floor";
        EXPECT_LT(p.y, 0.6f) << "everything lies low";
        // Only x and z are compared: the drop to the floor is expected and must not count as
        // distance flown.
        EXPECT_LT(glm::length(glm::vec2(p.x, p.z) - glm::vec2(stood.x, stood.z)), 2.5f) << "nothing flew off";
    }
    EXPECT_LT(Bone(b, HumanBone::Hips)->position().y, 0.35f);
    EXPECT_LT(WorstJointGap(b), 0.05f) << "the parts stay joined";

    // Limp bodies stop when asked (the slow-motion switch does this).
    b.ragdoll->ClearVelocities();
    // No frame runs between the call and this check, since a physics step could give the parts
    // speed again.
    for (const Muscle& m : b.ragdoll->muscles()) EXPECT_EQ(m.rigidbody->velocity(), glm::vec3(0));

    // Alive again: kinematic parts on the animated pose, standing at the object.
    b.ragdoll->SetAlive();
    Frames(5);
    for (const Muscle& m : b.ragdoll->muscles()) EXPECT_TRUE(m.rigidbody->isKinematic());
    EXPECT_GT(Bone(b, HumanBone::Hips)->position().y, 0.9f);
    // The limit drops from 0.05 to 0.0001: bones placed by the pose sit exactly on their parents,
    // while a solver only holds them close.
    EXPECT_LT(WorstJointGap(b), 1e-4f);
}

// The joints are made once per death and kept: the body settles and sleeps.
// A part rebuilt by the world (its collider changed) loses its joints first and
// is joined again before the next step; a body that goes leaves no joint behind.
TEST_F(RagdollTest, ALimpBodyKeepsItsJointsComesToRestAndSleeps) {
    detail::PhysicsWorld& world = detail::PhysicsWorld::Get();
    Body b = MakeEnemy();
    Frames(10);
    b.ragdoll->Kill();
    // The joints are counted after a frame has run since Kill, and that count is the reference for
    // the rest of the test.
    Frames(1);
    const size_t joints = b.ragdoll->JointCount();
    EXPECT_EQ(joints, static_cast<size_t>(kHumanBoneCount - 1));
    // The world holds these joints and no others, so an equal count shows that none were left
    // behind or doubled.
    EXPECT_EQ(world.JointCount(), joints);
    Frames(60 * 6);
    EXPECT_EQ(b.ragdoll->JointCount(), joints) << "kept, not made again";
    for (const Muscle& m : b.ragdoll->muscles()) EXPECT_TRUE(m.rigidbody->IsSleeping()) << HumanBoneName(m.bone);
    const glm::vec3 lying = Bone(b, HumanBone::Head)->position();
    Frames(30);
    // Exact equality is intended: a sleeping body is not moved at all, and even a tiny drift would
    // fail here.
    EXPECT_EQ(Bone(b, HumanBone::Head)->position(), lying) << "asleep, nothing moves it";

    Collider* head = b.ragdoll->muscles()[static_cast<int>(HumanBone::Head)].collider.Get();
    ASSERT_NE(head, nullptr);
    // A shift of 0.001 is too small to push the body about, but it still changes the collider and
    // so makes the world rebuild the head.
    head->SetCenter(head->center() + glm::vec3(0, 0.001f, 0));
    // The whole body is asleep by now; waking a part sets it moving again, so the new joints have
    // to hold under simulation.
    b.ragdoll->muscles()[0].rigidbody->WakeUp();
    Frames(60);
    EXPECT_EQ(b.ragdoll->JointCount(), joints);
    // An old joint kept beside its replacement would raise this count, and a head not joined again
    // would lower it.
    EXPECT_EQ(world.JointCount(), joints);
    EXPECT_LT(WorstJointGap(b), 0.05f) << "joined again";

    b.ragdoll->SetAlive();
    // The joints must go within the call itself, because no frame runs before the count. The same
    // holds for DestroyImmediate below.
    EXPECT_EQ(world.JointCount(), 0u);
    b.ragdoll->Kill();
    Frames(2);
    EXPECT_EQ(world.JointCount(), joints);
    DestroyImmediate(b.go);
    EXPECT_EQ(world.JointCount(), 0u);
    // Two more frames step the world after the body is gone, to show that nothing in it still
    // reaches for the destroyed parts.
    Frames(2);
}

TEST_F(RagdollTest, AHitFlinchesThePartAndItSpringsBack) {
    Body b = MakeEnemy();
    b.animator->SetEnabled(false);   // a still pose, so only the flinch moves
    Frames(2);
    Transform* head = Bone(b, HumanBone::Head);
    const glm::quat still = head->rotation();
    // A point in the head's own space, away from its pivot, so that the push has leverage to turn
    // it.
    const glm::vec3 point = head->TransformPoint({0.05f, 0.15f, 0.1f});

    b.ragdoll->SetKinematicMode();
    // The same blow is given in both modes, so any difference comes from the mode alone.
    b.ragdoll->Hit(static_cast<int>(HumanBone::Head), 10, glm::vec3(0, 0, -40), point);
    Frames(5);
    EXPECT_LT(QuatAngle(head->rotation(), still), 0.01f) << "kinematic mode ignores hits";

    b.ragdoll->SetActiveMode();
    // This time the hit goes in through the receiver on the bone itself, which needs no bone index
    // from the caller.
    head->GetComponent<RagdollHitReceiver>()->Hit(10, glm::vec3(0, 0, -40), point);
    float peak = 0;
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        // The angle rises and falls again, so the largest value is kept; a single look after
        // twelve frames could miss it. The angles are in degrees.
        peak = std::max(peak, QuatAngle(head->rotation(), still));
    }
    EXPECT_GT(peak, 5.0f) << "the head snaps back";
    EXPECT_GT(QuatAngle(Bone(b, HumanBone::Neck)->rotation(), glm::quat(1, 0, 0, 0)), 0.5f) << "the neck goes along";
    Frames(60);
    EXPECT_LT(QuatAngle(head->rotation(), still), 0.5f) << "and settles back on the pose";
}

TEST_F(RagdollTest, TheIKBendsTheHeadColliderOutOfABulletsPath) {
    Body b = MakeEnemy();
    b.animator->SetEnabled(false);
    auto* ik = b.go->AddComponent<FullBodyBipedIK>();
    // With every goal on the current pose the solver has nothing to correct, so the weights can go
    // to 1 without moving the body.
    Frames(1);
    // Control points on the pose; the head point carries the two shoulder goals.
    ik->PlaceGoalsOnPose();
    for (FullBodyEffector e : {FullBodyEffector::Body, FullBodyEffector::LeftShoulder, FullBodyEffector::RightShoulder,
                               FullBodyEffector::LeftHand, FullBodyEffector::RightHand, FullBodyEffector::LeftFoot,
                               FullBodyEffector::RightFoot})
        ik->Effector(e).positionWeight = 1;
    Transform* headPoint = GameObject::Create("HeadPoint")->transform();
    // The point sits midway between the shoulders. The two goals are its children, placed in world
    // space after parenting, so moving the point carries both by the same amount.
    headPoint->SetPosition((ik->leftShoulder.position + ik->rightShoulder.position) * 0.5f);
    Transform* right = GameObject::Create("RightShoulderGoal", headPoint)->transform();
    Transform* left = GameObject::Create("LeftShoulderGoal", headPoint)->transform();
    right->SetPosition(ik->rightShoulder.position);
    left->SetPosition(ik->leftShoulder.position);
    ik->rightShoulder.target = Ref<Transform>(right);
    ik->leftShoulder.target = Ref<Transform>(left);
    Frames(1);

    const RigShape& c = b.rig->Definition()->Bone(HumanBone::Head).collider;
    // The collider's centre is given in the head bone's space; the bone's transform turns it into
    // the world point to aim at.
    const glm::vec3 centre = Bone(b, HumanBone::Head)->TransformPoint(c.center);
    // The ray is fixed here, before the dodge, from 6 units in front straight at the collider's
    // centre.
    const Ray bullet(centre + glm::vec3(0, 0, 6), glm::vec3(0, 0, -1));
    const LayerMask parts(1u << kRagdollLayer);
    RaycastHit hit;
    // Without this first hit the last check would prove nothing, since a ray that never met the
    // head would pass it too.
    ASSERT_TRUE(Physics::Raycast(bullet, hit, 20, parts));
    EXPECT_NE(hit.collider->gameObject()->name().find("Head"), std::string::npos);

    // Shifting the point 0.45 sideways drags both shoulder goals along, and the head has to follow
    // the bent torso.
    headPoint->SetPosition(headPoint->position() + glm::vec3(0.45f, 0, 0));
    Frames(1);
    const bool blocked = Physics::Raycast(bullet, hit, 20, parts);
    // Missing everything or hitting another part both count as a dodge. The message reads
    // hit.collider only when the check fails, and then there was a hit.
    EXPECT_TRUE(!blocked || hit.collider->gameObject()->name().find("Head") == std::string::npos)
        << "the ray still hits " << hit.collider->gameObject()->name();
}

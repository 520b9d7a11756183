/*
 * Builds a humanoid rig in an empty world for each test and checks how the full-body solver and
 * the aim solver move its bones. A test optionally bends the rig, puts goals on or away from the
 * bones, and then either calls Solve directly or runs the modifiers through AnimationSystem.
 * Results are judged on world positions and rotations against values read before the solve, so
 * those reads have to come first. The world is one shared instance, which is why it is reset on
 * both sides of each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/World.h"
#include "engine/ik/AimIK.h"
#include "engine/ik/FullBodyBipedIK.h"

using namespace Engine;

namespace {

class FullBodyIK : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Reset();
        player = GameObject::Create("Player");
        rig = player->AddComponent<HumanoidRig>();
        // A fatal failure here makes gtest skip the test body, so the tests use rig and ik without
        // checking them again. The rig is added before the solver because the solver must already
        // have a rig when AddComponent returns.
        ASSERT_TRUE(rig->IsBuilt());
        ik = player->AddComponent<FullBodyBipedIK>();
        ASSERT_NE(ik->rig(), nullptr);
    }
    void TearDown() override { World::Get().Reset(); }

    Transform* Bone(HumanBone b) { return rig->GetBone(b); }

    // A pose with every joint a little bent, so nothing lines up by accident.
    void Pose() {
        // The values are absolute local ones, so calling Pose again puts these bones back after a
        // solve. Bones that are not listed, such as the hands and the head, keep whatever rotation
        // they have.
        Bone(HumanBone::Spine)->SetLocalEulerAngles({8, 5, -4});
        Bone(HumanBone::Chest)->SetLocalEulerAngles({6, -10, 3});
        Bone(HumanBone::LeftUpperArm)->SetLocalEulerAngles({-40, 0, -20});
        Bone(HumanBone::LeftLowerArm)->SetLocalEulerAngles({-50, 0, 0});
        Bone(HumanBone::RightUpperArm)->SetLocalEulerAngles({-70, 10, 15});
        Bone(HumanBone::RightLowerArm)->SetLocalEulerAngles({-30, 0, 0});
        Bone(HumanBone::LeftUpperLeg)->SetLocalEulerAngles({-25, 0, -3});
        Bone(HumanBone::LeftLowerLeg)->SetLocalEulerAngles({35, 0, 0});
        Bone(HumanBone::RightUpperLeg)->SetLocalEulerAngles({10, 0, 4});
        Bone(HumanBone::RightLowerLeg)->SetLocalEulerAngles({15, 0, 0});
        Bone(HumanBone::Hips)->SetLocalPosition({0.03f, 0.95f, -0.02f});
    }

    // Control points as the dodge mode lays them out: one object per effector
    // on its bone, the two shoulder goals as children of the head point.
    struct Points {
        Transform *head, *leftShoulder, *rightShoulder, *spine, *leftHand, *rightHand, *leftFoot, *rightFoot;
    };
    // Reads the bones where they are now, so a test that wants a bent pose must call Pose first.
    // Each goal starts exactly on its bone, and nothing should move until a test drags a point.
    Points MakeControlPoints() {
        Points p;
        auto make = [](const char* name, const glm::vec3& at, Transform* parent = nullptr) {
            Transform* t = parent ? GameObject::Create(name, parent)->transform() : GameObject::Create(name)->transform();
            // The position is set in world space after parenting, so the shoulder goals land on
            // the shoulders even though they hang under the head point.
            t->SetPosition(at);
            return t;
        };
        const glm::vec3 la = ik->leftUpperArm()->position(), ra = ik->rightUpperArm()->position();
        // Midway between the upper arms in x and z, at the height of the head. No effector targets
        // this point: it acts only through its two children, so moving it by (-0.45, 0, 0) moves
        // both shoulder goals by the same amount.
        p.head = make("Head", {(la.x + ra.x) / 2, ik->head()->position().y, (la.z + ra.z) / 2});
        p.rightShoulder = make("RightShoulder", ra, p.head);
        p.leftShoulder = make("LeftShoulder", la, p.head);
        p.spine = make("Spine", ik->rootNode()->position());
        p.leftHand = make("LeftHand", ik->leftHandBone()->position());
        p.rightHand = make("RightHand", ik->rightHandBone()->position());
        p.leftFoot = make("LeftFoot", ik->leftFootBone()->position());
        p.rightFoot = make("RightFoot", ik->rightFootBone()->position());
        ik->body.target = Ref<Transform>(p.spine);
        ik->leftShoulder.target = Ref<Transform>(p.leftShoulder);
        ik->rightShoulder.target = Ref<Transform>(p.rightShoulder);
        ik->leftHand.target = Ref<Transform>(p.leftHand);
        ik->rightHand.target = Ref<Transform>(p.rightHand);
        ik->leftFoot.target = Ref<Transform>(p.leftFoot);
        ik->rightFoot.target = Ref<Transform>(p.rightFoot);
        for (FullBodyEffector e : {FullBodyEffector::Body, FullBodyEffector::LeftShoulder, FullBodyEffector::RightShoulder,
                                   FullBodyEffector::LeftHand, FullBodyEffector::RightHand, FullBodyEffector::LeftFoot,
                                   FullBodyEffector::RightFoot})
            ik->Effector(e).positionWeight = 1;
        ik->weight = 1;
        return p;
    }

    // Does a ray hit the head's collider sphere (as the rig defines it)?
    bool RayHitsHead(const glm::vec3& origin, const glm::vec3& dir) {
        const RigShape& c = rig->Definition()->Bone(HumanBone::Head).collider;
        // The centre follows the bone's placement, but the radius below is used unscaled, so the
        // test is exact only while the head bone has no scale.
        const glm::vec3 centre = Bone(HumanBone::Head)->TransformPoint(c.center);
        const glm::vec3 d = glm::normalize(dir);
        const glm::vec3 oc = centre - origin;
        // The distance along the ray to the point nearest the centre. What is left of oc after
        // removing that part is the sideways miss. With the origin 5 in front and the direction
        // (0, 0, -1), oc is (0, 0, -5), along is 5 and the miss is 0; a head moved 0.3 sideways
        // gives a miss of 0.3 to compare with the radius. A centre behind the origin gives a
        // negative along and counts as no hit.
        const float along = glm::dot(oc, d);
        return along > 0 && glm::length(oc - along * d) <= c.radius;
    }

    GameObject* player = nullptr;
    HumanoidRig* rig = nullptr;
    FullBodyBipedIK* ik = nullptr;
};

float ElbowStraightness(Transform* upper, Transform* lower, Transform* end) {
    // 1 when the limb is straight: the end is exactly the two lengths away.
    const float l1 = glm::length(lower->position() - upper->position());
    const float l2 = glm::length(end->position() - lower->position());
    // Two lengths of 0.3 bent at a right angle give about 0.42 / 0.6 = 0.71. The ratio cannot pass
    // 1 beyond rounding, because the end is never farther away than both lengths together.
    return glm::length(end->position() - upper->position()) / (l1 + l2);
}

} // namespace

TEST_F(FullBodyIK, TheRigIsAHumanSizedHierarchyStandingOnItsOrigin) {
    EXPECT_EQ(rig->armature()->parent(), player->transform());
    EXPECT_EQ(Bone(HumanBone::LeftHand)->parent(), Bone(HumanBone::LeftLowerArm));
    const RigDefinition& def = *rig->Definition();
    const RigShape& head = def.Bone(HumanBone::Head).collider;
    const float top = Bone(HumanBone::Head)->TransformPoint(head.center).y + head.radius;
    EXPECT_NEAR(top, 1.8f, 0.01f);
    const RigShape& foot = def.Bone(HumanBone::LeftFoot).collider;
    // Subtracting half the box height gives the sole only while the foot's box stands upright, as
    // it does in the unposed rig used here.
    EXPECT_NEAR(Bone(HumanBone::LeftFoot)->TransformPoint(foot.center).y - foot.size.y / 2, 0.0f, 0.01f);
    EXPECT_GT(Bone(HumanBone::RightHand)->position().x, 0) << "+X is the character's right";
}

// A pose that already meets its goals has to be a fixed point of the solver. Rotations are
// compared as well as positions, since a bone could twist about its own axis without moving any
// joint.
TEST_F(FullBodyIK, GoalsOnThePoseAtFullWeightLeaveItUnchanged) {
    Pose();
    std::vector<glm::vec3> before;
    std::vector<glm::quat> beforeRot;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        before.push_back(Bone(HumanBone(i))->position());
        beforeRot.push_back(Bone(HumanBone(i))->rotation());
    }
    MakeControlPoints();
    ik->Solve();
    for (int i = 0; i < kHumanBoneCount; ++i) {
        SCOPED_TRACE(HumanBoneName(HumanBone(i)));
        EXPECT_LT(glm::length(Bone(HumanBone(i))->position() - before[i]), 1e-4f);
        EXPECT_LT(QuatAngle(Bone(HumanBone(i))->rotation(), beforeRot[i]), 0.05f);
    }
}

TEST_F(FullBodyIK, HandGoalsWithinReachAreReachedAndBeyondItTheArmStraightensTowardsThem) {
    Pose();
    Transform* shoulder = ik->rightUpperArm();
    Transform* elbow = Bone(HumanBone::RightLowerArm);
    Transform* hand = ik->rightHandBone();
    // Summing the two bone lengths gives the reach even though the arm is bent now, because
    // rotating joints does not change the lengths.
    const float reach = glm::length(elbow->position() - shoulder->position()) + glm::length(hand->position() - elbow->position());
    struct Case {
        const char* name;
        glm::vec3 offsetFromShoulder;   // in world units
        bool reachable;
    };
    // The goals lie about 0.37, 0.36, 0.91 and 1.24 from the shoulder. The first two must stay
    // inside the arm's reach and the last two beyond it, or the reachable flag no longer fits the
    // case.
    const Case cases[] = {
        {"forward and down", {0.1f, -0.2f, 0.3f}, true},
        {"across the chest", {-0.3f, 0.0f, 0.2f}, true},
        {"far to the side", {0.9f, 0.1f, 0.0f}, false},
        {"far up", {0.0f, 1.2f, 0.3f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bends the arm again, since the case before left it where its solve ended, possibly fully
        // straight.
        Pose();
        // With no target transform the goal is the plain position set below.
        ik->rightHand.target = Ref<Transform>();
        ik->rightHand.position = shoulder->position() + c.offsetFromShoulder;
        ik->rightHand.positionWeight = 1;
        ik->weight = 1;
        const glm::vec3 goal = ik->rightHand.position;
        const glm::vec3 shoulderBefore = shoulder->position();
        ik->Solve();
        EXPECT_LT(glm::length(shoulder->position() - shoulderBefore), 1e-5f) << "only the arm moves";
        if (c.reachable) {
            EXPECT_LT(glm::length(hand->position() - goal), 1e-3f);
        } else {
            const glm::vec3 dir = glm::normalize(goal - shoulder->position());
            // An arm that cannot reach should end on the line from shoulder to goal, at full
            // length. The shoulder read here is the one after the solve, which the check above has
            // shown not to have moved.
            const glm::vec3 expected = shoulder->position() + dir * reach;
            EXPECT_LT(glm::length(hand->position() - expected), 1e-3f) << "on the line, at full reach";
            EXPECT_NEAR(ElbowStraightness(shoulder, elbow, hand), 1.0f, 1e-4f) << "the arm is straight";
        }
    }
}

TEST_F(FullBodyIK, DraggingTheHeadPointSidewaysBendsTheUpperBodyOutOfTheBulletsWay) {
    Points p = MakeControlPoints();
    const glm::vec3 headBefore = Bone(HumanBone::Head)->position();
    const RigShape& c = rig->Definition()->Bone(HumanBone::Head).collider;
    const glm::vec3 headCentre = Bone(HumanBone::Head)->TransformPoint(c.center);
    // A bullet flying at the head from the front.
    const glm::vec3 origin = headCentre + glm::vec3(0, 0, 5), dir(0, 0, -1);
    // Without a hit at the start, the miss checked after the drag would prove nothing.
    ASSERT_TRUE(RayHitsHead(origin, dir));
    const glm::vec3 leftFoot = ik->leftFootBone()->position();

    // Only the shoulder goals follow this move. The goals of the body, hands and feet are separate
    // objects and stay put, so the upper body has to bend between them.
    p.head->SetPosition(p.head->position() + glm::vec3(-0.45f, 0, 0));
    AnimationSystem::Get().RunModifiers(0.0);
    EXPECT_FALSE(RayHitsHead(origin, dir));
    const glm::vec3 headAfter = Bone(HumanBone::Head)->position();
    EXPECT_LT(headAfter.x - headBefore.x, -0.3f) << "the head goes with the shoulders";
    // Measures a point 0.12 up the chest bone against a fixed world point, not against a position
    // read earlier. The x part is a true shift only while the rest pose has the chest at x = 0.
    const glm::vec3 chestShift = Bone(HumanBone::Chest)->TransformPoint({0, 0.12f, 0}) - glm::vec3(0, 1.38f, 0);
    EXPECT_LT(chestShift.x, -0.05f) << "the chest moves too";
    EXPECT_LT(glm::length(ik->leftFootBone()->position() - leftFoot), 1e-3f) << "the feet stay planted";
    EXPECT_LT(glm::length(ik->rootNode()->position() - p.spine->position()), 1e-3f) << "the body stays on its point";

    // Solving again and again on the same goals gives the same pose: no creeping.
    for (int i = 0; i < 20; ++i) AnimationSystem::Get().RunModifiers(0.0);
    // Small drifts would add up over the 20 extra passes: 0.00001 in each would come to 0.0002 and
    // fail.
    EXPECT_LT(glm::length(Bone(HumanBone::Head)->position() - headAfter), 1e-4f);

    // Back to the start and the pose is the rest pose again.
    p.head->SetPosition(p.head->position() + glm::vec3(0.45f, 0, 0));
    AnimationSystem::Get().RunModifiers(0.0);
    EXPECT_LT(glm::length(Bone(HumanBone::Head)->position() - headBefore), 1e-3f);
    EXPECT_TRUE(RayHitsHead(origin, dir));
}

TEST_F(FullBodyIK, AimTurnsTheUpperBodyTowardsItsTargetByWeight) {
    auto* aim = player->AddComponent<AimIK>();
    ASSERT_TRUE(aim->UseHumanoidUpperBody(rig));
    const glm::vec3 headPos = Bone(HumanBone::Head)->position();
    // The target is level with the head and equally far along +X and +Z, hence the 45 degrees.
    aim->targetPosition = headPos + glm::vec3(3, 0, 3);   // 45 degrees to the right
    const glm::vec3 forward0 = Bone(HumanBone::Head)->forward();

    aim->weight = 0;
    AnimationSystem::Get().RunModifiers(0.0);
    EXPECT_LT(glm::length(Bone(HumanBone::Head)->forward() - forward0), 1e-5f);

    aim->weight = 1;
    AnimationSystem::Get().RunModifiers(0.0);
    // Taken again after the solve, because turning the spine and chest can move the head and so
    // change the direction to the target. The check below allows 2 degrees between that direction
    // and the head's forward.
    const glm::vec3 to = glm::normalize(aim->targetPosition - Bone(HumanBone::Head)->position());
    EXPECT_GT(glm::dot(Bone(HumanBone::Head)->forward(), to), std::cos(glm::radians(2.0f)));
    EXPECT_GT(Bone(HumanBone::Chest)->forward().x, 0.05f) << "the chest turns along, not the head alone";

    aim->weight = 0.5f;
    AnimationSystem::Get().RunModifiers(0.0);
    const glm::vec3 f = Bone(HumanBone::Head)->forward();
    // Yaw measured from +Z towards +X, so half weight on a 45 degree turn should give 22.5. The
    // pass before left the head turned fully, so this also shows that the weight applies to the
    // unaimed pose and not to the last result.
    const float yaw = glm::degrees(std::atan2(f.x, f.z));
    EXPECT_NEAR(yaw, 22.5f, 3.0f);
}

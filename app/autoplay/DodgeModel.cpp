#include "app/autoplay/DodgeModel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/Globals.h"
#include "game/gameplay/enemies/Bullet.h"

namespace Evade::Autoplay {
namespace {

constexpr int H = static_cast<int>(PosePoint::Head), S = static_cast<int>(PosePoint::Spine),
              RH = static_cast<int>(PosePoint::RightHand), LH = static_cast<int>(PosePoint::LeftHand),
              RF = static_cast<int>(PosePoint::RightFoot), LF = static_cast<int>(PosePoint::LeftFoot);

PointWeights W(int a, float wa, int b = -1, float wb = 0.0f) {
    PointWeights w{};
    w[a] = wa;
    if (b >= 0) w[b] = wb;
    return w;
}

PointWeights Lerp(const PointWeights& a, const PointWeights& b, float t) {
    PointWeights w{};
    for (int i = 0; i < kPointCount; ++i) w[i] = a[i] + (b[i] - a[i]) * t;
    return w;
}

float Limit(int point) {
    switch (static_cast<PosePoint>(point)) {
    case PosePoint::Head: return Globals::DistanceHead;
    case PosePoint::Spine: return Globals::DistanceSpine;
    case PosePoint::RightHand:
    case PosePoint::LeftHand: return Globals::DistanceHands;
    case PosePoint::RightFoot:
    case PosePoint::LeftFoot: return Globals::DistanceFeet;
    }
    return 0.0f;
}

struct Capsule {
    glm::vec3 a, b;
    float radius;
    bool box;   ///< a box's long axis need not follow its bone: both ends take the middle's carry
};

float MaxAbs(glm::vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

/// A collider as a capsule: a box by its long axis, as thick as its thicker
/// side (its long edges stand out a little; the paths' calibration below
/// accounts for that where it matters).
std::optional<Capsule> AsCapsule(const Engine::Collider& c) {
    const Engine::Transform* t = c.transform();
    const glm::vec3 scale = glm::abs(t->lossyScale());
    const glm::vec3 centre = t->TransformPoint(c.center());
    if (const auto* s = dynamic_cast<const Engine::SphereCollider*>(&c))
        return Capsule{centre, centre, s->radius() * MaxAbs(scale), false};
    if (const auto* k = dynamic_cast<const Engine::CapsuleCollider*>(&c)) {
        float radius = 0.0f, half = 0.0f;
        int axis = 1;
        k->WorldDimensions(scale, radius, half, axis);
        glm::vec3 local(0.0f);
        local[std::clamp(axis, 0, 2)] = 1.0f;
        const glm::vec3 along = glm::normalize(t->TransformDirection(local)) * half;
        return Capsule{centre - along, centre + along, radius, false};
    }
    if (const auto* b = dynamic_cast<const Engine::BoxCollider*>(&c)) {
        const glm::vec3 half = glm::abs(b->size()) * scale * 0.5f;
        int axis = 0;
        for (int i = 1; i < 3; ++i)
            if (half[i] > half[axis]) axis = i;
        const float u = half[(axis + 1) % 3], v = half[(axis + 2) % 3];
        const float radius = std::max(u, v);
        glm::vec3 local(0.0f);
        local[axis] = 1.0f;
        const glm::vec3 along = glm::normalize(t->TransformDirection(local)) * std::max(0.0f, half[axis] - radius);
        return Capsule{centre - along, centre + along, radius, true};
    }
    return std::nullopt;
}

/// How far a path's axis passes from the modelled body's surface (negative inside it).
float GapToBody(const PoseProblem& p, const BulletSweep& sweep) {
    float gap = 1e9f;
    const glm::vec3 end = sweep.origin + sweep.direction * sweep.length;
    for (const BodySegment& s : p.body) {
        glm::vec3 a, b;
        PlaceSegment(s, p.current, p.current, a, b);   // the body as it stands
        gap = std::min(gap, SegmentDistance(a, b, sweep.origin, end) - s.radius);
    }
    return gap;
}

/// How far past the agreeing width a calibrated path is set, so it stays on its side.
constexpr float kCalibration = 0.005f;

} // namespace

std::optional<BoneCarry> CarryOfBone(std::string_view bone) {
    auto has = [&](std::string_view s) { return bone.find(s) != std::string_view::npos; };
    const bool left = has("Left");
    const int hand = left ? LH : RH, foot = left ? LF : RF;
    // The body point moves the pelvis and the spine bone; the shoulders' point
    // bends the spine, which does not stretch, so the upper arms, neck and head
    // follow it only part of the way and the chest less (shares measured on the
    // rig, the body point moved one way and the shoulders' the other); a hand or
    // foot goes to its point, its elbow or knee half way.
    const PointWeights body = W(S, 1.0f), chest = W(S, 0.6f, H, 0.4f), neck = W(S, 0.45f, H, 0.55f),
                       head = W(S, 0.3f, H, 0.7f), shoulder = W(S, 0.4f, H, 0.6f);
    PointWeights elbow = Lerp(shoulder, W(hand, 1.0f), 0.5f);
    if (has("Hips")) return BoneCarry{body, body};
    if (has("Spine")) return BoneCarry{body, chest};
    if (has("Chest")) return BoneCarry{chest, neck};
    if (has("Neck")) return BoneCarry{neck, head};
    if (has("Head")) return BoneCarry{head, head};
    if (has("UpperArm")) return BoneCarry{shoulder, elbow};
    if (has("LowerArm")) return BoneCarry{elbow, W(hand, 1.0f)};
    if (has("Hand")) return BoneCarry{W(hand, 1.0f), W(hand, 1.0f)};
    if (has("UpperLeg")) return BoneCarry{body, W(S, 0.5f, foot, 0.5f)};
    if (has("LowerLeg")) return BoneCarry{W(S, 0.5f, foot, 0.5f), W(foot, 1.0f)};
    if (has("Foot") || has("Toe")) return BoneCarry{W(foot, 1.0f), W(foot, 1.0f)};
    return std::nullopt;
}

std::optional<PoseProblem> ReadPoseProblem(const std::array<std::optional<glm::vec3>, kPointCount>& starts,
                                           const PoseOffsets& pose, bool onBeam, float margin) {
    const Engine::Camera* cam = Engine::Camera::main();
    if (!cam) return std::nullopt;
    PoseProblem problem;
    problem.current = pose;
    problem.margin = margin;

    // Where a drag can take each point: the plane square to the view.
    const glm::vec3 view = glm::normalize(cam->transform()->forward());
    glm::vec3 u = cam->transform()->right();
    u = glm::normalize(u - view * glm::dot(u, view));
    const glm::vec3 v = glm::normalize(glm::cross(view, u)) * (glm::dot(glm::cross(view, u), cam->transform()->up()) < 0 ? -1.0f : 1.0f);
    for (int i = 0; i < kPointCount; ++i) {
        float reach = starts[i] ? kReachShare * Limit(i) : 0.0f;
        if (onBeam && (i == RF || i == LF)) reach = std::min(reach, kBeamFootReach);
        problem.reach[i] = PointReach{u, v, reach};
    }

    if (starts[S] && starts[RF] && starts[LF]) {
        LegTether& legs = problem.legs;
        legs.on = true;
        legs.body = *starts[S];
        legs.rightFoot = *starts[RF];
        legs.leftFoot = *starts[LF];
        // As the body stood when dodge mode began: the legs as long as they can be there.
        legs.length = glm::length(legs.body - (legs.rightFoot + legs.leftFoot) * 0.5f);
    }

    for (Engine::GameObject* go : Engine::World::Get().FindGameObjectsWithTag("RagdollPlayer")) {
        if (!go->activeInHierarchy()) continue;
        const Engine::Collider* collider = go->GetComponent<Engine::Collider>();
        const auto carry = CarryOfBone(go->name());
        if (!collider || !carry) continue;
        const auto capsule = AsCapsule(*collider);
        if (!capsule) continue;
        BodySegment s;
        s.a = capsule->a;
        s.b = capsule->b;
        s.radius = capsule->radius;
        // Each end carried as much as the joint it is nearer, by its distance from the bone's own joint.
        const glm::vec3 joint = go->transform()->position();
        const float da = glm::length(s.a - joint), db = glm::length(s.b - joint);
        const float far = std::max({da, db, 1e-4f});
        s.wa = Lerp(carry->joint, carry->end, capsule->box ? 0.5f : da / far);
        s.wb = Lerp(carry->joint, carry->end, capsule->box ? 0.5f : db / far);
        problem.body.push_back(s);
    }
    if (problem.body.empty()) return std::nullopt;

    for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>()) {
        if (!b->IsOut() || !b->IsBulletActive || !b->IsBulletFired) continue;
        BulletSweep sweep;
        sweep.origin = b->transform()->position();
        const glm::vec3 d = b->GetDirection();
        if (glm::length(d) < 1e-6f) continue;
        sweep.direction = glm::normalize(d);
        if (const Engine::Collider* c = b->bulletCollider.Get()) {
            const Engine::Bounds bounds = c->bounds();
            sweep.radius = std::min({bounds.extents.x, bounds.extents.y, bounds.extents.z});
        }
        // What the game sees decides: a path the model has clear of the body but
        // the game colours red (or the other way round) gets the width that makes
        // the model agree, so the search starts from the truth here.
        const float gap = GapToBody(problem, sweep);
        const bool red = b->isBulletTouchingPlayer();
        if (red && gap >= sweep.radius) sweep.radius = gap + kCalibration;
        else if (!red && gap < sweep.radius) sweep.radius = std::max(0.0f, gap - kCalibration);
        problem.bullets.push_back(sweep);
    }
    return problem;
}

std::optional<float> GapToPlayer(const glm::vec3& from, const glm::vec3& to, float radius) {
    std::optional<float> gap;
    for (Engine::GameObject* go : Engine::World::Get().FindGameObjectsWithTag("RagdollPlayer")) {
        if (!go->activeInHierarchy()) continue;
        const Engine::Collider* collider = go->GetComponent<Engine::Collider>();
        if (!collider) continue;
        const auto capsule = AsCapsule(*collider);
        if (!capsule) continue;
        const float g = SegmentDistance(capsule->a, capsule->b, from, to) - capsule->radius - radius;
        gap = gap ? std::min(*gap, g) : g;
    }
    return gap;
}

} // namespace Evade::Autoplay

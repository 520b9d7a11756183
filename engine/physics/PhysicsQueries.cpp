// Ray casts, sphere overlaps and the sweeps of the character controller.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine::detail {

namespace {

// The user pointer is read as the PhysicsObject behind a Bullet object. It may be null, so callers
// test the result before using it.
PhysicsObject* Obj(const btCollisionObject* co) {
    return co ? static_cast<PhysicsObject*>(co->getUserPointer()) : nullptr;
}

// A layer outside 0 to 31 is treated as layer 0, because shifting by such a number would be
// undefined. Layer 5 gives bit 32, layer 40 gives bit 1.
uint32_t LayerBit(int layer) { return (layer >= 0 && layer < 32) ? (1u << layer) : 1u; }

/// What a query may see of an object, before looking at its colliders one by one.
bool ObjectVisible(const PhysicsObject* o, uint32_t mask, bool hitTriggers) {
    if (!o || o->noCollision) return false;
    if (!(o->layerBits & mask)) return false;
    if (!hitTriggers && o->trigger) return false;
    return true;
}

// The second filter, for a single collider. Colliders sharing one object can differ in layer and
// trigger flag, so passing ObjectVisible is not enough for a collider to be reported.
bool ColliderVisible(const Collider* c, uint32_t mask, bool hitTriggers, int layer) {
    if (!c) return false;
    if (!(LayerBit(layer) & mask)) return false;
    if (!hitTriggers && c->isTrigger()) return false;
    return true;
}

/// Clips [t0, t1] of the ray to a box; false when the ray misses it. Doubles, so
/// that a ray "to infinity" keeps its precision near the origin.
bool ClipToBox(const glm::vec3& o, const glm::vec3& d, const btVector3& bmin, const btVector3& bmax, double& t0,
               double& t1) {
    // Each axis gives the span of t in which the ray lies between the box's two planes, and the
    // running [t0, t1] is cut down to what all axes share. The caller's starting values matter: t0
    // = 0 keeps the span from reaching behind the origin.
    for (int axis = 0; axis < 3; ++axis) {
        double origin = o[axis], dir = d[axis];
        double lo = bmin[axis], hi = bmax[axis];
        // A ray parallel to these planes never crosses them, so it either lies between them for
        // its whole length or misses. This also avoids dividing by zero.
        if (std::abs(dir) < 1e-12) {
            if (origin < lo || origin > hi) return false;
            continue;
        }
        // For a negative direction the far plane comes out first. With origin 10, direction -1 and
        // planes at 2 and 5, a = 8 and b = 5, so they are swapped to enter at 5 and leave at 8.
        double a = (lo - origin) / dir, b = (hi - origin) / dir;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

struct RayHitRecord {
    float distance;   // along the clipped ray, from its start
    Collider* collider;
    glm::vec3 normal;
};

// --- Exact ray tests for our three shapes -------------------------------------------
// Bullet finds the candidates (its broadphase); the hit itself is solved in closed
// form, exact to float precision. A ray that starts inside a shape does not hit it.

bool RaySphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c, float r, float& t, glm::vec3& n) {
    // Solves |oc + d*t| = r for the nearer root, with d of unit length so that the quadratic's
    // leading term is 1. From the origin along +x to a sphere at x = 5 with r = 1: b = -5, cc =
    // 24, h = 1, so t = 5 - 1 = 4 and the normal is -x.
    glm::vec3 oc = o - c;
    float b = glm::dot(oc, d);
    float cc = glm::dot(oc, oc) - r * r;
    // Zero counts as inside too, so a ray starting exactly on the surface does not hit this
    // sphere.
    if (cc <= 0.0f) return false;   // inside
    float h = b * b - cc;
    // A negative h means the line passes the sphere by. A positive b means the centre lies behind
    // the start, and as the start is outside, so does the whole sphere.
    if (h < 0.0f || b > 0.0f) return false;
    t = -b - std::sqrt(h);
    n = (o + d * t - c) / r;
    return true;
}

bool RayCapsule(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b, float r, float& t,
                glm::vec3& n) {
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // Inside when the origin is within r of the segment.
    float s0 = len2 > 0.0f ? std::clamp(glm::dot(o - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    glm::vec3 near0 = a + ab * s0;
    if (glm::dot(o - near0, o - near0) <= r * r) return false;
    bool found = false;
    float best = INFINITY;
    glm::vec3 bestN(0.0f);
    // When both ends coincide there is no axis to divide by, and the cap spheres alone describe
    // the shape.
    if (len2 > 1e-12f) {
        // The side: an infinite cylinder, kept where the hit lies between the caps.
        float len = std::sqrt(len2);
        glm::vec3 axis = ab / len;
        glm::vec3 oa = o - a;
        // Removing the part along the axis from both direction and offset turns the cylinder into
        // a circle in a plane. The shortened direction is no longer of unit length, hence qa in
        // the quadratic, but the resulting tt is still a distance along the original ray.
        glm::vec3 dp = d - axis * glm::dot(d, axis);
        glm::vec3 op = oa - axis * glm::dot(oa, axis);
        float qa = glm::dot(dp, dp), qb = glm::dot(op, dp), qc = glm::dot(op, op) - r * r;
        float h = qb * qb - qa * qc;
        // A ray running along the axis has qa near zero and can only meet the caps.
        if (qa > 1e-12f && h >= 0.0f) {
            // For a capsule from (0,0,0) to (0,2,0) with r = 1 and a ray from (5,1,0) along -x: qa
            // = 1, qb = -5, qc = 24, h = 1, so tt = 4. The hit lies at along = 1, between 0 and 2,
            // and is kept.
            float tt = (-qb - std::sqrt(h)) / qa;
            float along = glm::dot(oa + d * tt, axis);
            if (tt >= 0.0f && along >= 0.0f && along <= len) {
                best = tt;
                glm::vec3 p = o + d * tt;
                bestN = (p - (a + axis * along)) / r;
                found = true;
            }
        }
    }
    float ts;
    glm::vec3 ns;
    // The caps are tested as whole spheres. Their inner halves lie within the capsule, so a hit
    // there cannot come before the true surface hit, and taking the smallest distance gives the
    // right one.
    for (const glm::vec3& cap : {a, b})
        if (RaySphere(o, d, cap, r, ts, ns) && ts < best) {
            best = ts;
            bestN = ns;
            found = true;
        }
    if (!found) return false;
    t = best;
    n = bestN;
    return true;
}

bool RayBox(const glm::vec3& o, const glm::vec3& d, const btTransform& pose, const glm::vec3& half, float& t,
            glm::vec3& n) {
    // The ray is moved into the box's own space, where the faces are axis-aligned. The pose only
    // rotates and shifts, so t measures the same distance in both spaces and only the normal has
    // to be turned back.
    btTransform inv = pose.inverse();
    glm::vec3 lo = ToGlm(inv * ToBt(o));
    glm::vec3 ld = ToGlm(inv.getBasis() * ToBt(d));
    float tNear = -INFINITY, tFar = INFINITY;
    int axisNear = -1;
    float signNear = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(ld[i]) < 1e-12f) {
            if (lo[i] < -half[i] || lo[i] > half[i]) return false;
            continue;
        }
        float t1 = (-half[i] - lo[i]) / ld[i], t2 = (half[i] - lo[i]) / ld[i];
        // The sign of the face by which the ray enters: the low face, unless the swap shows that
        // the high one comes first. With half = 1, start 5 and direction -1, t1 = 6 and t2 = 4 are
        // swapped, so the entry is at 4 with normal +1.
        float s = -1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.0f;
        }
        if (t1 > tNear) {
            tNear = t1;
            axisNear = i;
            signNear = s;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // A negative tNear also covers a box wholly behind the start. A start exactly on a face and
    // heading inwards gives tNear = 0 and counts as a hit.
    if (axisNear < 0 || tNear < 0.0f) return false;   // parallel inside, or starting inside
    t = tNear;
    glm::vec3 ln(0.0f);
    ln[axisNear] = signNear;
    n = ToGlm(pose.getBasis() * ToBt(ln));
    return true;
}

/// The hit of a ray on one of our shapes placed at `pose`.
bool RayShape(const btCollisionShape* shape, const btTransform& pose, const glm::vec3& o, const glm::vec3& d,
              float& t, glm::vec3& n) {
    switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
        float r = static_cast<const btSphereShape*>(shape)->getRadius();
        return RaySphere(o, d, ToGlm(pose.getOrigin()), r, t, n);
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        auto* c = static_cast<const btCapsuleShape*>(shape);
        btVector3 axis(0, 0, 0);
        // Bullet's half height reaches from the middle to a cap's centre and leaves out the
        // radius, so the two points are the ends of the segment that RayCapsule expects.
        axis[c->getUpAxis()] = c->getHalfHeight();
        glm::vec3 a = ToGlm(pose * axis), b = ToGlm(pose * -axis);
        return RayCapsule(o, d, a, b, c->getRadius(), t, n);
    }
    case BOX_SHAPE_PROXYTYPE: {
        // Bullet keeps a box's extents reduced by the collision margin. The margin is added back
        // to get the full size.
        btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        return RayBox(o, d, pose, ToGlm(half), t, n);
    }
    default: return false;
    }
}

// Gathers hits during Bullet's ray test, either the nearest one in best or, with all set, each one
// in hits. The fields must be filled before rayTest, and distances are counted from the clipped
// start, not from the caller's origin.
struct RayCollector final : btCollisionWorld::RayResultCallback {
    glm::vec3 origin{0.0f}, dir{0.0f};   // the clipped ray's start and unit direction
    float length = 0.0f;
    uint32_t mask = 0;
    bool hitTriggers = true;
    bool all = false;
    std::vector<RayHitRecord>* hits = nullptr;   // all
    RayHitRecord best{INFINITY, nullptr, glm::vec3(0)};

    // Every candidate the broadphase finds is solved here, exactly; Bullet's own
    // approximate ray test is never asked (we answer "no" after solving).
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const PhysicsObject* o = Obj(co);
        if (!ObjectVisible(o, mask, hitTriggers)) return false;
        // Bullet declares this callback const, but it is where results are recorded, so best is
        // written through a cast. The callers' collectors are not const, which makes that legal.
        auto* self = const_cast<RayCollector*>(this);
        const btTransform& pose = co->getWorldTransform();
        for (size_t i = 0; i < o->colliders.size(); ++i) {
            Collider* c = o->colliders[i];
            if (!ColliderVisible(c, mask, hitTriggers, c->gameObject()->layer())) continue;
            const btCollisionShape* shape = co->getCollisionShape();
            btTransform at = pose;
            // In a compound, child i is the shape of collider i, so the two lists must keep the
            // same order. Without a compound the object's own shape and pose serve directly.
            if (o->compound) {
                shape = o->compound->getChildShape(static_cast<int>(i));
                at = pose * o->compound->getChildTransform(static_cast<int>(i));
            }
            float t;
            glm::vec3 n;
            // The broadphase only compares bounding boxes, so the exact hit may lie past the end
            // of the ray and is dropped here.
            if (!RayShape(shape, at, origin, dir, t, n) || t > length) continue;
            RayHitRecord h{t, c, n};
            if (all) hits->push_back(h);
            else if (t < best.distance) self->best = h;
        }
        return false;
    }
    // Must exist because the base declares it pure, but is not reached, as needsCollision returns
    // false. The closest fraction therefore stays at 1 and Bullet never cuts the search short.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return m_closestHitFraction; }
};

} // namespace

namespace {

RaycastHit MakeHit(const glm::vec3& origin, const glm::vec3& dir, double t0, const RayHitRecord& r) {
    RaycastHit hit;
    hit.collider = r.collider;
    hit.rigidbody = r.collider->attachedRigidbody();
    // The record counts from the clipped start, so the skipped stretch is added back: t0 = 100 and
    // a record at 5 give 105 from the caller's origin.
    hit.distance = static_cast<float>(t0 + static_cast<double>(r.distance));
    hit.point = origin + dir * hit.distance;
    float len = glm::length(r.normal);
    // A normal too short to normalise is replaced by one facing back along the ray, so the result
    // has a direction in either case.
    hit.normal = len > 1e-12f ? r.normal / len : -dir;
    return hit;
}

} // namespace

bool PhysicsWorld::RaycastClosest(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, uint32_t mask,
                                  bool hitTriggers, RaycastHit& out) {
    btVector3 bmin, bmax;
    broadphase_->getBroadphaseAabb(bmin, bmax);
    // An infinite distance becomes a large finite one that the clipping can calculate with.
    // ClipToBox then shortens the ray to the stretch that crosses the world's bounds, which keeps
    // float precision for distant origins.
    double t0 = 0.0, t1 = std::isfinite(maxDistance) ? static_cast<double>(maxDistance) : 1e30;
    // Half a unit of margin lets a ray from outside start clear of the outermost shapes. Without
    // it the clipped start could fall on a surface, which RaySphere takes for a start inside.
    const btVector3 pad(0.5f, 0.5f, 0.5f);
    if (world_->getNumCollisionObjects() == 0 || !ClipToBox(origin, dir, bmin - pad, bmax + pad, t0, t1)) return false;
    // A ray that merely grazes a corner leaves almost no span. It is widened because Bullet
    // normalises the difference between the two ends.
    if (t1 - t0 < 1e-9) t1 = t0 + 1e-6;
    RayCollector cb;
    cb.origin = origin + dir * static_cast<float>(t0);
    cb.dir = dir;
    cb.length = static_cast<float>(t1 - t0);
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    world_->rayTest(ToBt(cb.origin), ToBt(origin + dir * static_cast<float>(t1)), cb);
    // On a miss, out keeps what the caller put in it.
    if (!cb.best.collider) return false;
    out = MakeHit(origin, dir, t0, cb.best);
    return true;
}

void PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, uint32_t mask,
                              bool hitTriggers, std::vector<RaycastHit>& out) {
    out.clear();
    btVector3 bmin, bmax;
    broadphase_->getBroadphaseAabb(bmin, bmax);
    double t0 = 0.0, t1 = std::isfinite(maxDistance) ? static_cast<double>(maxDistance) : 1e30;
    const btVector3 pad(0.5f, 0.5f, 0.5f);
    if (world_->getNumCollisionObjects() == 0 || !ClipToBox(origin, dir, bmin - pad, bmax + pad, t0, t1)) return;
    if (t1 - t0 < 1e-9) t1 = t0 + 1e-6;
    std::vector<RayHitRecord> hits;
    RayCollector cb;
    cb.origin = origin + dir * static_cast<float>(t0);
    cb.dir = dir;
    cb.length = static_cast<float>(t1 - t0);
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    cb.all = true;
    cb.hits = &hits;
    world_->rayTest(ToBt(cb.origin), ToBt(origin + dir * static_cast<float>(t1)), cb);
    // The broadphase reports in tree order: nearest first, and the creation order breaks ties.
    std::sort(hits.begin(), hits.end(), [](const RayHitRecord& a, const RayHitRecord& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->GetInstanceID() < b.collider->GetInstanceID();
    });
    // The same t0 is added to each record, so the sorted order carries over to the final
    // distances.
    for (auto& h : hits) out.push_back(MakeHit(origin, dir, t0, h));
}

namespace {

struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    uint32_t mask;
    bool hitTriggers;
    std::vector<Collider*>* out;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return co != probe && ObjectVisible(Obj(co), mask, hitTriggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports pairs that are close but still apart, with a positive distance. Only
        // touching or overlapping ones count, with a small allowance for rounding.
        if (cp.getDistance() > 1e-5f) return 0;
        // Bullet may put the probe on either side of the pair, so the other side's wrapper and
        // index are picked by comparison.
        bool probeIs0 = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeIs0 ? w1 : w0;
        int index = probeIs0 ? index1 : index0;
        // A negative index names no child in the contact itself, so the wrapper's own index is
        // used to find the collider.
        if (index < 0) index = other->m_index;
        Collider* c = PhysicsWorld::ColliderAt(Obj(other->getCollisionObject()), index);
        if (!c || !ColliderVisible(c, mask, hitTriggers, c->gameObject()->layer())) return 0;
        // One collider can produce several contact points but is listed once.
        if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
        return 0;
    }
};

} // namespace

void PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, uint32_t mask, bool hitTriggers,
                                 std::vector<Collider*>& out) {
    out.clear();
    // A radius of 0 is valid input and asks what lies at a point. It is raised to 1e-4 to give
    // Bullet a sphere with some size.
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe and its shape live on the stack and are never added to the world, so there is
    // nothing to remove afterwards.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollector cb;
    cb.probe = &probe;
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    cb.out = &out;
    world_->contactTest(&probe, cb);
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

const std::vector<Collider*>& PhysicsWorld::CollidersOnLayers(uint32_t mask, bool hitTriggers) {
    LayerList& l = layerList_;
    // The list is reused while the mask, the trigger choice and both change counters match. Only
    // one list is kept, so asking for mask 1, then 2, then 1 again builds it three times, and the
    // reference returned for the first call shows mask 2's colliders after the second.
    if (l.mask == mask && l.hitTriggers == hitTriggers && l.colliders == colliderChanges_ &&
        l.layers == GameObject::LayerChanges())
        return l.list;
    l.mask = mask;
    l.hitTriggers = hitTriggers;
    l.colliders = colliderChanges_;
    l.layers = GameObject::LayerChanges();
    l.list.clear();
    for (Collider* c : colliders_)
        if (ColliderVisible(c, mask, hitTriggers, c->gameObject()->layer())) l.list.push_back(c);
    std::sort(l.list.begin(), l.list.end(),
              [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return l.list;
}

namespace {

// Covers the root and everything below it, so a character is not stopped by colliders on its own
// children. A null root ignores nothing.
bool Ignored(const Collider* c, const Transform* ignoreRoot) {
    if (!ignoreRoot) return false;
    const Transform* t = c->transform();
    return t == ignoreRoot || t->IsChildOf(ignoreRoot);
}

// Keeps the first solid surface that blocks a moving shape. Triggers, the mover itself and
// colliders under ignoreRoot are passed through. Rejected hits return the current fraction
// unchanged, so the sweep goes on looking behind them.
struct SolidSweep final : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self;
    const Transform* ignoreRoot;
    uint32_t mask;
    btVector3 motion;
    SweepHit best;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (co == self) return false;
        const PhysicsObject* o = Obj(co);
        return o && !o->trigger && ObjectVisible(o, mask, false);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const PhysicsObject* o = Obj(r.m_hitCollisionObject);
        // For a compound Bullet stores the child's index in this field. A single shape comes
        // without shape info and uses index 0.
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = PhysicsWorld::ColliderAt(o, index);
        if (!c || c->isTrigger() || !(LayerBit(c->gameObject()->layer()) & mask) || Ignored(c, ignoreRoot))
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we move away from (or along) do not stop us.
        if (n.dot(motion) >= 0) return m_closestHitFraction;
        if (r.m_hitFraction < best.fraction) {
            best.fraction = r.m_hitFraction;
            best.normal = ToGlm(n);
            best.point = ToGlm(r.m_hitPointLocal);
            best.collider = c;
            // Lowering the fraction lets Bullet skip whatever lies farther along the sweep.
            m_closestHitFraction = r.m_hitFraction;
        }
        return m_closestHitFraction;
    }
};

// Finds the single deepest solid contact of an object and the shift that undoes it. The filters
// match those of SolidSweep, so what blocks a move is also what pushes back.
struct PenetrationProbe final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    const Transform* ignoreRoot;
    uint32_t mask;
    float deepest = 0.0f;
    glm::vec3 push{0.0f};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (co == self) return false;
        const PhysicsObject* o = Obj(co);
        return o && !o->trigger && ObjectVisible(o, mask, false);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        float d = cp.getDistance();
        // Overlap is a negative distance. Depths up to 1e-4 are left alone, so a resting contact
        // causes no push.
        if (d >= -1e-4f) return 0;
        bool selfIs0 = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = selfIs0 ? w1 : w0;
        int index = selfIs0 ? index1 : index0;
        if (index < 0) index = other->m_index;
        Collider* c = PhysicsWorld::ColliderAt(Obj(other->getCollisionObject()), index);
        if (!c || c->isTrigger() || !(LayerBit(c->gameObject()->layer()) & mask) || Ignored(c, ignoreRoot)) return 0;
        if (d < deepest) {
            deepest = d;
            // The normal points from object 1 towards object 0.
            glm::vec3 n = ToGlm(cp.m_normalWorldOnB);
            // The push must lead self out of the other object, so the normal is flipped when self
            // is object 1. With d = -0.02 and an upward normal while self is object 0, the push is
            // 0.02 up.
            push = (selfIs0 ? n : -n) * (-d);
        }
        return 0;
    }
};

} // namespace

bool PhysicsWorld::SweepClosest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                const btCollisionObject* self, const Transform* ignoreRoot, uint32_t mask,
                                SweepHit& out) {
    SolidSweep cb;
    cb.self = self;
    cb.ignoreRoot = ignoreRoot;
    cb.mask = mask;
    // Has to be set before the sweep, because each surface found is judged against it. With no
    // motion the dot product is 0 and nothing counts as a hit.
    cb.motion = to.getOrigin() - from.getOrigin();
    world_->convexSweepTest(&shape, from, to, cb, 0.0f);
    if (!cb.best.collider) return false;
    out = cb.best;
    return true;
}

glm::vec3 PhysicsWorld::Depenetration(btCollisionObject* self, const Transform* ignoreRoot, uint32_t mask) {
    PenetrationProbe cb;
    cb.self = self;
    cb.ignoreRoot = ignoreRoot;
    cb.mask = mask;
    world_->contactTest(self, cb);
    // Zero when nothing overlaps deeply enough. Wedged between two walls, the object is pushed out
    // of the deeper one only, so one call may leave some overlap.
    return cb.push;
}

} // namespace Engine::detail

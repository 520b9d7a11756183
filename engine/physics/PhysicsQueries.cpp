// Ray casts, sphere overlaps and the sweeps of the character controller.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine::detail {

namespace {

PhysicsObject* Obj(const btCollisionObject* co) {
    return co ? static_cast<PhysicsObject*>(co->getUserPointer()) : nullptr;
}

uint32_t LayerBit(int layer) { return (layer >= 0 && layer < 32) ? (1u << layer) : 1u; }

/// What a query may see of an object, before looking at its colliders one by one.
bool ObjectVisible(const PhysicsObject* o, uint32_t mask, bool hitTriggers) {
    if (!o || o->noCollision) return false;
    if (!(o->layerBits & mask)) return false;
    if (!hitTriggers && o->trigger) return false;
    return true;
}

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
    for (int axis = 0; axis < 3; ++axis) {
        double origin = o[axis], dir = d[axis];
        double lo = bmin[axis], hi = bmax[axis];
        if (std::abs(dir) < 1e-12) {
            if (origin < lo || origin > hi) return false;
            continue;
        }
        double a = (lo - origin) / dir, b = (hi - origin) / dir;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

struct RayHitRecord {
    float fraction;
    Collider* collider;
    glm::vec3 normal;
};

struct RayCollector final : btCollisionWorld::RayResultCallback {
    uint32_t mask;
    bool hitTriggers;
    bool all;
    std::vector<RayHitRecord>* hits;   // all
    RayHitRecord best{2.0f, nullptr, glm::vec3(0)};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectVisible(Obj(static_cast<btCollisionObject*>(proxy->m_clientObject)), mask, hitTriggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const PhysicsObject* o = Obj(r.m_collisionObject);
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = PhysicsWorld::ColliderAt(o, index);
        if (!c || !ColliderVisible(c, mask, hitTriggers, c->gameObject()->layer()))
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RayHitRecord h{r.m_hitFraction, c, ToGlm(n)};
        if (all) {
            hits->push_back(h);
            return m_closestHitFraction;
        }
        if (h.fraction < best.fraction) {
            best = h;
            m_collisionObject = r.m_collisionObject;
            m_closestHitFraction = r.m_hitFraction;   // nothing farther can win now
        }
        return m_closestHitFraction;
    }
};

RaycastHit MakeHit(const glm::vec3& origin, const glm::vec3& dir, double t0, double t1, const RayHitRecord& r) {
    RaycastHit hit;
    hit.collider = r.collider;
    hit.rigidbody = r.collider->attachedRigidbody();
    hit.distance = static_cast<float>(t0 + static_cast<double>(r.fraction) * (t1 - t0));
    hit.point = origin + dir * hit.distance;
    float len = glm::length(r.normal);
    hit.normal = len > 1e-12f ? r.normal / len : -dir;
    return hit;
}

} // namespace

bool PhysicsWorld::RaycastClosest(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, uint32_t mask,
                                  bool hitTriggers, RaycastHit& out) {
    btVector3 bmin, bmax;
    broadphase_->getBroadphaseAabb(bmin, bmax);
    double t0 = 0.0, t1 = std::isfinite(maxDistance) ? static_cast<double>(maxDistance) : 1e30;
    const btVector3 pad(0.5f, 0.5f, 0.5f);
    if (world_->getNumCollisionObjects() == 0 || !ClipToBox(origin, dir, bmin - pad, bmax + pad, t0, t1)) return false;
    if (t1 - t0 < 1e-9) t1 = t0 + 1e-6;
    btVector3 from = ToBt(origin + dir * static_cast<float>(t0));
    btVector3 to = ToBt(origin + dir * static_cast<float>(t1));
    RayCollector cb;
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    cb.all = false;
    world_->rayTest(from, to, cb);
    if (!cb.best.collider) return false;
    out = MakeHit(origin, dir, t0, t1, cb.best);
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
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    cb.all = true;
    cb.hits = &hits;
    world_->rayTest(ToBt(origin + dir * static_cast<float>(t0)), ToBt(origin + dir * static_cast<float>(t1)), cb);
    // Bullet reports in tree order: nearest first, and the creation order breaks ties.
    std::sort(hits.begin(), hits.end(), [](const RayHitRecord& a, const RayHitRecord& b) {
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.collider->GetInstanceID() < b.collider->GetInstanceID();
    });
    for (auto& h : hits) out.push_back(MakeHit(origin, dir, t0, t1, h));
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
        if (cp.getDistance() > 1e-5f) return 0;
        bool probeIs0 = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeIs0 ? w1 : w0;
        int index = probeIs0 ? index1 : index0;
        if (index < 0) index = other->m_index;
        Collider* c = PhysicsWorld::ColliderAt(Obj(other->getCollisionObject()), index);
        if (!c || !ColliderVisible(c, mask, hitTriggers, c->gameObject()->layer())) return 0;
        if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
        return 0;
    }
};

} // namespace

void PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, uint32_t mask, bool hitTriggers,
                                 std::vector<Collider*>& out, bool firstOnly) {
    out.clear();
    btSphereShape sphere(std::max(radius, 1e-4f));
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
    if (firstOnly && out.size() > 1) out.resize(1);
}

namespace {

bool Ignored(const Collider* c, const Transform* ignoreRoot) {
    if (!ignoreRoot) return false;
    const Transform* t = c->transform();
    return t == ignoreRoot || t->IsChildOf(ignoreRoot);
}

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
            m_closestHitFraction = r.m_hitFraction;
        }
        return m_closestHitFraction;
    }
};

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
    return cb.push;
}

} // namespace Engine::detail

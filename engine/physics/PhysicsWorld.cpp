/*
 * Keeps a Bullet world in line with the scene and turns its contacts into enter, stay and exit
 * calls. Component changes queue work that ProcessStructure carries out later, and Sync brings
 * moved transforms over. Step syncs, simulates, writes dynamic poses back, sweeps for skipped
 * triggers, and lets Gather compare the touching pairs with those of the previous step to fill
 * events_. DeliverEvents hands the events to behaviours once the step is over. Bullet objects,
 * PhysicsObject records and colliders refer to each other by raw pointer, so an object leaves the
 * world before its record or shape is freed.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Engine::detail {

namespace {

// A solid pair counts as touching from this gap on (so a resting contact does
// not flicker in and out); trigger pairs need a real overlap.
constexpr float kContactOffset = 0.01f;

// The user pointer is set by BuildStandalone and BuildBody. An object without one gives null,
// which PairAllowed lets through.
PhysicsObject* Obj(const btCollisionObject* co) {
    return co ? static_cast<PhysicsObject*>(co->getUserPointer()) : nullptr;
}

// A layer outside 0 to 31 is treated as layer 0, because shifting a 32-bit value by a negative
// count or by 32 and more is undefined.
uint32_t LayerBit(int layer) { return (layer >= 0 && layer < 32) ? (1u << layer) : 1u; }

bool Finite(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    btQuaternion q = t.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
           std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

// Counts the ancestors, so a root has depth 0. The write order is sorted by this number to put
// parents before their children.
int Depth(const Transform* t) {
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
    return d;
}

// Leaves the scale out, because a Bullet pose holds position and rotation. Scale goes into the
// shape when AttachCollider builds it.
btTransform OwnerFrame(const Transform* t) { return MakeBt(t->position(), t->rotation()); }

// The CCD of Bullet asks the dispatcher whether a pair responds; we answer with
// the layer matrix too, so a fast body never stops at a layer it ignores.
class Dispatcher final : public btCollisionDispatcher {
public:
    // The world is still inside its own constructor when it passes itself here, so the pointer is
    // stored and not used yet.
    Dispatcher(btCollisionConfiguration* config, const PhysicsWorld* world)
        : btCollisionDispatcher(config), world_(world) {}
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsResponse(a, b) && world_->PairAllowed(Obj(a), Obj(b));
    }

private:
    const PhysicsWorld* world_;
};

// Takes the place of Bullet's group and mask test when the broadphase finds two overlapping boxes.
// AddToWorld gives every object the same group and mask, so the decision rests on PairAllowed.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld* world) : world_(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world_->PairAllowed(Obj(static_cast<btCollisionObject*>(p0->m_clientObject)),
                                   Obj(static_cast<btCollisionObject*>(p1->m_clientObject)));
    }

private:
    const PhysicsWorld* world_;
};

// Keeps the order of what remains, which matters for lists sorted by creation or depth. A value
// that is not in the list changes nothing.
template <class T>
void EraseValue(std::vector<T*>& v, const T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

} // namespace

// --- Set-up ----------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed: components may outlive static teardown (the object world does too).
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

// The parts are created in the order they depend on each other: the dispatcher needs the
// configuration, and the world needs all four of the others.
PhysicsWorld::PhysicsWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<Dispatcher>(config_.get(), this);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    world_->setGravity(ToBt(gravity_));
    // Static and character objects are moved by hand and their boxes refreshed then.
    world_->setForceUpdateAllAabbs(false);
    // The filter has to be installed before the first object is added, because a pair already in
    // the cache is not filtered again.
    filter_ = std::make_unique<PairFilter>(this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Bit b of row a is set when layers a and b collide, so full rows mean that every pair does.
    for (auto& row : matrix_) row = 0xFFFFFFFFu;
    // From here on OnDestroyMarked and OnFreed are told about objects that go away.
    World::Get().AddObserver(this);
    Systems::Register(this, 0);
}

// --- Settings -----------------------------------------------------------------------------

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    // Bullet only updates awake bodies; sleeping ones must change too.
    for (Rigidbody* rb : bodies_) {
        PhysicsObject* o = rb->state_->obj.get();
        if (!o || o->kind != ObjectKind::Dynamic) continue;
        auto* body = btRigidBody::upcast(o->object.get());
        // A body that opted out keeps its zero gravity. Setting the value does not wake a sleeping
        // body. Bodies still waiting to be built are skipped above, since Bullet hands them the
        // world's gravity when they are added.
        if (rb->useGravity()) body->setGravity(ToBt(g));
    }
}

// Layers out of range collide with everything, in agreement with CollisionMaskOf, which gives them
// a full mask.
bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
    return (matrix_[a] >> b) & 1u;
}

uint32_t PhysicsWorld::CollisionMaskOf(int layer) const {
    return (layer >= 0 && layer < 32) ? matrix_[layer] : 0xFFFFFFFFu;
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        LogWarning("Physics: IgnoreLayerCollision with a layer outside 0..31 (" + std::to_string(a) + ", " +
                   std::to_string(b) + ") ignored");
        return;
    }
    // Watching row a is enough, because the matrix is kept symmetric. For layers 3 and 9, bit 9 of
    // row 3 and bit 3 of row 9 change together. Setting a pair to the value it already has
    // therefore queues no rebuild.
    uint32_t before = matrix_[a];
    if (collide) {
        matrix_[a] |= 1u << b;
        matrix_[b] |= 1u << a;
    } else {
        matrix_[a] &= ~(1u << b);
        matrix_[b] &= ~(1u << a);
    }
    // Pairs are filtered when the broadphase first finds them: start over.
    if (matrix_[a] != before) RebuildAll();
}

void PhysicsWorld::ResetSettings() {
    bool matrixChanged = false;
    for (auto& row : matrix_) {
        // The comparison must come before the row is overwritten. A matrix that was already full
        // spares the rebuild.
        matrixChanged |= row != 0xFFFFFFFFu;
        row = 0xFFFFFFFFu;
    }
    SetGravity({0.0f, -9.81f, 0.0f});
    queriesHitTriggers = true;
    autoSyncTransforms = true;
    if (matrixChanged) RebuildAll();
}

// Queues the work without doing it, so a long run of matrix changes still costs one rebuild at the
// next ProcessStructure.
void PhysicsWorld::RebuildAll() {
    for (Collider* c : colliders_) QueueCollider(c);
    for (Rigidbody* rb : bodies_) QueueBody(rb);
}

// Gives the same answer with a and b exchanged. The broadphase filter, the dispatcher and the
// trigger sweeps all ask here, so a rule added in this method reaches all three.
bool PhysicsWorld::PairAllowed(const PhysicsObject* a, const PhysicsObject* b) const {
    if (!a || !b) return true;   // probes of queries
    if (a == b) return false;
    if (a->noCollision || b->noCollision) return false;
    // The trigger followers of a body are separate Bullet objects with the same body pointer.
    // Without this test they would report their own body.
    if (a->body && a->body == b->body) return false;   // a body and its own followers
    // Group 0 means no group. Triggers are exempt, so a trigger still notices other parts of its
    // group.
    if (a->group && a->group == b->group && !a->trigger && !b->trigger) return false;   // one ragdoll's parts
    if (a->kind == ObjectKind::Static && b->kind == ObjectKind::Static) return false;
    // The bits are unions over the object's colliders, so this is a coarse test. A body with parts
    // on layers 8 and 9 passes if either part might collide. Gather and SweepObject check the two
    // exact layers before they report a pair.
    if (!(a->collidesWith & b->layerBits) || !(b->collidesWith & a->layerBits)) return false;
    // Two solid shapes of which neither is dynamic can neither push nor report
    // anything: leave them to the broadphase alone.
    if (!a->trigger && !b->trigger && a->kind != ObjectKind::Dynamic && b->kind != ObjectKind::Dynamic) return false;
    return true;
}

// In a compound the child index equals the position in colliders, because BuildBody adds the
// children in that order. With a single collider the index is ignored, since it may then be a
// triangle number of the shape and not a child.
Collider* PhysicsWorld::ColliderAt(const PhysicsObject* o, int childIndex) {
    if (!o || o->colliders.empty()) return nullptr;
    if (o->colliders.size() == 1 || childIndex < 0 || childIndex >= static_cast<int>(o->colliders.size()))
        return o->colliders[0];
    return o->colliders[static_cast<size_t>(childIndex)];
}

// The pose sits at the collider's centre, not at the origin of its object. Shapes that do not
// follow rotation stay aligned with the world axes.
btTransform PhysicsWorld::ColliderWorldPose(const Collider* c) {
    const Transform* t = c->transform();
    glm::vec3 p = t->TransformPoint(c->center());
    glm::quat q = c->FollowsRotation() ? t->rotation() : glm::quat(1, 0, 0, 0);
    return MakeBt(p, q);
}

PhysicsObject* PhysicsWorld::ObjectOf(const Collider* c) const {
    return c && c->state_ ? c->state_->owner : nullptr;
}

// --- Registration -------------------------------------------------------------------------

void PhysicsWorld::QueueCollider(Collider* c) {
    // Marks the structure dirty and counts the change even when the collider is already waiting.
    // The queued flag only prevents a second entry in the list.
    ColliderState& st = *c->state_;
    structureDirty_ = true;
    ++colliderChanges_;
    if (st.queued) return;
    st.queued = true;
    dirtyColliders_.push_back(c);
}

// Queues a full refit: ProcessStructure takes the body apart and lets its colliders look for a
// body again. MarkBuild asks for less, a build from the colliders already attached.
void PhysicsWorld::QueueBody(Rigidbody* rb) {
    BodyState& st = *rb->state_;
    structureDirty_ = true;
    if (st.queued) return;
    st.queued = true;
    dirtyBodies_.push_back(rb);
}

void PhysicsWorld::MarkBuild(Rigidbody* rb) {
    BodyState& st = *rb->state_;
    if (st.pendingBuild) return;
    st.pendingBuild = true;
    pendingBuild_.push_back(rb);
}

void PhysicsWorld::SetColliderRegistered(Collider* c, bool registered) {
    if (!c->gameObject()) return;
    ColliderState& st = *c->state_;
    // A prototype is treated as unregistered whatever the caller asks for, so it gets no Bullet
    // object.
    if (registered && c->gameObject()->IsPrototype()) registered = false;
    if (st.registered == registered) return;
    st.registered = registered;
    if (registered) {
        colliders_.push_back(c);
    } else {
        EraseValue(colliders_, c);
        // A collider that goes away takes its contacts with it: no exit is reported.
        DropPairsOf(c);
    }
    // Removal is queued as well: the Bullet object stays in the world until ProcessStructure
    // detaches the collider.
    QueueCollider(c);
}

void PhysicsWorld::ColliderChanged(Collider* c) {
    if (c->state_ && c->state_->registered) QueueCollider(c);
}

// The collider's memory is about to go, so nothing can wait for ProcessStructure. It leaves every
// list and its Bullet object is taken down at once. An unregistered collider has already lost its
// pairs in SetColliderRegistered.
void PhysicsWorld::ColliderFreed(Collider* c) {
    ColliderState& st = *c->state_;
    ++colliderChanges_;
    if (st.registered) {
        st.registered = false;
        EraseValue(colliders_, c);
        DropPairsOf(c);
    }
    if (st.queued) EraseValue(dirtyColliders_, c);
    st.queued = false;
    DetachCollider(c);   // nothing in Bullet may keep pointing at its shape
}

void PhysicsWorld::SetBodyRegistered(Rigidbody* rb, bool registered) {
    if (!rb->gameObject()) return;
    BodyState& st = *rb->state_;
    if (registered && rb->gameObject()->IsPrototype()) registered = false;
    if (st.registered == registered) return;
    st.registered = registered;
    if (registered) {
        bodies_.push_back(rb);
        // Colliders below may have been attached elsewhere until now.
        for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>(true))
            if (c->state_->registered) QueueCollider(c);
    } else {
        EraseValue(bodies_, rb);
    }
    writeOrderDirty_ = true;
    // Queued in both directions. When a child object's body is switched off, its colliders are
    // released by ProcessStructure and may attach to a body further up.
    QueueBody(rb);
}

void PhysicsWorld::BodyChanged(Rigidbody* rb) {
    if (rb->state_ && rb->state_->registered) QueueBody(rb);
}

void PhysicsWorld::BodyFreed(Rigidbody* rb) {
    BodyState& st = *rb->state_;
    // The velocity is not saved, because no later build of this body will read it.
    TearDownBody(rb, false);
    // The links back to the body are cut before it goes. Colliders that are still registered are
    // queued, and become part of another body or stand alone.
    for (Collider* c : st.attached) {
        c->state_->body = nullptr;
        c->state_->owner = nullptr;
        if (c->state_->registered) QueueCollider(c);
    }
    st.attached.clear();
    if (st.registered) EraseValue(bodies_, rb);
    st.registered = false;
    EraseValue(dirtyBodies_, rb);
    EraseValue(pendingBuild_, rb);
    EraseValue(writeOrder_, rb);
    EraseValue(written_, rb);
}

// Marking an object unregisters its component, much as switching it off would. The remaining
// pointers are cut later, in OnFreed.
void PhysicsWorld::OnDestroyMarked(Object& o) {
    if (!tracked_.count(&o)) return;
    if (auto* c = dynamic_cast<Collider*>(&o)) SetColliderRegistered(c, false);
    else if (auto* rb = dynamic_cast<Rigidbody*>(&o)) SetBodyRegistered(rb, false);
}

void PhysicsWorld::OnFreed(Object& o) {
    if (!tracked_.count(&o)) return;
    if (auto* c = dynamic_cast<Collider*>(&o)) ColliderFreed(c);
    else if (auto* rb = dynamic_cast<Rigidbody*>(&o)) BodyFreed(rb);
}

// --- Structure ------------------------------------------------------------------------------

Rigidbody* PhysicsWorld::FindBody(const Collider* c) const {
    // A character controller stands alone even under an object with a body, so AttachCollider
    // builds a character object for it.
    if (dynamic_cast<const CharacterController*>(c)) return nullptr;
    // The search starts at the collider's own object and goes up, so the nearest registered body
    // wins. An unregistered one is passed over, not treated as the end of the search.
    for (const GameObject* g = c->gameObject(); g; g = g->ParentObject())
        if (Rigidbody* rb = g->GetComponent<Rigidbody>())
            if (rb->state_->registered) return rb;
    return nullptr;
}

// Bullet keeps rigid bodies in a list of their own to simulate them, so they must go in, and come
// out in RemoveFromWorld, through the rigid body calls.
void PhysicsWorld::AddToWorld(PhysicsObject* o) {
    if (o->inWorld) return;
    const int group = btBroadphaseProxy::DefaultFilter, mask = btBroadphaseProxy::AllFilter;
    if (auto* body = btRigidBody::upcast(o->object.get())) world_->addRigidBody(body, group, mask);
    else world_->addCollisionObject(o->object.get(), group, mask);
    o->inWorld = true;
}

void PhysicsWorld::RemoveFromWorld(PhysicsObject* o) {
    if (!o || !o->inWorld) return;
    if (auto* body = btRigidBody::upcast(o->object.get())) world_->removeRigidBody(body);
    else world_->removeCollisionObject(o->object.get());
    o->inWorld = false;
}

// Needs layer and builtScale of each collider to be current, which AttachCollider sees to. The
// sweep radius is the smallest inner radius, so parts of 0.5 and 0.2 give 0.2. The first flag is
// needed because a minimum that started from 0 would stay 0.
void PhysicsWorld::RefreshFilterInfo(PhysicsObject* o) {
    o->layerBits = 0;
    o->collidesWith = 0;
    o->sweepRadius = 0.0f;
    bool first = true;
    for (Collider* c : o->colliders) {
        ColliderState& st = *c->state_;
        o->layerBits |= LayerBit(st.layer);
        o->collidesWith |= CollisionMaskOf(st.layer);
        float r = c->InnerRadius(st.builtScale);
        o->sweepRadius = first ? r : std::min(o->sweepRadius, r);
        first = false;
    }
}

void PhysicsWorld::DetachCollider(Collider* c) {
    ColliderState& st = *c->state_;
    // The body's Bullet shape may contain this collider, so the whole body is torn down and
    // rebuilt without it. The collider leaves the attached list first, so a follower object of its
    // own is not reached by TearDownBody and is removed further down.
    if (st.body) {
        Rigidbody* rb = st.body;
        EraseValue(rb->state_->attached, c);
        TearDownBody(rb, true);
        if (rb->state_->registered) MarkBuild(rb);
        st.body = nullptr;
    }
    if (st.own) {
        RemoveFromWorld(st.own.get());
        st.own.reset();
    }
    st.owner = nullptr;
}

void PhysicsWorld::AttachCollider(Collider* c) {
    ColliderState& st = *c->state_;
    Transform* t = c->transform();
    // Layer, parent, version and scale are a snapshot of what the shape was built from. SyncPoses
    // compares them with the live values to tell a plain move from a change that needs a new
    // shape.
    st.layer = c->gameObject()->layer();
    st.parent = t->parent();
    st.version = t->Version();
    glm::vec3 scale = glm::abs(t->lossyScale());
    // Expects DetachCollider to have run, as ProcessStructure does, because no Bullet object may
    // still use the previous shape. The absolute scale gives a mirrored object a shape of positive
    // size.
    st.shape = c->BuildShape(scale);
    st.builtScale = scale;
    if (Rigidbody* rb = FindBody(c)) {
        st.body = rb;
        auto& list = rb->state_->attached;
        // Insertion by creation order makes the order of compound children independent of the
        // order in which colliders were queued.
        auto at = std::upper_bound(list.begin(), list.end(), c, [](const Collider* a, const Collider* b) {
            return a->CreationOrder() < b->CreationOrder();
        });
        list.insert(at, c);
        TearDownBody(rb, true);
        MarkBuild(rb);
    } else {
        bool character = dynamic_cast<CharacterController*>(c) != nullptr;
        BuildStandalone(c, character ? ObjectKind::Character : ObjectKind::Static, nullptr);
    }
}

// Builds a Bullet object for one collider: static scenery, a character, or a trigger that follows
// a body. Only the last has a body, whose group it takes over so that PairAllowed can recognise
// relatives.
void PhysicsWorld::BuildStandalone(Collider* c, ObjectKind kind, Rigidbody* body) {
    ColliderState& st = *c->state_;
    auto o = std::make_unique<PhysicsObject>();
    o->kind = kind;
    o->body = body;
    o->group = body ? body->collisionGroup() : 0;
    o->colliders = {c};
    o->trigger = c->isTrigger();
    RefreshFilterInfo(o.get());
    o->object = std::make_unique<btCollisionObject>();
    btCollisionObject* co = o->object.get();
    co->setCollisionShape(st.shape.get());
    co->setUserPointer(o.get());
    int flags = 0;
    if (kind == ObjectKind::Static) {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    } else {
        // Characters and followers are moved by hand every step: never asleep.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    // Triggers still produce contact points for Gather to read, but the solver does not push on
    // them.
    if (o->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    co->setCollisionFlags(flags);
    co->setActivationState(kind == ObjectKind::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    btTransform pose = ColliderWorldPose(c);
    co->setWorldTransform(pose);
    co->setInterpolationWorldTransform(pose);
    o->sweepFrom = pose;
    // The raw pointer is taken before ownership moves to st.own. The record keeps its address, so
    // this pointer and Bullet's user pointer stay valid.
    st.owner = o.get();
    AddToWorld(o.get());
    st.own = std::move(o);
}

// Adding a joint twice has no effect. The joint stays the caller's to free, and a non-null owner
// is told if its body is torn down first.
void PhysicsWorld::AddJoint(btTypedConstraint* joint, IJointOwner* owner) {
    if (!joint) return;
    for (const Joint& j : joints_)
        if (j.joint == joint) return;
    joints_.push_back({joint, owner});
    // The true argument matters twice: Bullet then also lists the joint on both bodies, and
    // DropJointsOf finds the joints of a body through that list.
    world_->addConstraint(joint, true);   // joined bodies never collide
}

// Does nothing for a joint that DropJointsOf has already taken out, so an owner may call it late.
// No JointLost follows, since the removal was asked for.
void PhysicsWorld::RemoveJoint(btTypedConstraint* joint) {
    auto it = std::find_if(joints_.begin(), joints_.end(), [joint](const Joint& j) { return j.joint == joint; });
    if (it == joints_.end()) return;
    joints_.erase(it);
    world_->removeConstraint(joint);
}

void PhysicsWorld::DropJointsOf(btRigidBody* body) {
    // Each removal takes the joint off both bodies' lists, and an owner may drop
    // more of its joints when told: read the list afresh every time.
    while (body->getNumConstraintRefs() > 0) {
        btTypedConstraint* joint = body->getConstraintRef(0);
        auto it = std::find_if(joints_.begin(), joints_.end(), [joint](const Joint& j) { return j.joint == joint; });
        // The owner is copied out because erasing invalidates the iterator. The entry goes before
        // JointLost is called, so an owner that calls RemoveJoint from there finds nothing left to
        // remove.
        IJointOwner* owner = it != joints_.end() ? it->owner : nullptr;
        if (it != joints_.end()) joints_.erase(it);
        world_->removeConstraint(joint);
        if (owner) owner->JointLost(joint);
    }
}

// Takes down the Bullet side of a body and leaves the attached list as it is, so BuildBody can
// start again from it. Joints go first because they refer to the btRigidBody that is freed here.
void PhysicsWorld::TearDownBody(Rigidbody* rb, bool keepVelocity) {
    BodyState& st = *rb->state_;
    if (!st.obj) return;
    PhysicsObject* o = st.obj.get();
    if (auto* body = btRigidBody::upcast(o->object.get())) DropJointsOf(body);
    if (o->inWorld && keepVelocity) {
        auto* body = btRigidBody::upcast(o->object.get());
        if (o->kind == ObjectKind::Dynamic) {
            // The velocities are parked in the component, and BuildBody feeds them to the new
            // body. Without this a falling body would stop whenever one of its colliders changed.
            rb->velocity_ = ToGlm(body->getLinearVelocity());
            rb->angularVelocity_ = ToGlm(body->getAngularVelocity());
        }
    }
    RemoveFromWorld(o);
    for (Collider* c : st.attached) {
        ColliderState& cs = *c->state_;
        if (cs.own) {
            RemoveFromWorld(cs.own.get());
            cs.own.reset();
        }
        cs.owner = nullptr;
    }
    st.obj.reset();
    writeOrderDirty_ = true;
}

// Makes one Bullet body from the attached colliders. No collider gives a placeholder sphere, one
// gives its own shape, and several give a compound. Throughout, body pose = owner pose * offset,
// and WriteBack uses the inverse to get back to the transform.
void PhysicsWorld::BuildBody(Rigidbody* rb) {
    BodyState& st = *rb->state_;
    TearDownBody(rb, true);
    const bool kinematic = rb->isKinematic();
    const ObjectKind kind = kinematic ? ObjectKind::Kinematic : ObjectKind::Dynamic;
    Transform* t = rb->transform();
    const btTransform owner = OwnerFrame(t);

    std::vector<Collider*> solid, triggers;
    for (Collider* c : st.attached) (c->isTrigger() ? triggers : solid).push_back(c);
    // One Bullet object is either solid or a trigger, so a mixture is split. Two boxes and a
    // trigger sphere become a compound of the boxes plus a follower for the sphere. If there are
    // only triggers, they form the body itself.
    std::vector<Collider*>& shaped = solid.empty() ? triggers : solid;

    auto o = std::make_unique<PhysicsObject>();
    o->kind = kind;
    o->body = rb;
    o->group = rb->collisionGroup();
    o->colliders = shaped;
    o->trigger = solid.empty() && !shaped.empty();
    btCollisionShape* shape = nullptr;
    if (shaped.empty()) {
        // A body without colliders still falls; it just touches nothing.
        o->placeholder = std::make_unique<btSphereShape>(0.05f);
        o->noCollision = true;
        shape = o->placeholder.get();
    } else if (shaped.size() == 1) {
        Collider* c = shaped[0];
        o->offset = owner.inverse() * ColliderWorldPose(c);
        shape = c->state_->shape.get();
    } else {
        std::vector<btTransform> locals;
        glm::vec3 com(0.0f);
        for (Collider* c : shaped) {
            locals.push_back(owner.inverse() * ColliderWorldPose(c));
            com += ToGlm(locals.back().getOrigin());
        }
        // The centre of mass is the plain average of the collider centres, regardless of their
        // size. With centres at x = 0 and x = 2 it is 1, the children are placed at -1 and +1, and
        // the offset moves the body by +1, which leaves the shapes where they were.
        com /= static_cast<float>(shaped.size());
        o->com = com;
        o->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(shaped.size()));
        btTransform toCom(btQuaternion::getIdentity(), ToBt(-com));
        for (size_t i = 0; i < shaped.size(); ++i)
            o->compound->addChildShape(toCom * locals[i], shaped[i]->state_->shape.get());
        o->offset = btTransform(btQuaternion::getIdentity(), ToBt(com));
        shape = o->compound.get();
    }
    for (Collider* c : shaped) c->state_->owner = o.get();
    RefreshFilterInfo(o.get());
    if (o->noCollision) {
        o->layerBits = 0;
        o->collidesWith = 0;
    }

    // Mass 0 makes Bullet flag the body as static, so the kinematic branch below has to clear that
    // flag before it sets its own.
    float mass = kinematic ? 0.0f : rb->SafeMass();
    btVector3 inertia(0, 0, 0);
    if (!kinematic) shape->calculateLocalInertia(mass, inertia);
    // No motion state is given: poses are set and read directly on the body.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    auto body = std::make_unique<btRigidBody>(info);
    int flags = body->getCollisionFlags();
    if (kinematic) {
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setActivationState(DISABLE_DEACTIVATION);
    }
    if (o->trigger || o->noCollision) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    body->setUserPointer(o.get());
    btTransform pose = owner * o->offset;
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    if (!kinematic) {
        // Bullet multiplies velocity by (1 - damping) to the power of the time step, so this
        // damping yields exp(-drag * time). A drag of 2 gives about 0.865, and after half a second
        // about 37 percent of the speed is left. Negative drag counts as 0.
        body->setDamping(1.0f - std::exp(-std::max(0.0f, rb->drag())),
                         1.0f - std::exp(-std::max(0.0f, rb->angularDrag())));
        ApplyConstraints(body.get(), rb->constraints());
        // Must be set before the body is added, because adding hands the world's gravity to bodies
        // without this flag.
        if (!rb->useGravity()) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setLinearVelocity(ToBt(rb->velocity_));
        body->setAngularVelocity(ToBt(rb->angularVelocity_));
        // Bullet's own sweep keeps fast solid bodies from tunnelling through solid
        // ones (it needs a convex shape); trigger crossings are swept by us.
        if (!o->trigger && !o->noCollision && !o->compound && o->sweepRadius > 0) {
            // For an inner radius of 0.2, Bullet sweeps once a step moves the body more than 0.1,
            // and it uses a sphere of radius 0.18, which fits inside the shape.
            body->setCcdMotionThreshold(o->sweepRadius * 0.5f);
            body->setCcdSweptSphereRadius(o->sweepRadius * 0.9f);
        }
    }
    o->object = std::move(body);
    o->sweepFrom = pose;
    AddToWorld(o.get());
    if (!kinematic && !rb->useGravity()) btRigidBody::upcast(o->object.get())->setGravity(btVector3(0, 0, 0));

    st.obj = std::move(o);
    // Storing the current versions keeps the next SyncPoses from taking the fresh body for one
    // that has moved.
    st.version = t->Version();
    st.depth = Depth(t);
    for (Collider* c : shaped) c->state_->version = c->transform()->Version();
    // The followers are built after the body, because BuildBody starts with a teardown that
    // removes those of the previous build.
    if (!solid.empty())
        for (Collider* c : triggers) BuildStandalone(c, kind, rb);
    writeOrderDirty_ = true;
}

void PhysicsWorld::ProcessStructure() {
    // During a step Bullet is working on these objects, so the dirty flag stays set and the work
    // waits for a later call.
    if (!structureDirty_ || inStep_) return;
    // Bodies come first because taking one apart queues its colliders, which the second half of
    // the same round picks up. The limit of 16 rounds ends the loop even if each round keeps
    // queueing more.
    for (int round = 0; round < 16 && (!dirtyBodies_.empty() || !dirtyColliders_.empty()); ++round) {
        std::vector<Rigidbody*> bodies;
        // Swapping the list out lets calls made inside the loop add entries for the next round
        // without disturbing this one.
        bodies.swap(dirtyBodies_);
        for (Rigidbody* rb : bodies) {
            BodyState& st = *rb->state_;
            st.queued = false;
            TearDownBody(rb, true);
            // Its colliders find their body again (this one, or another if it left).
            for (Collider* c : st.attached) QueueCollider(c);
            if (st.registered) MarkBuild(rb);
        }
        std::vector<Collider*> colliders;
        colliders.swap(dirtyColliders_);
        for (Collider* c : colliders) {
            c->state_->queued = false;
            DetachCollider(c);
            if (c->state_->registered) AttachCollider(c);
        }
    }
    // Builds wait until all colliders have been attached, so a body with five changed colliders is
    // built once and not five times.
    std::vector<Rigidbody*> builds;
    builds.swap(pendingBuild_);
    for (Rigidbody* rb : builds) {
        rb->state_->pendingBuild = false;
        if (rb->state_->registered) BuildBody(rb);
    }
    structureDirty_ = !dirtyBodies_.empty() || !dirtyColliders_.empty() || !pendingBuild_.empty();
    if (writeOrderDirty_) {
        // A stable sort keeps bodies of equal depth in registration order.
        writeOrder_ = bodies_;
        std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                         [](const Rigidbody* a, const Rigidbody* b) { return a->state_->depth < b->state_->depth; });
        writeOrderDirty_ = false;
    }
}

// Carries out waiting changes first, so the call itself may replace the body. A pointer from an
// earlier call should not be kept across it.
btRigidBody* PhysicsWorld::BulletBody(const Rigidbody* rb) {
    if (!rb || !rb->state_) return nullptr;
    if (structureDirty_) ProcessStructure();
    PhysicsObject* o = rb->state_->obj.get();
    return o && o->inWorld ? btRigidBody::upcast(o->object.get()) : nullptr;
}

// Unlike BulletBody it builds nothing, and it returns null while the body is waiting to be
// rebuilt.
btRigidBody* PhysicsWorld::BuiltBody(const Rigidbody* rb) const {
    if (!rb || !rb->state_ || rb->state_->queued || rb->state_->pendingBuild) return nullptr;
    PhysicsObject* o = rb->state_->obj.get();
    return o && o->inWorld ? btRigidBody::upcast(o->object.get()) : nullptr;
}

// A factor of 0 cancels motion on that axis. Freezing rotation about X and Z gives the angular
// factor (0, 1, 0), so the body can still turn about Y.
void PhysicsWorld::ApplyConstraints(btRigidBody* body, RigidbodyConstraints c) {
    auto factor = [c](RigidbodyConstraints frozen) { return HasFlag(c, frozen) ? 0.f : 1.f; };
    body->setLinearFactor(btVector3(factor(RigidbodyConstraints::FreezePositionX),
                                    factor(RigidbodyConstraints::FreezePositionY),
                                    factor(RigidbodyConstraints::FreezePositionZ)));
    body->setAngularFactor(btVector3(factor(RigidbodyConstraints::FreezeRotationX),
                                     factor(RigidbodyConstraints::FreezeRotationY),
                                     factor(RigidbodyConstraints::FreezeRotationZ)));
}

// --- Poses -----------------------------------------------------------------------------------

void PhysicsWorld::UpdateStandalonePose(Collider* c) {
    PhysicsObject* o = c->state_->own.get();
    btTransform pose = ColliderWorldPose(c);
    o->object->setWorldTransform(pose);
    o->object->setInterpolationWorldTransform(pose);
    // Needed because the world does not refresh the boxes of inactive objects by itself. With a
    // stale box the broadphase would keep finding the object at its old place.
    world_->updateSingleAabb(o->object.get());
    o->poseDirty = false;
}

void PhysicsWorld::UpdateBodyPose(Rigidbody* rb) {
    BodyState& st = *rb->state_;
    PhysicsObject* o = st.obj.get();
    Transform* t = rb->transform();
    const btTransform owner = OwnerFrame(t);
    bool offsetChanged = false;
    if (o->compound) {
        // The centre of mass stays as it was at build time and the children are placed around it
        // again, so the offset of a compound does not change here.
        btTransform toCom(btQuaternion::getIdentity(), ToBt(-o->com));
        for (size_t i = 0; i < o->colliders.size(); ++i) {
            btTransform local = toCom * (owner.inverse() * ColliderWorldPose(o->colliders[i]));
            // The false argument puts off the new bounds, which are then computed once after the
            // last child.
            o->compound->updateChildTransform(static_cast<int>(i), local, false);
        }
        o->compound->recalculateLocalAabb();
    } else if (!o->noCollision) {
        // A single collider has no compound to move within. If it shifts against its body, the
        // offset changes, and the Bullet body must move although its owner did not.
        btTransform off = owner.inverse() * ColliderWorldPose(o->colliders[0]);
        if (!(off == o->offset)) {
            o->offset = off;
            offsetChanged = true;
        }
    }
    auto* body = btRigidBody::upcast(o->object.get());
    const bool moved = t->Version() != st.version;
    if (moved || offsetChanged) {
        btTransform pose = owner * o->offset;
        body->setWorldTransform(pose);
        // A kinematic body keeps its old interpolation pose. Bullet derives its velocity from the
        // difference to the new pose, so it pushes what it meets.
        if (o->kind == ObjectKind::Dynamic) {
            // Moved by something other than the simulation: a teleport.
            body->setInterpolationWorldTransform(pose);
            body->activate(true);
        }
    }
    world_->updateSingleAabb(body);
    st.version = t->Version();
    for (Collider* c : o->colliders) c->state_->version = c->transform()->Version();
    o->poseDirty = false;
}

// Works in two passes: the first compares versions and marks or queues what changed, the second
// moves the marked objects. Collecting first means that a body with several moved colliders is
// updated once.
void PhysicsWorld::SyncPoses(uint32_t mask) {
    // Objects off the mask's layers are left as they are (still dirty): the next
    // sync that takes them in brings them over.
    for (Collider* c : colliders_) {
        ColliderState& st = *c->state_;
        if (!st.owner || !(st.owner->layerBits & mask)) continue;
        const Transform* t = c->transform();
        // Tested before the version, so a layer change is noticed on an object that has not moved.
        if (c->gameObject()->layer() != st.layer) {
            QueueCollider(c);
            continue;
        }
        uint64_t v = t->Version();
        if (v == st.version) continue;
        st.version = v;
        // A new parent may mean another body, and a new scale needs another shape, so both go
        // through a rebuild and not a pose update.
        if (t->parent() != st.parent || glm::abs(t->lossyScale()) != st.builtScale) {
            QueueCollider(c);
            continue;
        }
        st.owner->poseDirty = true;
    }
    for (Rigidbody* rb : bodies_) {
        BodyState& st = *rb->state_;
        if (st.obj && (st.obj->layerBits & mask) && rb->transform()->Version() != st.version)
            st.obj->poseDirty = true;
    }
    // Runs between the passes because it replaces Bullet objects. What it builds already has the
    // current pose and is not marked.
    ProcessStructure();
    for (Collider* c : colliders_) {
        ColliderState& st = *c->state_;
        if (st.own && st.own->poseDirty) UpdateStandalonePose(c);
    }
    for (Rigidbody* rb : bodies_) {
        BodyState& st = *rb->state_;
        if (st.obj && st.obj->poseDirty) UpdateBodyPose(rb);
    }
}

void PhysicsWorld::Sync(uint32_t mask) {
    if (inStep_) return;
    // Every query syncs first (a character's move asks several): when no transform
    // moved, no layer changed and nothing was added or removed since the last
    // sync, Bullet holds every pose already and the walk over all colliders and
    // bodies would find nothing.
    const uint64_t changes = Transform::ChangeCount();
    const bool sameLayers = syncedLayers_ == GameObject::LayerChanges();
    if (!structureDirty_ && syncedChanges_ == changes && sameLayers) return;
    // A query sees only the objects on its mask's layers, and only their poses
    // change what it finds: the player's move need not bring over the animated
    // body parts of the enemies (their own layer, which the player ignores).
    // What changed in the structure or the layers is always taken in whole.
    if (mask != ~0u && !structureDirty_ && sameLayers) {
        // A single mask is remembered, so queries that alternate between two masks repeat the walk
        // each time, even if nothing moved.
        if (partialMask_ == mask && partialChanges_ == changes) return;
        SyncPoses(mask);
        partialMask_ = mask;
        partialChanges_ = changes;
        return;
    }
    ProcessStructure();
    SyncPoses(~0u);
    // Stores the count read before the walk, so a transform changed in the meantime still counts
    // as new at the next sync.
    syncedChanges_ = changes;
    syncedLayers_ = GameObject::LayerChanges();
}

void PhysicsWorld::WriteBack() {
    written_.clear();
    // Parents are written first. In the other order, a parent's write would carry along a child
    // that had already been placed.
    for (Rigidbody* rb : writeOrder_) {
        BodyState& st = *rb->state_;
        PhysicsObject* o = st.obj.get();
        if (!o || !o->inWorld || o->kind != ObjectKind::Dynamic) continue;
        auto* body = btRigidBody::upcast(o->object.get());
        // Leaving sleeping bodies alone keeps their transform versions unchanged, so the next sync
        // has nothing to do for them.
        if (!body->isActive()) continue;
        Transform* t = rb->transform();
        if (!Finite(body->getWorldTransform())) {
            // Never let a broken pose reach the scene: put the body back where its object is.
            LogWarning("Physics: rigid body on '" + rb->gameObject()->name() +
                       "' reached a non-finite pose; reset to its transform");
            btTransform pose = OwnerFrame(t) * o->offset;
            body->setWorldTransform(pose);
            body->setInterpolationWorldTransform(pose);
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        // Undoes the offset applied in BuildBody. With an offset of 1 along x and no rotation, a
        // body at x = 6 puts its owner at x = 5.
        btTransform ownerPose = body->getWorldTransform() * o->offset.inverse();
        t->SetPositionAndRotation(ToGlm(ownerPose.getOrigin()), glm::normalize(ToGlm(ownerPose.getRotation())));
        written_.push_back(rb);
    }
    // After all writes (a parent's write moves its children): remember what we wrote.
    for (Rigidbody* rb : written_) {
        BodyState& st = *rb->state_;
        st.version = rb->transform()->Version();
        // Followers are not in this list. Their versions therefore still differ at the next sync,
        // which moves their separate objects after the body.
        for (Collider* c : st.obj->colliders) c->state_->version = c->transform()->Version();
    }
}

// --- Step -----------------------------------------------------------------------------------

void PhysicsWorld::Step(double dt) {
    if (inStep_) return;
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // values.
    if (!(dt > 0.0) || !std::isfinite(dt)) return;
    // Has to come before inStep_ is set, since Sync returns at once during a step.
    Sync();
    inStep_ = true;
    for (Rigidbody* rb : bodies_) {
        PhysicsObject* o = rb->state_->obj.get();
        // Remembers where the body starts, for the sweep after the simulation.
        if (o && o->inWorld && o->kind == ObjectKind::Dynamic) o->sweepFrom = o->object->getWorldTransform();
    }
    // With 0 substeps allowed, Bullet makes one step of length dt and does not collect time
    // towards fixed steps of its own.
    world_->stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
    // Comes before the sweeps, because it puts bodies with a non-finite pose back where they can
    // be measured.
    WriteBack();
    // Both the sweeps and Gather append to these lists, so they are emptied once, ahead of the
    // two.
    curr_.clear();
    stepContacts_.clear();
    SweepMoved();
    Gather();
    inStep_ = false;
}

// --- Sweeps ------------------------------------------------------------------------------------

namespace {

// Collects every trigger crossing of one swept shape.
struct TriggerSweep final : btCollisionWorld::ConvexResultCallback {
    PhysicsWorld* world;
    const PhysicsObject* self;
    Collider* selfCollider;
    std::vector<std::pair<Collider*, Collider*>>* out;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const PhysicsObject* other = Obj(co);
        if (!other || other == self) return false;
        // Contacts between two solid objects are left to Bullet. A trigger being swept looks at
        // everything, a solid one only at triggers.
        if (!selfCollider->isTrigger() && !other->trigger) return false;
        return world->PairAllowed(self, other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        const PhysicsObject* other = Obj(r.m_hitCollisionObject);
        // For a compound this field holds the child index, which ColliderAt expects. Without shape
        // info, 0 is used.
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* oc = PhysicsWorld::ColliderAt(other, index);
        if (oc && (selfCollider->isTrigger() || oc->isTrigger())) out->emplace_back(selfCollider, oc);
        return m_closestHitFraction;   // keep going: every crossing counts
    }
};

} // namespace

void PhysicsWorld::SweepObject(PhysicsObject* o) {
    const btTransform cur = o->object->getWorldTransform();
    auto& hits = sweepHits_;
    hits.clear();
    for (size_t i = 0; i < o->colliders.size(); ++i) {
        const btCollisionShape* shape =
            o->compound ? o->compound->getChildShape(static_cast<int>(i)) : o->object->getCollisionShape();
        // Bullet can sweep convex shapes only, so other colliders of the body are skipped.
        if (!shape->isConvex()) continue;
        btTransform local = o->compound ? o->compound->getChildTransform(static_cast<int>(i)) : btTransform::getIdentity();
        btTransform to = cur * local;
        // The start takes the end rotation with the old position, so the shape is swept along a
        // straight line without turning.
        btTransform from(to.getBasis(), (o->sweepFrom * local).getOrigin());
        TriggerSweep cb;
        cb.world = this;
        cb.self = o;
        cb.selfCollider = o->colliders[i];
        cb.out = &hits;
        world_->convexSweepTest(static_cast<const btConvexShape*>(shape), from, to, cb, 0.0f);
    }
    for (auto& [a, b] : hits)
        if (LayersCollide(a->state_->layer, b->state_->layer)) AddPair(a, b, true, nullptr, 0);
}

void PhysicsWorld::SweepMoved() {
    for (Rigidbody* rb : bodies_) {
        PhysicsObject* o = rb->state_->obj.get();
        if (!o || !o->inWorld || o->kind != ObjectKind::Dynamic || o->noCollision || o->sweepRadius <= 0) continue;
        // With a sweep radius of 0.2, a body that moved 0.08 is left to its ordinary contacts and
        // one that moved 0.3 is swept.
        const btVector3 d = o->object->getWorldTransform().getOrigin() - o->sweepFrom.getOrigin();
        // Moving less than half its own thickness in a step, a body cannot skip anything
        // its discrete contacts would miss.
        if (d.length() > 0.5f * o->sweepRadius) SweepObject(o);
    }
}

// --- Contacts and events -------------------------------------------------------------------------

void PhysicsWorld::AddPair(Collider* a, Collider* b, bool trigger, const RawContact* contacts, int count,
                           bool resting) {
    // Stores a pair with the smaller instance id first, so it has the same key whichever way round
    // Bullet reports it. Gather relies on this to merge duplicates and to find the pair again in
    // the next step.
    PairRecord r;
    r.resting = resting;
    bool swap = a->GetInstanceID() > b->GetInstanceID();
    r.a = swap ? b : a;
    r.b = swap ? a : b;
    r.keyA = r.a->GetInstanceID();
    r.keyB = r.b->GetInstanceID();
    r.trigger = trigger;
    // A start index is kept and not a pointer, because stepContacts_ may move in memory as it
    // grows.
    r.contactStart = static_cast<uint32_t>(stepContacts_.size());
    r.contactCount = static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i) {
        RawContact c = contacts[i];
        // Exchanging the sides also exchanges the points and turns the normal round, so that it
        // still points from b to a.
        if (swap) {
            std::swap(c.pointOnA, c.pointOnB);
            c.normalOnB = -c.normalOnB;
        }
        stepContacts_.push_back(c);
    }
    curr_.push_back(r);
}

// Runs in three stages: it splits manifolds into collider pairs, sorts and merges the records, and
// compares them with prev_ to produce events.
void PhysicsWorld::Gather() {
    auto& group = groupScratch_;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* man = dispatcher_->getManifoldByIndexInternal(m);
        const int n = man->getNumContacts();
        if (n == 0) continue;
        const PhysicsObject* o0 = Obj(man->getBody0());
        const PhysicsObject* o1 = Obj(man->getBody1());
        if (!o0 || !o1) continue;
        Collider* c0 = nullptr;
        Collider* c1 = nullptr;
        bool touching = false;
        group.clear();
        // Bullet leaves the contacts of a pair with neither side awake as they
        // were: the pair still touches, and says nothing until one side wakes.
        const bool resting = !man->getBody0()->isActive() && !man->getBody1()->isActive();
        auto flush = [&] {
            // Closes the current run of contacts. One manifold between compounds may cover several
            // collider pairs, so this is called whenever the pair changes and once more after the
            // loop.
            if (!c0 || !c1 || c0 == c1) return;
            bool trigger = c0->isTrigger() || c1->isTrigger();
            // A trigger pair needs one side that is not static, a solid pair needs a dynamic side.
            // Each collider is judged here, since one object may hold several.
            bool eligible = trigger ? (o0->kind != ObjectKind::Static || o1->kind != ObjectKind::Static)
                                    : (o0->kind == ObjectKind::Dynamic || o1->kind == ObjectKind::Dynamic);
            if (eligible && touching && LayersCollide(c0->state_->layer, c1->state_->layer))
                AddPair(c0, c1, trigger, trigger || resting ? nullptr : group.data(),
                        trigger || resting ? 0 : static_cast<int>(group.size()), resting);
        };
        for (int i = 0; i < n; ++i) {
            const btManifoldPoint& pt = man->getContactPoint(i);
            Collider* a = ColliderAt(o0, pt.m_index0);
            Collider* b = ColliderAt(o1, pt.m_index1);
            if (a != c0 || b != c1) {
                flush();
                c0 = a;
                c1 = b;
                touching = false;
                group.clear();
            }
            const bool trigger = (a && a->isTrigger()) || (b && b->isTrigger());
            // A trigger point at -0.001 counts as touching and one at 0.005 does not. A solid
            // point at 0.005 counts, while one at 0.03 does so only if the solver applied an
            // impulse. One such point makes the pair touch, and the others are passed on with it.
            const float d = pt.getDistance();
            // A solid contact the solver pushed on is a collision even from further off: a fast
            // body (an arrow) is turned aside by a contact still a few centimetres away and
            // is gone by the next step, so it would never be seen "touching".
            if (trigger ? d < 0.0f : (d < kContactOffset || pt.getAppliedImpulse() > 0.0f)) touching = true;
            if (!resting && !trigger)
                group.push_back(RawContact{ToGlm(pt.getPositionWorldOnA()), ToGlm(pt.getPositionWorldOnB()),
                                       ToGlm(pt.m_normalWorldOnB), d, pt.getAppliedImpulse()});
        }
        flush();
    }

    // Sorting puts duplicates next to each other and is also what allows prev_ and curr_ to be
    // compared in a single walk.
    std::sort(curr_.begin(), curr_.end(), [](const PairRecord& x, const PairRecord& y) {
        return x.keyA != y.keyA ? x.keyA < y.keyA : x.keyB < y.keyB;
    });
    // The same pair may come from a sweep and from a manifold: keep one, with contacts.
    size_t w = 0;
    for (size_t i = 0; i < curr_.size(); ++i) {
        if (w > 0 && curr_[w - 1].keyA == curr_[i].keyA && curr_[w - 1].keyB == curr_[i].keyB) {
            curr_[w - 1].resting = curr_[w - 1].resting && curr_[i].resting;
            // A record from a sweep has no contacts, so it takes over those of its duplicate.
            if (curr_[w - 1].contactCount == 0) {
                curr_[w - 1].contactStart = curr_[i].contactStart;
                curr_[w - 1].contactCount = curr_[i].contactCount;
            }
            continue;
        }
        curr_[w++] = curr_[i];
    }
    curr_.resize(w);

    // Scenery and characters have no body and count as standing still.
    auto velocityOf = [](const Collider* c) {
        const Rigidbody* rb = c->state_->body;
        if (!rb || !rb->state_->obj || !rb->state_->obj->inWorld) return glm::vec3(0.0f);
        return ToGlm(btRigidBody::upcast(rb->state_->obj->object.get())->getLinearVelocity());
    };
    auto emit = [&](EventType type, const PairRecord& r, bool withContacts) {
        // References are stored and not raw pointers, so a collider destroyed before delivery can
        // be recognised then.
        Event e{type, r.trigger, Ref<Collider>(r.a), Ref<Collider>(r.b), static_cast<uint32_t>(contacts_.size()), 0,
                glm::vec3(0.0f)};
        // Contacts are copied because stepContacts_ is emptied by the next step, while events stay
        // until they are delivered. Exits must not ask for them: their records come from the
        // previous step, whose contacts are already gone.
        if (withContacts && !r.trigger) {
            for (uint32_t i = 0; i < r.contactCount; ++i) contacts_.push_back(stepContacts_[r.contactStart + i]);
            e.contactCount = r.contactCount;
            e.relativeVelocity = velocityOf(r.b) - velocityOf(r.a);
        }
        events_.push_back(e);
    };
    // Both lists are sorted, so one walk sorts out the changes. With 1-2 and 1-5 before and 1-5
    // and 3-4 now, it emits Exit for 1-2, Stay for 1-5 and Enter for 3-4.
    size_t i = 0, j = 0;
    while (i < prev_.size() || j < curr_.size()) {
        bool takePrev = j == curr_.size() ||
                        (i < prev_.size() && (prev_[i].keyA != curr_[j].keyA ? prev_[i].keyA < curr_[j].keyA
                                                                             : prev_[i].keyB < curr_[j].keyB));
        bool same = i < prev_.size() && j < curr_.size() && prev_[i].keyA == curr_[j].keyA &&
                    prev_[i].keyB == curr_[j].keyB;
        if (same) {
            // A resting pair stays in the list without an event, so falling asleep causes no Exit
            // and waking up no second Enter.
            if (!curr_[j].resting) emit(EventType::Stay, curr_[j], true);
            ++i;
            ++j;
        } else if (takePrev) {
            emit(EventType::Exit, prev_[i], false);
            ++i;
        } else {
            emit(EventType::Enter, curr_[j], true);
            ++j;
        }
    }
    prev_.swap(curr_);
}

// prev_ holds raw pointers from one step to the next, so these pairs must be gone before the
// collider is. Removal keeps the order that Gather's walk depends on.
void PhysicsWorld::DropPairsOf(const Collider* c) {
    prev_.erase(std::remove_if(prev_.begin(), prev_.end(), [c](const PairRecord& r) { return r.a == c || r.b == c; }),
                prev_.end());
}

// Also forgets which pairs were touching, so those that still touch are reported as Enter again
// after the next step.
void PhysicsWorld::ClearContacts() {
    prev_.clear();
    curr_.clear();
    events_.clear();
    contacts_.clear();
}

void PhysicsWorld::DeliverSide(Collider* self, Collider* other, const Event& e, bool selfIsA) {
    // The receivers are collected before the first call, because a handler may add or remove
    // components while they are being called.
    targets_.clear();
    auto collect = [this](GameObject* go) {
        for (auto& comp : go->AllComponents())
            if (auto* b = comp->AsBehaviour())
                if (!b->IsDestroyed()) targets_.emplace_back(b);
    };
    GameObject* go = self->gameObject();
    collect(go);
    Rigidbody* rb = self->state_->body;
    // Behaviours beside the body hear about contacts of its child colliders too. The comparison
    // prevents a second call when both are on the same object.
    if (rb && rb->gameObject() != go) collect(rb->gameObject());

    Collision col;
    if (!e.trigger) {
        sideContacts_.clear();
        glm::vec3 normalSum(0.0f);
        for (uint32_t i = 0; i < e.contactCount; ++i) {
            const RawContact& rc = contacts_[e.contactStart + i];
            ContactPoint cp;
            // Both values are seen from self: the point lies on the other collider and the normal
            // points towards self. Since normalOnB points from b to a, it is turned round when
            // self is b.
            cp.point = selfIsA ? rc.pointOnB : rc.pointOnA;
            cp.normal = selfIsA ? rc.normalOnB : -rc.normalOnB;
            cp.separation = rc.distance;
            cp.thisCollider = self;
            cp.otherCollider = other;
            sideContacts_.push_back(cp);
            // With an upward normal and impulses of 2 and 3, side a receives (0, 5, 0) and side b
            // receives (0, -5, 0).
            normalSum += cp.normal * rc.impulse;
        }
        col.collider = other;
        col.rigidbody = other->state_->body;
        col.relativeVelocity = selfIsA ? e.relativeVelocity : -e.relativeVelocity;
        col.impulse = normalSum;
        // Points into a buffer that the next delivery refills, so a handler that wants the
        // contacts later has to copy them.
        col.contactData = sideContacts_.data();
        col.contactCount = static_cast<int>(sideContacts_.size());
    }
    for (size_t i = 0; i < targets_.size(); ++i) {
        // Looked up again for each call, because an earlier handler may have destroyed or
        // deactivated this one.
        Behaviour* b = targets_[i].Get();
        if (!b || !b->gameObject()->activeInHierarchy()) continue;
        if (!(selfIsA ? e.b : e.a)) return;   // the other side was destroyed by a handler
        if (e.trigger) {
            switch (e.type) {
            case EventType::Enter: b->OnTriggerEnter(other); break;
            case EventType::Stay: b->OnTriggerStay(other); break;
            case EventType::Exit: b->OnTriggerExit(other); break;
            }
        } else {
            switch (e.type) {
            case EventType::Enter: b->OnCollisionEnter(col); break;
            case EventType::Stay: b->OnCollisionStay(col); break;
            case EventType::Exit: b->OnCollisionExit(col); break;
            }
        }
    }
}

void PhysicsWorld::DeliverEvents() {
    // A handler that calls this again returns at once. A nested delivery would overwrite targets_
    // and sideContacts_, which the outer one is still using.
    if (delivering_ || inStep_) return;
    delivering_ = true;
    for (size_t i = 0; i < events_.size(); ++i) {
        // A copy, because a handler may clear or extend events_ while the event is in use.
        const Event e = events_[i];
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) continue;
        DeliverSide(a, b, e, true);
        // Fetched again because handlers on the first side may have destroyed either collider. The
        // second side is then not called.
        a = e.a.Get();
        b = e.b.Get();
        if (!a || !b) continue;
        DeliverSide(b, a, e, false);
    }
    events_.clear();
    contacts_.clear();
    delivering_ = false;
}

} // namespace Engine::detail

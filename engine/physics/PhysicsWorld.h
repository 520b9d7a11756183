#pragma once
// Engine-internal: the Bullet world behind colliders, rigid bodies, the character
// controller and the queries. Game code uses Physics.h and the components.
//
// How the pieces map onto Bullet
//   - A Rigidbody is one btRigidBody. Its shape is the shape of its one solid
//     collider, or a compound of several (centre of mass at the mean of their
//     centres). Trigger colliders on a body that also has solid ones become
//     separate no-response objects that follow it ("followers"); a body with
//     only triggers is itself a no-response body.
//   - A collider without a body is a static collision object (it still moves
//     with its transform); a character controller is a kinematic object of its own.
//   - Every object carries a PhysicsObject as its user pointer, which names
//     the colliders behind its shape (compound children by index).
//   - Solid objects of one body collision group (the parts of one ragdoll) are
//     never a pair: the broadphase filter turns them down before any test.
//
// Each step: sync (rebuild what changed, push moved transforms), Bullet step,
// write awake dynamic bodies back (parents before children), sweep what moved
// far for trigger crossings, gather touching pairs into enter/stay/exit events.
// Events wait in a queue until DeliverEvents (after the step). A pair of which
// neither side is awake (a sleeping body on the floor, two sleeping bodies) stays
// touching without stay events: what lies at rest costs nothing per step.
//
// Joints (a limp ragdoll's) are made and owned by their user and handed to the
// world with AddJoint; they stay across steps, so the solver keeps what it
// learnt and joined bodies can come to rest and sleep. A joint never outlives
// the bodies it holds: when either is rebuilt or goes away, the joint is taken
// out of the world first and its owner is told (IJointOwner::JointLost).
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Systems.h"
#include "engine/core/World.h"
#include "engine/physics/JointOwner.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

class Collider;
class Rigidbody;
class CharacterController;

namespace detail {

inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform MakeBt(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

enum class ObjectKind : uint8_t { Static, Kinematic, Dynamic, Character };

/// One Bullet collision object and the colliders behind it.
struct PhysicsObject {
    ObjectKind kind = ObjectKind::Static;
    std::unique_ptr<btCollisionObject> object;     // a btRigidBody for bodies
    std::unique_ptr<btCompoundShape> compound;     // body with several shape colliders
    std::unique_ptr<btCollisionShape> placeholder; // body with no shape collider
    Rigidbody* body = nullptr;        // the body this moves with (bodies and followers)
    uint64_t group = 0;               // the body's collision group (0: none)
    std::vector<Collider*> colliders; // shape colliders; compound child i is colliders[i]
    uint32_t layerBits = 0;           // layers of the colliders
    uint32_t collidesWith = 0;        // layers any of them collides with
    bool trigger = false;             // no contact response: every shape collider is a trigger
    bool noCollision = false;         // placeholder: never touches, never hit
    btTransform offset = btTransform::getIdentity();   // Bullet frame in the owner's unscaled frame
    glm::vec3 com{0.0f};              // compound: centre of mass in the owner's frame
    float sweepRadius = 0.0f;         // smallest inner radius of the shape colliders
    btTransform sweepFrom = btTransform::getIdentity();   // pose at the end of the last step
    bool inWorld = false;
    bool poseDirty = false;
};

struct ColliderState {
    bool registered = false;          // active, enabled, alive: wanted in the world
    bool queued = false;              // in the dirty list
    std::unique_ptr<btCollisionShape> shape;
    glm::vec3 builtScale{-1.0f};
    PhysicsObject* owner = nullptr;   // the object whose shape includes this collider
    std::unique_ptr<PhysicsObject> own;   // when standalone (static, character, follower)
    Rigidbody* body = nullptr;        // attached body (also for followers)
    uint64_t version = ~0ull;
    const void* parent = nullptr;     // parent transform when last attached
    int layer = 0;
};

struct BodyState {
    bool registered = false;
    bool queued = false;
    bool pendingBuild = false;
    std::unique_ptr<PhysicsObject> obj;
    std::vector<Collider*> attached;  // every collider moving with this body (creation order)
    uint64_t version = ~0ull;         // transform version last read or written
    int depth = 0;                    // hierarchy depth (parents write back first)
};

/// A closest hit of a swept shape (character controller moves).
struct SweepHit {
    float fraction = 1.0f;
    glm::vec3 normal{0.0f};
    glm::vec3 point{0.0f};
    Collider* collider = nullptr;
};

class PhysicsWorld final : public ISystem, public IWorldObserver {
public:
    static PhysicsWorld& Get();

    // ISystem / IWorldObserver
    const char* SystemName() const override { return "Physics"; }
    void OnFixedStep(double dt) override { Step(dt); }
    void OnAfterFixedStep() override { DeliverEvents(); }
    void OnDestroyMarked(Object& o) override;
    void OnFreed(Object& o) override;
    /// Colliders and rigid bodies say they exist (construction) and are gone
    /// (destruction), so that the world's notices about every other object
    /// cost one look-up.
    void Track(const Object* physicsComponent) { tracked_.insert(physicsComponent); }
    void Untrack(const Object* physicsComponent) { tracked_.erase(physicsComponent); }

    /// One physics step of dt game seconds; events are queued, not delivered.
    void Step(double dt);
    /// Calls the queued contact events on the behaviours of both objects.
    void DeliverEvents();
    /// Rebuilds what changed and pushes moved transforms into the world: of every
    /// object, or (a query's mask) at least of those on the mask's layers.
    void Sync(uint32_t mask = ~0u);
    /// Drops every queued event and remembered contact (tests, scene changes).
    void ClearContacts();
    size_t PendingEventCount() const { return events_.size(); }

    // Component hooks.
    /// Enabled and active (true) or not (false, also when marked for destruction).
    void SetColliderRegistered(Collider* c, bool registered);
    /// Trigger flag, centre or size changed.
    void ColliderChanged(Collider* c);
    void ColliderFreed(Collider* c);
    void SetBodyRegistered(Rigidbody* rb, bool registered);
    /// Kind or mass changed: the body is rebuilt before its next use.
    void BodyChanged(Rigidbody* rb);
    void BodyFreed(Rigidbody* rb);
    /// The Bullet body of rb after pending changes are applied, or nothing when it is not in the world.
    btRigidBody* BulletBody(const Rigidbody* rb);
    /// The Bullet body of rb as built, or nothing when it is not in the world or
    /// waits for a rebuild (pending changes stay pending): for setters whose value
    /// a rebuild reads anyway, so that a run of them costs one rebuild.
    btRigidBody* BuiltBody(const Rigidbody* rb) const;
    /// A rigid body's frozen axes as Bullet's linear and angular factors (0 on a
    /// frozen axis): the one place the flags are turned into Bullet's terms.
    static void ApplyConstraints(btRigidBody* body, RigidbodyConstraints c);
    PhysicsObject* ObjectOf(const Collider* c) const;

    /// Adds a joint between two bodies of the world (their collisions with each
    /// other off); it stays until RemoveJoint or until one of its bodies is rebuilt.
    void AddJoint(btTypedConstraint* joint, IJointOwner* owner);
    /// Takes a joint out of the world; nothing when it is not in it.
    void RemoveJoint(btTypedConstraint* joint);
    size_t JointCount() const { return joints_.size(); }

    // Queries (already validated by the facade).
    bool RaycastClosest(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, uint32_t mask,
                        bool hitTriggers, RaycastHit& out);
    void RaycastAll(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, uint32_t mask,
                    bool hitTriggers, std::vector<RaycastHit>& out);
    void OverlapSphere(const glm::vec3& center, float radius, uint32_t mask, bool hitTriggers,
                       std::vector<Collider*>& out);
    /// Registered colliders on the mask's layers, creation order (cached; see Physics.h).
    const std::vector<Collider*>& CollidersOnLayers(uint32_t mask, bool hitTriggers);
    /// Closest solid hit of `shape` moved from `from` to `to`, ignoring `self`, colliders under
    /// `ignoreRoot` and layers outside `mask`; only surfaces the motion goes into count.
    bool SweepClosest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                      const btCollisionObject* self, const Transform* ignoreRoot, uint32_t mask, SweepHit& out);
    /// Deepest push that gets `self` out of the solid colliders it overlaps (zero when none).
    glm::vec3 Depenetration(btCollisionObject* self, const Transform* ignoreRoot, uint32_t mask);

    // Settings.
    glm::vec3 gravity() const { return gravity_; }
    void SetGravity(const glm::vec3& g);
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    uint32_t CollisionMaskOf(int layer) const;
    bool queriesHitTriggers = true;
    bool autoSyncTransforms = true;
    void ResetSettings();

    /// Whether two objects may touch at all (layers, kinds, same body).
    bool PairAllowed(const PhysicsObject* a, const PhysicsObject* b) const;
    static Collider* ColliderAt(const PhysicsObject* o, int childIndex);
    /// The world placement of a collider's shape (position of its centre, rotation if it turns).
    static btTransform ColliderWorldPose(const Collider* c);

    btDiscreteDynamicsWorld* bullet() { return world_.get(); }

private:
    PhysicsWorld();

    enum class EventType : uint8_t { Enter, Stay, Exit };
    struct RawContact {
        glm::vec3 pointOnA, pointOnB, normalOnB;   // normalOnB points from B towards A
        float distance;
        float impulse;
    };
    struct PairRecord {
        uint64_t keyA = 0, keyB = 0;   // instance ids, keyA < keyB
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        bool resting = false;          // neither side awake: no stay events
        uint32_t contactStart = 0, contactCount = 0;
    };
    struct Event {
        EventType type;
        bool trigger;
        Ref<Collider> a, b;
        uint32_t contactStart, contactCount;
        glm::vec3 relativeVelocity;   // b's velocity minus a's
    };

    void ProcessStructure();
    void MarkBuild(Rigidbody* rb);
    Rigidbody* FindBody(const Collider* c) const;
    void DetachCollider(Collider* c);
    void AttachCollider(Collider* c);
    void BuildStandalone(Collider* c, ObjectKind kind, Rigidbody* body);
    void BuildBody(Rigidbody* rb);
    void TearDownBody(Rigidbody* rb, bool keepVelocity);
    void DropJointsOf(btRigidBody* body);
    void AddToWorld(PhysicsObject* o);
    void RemoveFromWorld(PhysicsObject* o);
    void UpdateStandalonePose(Collider* c);
    void UpdateBodyPose(Rigidbody* rb);
    void SyncPoses(uint32_t mask);
    void WriteBack();
    void SweepMoved();
    void SweepObject(PhysicsObject* o);
    void Gather();
    void AddPair(Collider* a, Collider* b, bool trigger, const RawContact* contacts, int count, bool resting = false);
    void DropPairsOf(const Collider* c);
    void QueueCollider(Collider* c);
    void QueueBody(Rigidbody* rb);
    void RefreshFilterInfo(PhysicsObject* o);
    void DeliverSide(Collider* self, Collider* other, const Event& e, bool selfIsA);
    void RebuildAll();

    // Bullet.
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    uint32_t matrix_[32];

    std::vector<Collider*> colliders_;   // registered, in registration order
    std::vector<Rigidbody*> bodies_;     // registered, in registration order
    std::vector<Rigidbody*> writeOrder_; // registered bodies, parents first
    std::vector<Collider*> dirtyColliders_;
    std::vector<Rigidbody*> dirtyBodies_;
    std::vector<Rigidbody*> pendingBuild_;
    std::vector<Rigidbody*> written_;
    bool structureDirty_ = false;
    // The transform and layer change counts when Sync last brought every pose over
    // (never 0 after a sync, so a new world syncs first).
    uint64_t syncedChanges_ = ~0ull;
    uint64_t syncedLayers_ = ~0ull;
    // The last sync of some layers only: its mask and the transform change count then.
    uint32_t partialMask_ = 0;
    uint64_t partialChanges_ = ~0ull;
    bool writeOrderDirty_ = false;
    bool inStep_ = false;
    bool delivering_ = false;

    std::vector<PairRecord> prev_, curr_;
    std::vector<RawContact> stepContacts_;   // contacts of curr_
    std::vector<RawContact> contacts_;       // contacts of queued events
    std::vector<Event> events_;
    std::vector<ContactPoint> sideContacts_;
    std::vector<RawContact> groupScratch_;
    std::vector<std::pair<Collider*, Collider*>> sweepHits_;
    std::vector<Ref<Behaviour>> targets_;

    // The last layer list asked for, and what it was built from.
    struct LayerList {
        uint32_t mask = 0;
        bool hitTriggers = false;
        uint64_t colliders = ~0ull, layers = ~0ull;
        std::vector<Collider*> list;
    };
    LayerList layerList_;
    uint64_t colliderChanges_ = 0;   // registrations, removals, trigger flags

    struct Joint {
        btTypedConstraint* joint;
        IJointOwner* owner;
    };
    std::vector<Joint> joints_;
    std::unordered_set<const Object*> tracked_;   // live colliders and rigid bodies
};

} // namespace detail
} // namespace Engine

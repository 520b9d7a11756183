#pragma once
// Behaviours the level templates put on props:
//
//   ExplodingObject   an explosive barrel: a player's shot sets it off, killing the
//                     current checkpoint's enemies in its radius and throwing what has
//                     a rigid body (enemies further on are thrown, never killed: they
//                     are not being fought yet)
//   BeamTrigger       the two ends of a beam: entering one starts or ends the player's
//                     careful walk along it
//   FragileProp       a prop that breaks into pieces when a shot hits it; the pieces fly
//                     on the layer that kills enemies they land on
//   Roadmovehelper    a road that scrolls along its local Z for the whole level
//   JetMoveHelper     a vehicle that drives off once the run starts, leaving its riders
//   Rain              a rain effect that keeps over the player
//   DespawnAfter      a pooled effect that puts itself away after a while
//   RagdollCollisionChecker
//                     on an enemy's body parts: a touch by something on the game's
//                     enemy-kill layers kills the enemy (the enemy kill zones)
//   RagdollBroadcaster
//                     on ragdoll parts, the layers whose contacts the part passes on to
//                     its body; the game acts on none of them (the enemy kill zones
//                     above are the part's contacts that matter), so it only carries
//                     its mask for the templates that set one
//   MakeChildrenGoFurther
//                     a layout help for level designers: spaces its children along Z
//
// ExplodingObject also stands behind the shot's explode call (ExplodingProps in
// Props.h) while any barrel is in the scene, FragileProp behind the fracture call
// (MeshFracture) while any fragile prop is.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/behaviour/GameBehaviour.h"
#include "core/util/EnumNames.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/pool/ObjectPools.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/Tween.h"
#include "game/TransformObject.h"

namespace Engine {
class Collider;
struct Collision;
class GameObject;
class Transform;
}

class ExplodingObject : public GameBehaviour {
public:
    float ExplosionPower = 10.0f;
    float ExplosionRadius = 5.0f;
    std::string ExplosionAudio = "Explosion";

    /// Sets the barrel off, once: what it kills and throws, then it is gone.
    void Explode();
    bool HasExploded() const { return exploded_; }

    /// The upward lift of the throw.
    static constexpr float kUpwardsModifier = 3.0f;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool exploded_ = false;
};

class BeamTrigger : public GameBehaviour {
public:
    /// The entrance starts the beam walk, the exit ends it.
    bool IsEntrance = false;

    /// Something entered the trigger volume: only the player counts.
    void TriggerEntered(Engine::GameObject* other);

protected:
    void OnTriggerEnter(Engine::Collider* other) override;
};

class FragileProp : public GameBehaviour {
public:
    /// Pieces along each side of the prop's box (so Pieces^3 in all).
    int Pieces = 2;
    /// The prop's box, centred at `Center` on the prop.
    glm::vec3 Size{1.0f};
    glm::vec3 Center{0.0f, 0.5f, 0.0f};
    /// How hard the pieces burst away from the point hit.
    float BurstSpeed = 4.0f;
    /// The pieces are cleared away after this many seconds.
    float PieceLifetime = 4.0f;

    /// Breaks at a point given in the prop's own space, once: its looks and collider go
    /// and the pieces fly. False when it is already broken.
    bool Fracture(const glm::vec3& localPoint);
    bool IsBroken() const { return broken_; }

    /// The layer the pieces fly on.
    static constexpr const char* kPieceLayer = "Fracture";

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool broken_ = false;
};

class Roadmovehelper : public TransformObject {
public:
    enum class Axis { x = 0, y = 1, z = 2 };
    TOLVAR_ENUM_NAMES_IN_CLASS(Axis, x, y, z)

    /// Seconds per cycle and units per cycle.
    float time = 1.0f;
    float distance = 1.0f;
    /// Placed half a cycle back: the first cycle is a half one, then the road is put
    /// at its holder's origin and loops from there.
    bool firstRoad = false;
    Axis currentAxis = Axis::z;

    void MoveRoad();
    void MoveAfterFirstRoad();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Loop();
    bool started_ = false;
    Engine::TweenHandle tween_;
};

class JetMoveHelper : public TransformObject {
public:
    /// How far along its local Z the vehicle drives, in how long, after what wait.
    float moveMiktari = 10.0f;
    float moveTime = 1.0f;
    float moveDelay = 0.0f;
    bool isMoved = false;
    int whichMove = 0;
    bool onlySecondMove = false;
    /// Riders: left where the drive put them once it is over.
    std::vector<Engine::Ref<Engine::GameObject>> enemyList;

    void MoveVehicleWhenGameRunning();
    void EnemyParantleriNulla();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool subscribed_ = false;
    Engine::TweenHandle tween_;
};

class Rain : public GameBehaviour {
public:
    Engine::Ref<Engine::Transform> thisTransform;
    Engine::Ref<Engine::Transform> PlayerTransform;
    /// How far ahead of the player the rain falls.
    float ekForwardTransform = 0.0f;

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    bool looked_ = false;
};

class DespawnAfter : public GameBehaviour, public Engine::IPoolable {
public:
    Engine::Ref<Engine::GameObject> MuzzleEffect;
    float DespawnTime = 1.0f;
    float MuzzleEffectTimer = 0.25f;

    void OnSpawned() override;
    void OnDespawned() override;

private:
    // The muzzle's hiding from the spawn before: a copy put away early and spawned
    // again must not have its new flash cut short by the old timer.
    Engine::TimerHandle muzzleHide_;
};

class RagdollCollisionChecker : public GameBehaviour {
public:
    /// Something touched this body part: on an enemy-kill layer, the enemy dies.
    void Touched(Engine::GameObject* other);

protected:
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnTriggerEnter(Engine::Collider* other) override;
};

class RagdollBroadcaster : public GameBehaviour {
public:
    /// The layers whose contacts the part would pass on. Its body reacts to none of
    /// them, so the part takes no contact callback at all.
    Engine::LayerMask CollisionLayer;
};

class MakeChildrenGoFurther : public GameBehaviour {
public:
    float UnitToMoveFurtherOnZ = 1.0f;
    void MoveFurther();
};

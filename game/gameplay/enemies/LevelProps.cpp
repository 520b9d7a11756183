/*
 * Gives level props their behaviour: barrels and fragile props break when hit, triggers and body
 * parts pass contacts on to the player or an enemy, and roads, vehicles, rain and pooled effects
 * run by themselves. Barrels and fragile props share a pattern: one static handler stands behind a
 * global call while at least one of them is enabled, and it climbs from the hit object to the
 * component that owns it. An explosion also makes the fracture call, so a barrel can shatter props
 * around it. One-time work sets its flag before it starts, and delayed callbacks hold an
 * Engine::Ref which they test first, since the object may be gone by then.
 */
#include "game/gameplay/enemies/LevelProps.h"

#include <algorithm>

#include "core/util/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderers.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/Tweens.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/enemies/Props.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/services/Sound.h"
#include "game/services/AudioController.h"

using Tolvar::Core::Log;

EVADE_REGISTER_COMPONENT(ExplodingObject, "ExplodingObject",
    field(&ExplodingObject::ExplosionPower, "ExplosionPower"),
    field(&ExplodingObject::ExplosionRadius, "ExplosionRadius"),
    field(&ExplodingObject::ExplosionAudio, "ExplosionAudio"))

EVADE_REGISTER_COMPONENT(BeamTrigger, "BeamTrigger", field(&BeamTrigger::IsEntrance, "IsEntrance"))

namespace {

// The shot's explode call, while barrels are in the scene: the prop's own barrel.
class BarrelExplosions final : public IExplodingProps {
public:
    // The shot may hit a child of the barrel, so the search goes up through the parents. A prop
    // without a barrel above it is ignored.
    void Explode(Engine::GameObject* prop) override {
        if (!prop) return;
        if (ExplodingObject* barrel = prop->GetComponentInParent<ExplodingObject>()) barrel->Explode();
    }
    int enabledBarrels = 0;
};

// One static object, so Install and Remove are given the same address.
BarrelExplosions& Explosions() {
    static BarrelExplosions explosions;
    return explosions;
}

} // namespace

void ExplodingObject::OnEnable() {
    // The old count is compared, so only the step from 0 to 1 installs the handler; a second
    // barrel goes from 1 to 2 and changes nothing.
    if (Explosions().enabledBarrels++ == 0) ExplodingProps::Install(&Explosions());
}

void ExplodingObject::OnDisable() {
    // Here the new count is compared: with two barrels, the first to go leaves 1 and the handler
    // stays. The count holds only while each disable pairs with an earlier enable.
    if (--Explosions().enabledBarrels == 0) ExplodingProps::Remove(&Explosions());
}

void ExplodingObject::Explode() {
    if (exploded_) return;
    exploded_ = true;
    Log::InfoBold(this, "Explosion Happened");
    if (AudioController* audio = AudioController::Instance()) audio->PlayAudioClip(ExplosionAudio, HapticType::HeavyImpact);

    const glm::vec3 at = transform()->position();
    const GameManager* gm = _gameManager();
    // Without a manager or a current checkpoint no enemy is killed here, but fracturing and
    // throwing still go on.
    const Checkpoint* current = gm ? gm->CurrentCheckpoint.Get() : nullptr;
    // The query runs once, before anything breaks. The loop never calls Explode on another barrel;
    // one in range is only pushed, if it has a movable body.
    for (Engine::Collider* c : Engine::Physics::OverlapSphere(at, ExplosionRadius)) {
        if (!c || c->gameObject() == gameObject()) continue;
        Engine::GameObject* hit = c->gameObject();
        // One enemy may own several colliders in the sphere; the alive test keeps a later one from
        // killing it again. The kill comes before the throw, so the kinematic test below sees the
        // body as Kill left it.
        if (Enemy* enemy = hit->GetComponentInChildren<Enemy>())
            if (enemy->IsEnemyAlive() && current && current->IsEnemyExist(enemy)) enemy->Kill();
        // The zero point is the hit object's own origin, so a fragile prop bursts away from there
        // and not from the barrel.
        MeshFracture::Get().Fracture(hit, glm::vec3(0.0f));
        // Forces do not move a kinematic body, so those are left out.
        if (Engine::Rigidbody* body = hit->GetComponent<Engine::Rigidbody>(); body && !body->isKinematic())
            body->AddExplosionForce(ExplosionPower, at, ExplosionRadius, kUpwardsModifier, Engine::ForceMode::Impulse);
    }
    // The barrel is spent: a second shot finds nothing there.
    Engine::Destroy(gameObject());
}

void BeamTrigger::OnTriggerEnter(Engine::Collider* other) {
    if (other) TriggerEntered(other->gameObject());
}

void BeamTrigger::TriggerEntered(Engine::GameObject* other) {
    // Contacts from enemies, pieces or vehicles must not switch the walk, hence the tag test
    // before the player is looked up.
    if (!other || !other->CompareTag("Player")) return;
    PlayerController* player = PlayerController::Instance();
    if (!player) return;
    player->SetOnBeam(IsEntrance);
    Log::Info(this, IsEntrance ? "Beam Entered!" : "Beam Exited!");
}

// --- Fragile props ---------------------------------------------------------------------------

EVADE_REGISTER_COMPONENT(FragileProp, "FragileProp",
    field(&FragileProp::Pieces, "Pieces"),
    field(&FragileProp::Size, "Size"),
    field(&FragileProp::Center, "Center"),
    field(&FragileProp::BurstSpeed, "BurstSpeed"),
    field(&FragileProp::PieceLifetime, "PieceLifetime"))

namespace {

// The shot's fracture call, while fragile props are in the scene: the prop's own.
class PropFractures final : public IMeshFracture {
public:
    bool Fracture(Engine::GameObject* prop, const glm::vec3& localPoint) override {
        if (!prop) return false;
        FragileProp* fragile = prop->GetComponentInParent<FragileProp>();
        if (!fragile) return false;
        // The point came in the hit object's space; the prop's own is wanted.
        const glm::vec3 world = prop->transform()->TransformPoint(localPoint);
        // Going through world space matters when the collider sits on a child: for an unrotated,
        // unscaled child 1 unit above the prop, the point (0, 0, 0) becomes (0, 1, 0) in the
        // prop's space.
        return fragile->Fracture(fragile->transform()->InverseTransformPoint(world));
    }
    int enabledProps = 0;
};

PropFractures& Fractures() {
    static PropFractures fractures;
    return fractures;
}

} // namespace

void FragileProp::OnEnable() {
    // Counted like the barrels: the first enabled prop installs the handler and the last one
    // disabled removes it.
    if (Fractures().enabledProps++ == 0) MeshFracture::Install(&Fractures());
}

void FragileProp::OnDisable() {
    if (--Fractures().enabledProps == 0) MeshFracture::Remove(&Fractures());
}

// Hides the prop and builds a grid of loose boxes in its place. The prop object itself is not
// destroyed, so IsBroken can still be asked and it stays in the enabled count.
bool FragileProp::Fracture(const glm::vec3& localPoint) {
    if (broken_) return false;
    broken_ = true;
    Log::Info(this, "Fractured");
    // The pieces take the colour of the prop's first look.
    Engine::Material material;
    // A prop without a renderer gives its pieces a default material.
    if (const Engine::MeshRenderer* look = gameObject()->GetComponentInChildren<Engine::MeshRenderer>())
        material = look->material;
    // The whole prop goes: its looks and the collider the shot hit.
    for (Engine::MeshRenderer* r : gameObject()->GetComponentsInChildren<Engine::MeshRenderer>()) r->SetEnabled(false);
    // The pieces start inside the prop's box, so a collider left on could push them about as they
    // appear.
    for (Engine::Collider* c : gameObject()->GetComponentsInChildren<Engine::Collider>()) c->SetEnabled(false);

    // 0 or less gives a single full-size piece; 10 is cut to 4, which caps the burst at 64
    // objects.
    const int n = std::clamp(Pieces, 1, 4);
    const glm::vec3 piece = Size / static_cast<float>(n);
    const int layer = Engine::LayerMask::NameToLayer(kPieceLayer);
    Engine::Transform* self = transform();
    // The pieces get no parent, so the prop's world scale has to be multiplied into their sizes by
    // hand.
    const glm::vec3 scale = self->lossyScale();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                // The centre of one grid cell. With the default Size 1, Center (0, 0.5, 0) and 2
                // pieces a side, x is -0.25 or 0.25 and y is 0.25 or 0.75.
                const glm::vec3 local = Center - Size * 0.5f + piece * (glm::vec3(i, j, k) + 0.5f);
                Engine::GameObject* go = Engine::GameObject::Create(gameObject()->name() + "_Piece");
                // A negative index means the layer was not found; the piece then keeps the layer
                // it was created with.
                if (layer >= 0) go->SetLayer(layer);
                go->transform()->SetPosition(self->TransformPoint(local));
                go->transform()->SetRotation(self->rotation());
                Engine::MeshRenderer* look = go->AddComponent<Engine::MeshRenderer>();
                look->mesh = Engine::PrimitiveType::Box;
                look->material = material;
                // Slightly smaller than the cell, so neighbours do not start in contact: a 0.5
                // cell at scale 1 holds a 0.46 box, leaving a gap of 0.04. The collider below uses
                // the same size.
                look->meshScale = piece * scale * 0.92f;
                go->AddComponent<Engine::BoxCollider>()->SetSize(piece * scale * 0.92f);
                Engine::Rigidbody* body = go->AddComponent<Engine::Rigidbody>();
                body->SetMass(0.5f);
                // Away from the point hit, a little upwards.
                glm::vec3 away = local - localPoint;
                // A hit exactly at a cell's centre has no direction and normalizing it would
                // divide by zero, so that piece goes straight up.
                away = glm::dot(away, away) > 1e-8f ? glm::normalize(away) : glm::vec3(0, 1, 0);
                // For an unrotated prop, (1, 0, 0) becomes (1, 0.5, 0), about (0.89, 0.45, 0) once
                // normalized; at the default speed of 4 that is roughly (3.6, 1.8, 0).
                const glm::vec3 worldAway = glm::normalize(self->TransformDirection(away) + glm::vec3(0, 0.5f, 0));
                body->SetVelocity(worldAway * BurstSpeed);
                // The piece may be destroyed before its time is up; the reference then reads empty
                // and the timer does nothing.
                Engine::Ref<Engine::GameObject> ref(go);
                CallMethodWithDelay([ref] {
                    if (ref) Engine::Destroy(ref.Get());
                }, PieceLifetime);
            }
    return true;
}

// --- Moving roads ----------------------------------------------------------------------------

EVADE_REGISTER_COMPONENT(Roadmovehelper, "Roadmovehelper",
    field(&Roadmovehelper::time, "time"),
    field(&Roadmovehelper::distance, "distance"),
    field(&Roadmovehelper::firstRoad, "firstRoad"),
    field(&Roadmovehelper::currentAxis, "currentAxis", Tolvar::Core::EnumTable<Roadmovehelper::Axis>()))

void Roadmovehelper::OnEnable() {
    // Moves from the first enabling to the end of the level.
    if (started_) return;
    started_ = true;
    MoveRoad();
}

// Stopping the tween here would halt the road for good, because started_ keeps OnEnable from
// launching it again.
void Roadmovehelper::OnDisable() {}

void Roadmovehelper::MoveRoad() {
    Log::Info(this, "MoveRoad Worked!");
    // Only a road along Z scrolls.
    if (currentAxis != Axis::z || !Transform()) return;
    if (firstRoad) {
        // Half the distance in half the time keeps the speed of the later loops: with distance 20
        // and time 4, a road at z -10 reaches 0 in 2 seconds, still 5 units a second.
        const float to = Transform()->localPosition().z + distance * 0.5f;
        tween_ = Engine::Tweens::LocalMoveZ(Transform(), to, time * 0.5).SetEase(Engine::Ease::Linear).OnComplete(
            [self = Engine::Ref<Roadmovehelper>(this)] {
                if (self) self->MoveAfterFirstRoad();
            });
    } else {
        Loop();
    }
}

void Roadmovehelper::MoveAfterFirstRoad() {
    Log::Info(this, "MoveAfterFirstRoad Worked!");
    if (!Transform()) return;
    // Clears local x and y as well as z, so a road's holder must carry any sideways offset.
    Transform()->SetLocalPosition(glm::vec3(0.0f));
    Loop();
}

void Roadmovehelper::Loop() {
    // A time of 0 or less would wrap every frame: the road stands still.
    if (time <= 0.0f) return;
    // The end is relative to where the road is now. From 0 with distance 20 it runs to 20, then
    // Restart jumps it back to 0; the jump stays hidden only if the road's look repeats every
    // `distance` units.
    const float to = Transform()->localPosition().z + distance;
    tween_ = Engine::Tweens::LocalMoveZ(Transform(), to, time).SetEase(Engine::Ease::Linear).SetLoops(-1, Engine::LoopType::Restart);
}

// --- Vehicles that drive off -----------------------------------------------------------------

EVADE_REGISTER_COMPONENT(JetMoveHelper, "JetMoveHelper",
    field(&JetMoveHelper::moveMiktari, "moveMiktari"),
    field(&JetMoveHelper::moveTime, "moveTime"),
    field(&JetMoveHelper::moveDelay, "moveDelay"),
    field(&JetMoveHelper::isMoved, "isMoved"),
    field(&JetMoveHelper::whichMove, "whichMove"),
    field(&JetMoveHelper::onlySecondMove, "onlySecondMove"),
    field(&JetMoveHelper::enemyList, "enemyList"))

void JetMoveHelper::OnEnable() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // `this` is the key that OnDisable uses to unsubscribe.
    gm->CurrentGameState.OnValueChange.Subscribe([self = Engine::Ref<JetMoveHelper>(this)] {
        if (self) self->MoveVehicleWhenGameRunning();
    }, this);
    subscribed_ = true;
}

void JetMoveHelper::OnDisable() {
    // The manager is looked up again because it may already be gone when the level is torn down.
    if (subscribed_)
        if (GameManager* gm = GameManager::Instance()) gm->CurrentGameState.OnValueChange.Unsubscribe(this);
    subscribed_ = false;
}

void JetMoveHelper::MoveVehicleWhenGameRunning() {
    const GameManager* gm = GameManager::Instance();
    // Called on every state change, so isMoved lets only the first running state start the drive.
    // It is also a registered field: set to true there, it keeps the vehicle parked.
    if (isMoved || !gm || gm->GetGameState() != GameState::GameRunning || !Transform()) return;
    isMoved = true;
    // Fixed before the delay begins: from z 3 with moveMiktari 10 the vehicle ends at 13.
    const float to = Transform()->localPosition().z + moveMiktari;
    tween_ = Engine::Tweens::LocalMoveZ(Transform(), to, moveTime)
                 .SetDelay(moveDelay)
                 .SetEase(Engine::Ease::OutQuad)
                 .OnComplete([self = Engine::Ref<JetMoveHelper>(this)] {
                     if (self) self->EnemyParantleriNulla();
                 });
}

void JetMoveHelper::EnemyParantleriNulla() {
    // Unparenting with the world placement kept leaves the riders where they are; those already
    // destroyed are skipped.
    for (const Engine::Ref<Engine::GameObject>& rider : enemyList)
        if (Engine::GameObject* o = rider.Get()) o->transform()->SetParent(nullptr, true);
}

// --- Rain ------------------------------------------------------------------------------------

EVADE_REGISTER_COMPONENT(Rain, "Rain",
    field(&Rain::thisTransform, "thisTransform"),
    field(&Rain::PlayerTransform, "PlayerTransform"),
    field(&Rain::ekForwardTransform, "ekForwardTransform"))

void Rain::OnEnable() {
    if (looked_) return;
    looked_ = true;
    thisTransform.Reset(transform());
    if (PlayerController* player = PlayerController::Instance()) PlayerTransform.Reset(player->transform());
}

void Rain::LateUpdate() {
    // The player may come after the rain (it is placed with the level).
    if (!PlayerTransform)
        if (PlayerController* player = PlayerController::Instance()) PlayerTransform.Reset(player->transform());
    if (!thisTransform || !PlayerTransform) return;
    // The offset is along world Z, whichever way the player faces: a player at (1, 0, 30) with an
    // offset of 5 puts the rain at (1, 0, 35).
    thisTransform->SetPosition(PlayerTransform->position() + glm::vec3(0.0f, 0.0f, ekForwardTransform));
}

// --- Pooled effects --------------------------------------------------------------------------

EVADE_REGISTER_COMPONENT(DespawnAfter, "DespawnAfter",
    field(&DespawnAfter::MuzzleEffect, "MuzzleEffect"),
    field(&DespawnAfter::DespawnTime, "DespawnTime"),
    field(&DespawnAfter::MuzzleEffectTimer, "MuzzleEffectTimer"))

void DespawnAfter::OnSpawned() {
    // The pool drops this wait when the copy is put away earlier (and spawned again).
    Engine::ObjectPools::Get().Despawn(gameObject(), DespawnTime);
    if (Engine::GameObject* muzzle = MuzzleEffect.Get()) {
        muzzle->SetActive(true);
        Engine::Scheduler::Get().Cancel(muzzleHide_);
        // Both waits count from the spawn: by default the flash goes dark after 0.25 seconds and
        // the whole effect is put away after 1.
        muzzleHide_ = CallMethodWithDelay([muzzle = MuzzleEffect] {
            if (muzzle) muzzle->SetActive(false);
        }, MuzzleEffectTimer, this);
    }
}

// Once the timer is cancelled nothing else would hide a flash that is still showing, so it is
// hidden here, ready for the next spawn.
void DespawnAfter::OnDespawned() {
    Engine::Scheduler::Get().Cancel(muzzleHide_);
    muzzleHide_ = {};
    if (Engine::GameObject* muzzle = MuzzleEffect.Get()) muzzle->SetActive(false);
}

// --- Enemy kill zones ------------------------------------------------------------------------

EVADE_REGISTER_COMPONENT(RagdollCollisionChecker, "RagdollCollisionChecker")

void RagdollCollisionChecker::OnCollisionEnter(const Engine::Collision& collision) {
    Touched(collision.gameObject());
}

void RagdollCollisionChecker::OnTriggerEnter(Engine::Collider* other) {
    if (other) Touched(other->gameObject());
}

// Collisions and triggers both end here. The layer tested is that of the object touched, while the
// enemy is found upward from this part, through inactive parents too. Several parts may touch in
// one fall, so a dead enemy is left alone.
void RagdollCollisionChecker::Touched(Engine::GameObject* other) {
    const GameManager* gm = _gameManager();
    if (!other || !gm || !gm->EnemyKillLayer.Contains(other->layer())) return;
    EnemyRoot* root = gameObject()->GetComponentInParent<EnemyRoot>(true);
    if (!root) return;
    Enemy* enemy = root->CurrentEnemy.Get();
    if (enemy && enemy->IsEnemyAlive()) enemy->Kill();
}

EVADE_REGISTER_COMPONENT(RagdollBroadcaster, "RagdollBroadcaster",
    field(&RagdollBroadcaster::CollisionLayer, "CollisionLayer"))

// --- Layout help -----------------------------------------------------------------------------

EVADE_REGISTER_COMPONENT(MakeChildrenGoFurther, "MakeChildrenGoFurther",
    field(&MakeChildrenGoFurther::UnitToMoveFurtherOnZ, "UnitToMoveFurtherOnZ"))

void MakeChildrenGoFurther::MoveFurther() {
    Engine::Transform* self = transform();
    // Sets world positions, with x and y at 0: with a unit of 3 the children land at z 0, 3 and 6,
    // wherever the parent stands.
    for (int i = 0; i < self->childCount(); ++i)
        self->GetChild(i)->SetPosition(glm::vec3(0.0f, 0.0f, static_cast<float>(i) * UnitToMoveFurtherOnZ));
}

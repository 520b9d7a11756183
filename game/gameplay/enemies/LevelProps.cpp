#include "game/gameplay/enemies/LevelProps.h"

#include "core/util/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/enemies/Enemy.h"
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
    void Explode(Engine::GameObject* prop) override {
        if (!prop) return;
        if (ExplodingObject* barrel = prop->GetComponentInParent<ExplodingObject>()) barrel->Explode();
    }
    int enabledBarrels = 0;
};

BarrelExplosions& Explosions() {
    static BarrelExplosions explosions;
    return explosions;
}

} // namespace

void ExplodingObject::OnEnable() {
    if (Explosions().enabledBarrels++ == 0) ExplodingProps::Install(&Explosions());
}

void ExplodingObject::OnDisable() {
    if (--Explosions().enabledBarrels == 0) ExplodingProps::Remove(&Explosions());
}

void ExplodingObject::Explode() {
    if (exploded_) return;
    exploded_ = true;
    Log::InfoBold(this, "Explosion Happened");
    if (AudioController* audio = AudioController::Instance()) audio->PlayAudioClip(ExplosionAudio, HapticType::HeavyImpact);

    const glm::vec3 at = transform()->position();
    const GameManager* gm = _gameManager();
    const Checkpoint* current = gm ? gm->CurrentCheckpoint.Get() : nullptr;
    for (Engine::Collider* c : Engine::Physics::OverlapSphere(at, ExplosionRadius)) {
        if (!c || c->gameObject() == gameObject()) continue;
        Engine::GameObject* hit = c->gameObject();
        if (Enemy* enemy = hit->GetComponentInChildren<Enemy>())
            if (enemy->IsEnemyAlive() && current && current->IsEnemyExist(enemy)) enemy->Kill();
        MeshFracture::Get().Fracture(hit, glm::vec3(0.0f));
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
    if (!other || !other->CompareTag("Player")) return;
    PlayerController* player = PlayerController::Instance();
    if (!player) return;
    player->SetOnBeam(IsEntrance);
    Log::Info(this, IsEntrance ? "Beam Entered!" : "Beam Exited!");
}

/*
 * Carries one pooled player projectile from launch to its first hit and back to the pool.
 * ShootArrow frees it from its parent and pushes it; OnCollisionEnter then decides by the tag of
 * the struck object whether to hurt, break or explode it, and whether the projectile sticks or
 * despawns. BulletEffect selects between those two endings in several branches. OnDespawned undoes
 * what the flight and Stick changed, so the object can be fired again.
 */
#include "game/gameplay/player/BulletPlayer.h"

#include "core/util/Log.h"
#include "engine/core/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/Props.h"
#include "game/gameplay/enemies/Hostage.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/PlayerShooter.h"
#include "game/services/AudioController.h"

using Tolvar::Core::Log;

EVADE_REGISTER_COMPONENT(BulletPlayer, "BulletPlayer",
    field(&BulletPlayer::BulletEffect, "BulletEffect"),
    field(&BulletPlayer::m_Collider, "m_Collider"),
    field(&BulletPlayer::BulletForce, "BulletForce"))

void BulletPlayer::ShootArrow(const glm::vec3& direction) {
    transform()->SetParent(nullptr, true);
    transform()->SetLocalScale(glm::vec3(1.0f));
    transform()->LookAt(transform()->position() + direction * 20.0f);
    if (Engine::Rigidbody* body = Rigidbody()) {
        // Has to come before the push, because a kinematic body does not respond to forces.
        body->SetIsKinematic(false);
        body->AddForce(direction * BulletForce, Engine::ForceMode::Impulse);
    }
}

void BulletPlayer::Despawn(double delay) { Engine::ObjectPools::Get().Despawn(gameObject(), delay); }

// Freezes the projectile at the hit. With parentToIt it becomes a child of the struck collider and
// moves along with it.
void BulletPlayer::Stick(const Engine::Collision& collision, bool parentToIt) {
    Engine::Rigidbody* body = Rigidbody();
    if (body) {
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
    if (parentToIt && collision.collider) transform()->SetParent(collision.collider->transform(), true);
    if (collision.contactCount > 0) {
        const Engine::ContactPoint contact = collision.GetContact(0);
        transform()->SetPosition(contact.point);
        // Aims against the contact normal, into the surface: contact (0, 1, 5) with normal (0, 0,
        // -1) looks at (0, 1, 15). Without contacts the pose stays as it was.
        transform()->LookAt(contact.point - contact.normal * 10.0f);
    }
    if (body) body->SetIsKinematic(true);
    // Stays off until OnDespawned switches it on again.
    if (Engine::Collider* c = m_Collider.Get()) c->SetEnabled(false);
}

void BulletPlayer::OnCollisionEnter(const Engine::Collision& collision) {
    // Only the first contact counts, as one flight can touch several colliders. A collision
    // without a collider does not use up that contact.
    if (contactHappened || !collision.collider) return;
    contactHappened = true;
    Engine::GameObject* other = collision.collider->gameObject();
    const glm::vec3 point = collision.contactCount > 0 ? collision.GetContact(0).point : transform()->position();

    const bool isEnemy = other->CompareTag("RagdollEnemy");
    if (isEnemy || other->CompareTag("RagdollHostage")) {
        if (isEnemy) {
            Enemy* enemy = PlayerShooter::EnemyOfCollider(collision.collider);
            const GameManager* gm = _gameManager();
            Checkpoint* cp = gm ? gm->CurrentCheckpoint.Get() : nullptr;
            // Only a living enemy of the current checkpoint takes the hit; the projectile still
            // ends its flight below in any case.
            if (enemy && cp && cp->IsEnemyExist(enemy) && enemy->IsEnemyAlive()) enemy->Hit(collision);
        } else if (Hostage* hostage = PlayerShooter::HostageOfCollider(collision.collider)) {
            hostage->KillHostage(collision.rigidbody);
        }
        if (BulletEffect.IsSet()) {
            Engine::ObjectPools& pools = Engine::ObjectPools::Get();
            // The effect is a pooled object of its own with its own despawn delay, so it outlasts
            // the projectile.
            if (Engine::GameObject* fx = pools.Spawn(BulletEffect, other->transform()->position(), glm::quat(1, 0, 0, 0)))
                pools.Despawn(fx, kLingerSeconds);
            Despawn();
        } else {
            Stick(collision, true);
        }
        return;
    }

    // With an effect set, the projectile stays for kLingerSeconds before it despawns; without one,
    // breaking a prop removes it with no delay.
    const double linger = BulletEffect.IsSet() ? kLingerSeconds : 0.0;
    if (other->CompareTag("DestroyableObject")) {
        Log::InfoBold("DestroyableDetected");
        PlayerShooter::FracturePropAt(other, point);
        Despawn(linger);
        return;
    }
    if (other->CompareTag("ExplodableObject")) {
        Log::InfoBold("ExplodableDetected");
        ExplodingProps::Get().Explode(other);
        PlayerShooter::FracturePropAt(other, point);
        Despawn(linger);
        return;
    }
    AudioController::Play(&AudioController::ArrowHit);
    if (BulletEffect.IsSet()) Despawn(kLingerSeconds);
    else Stick(collision, false);
}

void BulletPlayer::OnSpawned() {
    // Looked up once and kept for later spawns; passing true includes inactive children.
    if (!m_Collider) m_Collider.Reset(gameObject()->GetComponentInChildren<Engine::Collider>(true));
    transform()->SetLocalScale(glm::vec3(1.0f));
}

void BulletPlayer::OnDespawned() {
    if (Engine::Collider* c = m_Collider.Get()) c->SetEnabled(true);
    // Without this reset a reused projectile would ignore every collision.
    contactHappened = false;
    if (Engine::Rigidbody* body = Rigidbody()) {
        body->SetIsKinematic(true);
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
    transform()->SetLocalScale(glm::vec3(1.0f));
}

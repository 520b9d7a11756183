/*
 * Keeps a health bar floating over an enemy and slides its fill as health drops.
 * InitializeHealthBar must come first: it stores the maximum that UpdateHealth divides by and the
 * transform that Update follows each frame. Once health reaches zero the bar switches itself off,
 * and initializing it again does not set isHealthActive back.
 */
#include "game/gameplay/enemies/HealthBar.h"

#include "core/util/Log.h"
#include "core/util/TransformExtensions.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/enemies/Enemy.h"

using Tolvar::Core::Log;

EVADE_REGISTER_COMPONENT(HealthBar, "HealthBar",
    field(&HealthBar::minXToBecomeZeroHealth, "minXToBecomeZeroHealth"),
    field(&HealthBar::healthBarTransform, "healthBarTransform"),
    field(&HealthBar::HealthBarHeight, "HealthBarHeight"),
    field(&HealthBar::isHealthActive, "isHealthActive"))

namespace {
// The bar hangs this far over the top of the capsule and this far in front of it.
constexpr float kAboveCapsule = 1.0f;
constexpr float kInFront = 0.75f;
}

void HealthBar::InitializeHealthBar(int max, Enemy* enemy) {
    maxHealth = max;
    if (!enemy) {
        Log::Warning(this, "No enemy to follow");
        return;
    }
    Engine::Transform* t = enemy->transform();
    enemyTransform.Reset(t);
    colliderHeight = 0.0f;
    Engine::GameObject* go = enemy->gameObject();
    const Engine::CapsuleCollider* capsule = go->GetComponent<Engine::CapsuleCollider>();
    if (!capsule) capsule = go->GetComponentInChildren<Engine::CapsuleCollider>(true);
    if (capsule) {
        const auto world = Tolvar::Utils::TransformExtensions::ToWorldSpaceCapsule(
            capsule->transform(), {capsule->center(), capsule->radius(), capsule->height(), capsule->direction()});
        // The difference in height of the two sphere centres, so an upright capsule adds its
        // straight part and one lying flat adds 0. Without a capsule it also stays 0.
        colliderHeight = world.point0.y - world.point1.y;
    }
    const Engine::Transform* parent = t->parent();
    const Engine::Transform* grandparent = parent ? parent->parent() : nullptr;
    if (grandparent) enemyScale = grandparent->localScale();
    // Puts the fill at full. A maximum of 0 or less hides the bar at once.
    UpdateHealth(maxHealth);
}

void HealthBar::UpdateHealth(int currentHealth) {
    if (Engine::Transform* fill = healthBarTransform.Get()) {
        if (maxHealth > 0) {
            const float m = minXToBecomeZeroHealth;
            glm::vec3 p = fill->localPosition();
            // With m = 0.46 and 50 of 200 health, x = 0.46 - 0.46 * 0.25 = 0.345. The casts
            // matter: whole-number division would give 0 for anything below full.
            p.x = m - m * (static_cast<float>(currentHealth) / static_cast<float>(maxHealth));
            fill->SetLocalPosition(p);
        } else {
            // No full bar to measure against: the fill stays where it is rather than at NaN.
            Log::Warning(this, "The bar has no maximum health; the fill is left as it is");
        }
    }
    if (currentHealth <= 0) {
        isHealthActive = false;
        gameObject()->SetActive(false);
    }
}

void HealthBar::Update() {
    const Engine::Transform* enemy = enemyTransform.Get();
    if (!enemy || !isHealthActive) return;
    glm::vec3 p = enemy->position();
    // A colliderHeight of 1.0 puts the bar 2.0 above the enemy's position.
    p.y += colliderHeight + kAboveCapsule;
    transform()->SetPosition(p + enemy->forward() * kInFront);
}

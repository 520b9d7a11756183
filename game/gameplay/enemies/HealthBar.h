#pragma once
// The small bar that floats over an enemy: its fill slides from local X 0 at
// full health to minXToBecomeZeroHealth at none, and the bar hides for good when
// the health reaches 0.
#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/TransformObject.h"

class Enemy;

class HealthBar : public TransformObject {
public:
    /// Local X of the fill bar at zero health.
    float minXToBecomeZeroHealth = 0.46f;
    /// The fill bar.
    Engine::Ref<Engine::Transform> healthBarTransform;
    /// Kept for the scene; the height over the enemy comes from its collider.
    float HealthBarHeight = 1.2f;
    int maxHealth = 0;
    /// The transform followed.
    Engine::Ref<Engine::Transform> enemyTransform;
    bool isHealthActive = true;
    /// Local scale of the enemy's grandparent (stored only).
    glm::vec3 enemyScale{1.0f};
    /// Height between the end-sphere centres of the enemy's capsule.
    float colliderHeight = 0.0f;

    void InitializeHealthBar(int maxHealth, Enemy* enemy);
    void UpdateHealth(int currentHealth);

    void Update() override;
};

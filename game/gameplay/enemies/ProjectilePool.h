#pragma once
// The pool of the enemies' projectiles: a despawned copy of a template is kept
// inactive and handed out again by the next spawn of that template, so a volley
// allocates nothing once the level has warmed up. Behaviours of a copy that
// implement IPooledProjectile hear OnSpawned after it is placed and activated,
// and OnDespawned before it is put away.
//
// Copies live in the scene: a scene load destroys them with everything else and
// the pool forgets them (its references read empty).
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

class IPooledProjectile {
public:
    virtual ~IPooledProjectile() = default;
    virtual void OnSpawned() {}
    virtual void OnDespawned() {}
};

namespace ProjectilePool {

/// A copy of `prototype` under `parent` at the template's local placement (a
/// reused copy is moved there too). Null without a prototype or when no copy
/// could be made (the engine logs why).
Engine::GameObject* Spawn(Engine::GameObject* prototype, Engine::Transform* parent);
/// Puts a spawned copy away. A copy that is already away stays so and false is
/// returned: a projectile is never handed back twice. An object from no pool is
/// destroyed, with a warning.
bool Despawn(Engine::GameObject* copy);
bool IsSpawned(const Engine::GameObject* copy);
/// Copies of `prototype` that are out now.
int SpawnedCount(const Engine::GameObject* prototype);
/// Forgets every copy (tests).
void Forget();

} // namespace ProjectilePool

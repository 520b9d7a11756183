#pragma once
// A gun model, as far as the enemies need one: its muzzle points, its magazine
// size (a boss's health is counted in the player's rounds) and the drop of an
// enemy's gun when the enemy dies. Shots, effects, reloads and the player's
// magazine come with the player's shooting.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/enemies/TransformObject.h"

class Gun : public TransformObject {
public:
    /// Muzzles; the first is the burst point where projectiles start.
    std::vector<Engine::Ref<Engine::Transform>> EffectTransform;
    std::string GunName;
    int CurrentAmmoCount = 0;
    int TotalAmmoCount = 0;
    int initialAmmoCount = 0;
    int LastAmmoCount = 0;
    /// The gun's own body; when empty, the first one on the gun or below it.
    Engine::Ref<Engine::Rigidbody> Rigidbody;

    /// Drops the gun: its body turns dynamic and it leaves its parent, so it falls.
    void UnParent();

protected:
    unsigned Passes() const override { return 0; }
};

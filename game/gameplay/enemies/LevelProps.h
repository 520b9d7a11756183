#pragma once
// Behaviours the level templates put on props:
//
//   ExplodingObject   an explosive barrel: a player's shot sets it off, killing the
//                     current checkpoint's enemies in its radius and throwing what has
//                     a rigid body (enemies further on are thrown, never killed: they
//                     are not being fought yet)
//   BeamTrigger       the two ends of a beam: entering one starts or ends the player's
//                     careful walk along it
//
// ExplodingObject also stands behind the shot's explode call (ExplodingProps in
// Props.h) while any barrel is in the scene.
#include <string>

#include "core/behaviour/GameBehaviour.h"

namespace Engine {
class Collider;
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

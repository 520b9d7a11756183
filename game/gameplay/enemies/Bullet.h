#pragma once
// An enemy projectile: a bullet from a gun's muzzle, an arrow, or a thrown
// knife, rock or star. It is taken from the projectile pool and launched by its
// Shooter one frame after it was spawned, then flies straight at BulletForce
// units per second towards the body part it was aimed at.
//
// While it flies it draws an aim line 30 units ahead: red while its path
// touches the player's body, green while it does not, which is what tells the
// player whether the dodge is good enough. One unit past its aim point the line
// freezes and the test stops; two units past it the projectile is put away.
//
//   pooled --spawn--> waiting (one frame, contacts ignored) --BulletShot--> fired
//     --past aim +1--> line frozen --past aim +2 / hit the player / hit a wall--> pooled
//   fired --tornado, reached the player--> returning --reached its shooter--> shooter dies
//
// Contacts: a red projectile kills the player (unless running or protected),
// a green one passes through the body; fragile props break and the player's hat
// is knocked off without stopping it; anything else stops it.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderers.h"
#include "engine/pool/ObjectPools.h"
#include "game/TransformObject.h"

class Shooter;

class Bullet : public RigidbodyObject, public Engine::IPoolable {
public:
    /// The aim line's colours.
    static constexpr Engine::Color kTouchingColor{1.0f, 0.0f, 0.0f, 0.9f};
    static constexpr Engine::Color kClearColor{0.0f, 1.0f, 0.0f, 0.7f};
    /// How far ahead the aim line reaches.
    static constexpr float kAimLineLength = 30.0f;

    /// When set, the trail is switched off when the projectile first becomes active.
    bool IsTrailActive = true;
    /// The shooter that launched it.
    Engine::Ref<::Shooter> MyShooter;
    /// The aim line is drawn and the hit test runs.
    bool IsBulletActive = false;
    /// The flight is over.
    bool IsDespawnable = false;
    /// Launched and flying.
    bool IsBulletFired = false;
    /// Unit launch direction.
    glm::vec3 direction{0.0f};
    /// The aim point.
    glm::vec3 targetPosition{0.0f};
    /// The two-point aim line and the optional trail (found when empty).
    Engine::Ref<Engine::LineRenderer> LineRenderer;
    Engine::Ref<Engine::TrailRenderer> trailRenderer;
    /// The projectile's trigger collider (found when empty).
    Engine::Ref<Engine::Collider> bulletCollider;
    /// The line of flight meets the player's body.
    bool _isBulletTouchingPlayer = false;
    /// Distance from the launch point to the aim point, and flown since launch.
    float startDistance = 0.0f;
    float coveredDistance = 0.0f;

    // The aim line: two world points and a colour, handed to the line renderer.
    glm::vec3 AimLineStart{0.0f};
    glm::vec3 AimLineEnd{0.0f};
    Engine::Color AimLineColor = kTouchingColor;

    /// Launches towards a world point.
    void BulletShot(const glm::vec3& targetPosition);
    /// Distance to the aim point; `tweaked` first moves the aim point 0.3 units
    /// along the projectile's own backward axis.
    float GetDistance(bool tweaked) const;
    bool GetIfIsTouchingPlayer() const { return _isBulletTouchingPlayer; }
    bool isBulletTouchingPlayer() const { return _isBulletTouchingPlayer; }
    glm::vec3 GetDirection() const { return direction; }
    /// The game flow's bullet speed (15 without a game flow).
    static float BulletForce();
    /// Colours the aim line by whether the path ahead touches the player's body.
    void CalculateBulletHitsPlayer();

    /// Sent back to its shooter by the tornado and not yet arrived.
    bool IsReturning() const { return isReturning_; }
    /// Counts up on every spawn: a launch that waited a frame tells by it that the
    /// projectile it was given is still the same flight.
    uint32_t SpawnSerial() const { return spawnSerial_; }
    /// Out of the pool now (spawned and not yet put away).
    bool IsOut() const { return isOut_; }

    /// Takes it off its shooter's and the checkpoint's lists and returns it to
    /// the pool. Safe to call twice: the second call does nothing.
    void Despawn();

    // Engine::IPoolable
    void OnSpawned() override;
    void OnDespawned() override;

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Engine::Collider* other) override;

private:
    void FirstActivation();
    void DrawAimLine();
    void RemoveFromLists();
    void TurnBackToShooter();
    /// Every enemy of its shooter dies (the tornado's answer).
    void KillShooterOwners();
    bool IsOwnShooterCollider(const Engine::Collider* other) const;
    float Radius() const;

    bool activated_ = false;
    bool isReturning_ = false;
    bool isOut_ = false;
    bool templateKinematic_ = false;
    uint32_t spawnSerial_ = 0;
};

#pragma once
// A checkpoint of the level. Under the same parent stands its TriggerShooter, a
// trigger volume on the way in that holds the checkpoint's enemies: running into
// it starts the shooting scene. When the last enemy dies the player runs on to
// the checkpoint itself, and entering its own volume moves the game flow to the
// next checkpoint (or ends the level). The final checkpoint shows confetti and,
// every fifth level from the third, opens a chest.
#include <string>
#include <vector>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

class Chest;
class Enemy;
class Hostage;
class TriggerShooter;

class Checkpoint : public GameBehaviour {
public:
    /// Shown when the final checkpoint is reached.
    Engine::Ref<Engine::GameObject> ConfettiGO;
    /// The last checkpoint of the level (set by the level).
    bool IsFinalCheckPoint = false;
    /// Marker shown only on the final checkpoint.
    Engine::Ref<Engine::GameObject> spFinal;
    /// When empty, the first TriggerShooter under the checkpoint's parent.
    Engine::Ref<TriggerShooter> ShooterTrigger;
    /// Enemies of this checkpoint killed so far, each once.
    std::vector<Engine::Ref<Enemy>> killedEnemies;
    bool alreadyEntered = false;
    /// One camera target node per enemy, built at start.
    std::vector<Engine::Ref<Engine::Transform>> TargetGroupTransform;
    std::vector<Engine::Ref<Hostage>> Hostages;
    Engine::Ref<::Chest> Chest;
    Engine::Ref<Engine::GameObject> ChestGO;
    /// Coins laid out at the checkpoint.
    Engine::Ref<Engine::GameObject> ParaciklerGO;
    /// Shown instead of chest and coins in a Matrix mode run.
    Engine::Ref<Engine::GameObject> PhoneBooth;

    /// The CurrentEnemy of every enemy root of the shooter trigger, in its order
    /// (roots without an enemy are left out).
    std::vector<Enemy*> Enemies() const;
    bool IsEnemyExist(const Enemy* enemy) const;
    /// Every enemy reports its death here.
    void CheckPointEnemyKilled(Enemy* enemy);
    /// Moves each camera target node to its enemy (higher above a boss).
    void UpdateGroupTransformPositions();
    void SetFinalPointTexture();
    /// Destroys every hostage's object and clears the list.
    void SetHostageOff();
    /// Shows the hostages of this checkpoint at their full size.
    void SetHostageScale();
    void SetParaciklarveSandik();

    /// Another collider entered the checkpoint's own volume; only the player counts,
    /// and only the first time.
    void TriggerEntered(Engine::GameObject* other);
    void OnTriggerEnter(Engine::Collider* other) override;

    void Start() override;

private:
    void FindShooterTrigger();
};

#pragma once
// The trigger volume on the way to a checkpoint that holds its enemies. The
// player running in makes them aware and starts a shooting scene: by the
// checkpoint's dodge order the player waits (the enemies fire) or aims first.
// It then watches the scene's bullets: the nearest one coming within dodging
// distance starts dodge mode, dodge mode ends early once no bullet can touch the
// body, and bullet time is over when every bullet has flown past.
//
//   waiting --player enters--> (start animation) --> scene created (ShotFired)
//     --bullet within range--> dodging --all bullets gone--> bullet time up
//     --> the player shoots --> (scene again) ... --> disabled when all enemies are dead
#include <optional>
#include <vector>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class Bullet;
class Enemy;
class EnemyRoot;

class TriggerShooter : public GameBehaviour {
public:
    std::vector<Engine::Ref<EnemyRoot>> EnemiesAtThisPoint;
    /// The player has entered the volume.
    bool isTriggered = false;
    /// A shooting scene was started and dodging has not begun yet.
    bool ShotFired = false;
    /// Bullet time has been reported over for the current scene.
    bool bulletTimeUp = false;
    /// Bullets fired in the current scene.
    std::vector<Engine::Ref<Bullet>> AllBullets;
    /// Set in the first frame; the volume ignores the player before it.
    bool isFirstFrame = false;
    /// No shooting scene has been created yet.
    bool isFirstOne = true;
    /// Dodge mode may end early when every bullet is harmless.
    bool isCheckingBullets = false;

    /// Also repeats a scene (freeze countdown, revival, DodgeAlways, the boss, an
    /// empty magazine).
    void CreateShootingScene();
    /// Every physics step: reports bullet time up once every listed bullet is gone.
    void CheckIfBulletTimeUp();
    bool IsEnemyOnThisCheckpoint(const Enemy* enemy) const;
    /// At the level's first checkpoint the level may slow the player's animation.
    void CheckOverride();
    void AddBullet(Bullet* bullet);
    void RemoveBullet(Bullet* bullet);

    /// Another collider entered the volume; only the player counts, once, and not
    /// before the first frame.
    void TriggerEntered(Engine::GameObject* other);
    void OnTriggerEnter(Engine::Collider* other) override;

    void Update() override;
    void FixedUpdate() override;

private:
    /// A volley fired less than this long ago (game seconds) with bullets still in flight.
    static constexpr double kSceneAgainGuard = 0.5;
    bool VolleyJustFired() const;
    std::optional<double> sceneCreatedAt_;
    /// Every enemy of the game flow's current checkpoint becomes aware.
    void MakeCurrentEnemiesAware();
    bool AnyEnemyAlive() const;
};

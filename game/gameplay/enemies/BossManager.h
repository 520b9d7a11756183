#pragma once
// The boss fight of a level's final checkpoint (remote boss_fight_onoff above 0):
// the boss stays hidden while its guards fight; when the last of them dies the
// boss comes in with its appearance effect, and half a second later the
// checkpoint's shooting scene starts again so that the boss, now alone, fires its
// own volley. With the fight off the boss fights like any enemy.
#include "core/behaviour/Singleton.h"
#include "engine/core/Object.h"

class Checkpoint;
class Enemy;
class EnemyRoot;

class BossManager : public Tolvar::Core::Singleton<BossManager> {
public:
    bool IsBossActivated = false;
    Engine::Ref<Checkpoint> lastCheckpoint;
    Engine::Ref<Enemy> boss;

    /// The remote switch boss_fight_onoff (live from the service, default 0) is above 0.
    static bool IsBossFightOn();
    /// Hides the boss until its entry (nothing with the fight off or no boss).
    void SetBoss();
    /// The last guard of the final checkpoint is dead: the boss enters now and
    /// fires half a second later. Logs and does nothing when there is no boss.
    void ActivateBoss();

    /// Seconds between the boss's entry and its volley.
    static constexpr float kVolleyDelay = 0.5f;

protected:
    // Once, in the first frame's update: by then every checkpoint of the level has
    // started and found its trigger and enemies, whatever order they were made in.
    void Update() override;

private:
    void FindBoss();
    bool noBossLogged_ = false;
    bool setUp_ = false;
    Engine::Ref<EnemyRoot> bossRoot_;
};

#pragma once
// The boss fight of a level's final checkpoint, as far as the checkpoints need
// it: whether the fight is on and the moment the boss comes in. Its health,
// hat and moves come with the boss work.
#include "core/behaviour/Singleton.h"

class BossManager : public Tolvar::Core::Singleton<BossManager> {
public:
    bool IsBossActivated = false;

    /// The remote switch boss_fight_onoff (live from the service, default 0) is above 0.
    static bool IsBossFightOn();
    /// The last enemy of the final checkpoint is the boss, and it enters now.
    void ActivateBoss();
};

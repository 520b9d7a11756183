#pragma once
// A hostage standing among a checkpoint's enemies, as far as the checkpoint and
// the player's shots need one: killed (which fails the level), revived by the
// fail screen's paid rewind, or saved. Looks come with the hostages work.
#include "core/behaviour/GameBehaviour.h"

namespace Engine {
class Rigidbody;
}

class Hostage : public GameBehaviour {
public:
    bool IsHostageKilled = false;
    bool IsHostageSaved = false;

    /// Every enemy of the checkpoint is dead and no hostage was shot.
    virtual void SaveHostage() { IsHostageSaved = true; }
    /// Shot by the player in the body part with this rigid body (may be null): dies
    /// once, and the level fails with the hostage killed.
    virtual void KillHostage(Engine::Rigidbody* bodyPart);
    /// The rewind: standing again, so that clearing the checkpoint saves it and
    /// moves the run on. A saved hostage is never killed, so never revived.
    virtual void ReviveHostage();
};

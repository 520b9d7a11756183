#pragma once
// A hostage standing among a checkpoint's enemies, as far as the checkpoint needs
// one: killed or saved. Shots, rewinds and looks come with the hostages work.
#include "core/behaviour/GameBehaviour.h"

class Hostage : public GameBehaviour {
public:
    bool IsHostageKilled = false;
    bool IsHostageSaved = false;

    /// Every enemy of the checkpoint is dead and no hostage was shot.
    virtual void SaveHostage() { IsHostageSaved = true; }

protected:
    unsigned Passes() const override { return 0; }
};

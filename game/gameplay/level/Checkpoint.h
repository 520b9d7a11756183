#pragma once
// A checkpoint of the level. The game flow moves the run from one checkpoint to
// the next (GameManager::SetNextCheckpoint); for that it only needs to tell the
// level's checkpoints apart, which is all this class offers so far. Its enemies,
// shooter trigger, hostages, chest and looks belong here too.
#include "core/behaviour/GameBehaviour.h"

class Checkpoint : public GameBehaviour {};

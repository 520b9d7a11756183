#include "game/gameplay/level/Checkpoint.h"

#include "engine/scene/ComponentRegistry.h"

EVADE_REGISTER_COMPONENT(Checkpoint, "Checkpoint")

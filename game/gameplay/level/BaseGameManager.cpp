/*
 * Registers the empty flow manager as a component under its name.
 */
#include "game/gameplay/level/BaseGameManager.h"

#include "engine/scene/ComponentRegistry.h"

EVADE_REGISTER_COMPONENT(BaseGameManager, "BaseGameManager")

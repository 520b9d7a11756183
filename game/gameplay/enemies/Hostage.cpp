#include "game/gameplay/enemies/Hostage.h"

#include "engine/scene/ComponentRegistry.h"

EVADE_REGISTER_COMPONENT(Hostage, "Hostage")

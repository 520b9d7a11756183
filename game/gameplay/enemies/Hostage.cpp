#include "game/gameplay/enemies/Hostage.h"

#include "core/util/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/level/GameManager.h"

using Tolvar::Core::Log;

EVADE_REGISTER_COMPONENT(Hostage, "Hostage")

void Hostage::KillHostage(Engine::Rigidbody* /*bodyPart*/) {
    if (IsHostageKilled) return;
    IsHostageKilled = true;
    Log::Info(this, "Hostage killed");
    if (GameManager* gm = _gameManager()) gm->SetGameEnd(false, true);
}

void Hostage::ReviveHostage() {
    if (!IsHostageKilled) return;
    IsHostageKilled = false;
    Log::Info(this, "Hostage revived");
}

#include "game/gameplay/enemies/BossManager.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteSettings.h"

EVADE_REGISTER_COMPONENT(BossManager, "BossManager")

bool BossManager::IsBossFightOn() {
    return Tolvar::Utils::UserPrefs::GetRemoteQuillon<int>(Remote::boss_fight_onoff, 0) > 0;
}

void BossManager::ActivateBoss() {
    IsBossActivated = true;
    Tolvar::Core::Log::InfoBold(this, "Boss activated");
}

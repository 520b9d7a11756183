#include "app/GameServices.h"

#include "game/persistence/LocalPrefs.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteConfig.h"

namespace Evade::Detail {

void RemoteConfigDispatchSystem::OnInput() { RemoteConfig::GetInstance().DispatchPendingNotifications(); }

GameServices::GameServices() {
    Quillon::Start();
    // The profile is read now, before anything could save over it: a damaged
    // file is set aside here and the game goes on with a fresh profile.
    LocalPrefs::Data();
    Engine::Systems::Register(&dispatch_);
}

GameServices::~GameServices() {
    Engine::Systems::Unregister(&dispatch_);
    LocalPrefs::Unload();
    Quillon::Stop();
}

void GameServices::LoadRemoteConfig(const std::optional<std::string>& file) {
    RemoteConfig& remote = RemoteConfig::GetInstance();
    if (file) remote.LoadFromFile(*file);
    else remote.LoadDefaultFile();
}

} // namespace Evade::Detail

#pragma once
// The process-wide game services for one run: the analytics writer, the save
// file read at once (a damaged one set aside before anything could save over
// it), and the remote configuration's notifications delivered from the frame.
// Started once the data folder is known and stopped when the run ends, the
// same way on every path out.
#include <optional>
#include <string>

#include "engine/core/Systems.h"

namespace Evade::Detail {

// The remote configuration announces that its values are ready on the main
// thread, from the frame: listeners registered at any time hear it once.
class RemoteConfigDispatchSystem : public Engine::ISystem {
public:
    const char* SystemName() const override { return "RemoteConfigDispatch"; }
    void OnInput() override;
};

class GameServices {
public:
    GameServices();
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    /// Reads the remote values (the file given, else remote-config.json in the data
    /// folder). Done once the scene stands, as a fetch from a server would arrive:
    /// the scene starts on defaults and hears the notification in its first frame.
    void LoadRemoteConfig(const std::optional<std::string>& file);

private:
    RemoteConfigDispatchSystem dispatch_;
};

} // namespace Evade::Detail

#pragma once
// The project's physics table: layer names, the layer collision matrix, gravity
// and whether queries see triggers, kept as data (data/physics.json) so that
// templates can name layers and scenes can name masks.
//
//   {
//     "layers": { "8": "Player", "9": "PlayerRagdoll" },
//     "ignoreCollisions": [ ["Player", "PlayerRagdoll"] ],
//     "gravity": [0, -9.81, 0],
//     "queriesHitTriggers": true
//   }
//
// Every key is optional. The matrix is the table's: every pair collides except
// the listed ones. A table is checked whole before anything changes; a bad one
// is refused with the file and the JSON path of the offending value.
#include <string>

#include <nlohmann/json.hpp>

namespace Engine {

class PhysicsSettings {
public:
    /// Applies a table; `source` names it in messages. False (nothing changed) with the reason in `error`.
    static bool Apply(const nlohmann::json& table, const std::string& source, std::string* error = nullptr);
    /// Reads and applies a table file.
    static bool LoadFile(const std::string& path, std::string* error = nullptr);
    /// The project table: physics.json in the content folder.
    static bool LoadProjectTable(std::string* error = nullptr);
};

} // namespace Engine

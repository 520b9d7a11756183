#pragma once
// What a store tile shows: the item itself, in the tile's 3D viewport. A hat is
// its own model from the content's Hats folder, a skin is a preview character
// (the player's rig) dressed in it, a weapon its model from the Weapons folder.
// An item with no model shows an empty viewport (and says so once in the log).
#include <string>

namespace Engine {
class ModelImage;
}
enum class StoreItemType;

namespace StoreItemModels {

inline constexpr const char* kHatsFolder = "Hats";
inline constexpr const char* kWeaponsFolder = "Weapons";

/// Puts the item's model into `view` (once: a view that holds a model keeps it);
/// false when there is no model for it.
bool Fill(Engine::ModelImage& view, StoreItemType type, const std::string& name);

} // namespace StoreItemModels

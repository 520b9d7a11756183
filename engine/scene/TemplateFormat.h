#pragma once
// The object format shared by templates and scenes (docs/templates.md):
//
//   { "id": "player", "name": "Player", "tag": "Player", "layer": "Default", "active": true,
//     "transform": { "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1] },
//     "components": [ { "type": "Enemy", "id": "enemy", "Health": 100 } ],
//     "children": [ ... ] }
//
// Reading builds prototype objects; a caller that reads several roots into one
// id space resolves the references once all of them exist.
#include <string>
#include <vector>

#include "engine/scene/ComponentRegistry.h"

namespace Engine {

/// Builds one object, its components and its children as prototypes. On failure
/// returns null with the error in `ctx`, and nothing built is left behind. References
/// are bound later by ctx.ResolveReferences().
GameObject* ReadPrototype(const Json& json, LoadContext& ctx, const std::string& path);

/// Appends "/key" to a JSON pointer, escaping '~' and '/' as the pointer syntax asks.
std::string JsonPointerChild(const std::string& path, const std::string& key);

/// The object (its children and components) in the template format, for debugging.
/// Referenced objects and components inside it get local ids (1, 2, ...); a reference
/// that leaves it reads {"outside": "Root/Child"} (and "component" for a component).
OrderedJson ToJson(const GameObject& go);
/// One component: "type", "enabled" for behaviours, then its fields.
OrderedJson ToJson(const Component& c);

} // namespace Engine

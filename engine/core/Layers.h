#pragma once
// Layers (0..31) with names, and masks of layers. The game names its layers at
// start-up; templates refer to layers and masks by name.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Engine {

struct LayerMask {
    uint32_t value = 0;
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t v) : value(v) {}
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    bool operator==(const LayerMask&) const = default;

    /// The layer's number, or -1 for an unknown name.
    static int NameToLayer(const std::string& name);
    /// The layer's name, or "" for an unnamed layer.
    static std::string LayerToName(int layer);
    /// A mask of the named layers; unknown names are skipped.
    static LayerMask GetMask(std::initializer_list<std::string> names);
    static LayerMask GetMask(const std::vector<std::string>& names);
    /// Names a layer (the defaults: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI").
    static void SetLayerName(int layer, const std::string& name);
};

} // namespace Engine

/*
 * Keeps one process-wide table of 32 layer names, built on first use, which lookups search in
 * order and SetLayerName overwrites.
 */
#include "engine/core/Layers.h"

#include <array>

namespace Engine {

namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
} // namespace

int LayerMask::NameToLayer(const std::string& name) {
    // Unnamed slots hold empty strings, so without this an empty name would match slot 3 by
    // default.
    if (name.empty()) return -1;
    auto& n = Names();
    // If two layers share a name, the lower number wins.
    for (int i = 0; i < 32; ++i)
        if (n[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return "";
    return Names()[layer];
}

LayerMask LayerMask::GetMask(const std::vector<std::string>& names) {
    uint32_t v = 0;
    for (auto& name : names) {
        int l = NameToLayer(name);
        // "Water" and "UI" give bits 4 and 5, so 0x30; shifting by -1 would be undefined.
        if (l >= 0) v |= 1u << l;
    }
    return LayerMask(v);
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string> names) {
    return GetMask(std::vector<std::string>(names));
}

void LayerMask::SetLayerName(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) Names()[layer] = name;
}

} // namespace Engine

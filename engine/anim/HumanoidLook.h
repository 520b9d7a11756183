#pragma once
// How one character looks on the humanoid rig: a colour per body part (the
// rig's shapes name their part) and a few extra shapes on bones (a tie, a cape,
// glasses), so skins differ by colours and small shapes. Looks live in
// data/resources/Rigs/Looks.json:
//
//   { "looks": {
//       "default":  { "colors": { "skin": "#E8B894", "shirt": "#7A8A99", ... } },
//       "hitman":   { "base": "default", "colors": { "shirt": "#141414" },
//                     "extras": [ { "bone": "Chest", "type": "box", "size": [0.05, 0.22, 0.01],
//                                   "center": [0, 0.12, 0.112], "color": "#B5121B" } ] } } }
//
// An extra takes its colour from "color", or from "part" like the rig's shapes.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/HumanoidRig.h"
#include "engine/core/Color.h"

namespace Engine {

struct LookShape {
    HumanBone bone = HumanBone::Hips;
    RigShape shape;
    bool hasColor = false;
    Color color;
};

struct HumanoidLook {
    std::string name;
    std::map<std::string, Color> colors;   ///< by body part
    std::vector<LookShape> extras;

    /// The colour of a part; grey for a part the look does not name.
    Color ColorOf(const std::string& part) const;
    Color ColorOf(const LookShape& extra) const { return extra.hasColor ? extra.color : ColorOf(extra.shape.part); }
};

class HumanoidLooks {
public:
    /// Loaded once from data/resources/<resourcePath>.json; throws AssetError naming file and path.
    static std::shared_ptr<const HumanoidLooks> Load(const std::string& resourcePath = "Rigs/Looks");
    static std::shared_ptr<const HumanoidLooks> FromJson(const nlohmann::json& json, const std::string& label);

    const HumanoidLook* Find(const std::string& name) const;
    const std::map<std::string, HumanoidLook>& All() const { return looks_; }

private:
    friend class LooksParser;
    std::map<std::string, HumanoidLook> looks_;
};

} // namespace Engine

/*
 * Parses a file of named looks into complete HumanoidLook values, with inheritance already worked
 * out. LooksParser walks every entry and resolves a look's base before the look itself, so later
 * lookups never follow a base. Load keeps the parsed set in a cache, and FromJson puts the file's
 * label in front of parse errors.
 */
#include "engine/anim/HumanoidLook.h"

#include <set>

#include "engine/anim/AssetJson.h"

namespace Engine {

using namespace AssetJson;

Color HumanoidLook::ColorOf(const std::string& part) const {
    auto it = colors.find(part);
    return it != colors.end() ? it->second : Color(0.6f, 0.6f, 0.6f, 1.0f);
}

class LooksParser {
public:
    LooksParser(HumanoidLooks& out, const Json& json) : out_(out), json_(json) {}

    void Parse() {
        JsonObject(json_, "");
        OnlyKeys(json_, {"looks"}, "");
        const Json& looks = JsonObject(Required(json_, "looks", ""), "/looks");
        // The empty reference path is never reported: these names come from the file itself, and
        // nothing is in progress at this level.
        for (auto it = looks.begin(); it != looks.end(); ++it) Resolve(it.key(), "");
    }

private:
    HumanoidLooks& out_;
    const Json& json_;
    // Names on the current chain of bases; meeting one again means the chain loops.
    std::set<std::string> inProgress_;

    static Color ReadColor(const Json& j, const std::string& path) {
        Color c;
        if (!j.is_string() || !Color::FromHex(j.get<std::string>(), c)) Fail(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return c;
    }

    // Returns the finished look, parsing it on first need. refPath is where the name was
    // mentioned, so a bad "base" is reported at the look that uses it.
    const HumanoidLook& Resolve(const std::string& name, const std::string& refPath) {
        // Already done, either by the loop in Parse or as the base of an earlier look.
        if (auto it = out_.looks_.find(name); it != out_.looks_.end()) return it->second;
        const std::string path = Child("/looks", name);
        const Json& looks = json_.at("looks");
        if (!looks.contains(name)) Fail(refPath, "unknown look \"" + name + "\"");
        if (inProgress_.count(name)) Fail(refPath, "look \"" + name + "\" is its own base");
        inProgress_.insert(name);
        const Json& j = JsonObject(looks.at(name), path);
        OnlyKeys(j, {"base", "colors", "extras"}, path);
        HumanoidLook look;
        // Copies the whole base, its colours and extras included, before this look's own members
        // are applied. The copied name is replaced just below.
        if (const Json* base = Find(j, "base")) look = Resolve(String(*base, Child(path, "base")), Child(path, "base"));
        look.name = name;
        if (const Json* colors = Find(j, "colors")) {
            JsonObject(*colors, Child(path, "colors"));
            // Overrides part by part: with a base of skin and shirt, a look giving only "shirt"
            // keeps the base's skin.
            for (auto it = colors->begin(); it != colors->end(); ++it)
                look.colors[it.key()] = ReadColor(it.value(), Child(Child(path, "colors"), it.key()));
        }
        if (const Json* extras = Find(j, "extras")) {
            const std::string ep = Child(path, "extras");
            JsonArray(*extras, ep);
            for (size_t i = 0; i < extras->size(); ++i) {
                const std::string p = Child(ep, i);
                const Json& e = (*extras)[i];
                LookShape s;
                // "bone" and "color" are read here, so they are passed along to keep ReadRigShape
                // from refusing them.
                s.shape = ReadRigShape(e, p, {"bone", "color"});
                const std::string bone = String(Required(e, "bone", p), Child(p, "bone"));
                auto b = HumanBoneFromName(bone);
                if (!b) Fail(Child(p, "bone"), "\"" + bone + "\" is not a bone of the humanoid rig");
                s.bone = *b;
                if (const Json* c = Find(e, "color")) {
                    s.color = ReadColor(*c, Child(p, "color"));
                    s.hasColor = true;
                }
                // Added after the base's extras, which a look can extend but not remove.
                look.extras.push_back(std::move(s));
            }
        }
        inProgress_.erase(name);
        // Map references survive later insertions, so the caller can copy from this one safely.
        return out_.looks_[name] = std::move(look);
    }
};

std::shared_ptr<const HumanoidLooks> HumanoidLooks::FromJson(const nlohmann::json& json, const std::string& label) {
    auto looks = std::make_shared<HumanoidLooks>();
    try {
        LooksParser(*looks, json).Parse();
    } catch (const AssetError& e) {
        throw AssetError(label + ": " + e.what());
    }
    return looks;
}

std::shared_ptr<const HumanoidLooks> HumanoidLooks::Load(const std::string& resourcePath) {
    static AssetCache<HumanoidLooks> cache;
    return cache.Load(resourcePath, &HumanoidLooks::FromJson);
}

const HumanoidLook* HumanoidLooks::Find(const std::string& name) const {
    auto it = looks_.find(name);
    return it == looks_.end() ? nullptr : &it->second;
}

} // namespace Engine

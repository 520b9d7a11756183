/*
 * Turns JSON text into lists of level colour sets, keeping a default wherever the text gives
 * nothing usable. LoadColorFive reads a file and hands its text to ParseColorFive, which checks
 * the outer shape and calls ReadSet for each element of "Colors". ReadSet walks the ColorFields
 * table, so JSON names reach struct members without a branch per field. A wrong outer shape yields
 * nullopt, while a bad set or colour costs just that part and adds a line to the errors.
 */
#include "game/cosmetics/ColorSets.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/scene/Resources.h"

namespace {

void Report(std::vector<std::string>* errors, std::string line) {
    if (errors) errors->push_back(std::move(line));
}

// A colour is "#RRGGBB[AA]" or [r, g, b(, a)] in 0..1, as in templates.
bool ReadColor(const nlohmann::json& v, Engine::Color& out) {
    if (v.is_string()) return Engine::Color::FromHex(v.get<std::string>(), out);
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
    // Alpha starts at 1, so [0.5, 0, 1] becomes (0.5, 0, 1, 1). The result goes to out once all
    // elements have proved to be numbers.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        c[i] = v[i].get<float>();
    }
    out = Engine::Color(c[0], c[1], c[2], c[3]);
    return true;
}

FiveColor ReadSet(const nlohmann::json& j, const std::string& where, std::vector<std::string>* errors) {
    FiveColor set;
    if (!j.is_object()) {
        Report(errors, where + ": not an object, the default set is used");
        return set;
    }
    for (const auto& [name, member] : FiveColor::ColorFields()) {
        const auto it = j.find(std::string(name));
        if (it == j.end()) continue;
        Engine::Color c;
        if (ReadColor(*it, c)) set.*member = c;
        else Report(errors, where + "/" + std::string(name) + ": not a colour, the default is kept");
    }
    // The two stops are replaced together: if either fails to read, both keep their defaults.
    if (const auto it = j.find("gradient"); it != j.end()) {
        Engine::Color top, bottom;
        if (it->is_array() && it->size() == 2 && ReadColor((*it)[0], top) && ReadColor((*it)[1], bottom))
            set.gradient = {top, bottom};
        else Report(errors, where + "/gradient: not two colours, the default is kept");
    }
    std::string* notes[] = {&set.Info1, &set.Info2, &set.Info3};
    // A note that is not a string is skipped without a report, unlike a colour.
    for (int i = 0; i < 3; ++i) {
        const std::string key = "Info" + std::to_string(i + 1);
        if (const auto it = j.find(key); it != j.end() && it->is_string()) *notes[i] = it->get<std::string>();
    }
    return set;
}

} // namespace

// Built once, on the first call, and shared by reference afterwards. ReadSet reads colours through
// this table alone, so a new colour member needs a row here or its JSON value is ignored.
const std::vector<std::pair<std::string_view, Engine::Color FiveColor::*>>& FiveColor::ColorFields() {
    static const std::vector<std::pair<std::string_view, Engine::Color FiveColor::*>> fields = {
        {"ColorSky", &FiveColor::ColorSky},
        {"Cam", &FiveColor::Cam},
        {"CamPanjur", &FiveColor::CamPanjur},
        {"Ground", &FiveColor::Ground},
        {"Ground2", &FiveColor::Ground2},
        {"Wall", &FiveColor::Wall},
        {"PlayerGun", &FiveColor::PlayerGun},
        {"PlayerBullet", &FiveColor::PlayerBullet},
        {"EnemyGun", &FiveColor::EnemyGun},
        {"EnemyBullet", &FiveColor::EnemyBullet},
        {"Bar", &FiveColor::Bar},
        {"BarAlt", &FiveColor::BarAlt},
        {"Heykel", &FiveColor::Heykel},
        {"PlayerIndicator", &FiveColor::PlayerIndicator},
        {"PlayerHand", &FiveColor::PlayerHand},
        {"Bullet_NotHitting", &FiveColor::Bullet_NotHitting},
        {"Bullet_Hitting", &FiveColor::Bullet_Hitting},
        {"ColorVolumetricFog", &FiveColor::ColorVolumetricFog},
        {"ColorFog", &FiveColor::ColorFog},
        {"Player", &FiveColor::Player},
        {"PlayerBulletEffect", &FiveColor::PlayerBulletEffect},
        {"Enemy", &FiveColor::Enemy},
        {"Hostage", &FiveColor::Hostage},
    };
    return fields;
}

// The pointer leads into Colors, so it must not be kept across a change to that vector.
const FiveColor* ColorFiveScriptable::At(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= Colors.size()) return nullptr;
    return &Colors[static_cast<size_t>(index)];
}

std::optional<ColorFiveScriptable> ParseColorFive(std::string_view text, const std::string& fileName,
                                                  std::vector<std::string>* errors) {
    // With exceptions turned off, malformed text comes back as a discarded value. The key is
    // tested with contains first because operator[] on a const object requires the key to exist.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("Colors") || !j["Colors"].is_array()) {
        Report(errors, fileName + ": not a colour list (an object with a \"Colors\" array)");
        return std::nullopt;
    }
    ColorFiveScriptable list;
    const nlohmann::json& colors = j["Colors"];
    // A set that is not an object still takes its place, so indices in the file and in At agree: a
    // bad Wall in the fourth set is reported under /Colors/3/Wall.
    for (size_t i = 0; i < colors.size(); ++i)
        list.Colors.push_back(ReadSet(colors[i], fileName + ": /Colors/" + std::to_string(i), errors));
    return list;
}

std::optional<ColorFiveScriptable> LoadColorFive(const std::string& path, std::vector<std::string>* errors) {
    std::ifstream in(Engine::Resources::FilePath(path), std::ios::binary);
    if (!in) {
        Report(errors, Engine::Resources::DisplayName(path) + ": cannot be read");
        return std::nullopt;
    }
    // An empty file leaves this text empty, which fails to parse and is reported as not a colour
    // list.
    std::stringstream text;
    text << in.rdbuf();
    return ParseColorFive(text.str(), Engine::Resources::DisplayName(path), errors);
}

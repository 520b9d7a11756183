/*
 * Turns a JSON table into layer names, an ignore matrix, gravity and a trigger setting, in two
 * passes. Apply first checks the values and collects them in a local Checked record, then calls
 * LayerMask and Physics once no refusal is possible any more. LoadProjectTable supplies a path to
 * LoadFile, which reads and parses the text and passes the result to Apply. Layer names are taken
 * in before the pairs that use them, so a pair may name a layer defined in the same table.
 */
#include "engine/physics/PhysicsSettings.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/physics/Physics.h"

namespace Engine {

namespace {

// Layers the engine itself names; a table may repeat these names but not change them.
constexpr std::pair<int, const char*> kBuiltIn[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};

// Keeps messages to 40 characters of JSON: a dump of 41 is cut to 37 and three dots are added.
std::string Short(const nlohmann::json& j) {
    std::string s = j.dump();
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// Waiting room between checking and applying. An empty optional means the table did not give the
// value, so the current setting is left alone.
struct Checked {
    std::array<std::optional<std::string>, 32> names;
    std::vector<std::pair<int, int>> ignored;
    std::optional<glm::vec3> gravity;
    std::optional<bool> queriesHitTriggers;
};

// Returns false so that a caller can refuse with one return statement. The text goes to the
// caller's string if there is one and to the log otherwise, not to both.
bool Fail(std::string* error, const std::string& source, const std::string& path, const std::string& message) {
    std::string text = source + ": " + (path.empty() ? "" : path + ": ") + message;
    if (error) *error = text;
    else LogError(text);
    return false;
}

} // namespace

bool PhysicsSettings::Apply(const nlohmann::json& table, const std::string& source, std::string* error) {
    if (!table.is_object()) return Fail(error, source, "", "expected an object, got " + Short(table));
    Checked c;
    // Refusing unknown keys makes a misspelt "gravty" an error instead of a setting that silently
    // has no effect.
    for (auto it = table.begin(); it != table.end(); ++it) {
        const std::string& key = it.key();
        if (key != "layers" && key != "ignoreCollisions" && key != "gravity" && key != "queriesHitTriggers")
            return Fail(error, source, "/" + key, "unknown key");
    }

    if (auto it = table.find("layers"); it != table.end()) {
        if (!it->is_object()) return Fail(error, source, "/layers", "expected an object, got " + Short(*it));
        for (auto l = it->begin(); l != it->end(); ++l) {
            const std::string path = "/layers/" + l.key();
            int index = -1;
            size_t used = 0;
            // stoi throws when there are no digits or the number overflows. The index then stays
            // -1, which also refuses an empty key, whose length equals the zero in used.
            try {
                index = std::stoi(l.key(), &used);
            } catch (...) {
                used = 0;
            }
            // The whole key must be consumed: "8x" parses as 8 with one character used out of two,
            // and is refused.
            if (used != l.key().size() || index < 0 || index > 31)
                return Fail(error, source, path, "a layer number is 0 to 31");
            if (!l->is_string() || l->get<std::string>().empty())
                return Fail(error, source, path, "expected a non-empty name, got " + Short(*l));
            std::string name = l->get<std::string>();
            for (auto& [builtIn, builtInName] : kBuiltIn)
                if (builtIn == index && name != builtInName)
                    return Fail(error, source, path,
                                "layer " + std::to_string(index) + " is the engine's \"" + builtInName + "\"");
            for (int other = 0; other < 32; ++other)
                if (other != index && c.names[other] == name)
                    return Fail(error, source, path, "the name \"" + name + "\" is already layer " + std::to_string(other));
            c.names[index] = name;
        }
    }
    // Names from the table are looked up first, then the built-in ones, so "Water" gives 4 even
    // when the table has no "layers" key.
    auto resolve = [&](const std::string& name) {
        for (int i = 0; i < 32; ++i)
            if (c.names[i] == name) return i;
        for (auto& [builtIn, builtInName] : kBuiltIn)
            if (name == builtInName) return builtIn;
        return -1;
    };

    if (auto it = table.find("ignoreCollisions"); it != table.end()) {
        if (!it->is_array()) return Fail(error, source, "/ignoreCollisions", "expected a list of pairs, got " + Short(*it));
        for (size_t i = 0; i < it->size(); ++i) {
            const auto& pair = (*it)[i];
            const std::string path = "/ignoreCollisions/" + std::to_string(i);
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                return Fail(error, source, path, "expected a pair of layer names, got " + Short(pair));
            int a = resolve(pair[0].get<std::string>());
            int b = resolve(pair[1].get<std::string>());
            if (a < 0) return Fail(error, source, path + "/0", "unknown layer \"" + pair[0].get<std::string>() + "\"");
            if (b < 0) return Fail(error, source, path + "/1", "unknown layer \"" + pair[1].get<std::string>() + "\"");
            // A pair may name the same layer twice, which sets that layer to ignore itself.
            c.ignored.emplace_back(a, b);
        }
    }

    if (auto it = table.find("gravity"); it != table.end()) {
        bool ok = it->is_array() && it->size() == 3;
        glm::vec3 g(0.0f);
        for (size_t i = 0; ok && i < 3; ++i) {
            ok = (*it)[i].is_number() && std::isfinite((*it)[i].get<double>());
            if (ok) g[static_cast<int>(i)] = (*it)[i].get<float>();
        }
        if (!ok) return Fail(error, source, "/gravity", "expected three finite numbers, got " + Short(*it));
        c.gravity = g;
    }

    if (auto it = table.find("queriesHitTriggers"); it != table.end()) {
        if (!it->is_boolean()) return Fail(error, source, "/queriesHitTriggers", "expected true or false, got " + Short(*it));
        c.queriesHitTriggers = it->get<bool>();
    }

    // Checked: apply.
    for (int i = 0; i < 32; ++i)
        if (c.names[i]) LayerMask::SetLayerName(i, *c.names[i]);
    // The matrix is opened before the listed pairs are closed, so pairs from an earlier table do
    // not linger, even when this one has no "ignoreCollisions". Starting b at a visits each
    // unordered pair once, 528 in total.
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b) Physics::IgnoreLayerCollision(a, b, false);
    for (auto [a, b] : c.ignored) Physics::IgnoreLayerCollision(a, b, true);
    if (c.gravity) Physics::SetGravity(*c.gravity);
    if (c.queriesHitTriggers) Physics::SetQueriesHitTriggers(*c.queriesHitTriggers);
    return true;
}

bool PhysicsSettings::LoadFile(const std::string& path, std::string* error) {
    auto text = Files().Read(path);
    if (!text) return Fail(error, path, "", "cannot read the file");
    // With exceptions switched off, malformed text comes back as a discarded value, which has to
    // be tested before Apply sees it.
    nlohmann::json table = nlohmann::json::parse(*text, nullptr, false);
    if (table.is_discarded()) return Fail(error, path, "", "invalid JSON");
    return Apply(table, path, error);
}

bool PhysicsSettings::LoadProjectTable(std::string* error) { return LoadFile(ContentFolder() + "/physics.json", error); }

} // namespace Engine

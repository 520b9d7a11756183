/*
 * Turns the list of level and status pairs into compact JSON and back, dropping and counting
 * single bad entries on reading, while text that is no JSON object yields nothing.
 */
#include "game/persistence/MatrixMode.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "core/util/Enumeration.h"

std::string MatrixModeContainer::ToJson() const {
    // The ordered type writes members in the order they are assigned below.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const MatrixMode& m : MatrixModeList) {
        nlohmann::ordered_json e;
        e["LevelNo"] = m.LevelNo;
        e["Status"] = static_cast<int>(m.Status);
        list.push_back(std::move(e));
    }
    nlohmann::ordered_json j;
    j["MatrixModeList"] = std::move(list);
    return j.dump();
}

std::optional<MatrixModeContainer> MatrixModeContainer::FromJson(const std::string& text, int* skipped) {
    if (skipped) *skipped = 0;
    // With exceptions switched off, malformed text gives a discarded value, tested next.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    MatrixModeContainer c;
    auto it = j.find("MatrixModeList");
    // A missing or non-array list gives an empty container, which callers can tell from nullopt.
    if (it == j.end() || !it->is_array()) return c;
    auto readInt = [](const nlohmann::json& e, const char* name, int& out) {
        auto m = e.find(name);
        if (m == e.end()) return true;  // absent members read as 0
        // A value such as 2.0 or null fails here and costs the whole entry.
        if (!m->is_number_integer()) return false;
        const auto v = m->get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(v);
        return true;
    };
    for (const auto& e : *it) {
        int level = 0, status = 0;
        // {"LevelNo": 3} reads as level 3, status 0, and is kept only if GetEnum accepts 0.
        if (!e.is_object() || !readInt(e, "LevelNo", level) || !readInt(e, "Status", status) ||
            !Tolvar::Core::Enumeration<MatrixModeStatus>::GetEnum(status)) {
            if (skipped) ++*skipped;
            continue;
        }
        c.MatrixModeList.push_back({level, static_cast<MatrixModeStatus>(status)});
    }
    return c;
}

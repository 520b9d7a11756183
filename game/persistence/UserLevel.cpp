/*
 * Turns a level record into JSON text and back; on reading, a member that is present must have the
 * right type and a number that fits an int, or the whole record is refused.
 */
#include "game/persistence/UserLevel.h"

#include <limits>

#include <nlohmann/json.hpp>

std::string UserLevel::ToJson() const {
    nlohmann::ordered_json j;
    j["LevelNo"] = LevelNo;
    j["IsBonusLevel"] = IsBonusLevel;
    return j.dump();
}

std::optional<UserLevel> UserLevel::FromJson(const std::string& text) {
    // With false as the last argument the parser throws no exception; bad text comes back as a
    // discarded value.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    UserLevel r;
    if (auto it = j.find("LevelNo"); it != j.end()) {
        if (!it->is_number_integer()) return std::nullopt;
        const auto v = it->get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        r.LevelNo = static_cast<int>(v);
    }
    if (auto it = j.find("IsBonusLevel"); it != j.end()) {
        if (!it->is_boolean()) return std::nullopt;
        r.IsBonusLevel = it->get<bool>();
    }
    return r;
}

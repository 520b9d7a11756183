#pragma once
// The stored progress record: the level number and whether the next run is the
// bonus run of that number. Kept in the profile as compact JSON text.
#include <optional>
#include <string>

struct UserLevel {
    int LevelNo = 0;
    bool IsBonusLevel = false;

    /// {"LevelNo":12,"IsBonusLevel":false}
    std::string ToJson() const;
    /// Reads the record; absent members take 0 and false. Nothing when the text is
    /// not a JSON object or a member has the wrong type.
    static std::optional<UserLevel> FromJson(const std::string& text);

    bool operator==(const UserLevel&) const = default;
};

#pragma once
// The Matrix mode event's challenge list as the profile stores it: JSON text of
// {"MatrixModeList":[{"LevelNo":1,"Status":0},...]} with the status by number.
#include <optional>
#include <string>
#include <vector>

#include "core/util/EnumNames.h"

enum class MatrixModeStatus : int {
    NotEntered = 0,
    Entered = 1,
    Failed = 2,
    Finished = 3,
};
TOLVAR_ENUM_NAMES(MatrixModeStatus, NotEntered, Entered, Failed, Finished)

struct MatrixMode {
    int LevelNo = 0;
    MatrixModeStatus Status = MatrixModeStatus::NotEntered;
    bool operator==(const MatrixMode&) const = default;
};

struct MatrixModeContainer {
    std::vector<MatrixMode> MatrixModeList;

    std::string ToJson() const;
    /// Nothing when the text is not a JSON object; an absent list reads as empty.
    /// Records that cannot be read (wrong types, a status outside the four) are
    /// skipped, and `skipped` counts them.
    static std::optional<MatrixModeContainer> FromJson(const std::string& text, int* skipped = nullptr);
};

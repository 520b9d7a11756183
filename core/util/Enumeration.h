#pragma once
// Generic tools over enumerations with a name table (EnumNames.h): the list of
// values, lookup by name or number, the next value, a random value.
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/util/EnumNames.h"
#include "core/util/Exceptions.h"
#include "core/util/Text.h"
#include "core/util/TypeName.h"
#include "engine/platform/Random.h"

namespace Tolvar::Core {

template <class T>
class Enumeration {
public:
    /// Every value in declaration order, as a new list.
    static std::vector<T> GetList() {
        std::vector<T> values;
        for (const auto& entry : Table()) values.push_back(entry.value);
        return values;
    }

    /// Whether some value is named exactly `enumName` (case-sensitive, not trimmed).
    static bool IsNameExists(std::string_view enumName) {
        for (const auto& entry : Table())
            if (entry.name == enumName) return true;
        return false;
    }

    /// The first value named `enumName` once surrounding white space is removed;
    /// none for an empty name or no match.
    static std::optional<T> GetEnum(std::string_view enumName) {
        if (enumName.empty()) return std::nullopt;
        std::string_view wanted = Trim(enumName);
        for (const auto& entry : Table())
            if (entry.name == wanted) return entry.value;
        return std::nullopt;
    }

    /// The first value whose number is `enumInt`; none when nothing matches.
    static std::optional<T> GetEnum(long long enumInt) {
        for (const auto& entry : Table())
            if (static_cast<long long>(entry.value) == enumInt) return entry.value;
        return std::nullopt;
    }

    /// The value after `src` in declaration order; the last value gives itself and
    /// a value not in the table gives the first. For a T that is not an
    /// enumeration this throws ArgumentException "Argument {T} is not an Enum".
    static T Next(T src) {
        if constexpr (!std::is_enum_v<T>) {
            throw ArgumentException("Argument " + std::string(TypeName<T>()) + " is not an Enum");
        } else {
            auto table = Table();
            for (std::size_t i = 0; i < table.size(); ++i)
                if (table[i].value == src) return i + 1 < table.size() ? table[i + 1].value : table[i].value;
            return table[0].value;
        }
    }

    /// A uniformly random value, from a generator seeded afresh on every call
    /// (independent of the engine's and the game's random state). Pass a source
    /// instead (Engine::GameRandom()) where a run must repeat under its seed.
    static T GetRandom() {
        auto source = FreshSource();
        return GetRandom(source);
    }
    static T GetRandom(Engine::RandomSource& source) {
        auto table = Table();
        return table[static_cast<std::size_t>(source.Range(0, static_cast<int>(table.size())))].value;
    }

    /// A uniformly random value among those the predicate accepts; none when it accepts none.
    static std::optional<T> GetRandom(const std::function<bool(T)>& predicate) {
        auto source = FreshSource();
        return GetRandom(predicate, source);
    }
    static std::optional<T> GetRandom(const std::function<bool(T)>& predicate, Engine::RandomSource& source) {
        std::vector<T> matching;
        for (const auto& entry : Table())
            if (!predicate || predicate(entry.value)) matching.push_back(entry.value);
        if (matching.empty()) return std::nullopt;
        return matching[static_cast<std::size_t>(source.Range(0, static_cast<int>(matching.size())))];
    }

private:
    static auto Table() {
        static_assert(NamedEnum<T>, "this enumeration has no name table: add TOLVAR_ENUM_NAMES after it");
        return EnumTable<T>();
    }

    static Engine::RandomSource FreshSource() {
        std::random_device device;
        return Engine::RandomSource((static_cast<std::uint64_t>(device()) << 32) ^ device());
    }
};

namespace EnumExtensions {

/// Throws ArgumentException "Type '{T}' is not an enum" when T is not an
/// enumeration, and "Type '{T}' doesn't have the 'Flags' attribute" when flags
/// are asked for and T is not marked with TOLVAR_ENUM_FLAGS.
template <class T>
void CheckIsEnum(bool withFlags) {
    if constexpr (!std::is_enum_v<T>) {
        throw ArgumentException("Type '" + std::string(TypeName<T>()) + "' is not an enum");
    } else if (withFlags && !FlagsEnum<T>) {
        throw ArgumentException("Type '" + std::string(TypeName<T>()) + "' doesn't have the 'Flags' attribute");
    }
}

} // namespace EnumExtensions

} // namespace Tolvar::Core

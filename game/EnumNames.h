#pragma once
// Enumeration value names are data: the profile stores them, remote keys and
// animator triggers are made of them. Every enumeration therefore has a table
// of its names in value order (values run 0, 1, 2, ... without gaps), and these
// helpers go between values and names. Name matching is exact and case-sensitive.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Specialised next to each enumeration: `static constexpr std::array<std::string_view, N> Names`.
template <typename E>
struct EnumNameTable;

template <typename E>
constexpr size_t EnumCount() {
    return EnumNameTable<E>::Names.size();
}

/// The value's name, or "" for a number outside the enumeration.
template <typename E>
constexpr std::string_view EnumName(E value) {
    const auto i = static_cast<size_t>(value);
    return i < EnumNameTable<E>::Names.size() ? EnumNameTable<E>::Names[i] : std::string_view();
}

template <typename E>
std::string EnumNameString(E value) {
    return std::string(EnumName(value));
}

template <typename E>
constexpr std::optional<E> EnumFromName(std::string_view name) {
    const auto& names = EnumNameTable<E>::Names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

template <typename E>
constexpr std::optional<E> EnumFromNumber(long long number) {
    if (number < 0 || number >= static_cast<long long>(EnumNameTable<E>::Names.size())) return std::nullopt;
    return static_cast<E>(number);
}

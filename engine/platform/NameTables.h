#pragma once
// Name tables for the engine's enumerations. Value names are data (templates,
// animator assets and remote settings store them), so every enumeration keeps
// one table in its source, and its Name / FromName functions read that table
// through these helpers. The number of values is always the table's own length:
// nothing is typed twice, so a value added to a table is found both ways.
//
//   dense   const char* kNames[] = {"A", "B"};          // value i is named kNames[i]
//   pairs   std::pair<E, const char*> kNames[] = {...};  // flags and named mixes
//
//   NameIn(kNames, value)            the name, or `missing` ("") past the table
//   ValueIn<E>(kNames, "B")          the value, or none for an unknown name
//   NamePairs(&FooName)              {value, name} for a template field, from a
//                                    dense table's name function
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

template <class E, std::size_t N>
constexpr const char* NameIn(const char* const (&names)[N], E value, const char* missing = "") {
    // A negative value wraps to a huge index and misses too.
    const auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : missing;
}

template <class E, std::size_t N>
std::optional<E> ValueIn(const char* const (&names)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<E>(i);
    return std::nullopt;
}

template <class E, std::size_t N>
constexpr const char* NameIn(const std::pair<E, const char*> (&table)[N], E value, const char* missing = "") {
    for (const auto& [v, n] : table)
        if (v == value) return n;
    return missing;
}

template <class E, std::size_t N>
std::optional<E> ValueIn(const std::pair<E, const char*> (&table)[N], std::string_view name) {
    for (const auto& [v, n] : table)
        if (name == n) return v;
    return std::nullopt;
}

/// The lookup of a dense table in the `bool FromName(name, out)` form.
template <class E, std::size_t N>
bool ValueIn(const char* const (&names)[N], std::string_view name, E& out) {
    const std::optional<E> v = ValueIn<E>(names, name);
    if (v) out = *v;
    return v.has_value();
}

/// {value, name} pairs of a dense enumeration, read through its name function
/// (values 0, 1, 2 ... up to the first without a name, which NameIn gives as ""),
/// so a registration never types the number of values.
template <class E>
std::vector<std::pair<E, const char*>> NamePairs(const char* (*nameOf)(E)) {
    constexpr int kLongest = 1024;   // far beyond any table; stops a name function with no end
    std::vector<std::pair<E, const char*>> pairs;
    for (int i = 0; i < kLongest; ++i) {
        const char* name = nameOf(static_cast<E>(i));
        if (!name || !*name) break;
        pairs.emplace_back(static_cast<E>(i), name);
    }
    return pairs;
}

} // namespace Engine

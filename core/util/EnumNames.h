#pragma once
// Name tables for enumerations.
//
// Enumeration value names are data in this game: they are stored in the save
// file, used as animator trigger names and as remote-setting keys. C++ cannot
// list an enum's values or spell their names, so every enumeration declares a
// table right after itself:
//
//     enum class GameState { GameWaitingForInput = 0, GameRunning = 1, GameSuccess = 2 };
//     TOLVAR_ENUM_NAMES(GameState, GameWaitingForInput, GameRunning, GameSuccess)
//
// List every value once, in declaration order (the order is what GetList and
// Next walk). The macro defines a function found by argument-dependent lookup,
// so it works in any namespace; for an enumeration declared inside a class use
// TOLVAR_ENUM_NAMES_IN_CLASS in the class body. Up to 256 values per table.
//
// A flags enumeration adds TOLVAR_ENUM_FLAGS(Type) (or _IN_CLASS), which marks
// it for EnumExtensions::CheckIsEnum<T>(true) and gives it | & ^ ~ operators.
//
// Lookups: EnumName(value) gives the name (empty when the value has no entry),
// EnumTable<E>() the whole table, EnumNamePairs<E>() the table for a template
// field; Enumeration<E> (Enumeration.h) has the rest.
#include <concepts>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tolvar::Core {

template <class E>
struct EnumEntry {
    E value;
    std::string_view name;
};

/// An enumeration with a name table.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { TolvarEnumTable(e) } -> std::same_as<std::span<const EnumEntry<E>>>;
};

/// An enumeration marked as a set of flags.
template <class E>
concept FlagsEnum = std::is_enum_v<E> && requires(E e) {
    { TolvarEnumIsFlags(e) } -> std::same_as<bool>;
};

/// The name table of E, in declaration order.
template <NamedEnum E>
std::span<const EnumEntry<E>> EnumTable() { return TolvarEnumTable(E{}); }

/// The name of a value, or an empty view when the table has no entry for it.
template <NamedEnum E>
std::string_view EnumName(E value) {
    for (const auto& entry : EnumTable<E>())
        if (entry.value == value) return entry.name;
    return {};
}

/// The table as {number, name} pairs, the form the engine's template fields take
/// for enumerations read by name.
template <NamedEnum E>
std::vector<std::pair<long long, std::string>> EnumNamePairs() {
    std::vector<std::pair<long long, std::string>> pairs;
    for (const auto& entry : EnumTable<E>()) pairs.emplace_back(static_cast<long long>(entry.value), entry.name);
    return pairs;
}

} // namespace Tolvar::Core

// ---- macro plumbing: a for-each over up to 256 arguments (C++20 __VA_OPT__) ----
#define TOLVAR_PP_PARENS ()
#define TOLVAR_PP_EXPAND(...) TOLVAR_PP_EXPAND4(TOLVAR_PP_EXPAND4(TOLVAR_PP_EXPAND4(TOLVAR_PP_EXPAND4(__VA_ARGS__))))
#define TOLVAR_PP_EXPAND4(...) TOLVAR_PP_EXPAND3(TOLVAR_PP_EXPAND3(TOLVAR_PP_EXPAND3(TOLVAR_PP_EXPAND3(__VA_ARGS__))))
#define TOLVAR_PP_EXPAND3(...) TOLVAR_PP_EXPAND2(TOLVAR_PP_EXPAND2(TOLVAR_PP_EXPAND2(TOLVAR_PP_EXPAND2(__VA_ARGS__))))
#define TOLVAR_PP_EXPAND2(...) TOLVAR_PP_EXPAND1(TOLVAR_PP_EXPAND1(TOLVAR_PP_EXPAND1(TOLVAR_PP_EXPAND1(__VA_ARGS__))))
#define TOLVAR_PP_EXPAND1(...) __VA_ARGS__
#define TOLVAR_PP_FOR_EACH(macro, ctx, ...) \
    __VA_OPT__(TOLVAR_PP_EXPAND(TOLVAR_PP_FOR_EACH_STEP(macro, ctx, __VA_ARGS__)))
#define TOLVAR_PP_FOR_EACH_STEP(macro, ctx, first, ...) \
    macro(ctx, first) __VA_OPT__(TOLVAR_PP_FOR_EACH_AGAIN TOLVAR_PP_PARENS(macro, ctx, __VA_ARGS__))
#define TOLVAR_PP_FOR_EACH_AGAIN() TOLVAR_PP_FOR_EACH_STEP

#define TOLVAR_ENUM_ENTRY(Type, name) ::Tolvar::Core::EnumEntry<Type>{Type::name, #name},

#define TOLVAR_ENUM_TABLE_BODY(Type, ...)                                                   \
    TolvarEnumTable(Type) {                                                                 \
        static constexpr ::Tolvar::Core::EnumEntry<Type> table[] = {                        \
            TOLVAR_PP_FOR_EACH(TOLVAR_ENUM_ENTRY, Type, __VA_ARGS__)};                      \
        return table;                                                                       \
    }

/// Declares the name table of an enumeration at namespace scope (see the top of this file).
#define TOLVAR_ENUM_NAMES(Type, ...) \
    [[maybe_unused]] inline std::span<const ::Tolvar::Core::EnumEntry<Type>> TOLVAR_ENUM_TABLE_BODY(Type, __VA_ARGS__)

/// The same for an enumeration declared inside a class; write it in the class body.
#define TOLVAR_ENUM_NAMES_IN_CLASS(Type, ...) \
    friend std::span<const ::Tolvar::Core::EnumEntry<Type>> TOLVAR_ENUM_TABLE_BODY(Type, __VA_ARGS__)

#define TOLVAR_ENUM_FLAGS_OPERATORS(prefix, Type)                                              \
    prefix constexpr Type operator|(Type a, Type b) {                                          \
        return static_cast<Type>(static_cast<std::underlying_type_t<Type>>(a) |                \
                                 static_cast<std::underlying_type_t<Type>>(b));                \
    }                                                                                          \
    prefix constexpr Type operator&(Type a, Type b) {                                          \
        return static_cast<Type>(static_cast<std::underlying_type_t<Type>>(a) &                \
                                 static_cast<std::underlying_type_t<Type>>(b));                \
    }                                                                                          \
    prefix constexpr Type operator^(Type a, Type b) {                                          \
        return static_cast<Type>(static_cast<std::underlying_type_t<Type>>(a) ^                \
                                 static_cast<std::underlying_type_t<Type>>(b));                \
    }                                                                                          \
    prefix constexpr Type operator~(Type a) {                                                  \
        return static_cast<Type>(~static_cast<std::underlying_type_t<Type>>(a));               \
    }                                                                                          \
    prefix constexpr bool TolvarEnumIsFlags(Type) { return true; }

/// Marks an enumeration (namespace scope) as a set of flags and gives it bitwise operators.
#define TOLVAR_ENUM_FLAGS(Type) TOLVAR_ENUM_FLAGS_OPERATORS([[maybe_unused]] inline, Type)
/// The same inside the class that declares the enumeration.
#define TOLVAR_ENUM_FLAGS_IN_CLASS(Type) TOLVAR_ENUM_FLAGS_OPERATORS(friend, Type)

#pragma once
// The framework's text forms of values: what the log, Optional<T>::ToString and
// StateMachine<T>::ToString print. Numbers use the shortest form that reads back
// to the same value, independent of the process locale; bools print "True" and
// "False"; enumerations with a name table print their name; vectors print as
// "(x, y, z)" with two decimals; scene references print their object's name.
#include <charconv>
#include <concepts>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/util/EnumNames.h"
#include "engine/core/Object.h"

namespace Tolvar::Core {

inline bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// Text without surrounding white space.
inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsWhiteSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhiteSpace(s.back())) s.remove_suffix(1);
    return s;
}

namespace Detail {
template <class N>
std::string NumberText(N value) {
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}
inline std::string FixedText(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
    return buf;
}
template <class T>
concept Streamable = requires(std::ostream& os, const T& v) { os << v; };
} // namespace Detail

inline std::string ToText(std::string_view s) { return std::string(s); }
inline std::string ToText(const char* s) { return s ? std::string(s) : std::string(); }
inline std::string ToText(const std::string& s) { return s; }
inline std::string ToText(bool b) { return b ? "True" : "False"; }
inline std::string ToText(char c) { return std::string(1, c); }

template <class N>
    requires(std::is_arithmetic_v<N> && !std::same_as<N, bool> && !std::same_as<N, char>)
std::string ToText(N value) {
    return Detail::NumberText(value);
}

/// A named enumeration prints its name; a value without an entry prints its number.
template <class E>
    requires std::is_enum_v<E>
std::string ToText(E value) {
    if constexpr (NamedEnum<E>) {
        auto name = EnumName(value);
        if (!name.empty()) return std::string(name);
    }
    return Detail::NumberText(static_cast<std::underlying_type_t<E>>(value));
}

namespace Detail {
/// "(x, y, …)" with each component in fixed notation. Built by appending: g++ 12
/// warns falsely on a chain of `"(" + std::string` in optimised builds.
template <int N>
std::string ComponentsText(const glm::vec<N, float, glm::defaultp>& v) {
    std::string text(1, '(');
    for (int i = 0; i < N; ++i) {
        if (i > 0) text += ", ";
        text += FixedText(v[i]);
    }
    text += ')';
    return text;
}
} // namespace Detail

inline std::string ToText(const glm::vec2& v) { return Detail::ComponentsText(v); }
inline std::string ToText(const glm::vec3& v) { return Detail::ComponentsText(v); }
inline std::string ToText(const glm::vec4& v) { return Detail::ComponentsText(v); }
/// Quaternions print in the order x, y, z, w.
inline std::string ToText(const glm::quat& q) {
    return "(" + Detail::FixedText(q.x) + ", " + Detail::FixedText(q.y) + ", " + Detail::FixedText(q.z) + ", " +
           Detail::FixedText(q.w) + ")";
}

/// A scene reference prints its object's name, or "null" once the object is gone.
template <class T>
std::string ToText(const Engine::Ref<T>& ref) {
    if (T* p = ref.Get()) return p->GetName();
    return "null";
}

/// Anything else with a stream operator.
template <class T>
    requires(!std::is_arithmetic_v<T> && !std::is_enum_v<T> && !std::is_convertible_v<const T&, std::string_view> &&
             Detail::Streamable<T>)
std::string ToText(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

/// Replaces "{0}", "{1}"... with the given texts; "{{" and "}}" are literal braces.
/// A format after ':' ("{0:F2}") is ignored and the argument's own text used; a
/// placeholder without a matching argument is kept as written, so a bad template
/// in a log call never throws.
std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args);

} // namespace Tolvar::Core

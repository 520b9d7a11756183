#pragma once
// Compile-time type names without RTTI demangling: the compiler spells the
// template argument in __PRETTY_FUNCTION__ and we cut it out. Used for the log's
// class prefix and for the framework's error messages that name a type.
#include <string_view>

namespace Tolvar::Core {

namespace Detail {
template <class T>
constexpr std::string_view RawTypeName() {
#if defined(__clang__) || defined(__GNUC__)
    std::string_view p = __PRETTY_FUNCTION__;
    // g++: "... RawTypeName() [with T = Foo; std::string_view = ...]"
    // clang: "... RawTypeName() [T = Foo]"
    auto start = p.find("T = ");
    if (start == std::string_view::npos) return "Not Found";
    start += 4;
    auto end = p.find_first_of(";]", start);
    // A ';' or ']' may sit inside template arguments; walk brackets to find the real end.
    int depth = 0;
    for (auto i = start; i < p.size(); ++i) {
        char c = p[i];
        if (c == '<' || c == '(' || c == '[') ++depth;
        else if ((c == '>' || c == ')' || c == ']') && depth > 0) --depth;
        else if ((c == ';' || c == ']') && depth == 0) { end = i; break; }
    }
    return p.substr(start, end - start);
#else
    return "Not Found";
#endif
}
} // namespace Detail

/// Fully qualified name of T, as C++ spells it ("Tolvar::Core::Clock", "int").
template <class T>
constexpr std::string_view TypeName() { return Detail::RawTypeName<T>(); }

/// T's name without its namespaces ("Clock", "Pool<int>").
template <class T>
constexpr std::string_view ShortTypeName() {
    std::string_view full = TypeName<T>();
    // The last "::" outside template arguments starts the short name.
    int depth = 0;
    std::size_t cut = 0;
    for (std::size_t i = 0; i + 1 < full.size(); ++i) {
        char c = full[i];
        if (c == '<' || c == '(') ++depth;
        else if ((c == '>' || c == ')') && depth > 0) --depth;
        else if (depth == 0 && c == ':' && full[i + 1] == ':') cut = i + 2;
    }
    return full.substr(cut);
}

} // namespace Tolvar::Core

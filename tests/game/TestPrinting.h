#pragma once
// Test output names the game's enumeration values, "GameRunning (1)" instead of
// "1", and prints vectors as "(0.53, 1, 0.25)" instead of their raw bytes. Every
// game test program includes this first (the build adds it to each source), so
// EXPECT_EQ(state, GameState::GameSuccess) reads well when it fails. Only
// enumerations with a name table are covered; a value the table does not know is
// printed as its number with a note.
#include <ostream>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/util/EnumNames.h"

namespace Tolvar::Testing {
template <Tolvar::Core::NamedEnum E>
void PrintEnum(const E& value, std::ostream* os) {
    const std::string_view name = Tolvar::Core::EnumName(value);
    const auto number = static_cast<long long>(value);
    if (name.empty()) *os << "(no name) " << number;
    else *os << name << " (" << number << ")";
}
} // namespace Tolvar::Testing

// Found by argument-dependent lookup, so it must stand in the enumerations' own
// namespaces; the game declares them at file scope, the framework in Tolvar.
template <Tolvar::Core::NamedEnum E>
void PrintTo(const E& value, std::ostream* os) { Tolvar::Testing::PrintEnum(value, os); }
namespace Tolvar::Core {
template <NamedEnum E>
void PrintTo(const E& value, std::ostream* os) { Tolvar::Testing::PrintEnum(value, os); }
} // namespace Tolvar::Core
namespace Tolvar::Utils {
template <Tolvar::Core::NamedEnum E>
void PrintTo(const E& value, std::ostream* os) { Tolvar::Testing::PrintEnum(value, os); }
} // namespace Tolvar::Utils

namespace glm {
template <length_t N, typename T, qualifier Q>
void PrintTo(const vec<N, T, Q>& v, std::ostream* os) {
    *os << '(';
    for (length_t i = 0; i < N; ++i) *os << (i ? ", " : "") << v[i];
    *os << ')';
}
template <typename T, qualifier Q>
void PrintTo(const qua<T, Q>& q, std::ostream* os) {
    *os << "quat(w " << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ')';
}
} // namespace glm

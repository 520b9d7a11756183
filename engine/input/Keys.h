#pragma once
// The few keyboard keys a desktop run gives the game (a phone has none): the window
// counts their presses and a reader compares the count with the one it saw last, so
// nothing needs clearing per frame and a press is never seen twice by one reader.
#include <array>
#include <cstdint>

namespace Engine {

enum class Key : uint8_t { F2 = 0, Escape = 1 };

class Keys {
public:
    static void Press(Key key) { ++Counts()[static_cast<size_t>(key)]; }
    /// Presses of `key` since the start of the run.
    static uint64_t Presses(Key key) { return Counts()[static_cast<size_t>(key)]; }

private:
    static std::array<uint64_t, 2>& Counts() {
        static std::array<uint64_t, 2> counts{};
        return counts;
    }
};

} // namespace Engine

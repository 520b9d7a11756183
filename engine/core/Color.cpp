/*
 * Converts colours to and from hex text, 8 bits a channel.
 */
#include "engine/core/Color.h"

#include <cmath>
#include <cstdio>

namespace Engine {

bool Color::FromHex(const std::string& text, Color& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha starts at 255, so the seven-character form, which has only three pairs, comes out
    // opaque.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        unsigned x = 0;
        for (int k = 0; k < 2; ++k) {
            char c = text[1 + i * 2 + k];
            x <<= 4;
            if (c >= '0' && c <= '9') x |= c - '0';
            else if (c >= 'a' && c <= 'f') x |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') x |= c - 'A' + 10;
            else return false;
        }
        v[i] = x;
    }
    out = Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
    return true;
}

std::string Color::ToHex() const {
    // Clamps, then rounds to the nearest step: 0.5 gives 127.5, which rounds to 128 and prints as
    // 80.
    auto q = [](float f) { return static_cast<unsigned>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", q(r), q(g), q(b), q(a));
    return buf;
}

} // namespace Engine

#pragma once
// The rich-text subset labels understand: <b>, <i>, <color=#RRGGBB[AA]> or a
// colour name, <size=N>, each closed by its </tag>. Tags nest. Anything that is
// not a well-formed tag of this set (an unknown tag, a bad value, a closing tag
// with nothing open) is shown as written.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"

namespace Engine {

struct TextRun {
    std::string text;
    Color color;
    float size = 0;
    bool bold = false;
    bool italic = false;
    bool operator==(const TextRun&) const = default;
};

/// Splits `text` into runs of one style. A tag colour's alpha is multiplied by
/// the base colour's alpha, so fading a label fades its coloured words too.
std::vector<TextRun> ParseRichText(std::string_view text, const Color& baseColor, float baseSize, bool baseBold = false,
                                   bool baseItalic = false);
/// The text without its tags.
std::string StripRichText(std::string_view text);
/// The colours known by name: black, blue, cyan, gray, grey, green, lime,
/// magenta, orange, purple, red, white, yellow, brown, navy, teal, silver.
bool ColorFromName(std::string_view name, Color& out);

} // namespace Engine

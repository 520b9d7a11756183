/*
 * Fills numbered placeholders in one pass over the pattern. Argument text goes straight to the
 * output and is not scanned again, so braces inside an argument stay as they are.
 */
#include "core/util/Text.h"

namespace Tolvar::Core {

std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') { out += '{'; ++i; continue; }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') { out += '}'; ++i; continue; }
        if (c != '{') { out += c; continue; }
        auto close = pattern.find('}', i);
        // An unclosed brace ends the scan, with the rest copied unchanged.
        if (close == std::string_view::npos) { out.append(pattern.substr(i)); break; }
        std::string_view inside = pattern.substr(i + 1, close - i - 1);
        // Cuts off a width or format: "{0,5:F2}" leaves "0", which selects the first argument.
        std::string_view number = inside.substr(0, inside.find_first_of(",:"));
        std::size_t index = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), index);
        if (ec == std::errc() && end == number.data() + number.size() && !number.empty() && index < args.size()) {
            out += args[index];
        } else {
            out.append(pattern.substr(i, close - i + 1));
        }
        i = close;
    }
    return out;
}

} // namespace Tolvar::Core

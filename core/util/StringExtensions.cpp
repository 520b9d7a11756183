#include "core/util/StringExtensions.h"

#include <charconv>
#include <cmath>

#include "core/util/Text.h"

namespace Tolvar::Utils {

float StringExtensions::ToFloat(std::string_view input, float defaultValue) {
    std::string_view text = Core::Trim(input);
    if (!text.empty() && text.front() == '+') {  // from_chars takes only '-'
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return defaultValue;
    }
    if (text.empty()) return defaultValue;
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A tuning value of NaN or infinity would spread through every formula it
    // feeds, so those count as not parsed.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return defaultValue;
    return value;
}

bool StringExtensions::ToBool(std::string_view input, bool defaultValue) {
    std::string_view text = Core::Trim(input);
    if (text == "0") return false;
    if (text == "1") return true;
    return defaultValue;
}

} // namespace Tolvar::Utils

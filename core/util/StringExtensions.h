#pragma once
// Lenient conversions of text settings.
#include <string_view>

namespace Tolvar::Utils::StringExtensions {

/// The number in `input` (surrounding white space allowed, '.' as the decimal
/// point, an exponent allowed), or defaultValue when it does not parse as a
/// whole or is not a finite number.
float ToFloat(std::string_view input, float defaultValue);

/// "0" gives false and "1" true (after trimming white space); anything else gives defaultValue.
bool ToBool(std::string_view input, bool defaultValue);

} // namespace Tolvar::Utils::StringExtensions

// The values of the configuration file: the integer and real syntax, the
// six-byte real, and a value text into or out of a variable of a kind.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/ShortText.h"
#include "storage/Config.h"

namespace storage {

// The integer syntax of every integer kind: leading spaces, an optional
// sign, then decimal digits or "$" and hexadecimal digits, and nothing
// after. Decimal values outside the signed 32-bit range fail; hexadecimal
// text gives the 32-bit pattern of at most eight significant digits.
bool ParseConfigInteger(std::string_view text, int32_t* value);
// The real syntax: leading spaces, an optional sign, digits with an optional
// decimal point (at least one digit), an optional exponent, nothing after.
// Values beyond the six-byte real's range fail; values too small for it
// give 0.
bool ParseConfigReal(std::string_view text, double* value);

// The six-byte real: exponent byte biased by 129 (0 = the value 0), then a
// 39-bit mantissa with an implicit leading 1, least significant byte first,
// the sign in the top bit of the last byte. Encoding rounds to the nearest
// representable value and fails beyond the largest one.
double Real48ToDouble(const uint8_t bytes[6]);
bool DoubleToReal48(double value, uint8_t bytes[6]);

// Stores a value text into a variable of the kind; false when the variable
// keeps its value (a conversion failed, an empty value, an unknown kind).
bool StoreConfigValue(std::string_view value, void* variable, ConfigValueType type);
// The text written for a variable of the kind.
common::ShortText FormatConfigValue(const void* variable, ConfigValueType type);
// Whether the type word holds one of the defined kinds.
bool ConfigKindDefined(ConfigValueType type);

}  // namespace storage

// The value kinds of the configuration file: how a value text becomes a
// variable when the file is read, and what text a variable gives when the
// file is rewritten. Conversions never write more bytes than the kind's
// width, so a key bound to a one-byte variable cannot overrun it whatever the
// file holds.
#include "storage/ConfigValues.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace storage {
namespace {

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

// Real values carry a 39-bit mantissa after the implicit 1.
constexpr int kMantissaBits = 39;
constexpr int kExponentBias = 129;

}  // namespace

bool ParseConfigInteger(std::string_view text, int32_t* value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return false;

    int64_t magnitude = 0;
    if (text[i] == '$') {
        ++i;
        if (i == text.size()) return false;
        uint64_t pattern = 0;
        for (; i < text.size(); ++i) {
            const int digit = HexDigit(uint8_t(text[i]));
            if (digit < 0) return false;
            pattern = pattern * 16 + uint64_t(digit);
            // Leading zeros are harmless; a ninth significant digit does
            // not fit the 32-bit pattern.
            if (pattern > 0xFFFFFFFFu) return false;
        }
        const auto bits = int32_t(uint32_t(pattern));
        *value = negative ? int32_t(0u - uint32_t(bits)) : bits;
        return true;
    }
    for (; i < text.size(); ++i) {
        if (!IsDigit(uint8_t(text[i]))) return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        // Stop accumulating as soon as the value leaves the signed 32-bit
        // range, so that a value of hundreds of digits cannot overflow.
        if (magnitude > 2147483648LL) return false;
    }
    if (negative) magnitude = -magnitude;
    if (magnitude > 2147483647LL) return false;
    *value = int32_t(magnitude);
    return true;
}

bool ParseConfigReal(std::string_view text, double* value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // The decimal exponent of the first significant digit, so that a
    // number the machine type cannot hold is known to be too large or too
    // small.
    int64_t magnitude = 0;
    bool significant = false;
    size_t digits = 0;
    for (; i < text.size() && IsDigit(uint8_t(text[i])); ++i, ++digits) {
        if (text[i] != '0') significant = true;
        if (significant) ++magnitude;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(uint8_t(text[i])); ++i, ++digits) {
            if (text[i] != '0') significant = true;
            if (!significant) --magnitude;
        }
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            exponent_negative = text[i] == '-';
            ++i;
        }
        int64_t exponent = 0;
        size_t exponent_digits = 0;
        for (; i < text.size() && IsDigit(uint8_t(text[i])); ++i, ++exponent_digits) {
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
        }
        if (exponent_digits == 0) return false;
        magnitude += exponent_negative ? -exponent : exponent;
    }
    if (i != text.size()) return false;
    if (!significant) {
        *value = 0.0;
        return true;
    }
    // from_chars does not take a "+", and it is locale-independent, unlike
    // strtod.
    size_t from = start;
    if (text[from] == '+') ++from;
    double parsed = 0.0;
    const auto result = std::from_chars(text.data() + from, text.data() + text.size(), parsed);
    if (result.ec == std::errc::result_out_of_range) {
        if (magnitude > 0) return false;
        *value = 0.0;
        return true;
    }
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    uint8_t probe[6];
    if (!DoubleToReal48(parsed, probe)) return false;
    *value = parsed;
    return true;
}

double Real48ToDouble(const uint8_t bytes[6]) {
    if (bytes[0] == 0) return 0.0;
    uint64_t mantissa = 0;
    for (int i = 5; i >= 1; --i) mantissa = (mantissa << 8) | bytes[i];
    const bool negative = (mantissa >> kMantissaBits) & 1;
    mantissa &= (uint64_t(1) << kMantissaBits) - 1;
    const double fraction = 1.0 + std::ldexp(double(mantissa), -kMantissaBits);
    const double magnitude = std::ldexp(fraction, int(bytes[0]) - kExponentBias);
    return negative ? -magnitude : magnitude;
}

bool DoubleToReal48(double value, uint8_t bytes[6]) {
    std::memset(bytes, 0, 6);
    if (std::isnan(value) || std::isinf(value)) return false;
    if (value == 0.0) return true;
    const bool negative = value < 0;
    int exponent = 0;
    // frexp gives a fraction in [0.5, 1): value = fraction * 2^exponent, so
    // the implicit-1 form is (2 * fraction) * 2^(exponent - 1).
    const double fraction = std::frexp(std::fabs(value), &exponent);
    auto mantissa = uint64_t(std::nearbyint(std::ldexp(fraction * 2.0 - 1.0, kMantissaBits)));
    if (mantissa >> kMantissaBits) {  // rounding carried into the next power of two
        mantissa = 0;
        ++exponent;
    }
    const int biased = exponent - 1 + kExponentBias;
    if (biased > 255) return false;
    if (biased < 1) return true;  // too small to hold: the value 0
    bytes[0] = uint8_t(biased);
    if (negative) mantissa |= uint64_t(1) << kMantissaBits;
    for (int i = 1; i <= 5; ++i) {
        bytes[i] = uint8_t(mantissa);
        mantissa >>= 8;
    }
    return true;
}

bool ConfigKindDefined(ConfigValueType type) { return (type & kCfgKindMask) <= CfgReal; }

namespace {

// At most the variable's capacity (the type's low byte, 0 meaning 255) of
// the value, as a length byte and the characters.
void StoreText(std::string_view value, uint8_t* bytes, ConfigValueType type) {
    const size_t capacity = (type & 0xFF) == 0 ? 255 : (type & 0xFF);
    const size_t n = value.size() < capacity ? value.size() : capacity;
    bytes[0] = uint8_t(n);
    std::memcpy(bytes + 1, value.data(), n);
}

// The first character decides: 0 F N for false, 1 A T Y for true, in
// either case; anything else is no value.
bool StoreBool(std::string_view value, uint8_t* bytes) {
    if (value.empty()) return false;
    const char first = value[0];
    if (std::string_view("0FNfn").find(first) != std::string_view::npos) {
        bytes[0] = 0;
        return true;
    }
    if (std::string_view("1ATYaty").find(first) != std::string_view::npos) {
        bytes[0] = 1;
        return true;
    }
    return false;
}

// A whole number clamped to min..max, stored as the variable's type.
template <typename T>
bool StoreInteger(std::string_view value, uint8_t* bytes, int32_t min, int32_t max) {
    int32_t number = 0;
    if (!ParseConfigInteger(value, &number)) return false;
    const T n = T(Clamp(number, min, max));
    std::memcpy(bytes, &n, sizeof n);
    return true;
}

}  // namespace

bool StoreConfigValue(std::string_view value, void* variable, ConfigValueType type) {
    auto* bytes = static_cast<uint8_t*>(variable);
    switch (type & kCfgKindMask) {
        case CfgText:
            StoreText(value, bytes, type);
            return true;
        case CfgBool:
            return StoreBool(value, bytes);
        case CfgChar:
            if (value.empty()) return false;
            bytes[0] = uint8_t(value[0]);
            return true;
        case CfgUInt8:
            return StoreInteger<uint8_t>(value, bytes, 0, 255);
        case CfgInt8:
            return StoreInteger<int8_t>(value, bytes, -128, 127);
        case CfgUInt16:
            return StoreInteger<uint16_t>(value, bytes, 0, 65535);
        case CfgInt16:
            return StoreInteger<int16_t>(value, bytes, -32768, 32767);
        case CfgInt32:
            return StoreInteger<int32_t>(value, bytes, -2147483647, 2147483647);
        case CfgReal: {
            double real = 0.0;
            if (!ParseConfigReal(value, &real)) return false;
            return DoubleToReal48(real, bytes);
        }
        default:
            return false;
    }
}

common::ShortText FormatConfigValue(const void* variable, ConfigValueType type) {
    const auto* bytes = static_cast<const uint8_t*>(variable);
    common::ShortText text;
    char digits[64];
    auto integer = [&](int64_t n) {
        const auto result = std::to_chars(digits, digits + sizeof digits, n);
        text.Assign(std::string_view(digits, size_t(result.ptr - digits)));
    };
    switch (type & kCfgKindMask) {
        case CfgText: {
            const size_t capacity = (type & 0xFF) == 0 ? 255 : (type & 0xFF);
            const size_t n = bytes[0] < capacity ? bytes[0] : capacity;
            text.Assign(std::string_view(reinterpret_cast<const char*>(bytes + 1), n));
            break;
        }
        case CfgBool:
            text.Assign(bytes[0] != 0 ? "1" : "0");
            break;
        case CfgChar:
            text.Assign(std::string_view(reinterpret_cast<const char*>(bytes), 1));
            break;
        case CfgUInt8:
            integer(bytes[0]);
            break;
        case CfgInt8:
            integer(int8_t(bytes[0]));
            break;
        case CfgUInt16: {
            uint16_t n;
            std::memcpy(&n, bytes, 2);
            integer(n);
            break;
        }
        case CfgInt16: {
            int16_t n;
            std::memcpy(&n, bytes, 2);
            integer(n);
            break;
        }
        case CfgInt32: {
            int32_t n;
            std::memcpy(&n, bytes, 4);
            integer(n);
            break;
        }
        case CfgReal: {
            // The largest six-byte real has 39 integer digits, so the fixed
            // form always fits the buffer and the line.
            const auto result = std::to_chars(digits, digits + sizeof digits, Real48ToDouble(bytes),
                                              std::chars_format::fixed, 4);
            text.Assign(std::string_view(digits, size_t(result.ptr - digits)));
            break;
        }
        default:
            break;
    }
    return text;
}

}  // namespace storage

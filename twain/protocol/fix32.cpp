/*
 * Converts between double and 16.16 fixed point through one signed 32-bit integer, and copies the
 * structure to and from a word byte for byte.
 */
#include "twain/protocol/fix32.h"

#include <algorithm>
#include <cstring>

namespace vandrel::twain {

TW_FIX32 FloatToFix32(double value) {
    // Beyond what 16.16 can hold the nearest end is taken, never an
    // undefined conversion.
    const double scaled = std::clamp(value * 65536.0 + 0.5, -2147483648.0, 2147483647.0);
    const auto fixed = static_cast<TW_INT32>(scaled);
    TW_FIX32 out;
    // Whole is rounded down and Frac adds back up: -1.5 gives Whole -2 and Frac 32769.
    out.Whole = static_cast<TW_INT16>(fixed >> 16);
    out.Frac = static_cast<TW_UINT16>(fixed & 0xFFFF);
    return out;
}

double Fix32ToDouble(TW_FIX32 value) {
    return value.Whole + value.Frac / 65536.0;
}

TW_UINT32 Fix32Word(TW_FIX32 value) {
    TW_UINT32 word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

TW_FIX32 WordFix32(TW_UINT32 word) {
    TW_FIX32 value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

}  // namespace vandrel::twain

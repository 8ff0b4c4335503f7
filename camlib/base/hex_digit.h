#pragma once
// The value of one hexadecimal digit of narrow or wide text.

namespace vandrel {

// 0 to 15, or -1 for a character that is no hexadecimal digit.
template <class Char>
constexpr int HexDigitValue(Char c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

}  // namespace vandrel

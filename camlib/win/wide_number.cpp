/*
 * Parses a floating-point number from wide text in two stages. The scanners copy the longest valid
 * number into an ASCII string with "." as separator, and std::from_chars, which ignores locales,
 * converts it. The sign, "inf", "nan" and the hex prefix are handled apart and do not enter that
 * string. While copying, the scanners also track the number's rough size, needed when from_chars
 * reports a value out of range.
 */
#include "win/wide_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vandrel::win {
namespace {

bool IsSpace(WCHAR c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(WCHAR c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(WCHAR c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
WCHAR Lower(WCHAR c) {
    return c >= 'A' && c <= 'Z' ? static_cast<WCHAR>(c + 32) : c;
}
// Inside "nan(...)": digits, letters and '_'.
bool IsNanChar(WCHAR c) {
    return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'z') || c == '_';
}

// True when `text` at `i` spells `word` (lower case) in any case.
bool Spells(WideView text, size_t i, const char* word) {
    for (size_t k = 0; word[k]; ++k)
        if (i + k >= text.size() || Lower(text[i + k]) != word[k]) return false;
    return true;
}

// The mantissa and exponent in ASCII, as from_chars reads them.
struct Scanned {
    std::string ascii;
};

// Digits (and at most one separator) from `i`; false when none.
bool ScanDigits(WideView text, size_t& i, bool hex, WCHAR separator, Scanned& s, long& leading) {
    bool any = false, point = false, nonZero = false;
    while (i < text.size()) {
        const WCHAR c = text[i];
        if (hex ? IsHexDigit(c) : IsDigit(c)) {
            any = true;
            nonZero = nonZero || c != '0';
            // Places the first non-zero digit relative to the point: "123.4" ends with 3, "0.001"
            // with -2.
            if (!point && nonZero) ++leading;
            if (point && !nonZero) --leading;
            s.ascii.push_back(static_cast<char>(c));
        } else if (c == separator && !point) {
            point = true;
            s.ascii.push_back('.');
        } else {
            break;
        }
        ++i;
    }
    return any;
}

// An exponent of `marker` from `i`, taken only when digits follow.
void ScanExponent(WideView text, size_t& i, char marker, Scanned& s, long& exponent) {
    if (i >= text.size() || Lower(text[i]) != marker) return;
    // Works on a copy of the position, so a marker without digits is left untaken: "5e+" has
    // length 1.
    size_t j = i + 1;
    bool negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negative = text[j++] == '-';
    if (j >= text.size() || !IsDigit(text[j])) return;
    s.ascii.push_back(marker);
    if (negative) s.ascii.push_back('-');
    long value = 0;
    for (; j < text.size() && IsDigit(text[j]); ++j) {
        s.ascii.push_back(static_cast<char>(text[j]));
        // Stops growing past a million so that a long exponent can't overflow; from_chars still
        // gets each digit, and this value serves only to tell overflow from underflow.
        if (value < 1000000) value = value * 10 + (text[j] - '0');
    }
    exponent = negative ? -value : value;
    i = j;
}

ParsedDouble Special(size_t length, double value) {
    ParsedDouble r;
    r.value = value;
    r.length = length;
    return r;
}

}  // namespace

ParsedDouble ParseDouble(WideView text, const NumberLocale& locale) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const double sign = negative ? -1.0 : 1.0;

    // The longer word needs all its letters: "infinit" counts as "inf", length 3.
    if (Spells(text, i, "inf"))
        return Special(i + (Spells(text, i, "infinity") ? 8 : 3),
                       sign * std::numeric_limits<double>::infinity());
    if (Spells(text, i, "nan")) {
        size_t end = i + 3;
        if (end < text.size() && text[end] == '(') {
            size_t j = end + 1;
            while (j < text.size() && IsNanChar(text[j])) ++j;
            // Without the closing parenthesis only the word counts: "nan(1" has length 3.
            if (j < text.size() && text[j] == ')') end = j + 1;
        }
        // copysign, since multiplying a NaN by -1 need not set its sign.
        return Special(end, std::copysign(std::numeric_limits<double>::quiet_NaN(), sign));
    }

    const bool hex = i + 1 < text.size() && text[i] == '0' && Lower(text[i + 1]) == 'x';
    Scanned s;
    long leading = 0, exponent = 0;
    // The "0x" is skipped because from_chars takes hex digits without a prefix.
    size_t j = hex ? i + 2 : i;
    if (!ScanDigits(text, j, hex, locale.decimalSeparator, s, leading)) {
        // "0x" without hex digits is the number 0 followed by "x".
        if (hex) return Special(i + 1, sign * 0.0);
        // Length 0 even when white space or a sign was passed.
        return {};
    }
    ScanExponent(text, j, hex ? 'p' : 'e', s, exponent);

    ParsedDouble r;
    r.length = j;
    double value = 0;
    const auto format = hex ? std::chars_format::hex : std::chars_format::general;
    const auto result =
        std::from_chars(s.ascii.data(), s.ascii.data() + s.ascii.size(), value, format);
    if (result.ec == std::errc::result_out_of_range) {
        r.outOfRange = true;
        // Leading digits and exponent tell overflow from underflow.
        const long magnitude = hex ? 4 * leading + exponent : leading + exponent;
        // from_chars leaves `value` untouched when out of range, so it is set here. "1e400" gives
        // 1 + 400 = 401, an overflow; "1e-400" gives -399, hence 0. A hex digit counts four, as
        // its exponent is binary.
        value = magnitude > 0 ? HUGE_VAL : 0.0;
    }
    // Applied last, so "-0" yields negative zero and a negative overflow -HUGE_VAL.
    r.value = sign * value;
    return r;
}

}  // namespace vandrel::win

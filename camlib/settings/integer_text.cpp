/*
 * Turns decimal text into a 64-bit integer within limits the caller gives, or into an empty
 * optional when the text is not a number or does not fit. Both parsers split the text into sign
 * and digits, build the magnitude under a limit, and apply the sign last. No state is kept between
 * calls.
 */
#include "settings/integer_text.h"

#include <limits>

namespace vandrel {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Splits "  -123  " into the sign and the digits; false when anything else is there.
bool SplitNumber(std::string_view text, bool& negative, std::string_view& digits) {
    size_t begin = 0;
    while (begin < text.size() && IsSpace(text[begin])) ++begin;
    size_t end = text.size();
    while (end > begin && IsSpace(text[end - 1])) --end;
    negative = false;
    if (begin < end && (text[begin] == '-' || text[begin] == '+')) {
        negative = text[begin] == '-';
        ++begin;
    }
    // Empty text, white space alone and a lone sign end here; a second sign fails in the digit
    // check below.
    if (begin == end) return false;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    digits = text.substr(begin, end - begin);
    return true;
}

// The magnitude of the digits when it does not exceed `max`.
std::optional<uint64_t> Magnitude(std::string_view digits, uint64_t max) {
    uint64_t value = 0;
    for (char c : digits) {
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, so `value` cannot overflow even with the 64-bit maximum. With
        // `max` 255 and 25 read so far, a 5 gives 250 / 10 = 25 and passes, a 6 gives 24 and
        // fails. `max` must be at least 9, or the subtraction can wrap.
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

// With `wrapNegative`, `max` must be of the form 2^n - 1, because it also serves as the bit mask:
// "-1" with 65535 gives 65535. Without it, "-0" is the one negative text accepted.
std::optional<uint64_t> ParseUnsignedText(std::string_view text, uint64_t max, bool wrapNegative) {
    bool negative = false;
    std::string_view digits;
    if (!SplitNumber(text, negative, digits)) return std::nullopt;
    const auto magnitude = Magnitude(digits, max);
    if (!magnitude) return std::nullopt;
    if (!negative) return magnitude;
    if (!wrapNegative) return *magnitude == 0 ? std::optional<uint64_t>(0) : std::nullopt;
    // Two's complement within the width that `max` describes.
    return (0 - *magnitude) & max;
}

std::optional<int64_t> ParseSignedText(std::string_view text, int64_t min, int64_t max) {
    bool negative = false;
    std::string_view digits;
    if (!SplitNumber(text, negative, digits)) return std::nullopt;
    // Negating the lowest int64_t would overflow, so 1 is added before negating and again once
    // unsigned: -128 gives 127 + 1 = 128.
    const uint64_t limit =
        negative ? static_cast<uint64_t>(-(min + 1)) + 1 : static_cast<uint64_t>(max);
    const auto magnitude = Magnitude(digits, limit);
    if (!magnitude) return std::nullopt;
    if (!negative) return static_cast<int64_t>(*magnitude);
    if (*magnitude == 0) return 0;
    // The same detour backwards: 128 gives -127 - 1 = -128. Zero has returned already, since
    // `*magnitude - 1` would wrap.
    return -static_cast<int64_t>(*magnitude - 1) - 1;
}

}  // namespace vandrel

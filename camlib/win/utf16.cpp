/*
 * Converts between UTF-8 and UTF-16 one code point at a time: each direction decodes a code point
 * from its input, then appends it in the other encoding. Input that does not decode becomes U+FFFD
 * and the scan goes on, so neither conversion fails.
 */
#include "win/utf16.h"

namespace vandrel::win {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(WideString& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<WCHAR>(c));
        return;
    }
    // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200,
    // give 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<WCHAR>(0xD800 + (c >> 10)));
    out.push_back(static_cast<WCHAR>(0xDC00 + (c & 0x3FF)));
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The code point starting at text[i] and its length; overlong forms,
// surrogates and values above U+10FFFF are invalid (length 1, U+FFFD).
char32_t DecodeUtf8(std::string_view text, size_t i, size_t* length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    *length = 1;
    if (lead < 0x80) return lead;
    size_t extra;
    char32_t c;
    // The lowest value that needs this length; C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    char32_t smallest;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, smallest = 0x10000;
    } else {
        return kReplacement;
    }
    // i + extra is the index of the sequence's last byte, so a cut sequence is refused before any
    // read past the end.
    if (i + extra >= text.size()) return kReplacement;
    for (size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        // The length is still 1 here, so decoding resumes at the very next byte: E2 41 42 gives
        // U+FFFD, "A", "B".
        if ((next & 0xC0) != 0x80) return kReplacement;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    *length = extra + 1;
    return c;
}

}  // namespace

WideString WidenUtf8(std::string_view text) {
    WideString out;
    // Enough for the whole result: one to three bytes give one unit, four give two.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length;
        AppendUtf16(out, DecodeUtf8(text, i, &length));
        i += length;
    }
    return out;
}

std::string NarrowUtf8(WideView text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // The reverse of AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // Only this unit is consumed, so a unit after a lone high surrogate is still converted on
        // its own.
        AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    return out;
}

size_t WideLength(const WCHAR* text) {
    if (!text) return 0;
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace vandrel::win

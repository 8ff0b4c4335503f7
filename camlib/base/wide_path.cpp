/*
 * Turns UTF-16 paths into UTF-8 by joining surrogate pairs into code points and encoding each in
 * one to four bytes. Opening a file uses that text only where the system has no wide open call.
 */
#include "base/wide_path.h"

namespace vandrel {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte tells the length and each further byte carries six bits: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHigh(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::string WidePathUtf8(const WidePathChar* path) {
    std::string out;
    if (!path) return out;
    for (const WidePathChar* p = path; *p; ++p) {
        const auto unit = static_cast<char32_t>(static_cast<uint16_t>(*p));
        // Reading p[1] stays inside the text: after the last unit it is the terminator, which is
        // not a low surrogate.
        if (IsHigh(unit) && IsLow(static_cast<uint16_t>(p[1]))) {
            const auto low = static_cast<char32_t>(static_cast<uint16_t>(*++p));
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else {
            // A lone surrogate has no valid UTF-8 form.
            AppendUtf8(out, IsHigh(unit) || IsLow(unit) ? kReplacement : unit);
        }
    }
    return out;
}

std::FILE* OpenWidePath(const WidePathChar* path, const char* mode) {
    if (!path || !mode) return nullptr;
#if defined(_WIN32)
    std::wstring wideMode;
    // Widening char by char is enough because mode strings are plain ASCII.
    for (const char* m = mode; *m; ++m) wideMode += static_cast<wchar_t>(*m);
    return _wfopen(path, wideMode.c_str());
#else
    return std::fopen(WidePathUtf8(path).c_str(), mode);
#endif
}

}  // namespace vandrel

/*
 * Formats printf-style text into UTF-8 or UTF-16 with one shared set of templates. FormatWith
 * copies plain units and lets ParseSpec read what follows a "%". Numbers are printed by snprintf
 * from a rebuilt narrow specification, while strings and characters are converted to the output's
 * encoding, cut and padded here. The helpers draw from one argument list passed by reference, so a
 * conversion that took the wrong type or skipped its argument would misread those after it.
 */
#include "win/text_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "win/utf16.h"

namespace vandrel::win {
namespace {

// A width or precision of -1 means none was given, which differs from 0: "%.0f" prints no
// decimals, "%f" prints six.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length;  // hh, h, l, ll, j, z, t, L
    char conversion = 0;
};

template <typename Char>
bool IsDigit(Char c) {
    return c >= '0' && c <= '9';
}

template <typename Char>
int ReadNumber(const Char*& p) {
    int n = 0;
    while (IsDigit(*p)) {
        // Digits past the limit are skipped but still consumed, so the result stays at or below
        // 999999 and cannot overflow: "1234567" gives 123456.
        if (n < 100000) n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}

// Parses the conversion after '%'; `p` ends past it. Stars take their values
// from the arguments, as printf does.
template <typename Char>
Spec ParseSpec(const Char*& p, va_list& args) {
    Spec s;
    // A leading 0 is a flag and not part of the width: "%08x" gives the flag "0" and width 8.
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0')
        s.flags.push_back(static_cast<char>(*p++));
    if (*p == '*') {
        ++p;
        s.width = va_arg(args, int);
        // As in printf, a negative width argument means left alignment: -10 becomes the flag "-"
        // with width 10.
        if (s.width < 0) s.flags.push_back('-'), s.width = -s.width;
    } else if (IsDigit(*p)) {
        s.width = ReadNumber(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            ++p;
            // A negative argument is kept, and later code treats it as no precision.
            s.precision = va_arg(args, int);
        } else {
            // A bare "." has no digits to read and gives precision 0.
            s.precision = ReadNumber(p);
        }
    }
    while (*p == 'h' || *p == 'l' || *p == 'j' || *p == 'z' || *p == 't' || *p == 'L')
        s.length.push_back(static_cast<char>(*p++));
    // At the end of the format p stays on the terminator, and conversion 0 tells FormatWith to
    // stop.
    s.conversion = *p ? static_cast<char>(*p++) : 0;
    return s;
}

// Stars are already resolved to numbers, so "%-*d" with the argument 6 becomes "%-6d" and snprintf
// needs nothing but the value.
std::string NumericSpec(const Spec& s) {
    std::string out = "%" + s.flags;
    if (s.width >= 0) out += std::to_string(s.width);
    if (s.precision >= 0) out += "." + std::to_string(s.precision);
    return out + s.length + s.conversion;
}

template <typename T>
std::string Print(const Spec& s, T value) {
    const std::string spec = NumericSpec(s);
    char small[128];
    // snprintf returns the full length without the NUL, even when the text was cut. Up to 127
    // characters fit here; "%200d" gives 200 and is printed again into 201 bytes, whose last one
    // is then dropped.
    const int n = snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    snprintf(big.data(), big.size(), spec.c_str(), value);
    big.resize(static_cast<size_t>(n));
    return big;
}

// Integer conversions with the argument type the length names.
std::string PrintInteger(const Spec& s, va_list& args) {
    // Types shorter than int arrive as int, and snprintf narrows them because the length stays in
    // the specification: "%hhu" with 300 prints 44. A long has 32 bits on Windows, so 64-bit
    // values need "ll" or "j" there.
    const bool isSigned = s.conversion == 'd' || s.conversion == 'i';
    const std::string& l = s.length;
    if (l == "ll")
        return isSigned ? Print(s, va_arg(args, long long))
                        : Print(s, va_arg(args, unsigned long long));
    if (l == "l")
        return isSigned ? Print(s, va_arg(args, long)) : Print(s, va_arg(args, unsigned long));
    if (l == "j")
        return isSigned ? Print(s, va_arg(args, intmax_t)) : Print(s, va_arg(args, uintmax_t));
    if (l == "z")
        return isSigned ? Print(s, va_arg(args, ptrdiff_t)) : Print(s, va_arg(args, size_t));
    if (l == "t")
        return isSigned ? Print(s, va_arg(args, ptrdiff_t)) : Print(s, va_arg(args, size_t));
    // hh, h and none: the argument arrives promoted to int.
    return isSigned ? Print(s, va_arg(args, int)) : Print(s, va_arg(args, unsigned int));
}

// The output side: narrow output holds UTF-8, wide output UTF-16.
template <typename Out>
std::basic_string<Out> FromNarrow(std::string_view text);
template <>
std::string FromNarrow<char>(std::string_view text) {
    return std::string(text);
}
template <>
WideString FromNarrow<WCHAR>(std::string_view text) {
    return WidenUtf8(text);
}
template <typename Out>
std::basic_string<Out> FromWide(WideView text);
template <>
std::string FromWide<char>(WideView text) {
    return NarrowUtf8(text);
}
template <>
WideString FromWide<WCHAR>(WideView text) {
    return WideString(text);
}

// Units of one character starting at text[i].
size_t CharUnits(const std::string& text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length: 0xE2 starts a 3-byte character. A stray continuation byte
    // counts as 1, so the caller's walk still moves forward.
    size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    while (n > 1 && i + n > text.size()) --n;
    return n;
}
size_t CharUnits(const WideString& text, size_t i) {
    const auto unit = static_cast<char16_t>(text[i]);
    return unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() ? 2 : 1;
}

template <typename Out>
void CutToPrecision(std::basic_string<Out>& text, int precision) {
    // Walks whole characters up to the limit. "a" followed by a 3-byte character, with precision
    // 3, keeps just "a", because the second character would end at 4.
    if (precision < 0 || text.size() <= static_cast<size_t>(precision)) return;
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + CharUnits(text, end);
        if (next > static_cast<size_t>(precision)) break;
        end = next;
    }
    text.resize(end);
}

template <typename Out>
void AppendPadded(std::basic_string<Out>& out, std::basic_string<Out> text, const Spec& s) {
    // The cut comes before the padding: "%5.2s" with "abcd" gives three spaces and "ab". Text is
    // padded with spaces even under the "0" flag.
    CutToPrecision(text, s.precision);
    const size_t width = s.width > 0 ? static_cast<size_t>(s.width) : 0;
    const size_t pad = width > text.size() ? width - text.size() : 0;
    const bool left = s.flags.find('-') != std::string::npos;
    if (!left) out.append(pad, static_cast<Out>(' '));
    out += text;
    if (left) out.append(pad, static_cast<Out>(' '));
}

template <typename Out>
std::basic_string<Out> TextArgument(const Spec& s, va_list& args) {
    // "%hs" has the length "h" and so takes the narrow branch, like "%s".
    const bool wide = s.length == "l";
    if (s.conversion == 's') {
        if (wide) {
            const WCHAR* text = va_arg(args, const WCHAR*);
            return text ? FromWide<Out>(WideView(text)) : FromNarrow<Out>("(null)");
        }
        const char* text = va_arg(args, const char*);
        return FromNarrow<Out>(text ? text : "(null)");
    }
    // %c and %lc: both arrive promoted to int.
    const int c = va_arg(args, int);
    if (wide) {
        const WCHAR unit = static_cast<WCHAR>(c);
        return FromWide<Out>(WideView(&unit, 1));
    }
    const char byte = static_cast<char>(c);
    return FromNarrow<Out>(std::string_view(&byte, 1));
}

template <typename Out>
std::basic_string<Out> FormatWith(const Out* format, va_list args) {
    std::basic_string<Out> out;
    if (!format) return out;
    va_list ap;
    // The copy leaves the caller's list where it was. It is also needed to pass the list by
    // reference: where va_list is an array type, the parameter has become a pointer, while this
    // local keeps the real type.
    va_copy(ap, args);
    for (const Out* p = format; *p;) {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        ++p;
        if (*p == '%') {
            out.push_back(*p++);
            continue;
        }
        const Spec s = ParseSpec(p, ap);
        switch (s.conversion) {
            case 'd':
            case 'i':
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                // Printed integers are ASCII, so widening keeps the unit count and the width
                // snprintf applied still holds.
                out += FromNarrow<Out>(PrintInteger(s, ap));
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                out += FromNarrow<Out>(s.length == "L" ? Print(s, va_arg(ap, long double))
                                                       : Print(s, va_arg(ap, double)));
                break;
            case 'p':
                out += FromNarrow<Out>(Print(s, va_arg(ap, void*)));
                break;
            case 's':
            case 'c':
                AppendPadded(out, TextArgument<Out>(s, ap), s);
                break;
            // The pointer is taken from the list although nothing is written, so that later
            // conversions get their own arguments.
            case 'n':
                (void)va_arg(ap, void*);
                break;
            // The format ended inside a conversion: "ab%5" returns "ab".
            case 0:
                va_end(ap);
                return out;
            default:
                // An unknown conversion is echoed without its flags, width or length, so "%5y"
                // gives "%y". It takes no value argument.
                out.push_back('%');
                out.push_back(static_cast<Out>(s.conversion));
                break;
        }
    }
    va_end(ap);
    return out;
}

}  // namespace

std::string FormatTextV(const char* format, va_list args) {
    return FormatWith<char>(format, args);
}

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FormatTextV(format, args);
    va_end(args);
    return out;
}

WideString FormatWideV(const WCHAR* format, va_list args) {
    return FormatWith<WCHAR>(format, args);
}

// The wide format does not change the argument types: "%s" still expects narrow UTF-8 text, and
// WCHAR text needs "%ls".
WideString FormatWide(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    WideString out = FormatWideV(format, args);
    va_end(args);
    return out;
}

}  // namespace vandrel::win

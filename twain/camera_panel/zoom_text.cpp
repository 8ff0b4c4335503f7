/*
 * Converts between a zoom fraction and the text of the zoom box. DisplayZoom looks for a matching
 * list entry before it formats a percentage. ParseTypedZoom trims the text, finds where the number
 * ends, checks the rest and only then converts the number.
 */
#include "twain/camera_panel/zoom_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace vandrel::twain {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

// The number's end, by the form the box accepts, independent of the locale.
size_t NumberEnd(const std::string& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    // A lone sign or point is no number; 0 tells the caller so.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const size_t start = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        // The exponent counts only when it has digits. For "5e" the end stays at 1, and the
        // leftover "e" is then rejected by the check of the rest.
        if (j > start) i = j;
    }
    return i;
}

bool OnlyBlanksAndOnePercent(const std::string& rest) {
    bool percent = false;
    for (char c : rest) {
        if (IsBlank(c)) continue;
        if (c != '%' || percent) return false;
        percent = true;
    }
    return true;
}

}  // namespace

ZoomDisplay DisplayZoom(Zoom zoom) {
    ZoomDisplay display;
    // Cross-multiplying avoids rounding: 1/2 matches 50 because 1 * 100 equals 2 * 50. The 64-bit
    // products cannot overflow from int operands.
    for (size_t i = 0; i < kZoomSteps.size(); ++i)
        if (int64_t{zoom.numerator} * 100 == int64_t{zoom.denominator} * kZoomSteps[i])
            display.entry = static_cast<int>(i);
    if (display.entry || zoom.denominator == 0) return display;
    char text[32];
    const int64_t scaled = int64_t{zoom.numerator} * 100;
    // 1/3 leaves a remainder and shows "33.3%"; 7/25 divides evenly and gives 28 without a
    // decimal.
    if (scaled % zoom.denominator != 0)
        std::snprintf(text, sizeof text, "%.1f%%", scaled * 1.0 / zoom.denominator);
    else
        std::snprintf(text, sizeof text, "%lld%%",
                      static_cast<long long>(scaled / zoom.denominator));
    display.text = text;
    return display;
}

std::optional<Zoom> ParseTypedZoom(const std::string& typed) {
    const std::string text = Trimmed(typed);
    const size_t end = NumberEnd(text);
    if (end == 0 || !OnlyBlanksAndOnePercent(text.substr(end))) return std::nullopt;
    std::istringstream in(text.substr(0, end));
    // The classic locale reads "." as the decimal point, as NumberEnd does.
    in.imbue(std::locale::classic());
    double number = 0;
    if (!(in >> number) || !std::isfinite(number)) return std::nullopt;
    // The zoom keeps one decimal of the percentage: 33.33 becomes 333, that is 333/1000, which
    // DisplayZoom shows as "33.3%". The upper bound below keeps the cast to int in range.
    const double tenths = std::round(number * 10);
    // Not above 0: no zoom to set; the box keeps showing the zoom there is.
    if (tenths <= 0 || tenths > 2147483647.0) return std::nullopt;
    return Zoom{static_cast<int>(tenths), 1000};
}

}  // namespace vandrel::twain

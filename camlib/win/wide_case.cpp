#include "win/wide_case.h"

#include <algorithm>

namespace vandrel::win {
namespace {

// A range whose capitals sit at a fixed distance below their small letters.
struct ShiftedRange {
    char16_t first, last;
    int16_t shift;
};
constexpr ShiftedRange kShifted[] = {
    {0x0041, 0x005A, 0x20},                          // A-Z
    {0x00C0, 0x00D6, 0x20}, {0x00D8, 0x00DE, 0x20},  // Latin-1, without the multiplication sign
    {0x0388, 0x038A, 0x25}, {0x038E, 0x038F, 0x3F},  // Greek with tonos
    {0x0391, 0x03A1, 0x20}, {0x03A3, 0x03AB, 0x20},  // Greek
    {0x0400, 0x040F, 0x50}, {0x0410, 0x042F, 0x20},  // Cyrillic
    {0xFF21, 0xFF3A, 0x20},                          // full-width A-Z
};

// A range where each capital is directly followed by its small letter; `odd`
// when the capitals sit at odd code points.
struct PairedRange {
    char16_t first, last;
    bool odd;
};
constexpr PairedRange kPaired[] = {
    {0x0100, 0x012F, false}, {0x0132, 0x0137, false}, {0x0139, 0x0148, true},
    {0x014A, 0x0177, false}, {0x0179, 0x017E, true},  {0x0460, 0x0481, false},
    {0x048A, 0x04BF, false}, {0x04C1, 0x04CE, true},  {0x04D0, 0x052F, false},
};

// Single capitals with their small letters.
constexpr char16_t kSingles[][2] = {
    {0x0178, 0x00FF},
    {0x0386, 0x03AC},
    {0x038C, 0x03CC},
    {0x04C0, 0x04CF},
};

}  // namespace

WCHAR FoldCase(WCHAR c) {
    const auto u = static_cast<char16_t>(c);
    for (const ShiftedRange& r : kShifted)
        if (u >= r.first && u <= r.last) return static_cast<WCHAR>(u + r.shift);
    for (const PairedRange& r : kPaired)
        if (u >= r.first && u <= r.last && ((u & 1) != 0) == r.odd)
            return static_cast<WCHAR>(u + 1);
    for (const auto& pair : kSingles)
        if (u == pair[0]) return static_cast<WCHAR>(pair[1]);
    return c;
}

int CompareNoCase(WideView a, WideView b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<char16_t>(FoldCase(a[i]));
        const auto y = static_cast<char16_t>(FoldCase(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace vandrel::win

#pragma once
// The f-numbers of a lens: aperture codes in eighths of a stop (code 8 is
// f/1.0) and the stretch of the f-number table between the lens's minimum
// and maximum aperture.
#include <cstdint>
#include <vector>

namespace vandrel::lens {

constexpr int kFNumberEntries = 30;

// f-number of an aperture code: sqrt(2^(code/8 - 1)).
double FNumberOf(uint8_t code);

struct ApertureList {
    std::vector<uint8_t> codes;  // first = the minimum code, last = the maximum
    int32_t first = 0;           // index of the first entry in the f-number table
    const char* const* texts = nullptr;
    int32_t Count() const { return static_cast<int32_t>(codes.size()); }
    // Index of the entry equal to `code`, or -1.
    int IndexOf(uint8_t code) const;
};

// The list between `minimum` and `maximum` (a minimum above the maximum gives
// a list of the one entry at the minimum).
ApertureList BuildApertures(uint8_t minimum, uint8_t maximum);

}  // namespace vandrel::lens

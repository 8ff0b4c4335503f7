#pragma once
// The pixel formats a camera model announces in its 64-bit flag word, and
// the choice they leave on the miscellaneous settings page: shared by the
// capture filter and the data source, which offer the same page variants.
#include <array>
#include <cstdint>
#include <optional>

namespace vandrel {
class ICam;
}

namespace vandrel::dshow {

struct FormatFlag {
    uint64_t bit;
    uint8_t code;  // the library's pixel-format number
};

// In the order the rows are scanned.
const std::array<FormatFlag, 14>& FormatFlagTable();

// Raw codes: 0 to 4 and 12 to 18; HDR codes: 14 to 18.
bool IsRawFormatCode(int32_t code);
bool IsHdrFormatCode(int32_t code);

// How many rows of the table have their bit set in `flags`.
uint8_t CountFormatFlags(uint64_t flags);
// Every flagged row has a raw code (true when none is flagged).
bool FlaggedFormatsAreRaw(uint64_t flags);

// The variant of the miscellaneous page for an open camera: 0 no choice, 1 a
// bit-depth choice, 2 or 3 a pixel-format choice (callers treat 2 and 3
// alike).
int MiscPageKind(ICam& camera);
// The same rule on the flag word and the device's own format table (its
// length, and its first code when it has one).
int MiscPageKindOf(uint64_t flags, int32_t deviceFormats, int32_t firstDeviceFormat);

// The deepest raw format the flags announce, as the pages' deep choice
// takes it: RAW16, RAW14, RAW12 (`secondTwelveBitFlag`: bit 33 also counts),
// RAW12PACK, RAW11, RAW10, the first flagged; none when none is.
struct DeepRawFormat {
    int32_t code;   // the library's pixel-format number
    unsigned bits;  // bits per sample, for the choice's label
    bool packed;    // 12-bit packed
};
std::optional<DeepRawFormat> DeepestRawFormat(uint64_t flags, bool secondTwelveBitFlag);

}  // namespace vandrel::dshow

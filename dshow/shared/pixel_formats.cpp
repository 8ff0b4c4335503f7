/*
 * Answers two questions about a camera from its 64-bit flag word: which choice the miscellaneous
 * page offers, and which raw format is the deepest. MiscPageKind reads the flags and the device's
 * own format table from an open camera and hands them to MiscPageKindOf, which decides by counting
 * the flagged rows of one constant table and testing their codes. DeepestRawFormat scans a list of
 * its own, because there the order is the ranking.
 */
#include "dshow/shared/pixel_formats.h"

#include "api/camera/camera_interfaces.h"

namespace vandrel::dshow {
namespace {

constexpr uint64_t kBitDepthChoice = 0x200000000ull;
constexpr uint64_t kNoFormatChoice = 0x100000000ull;
constexpr uint64_t kRaw8 = 0x80000000ull;

constexpr std::array<FormatFlag, 14> kTable{{
    {0x80000000ull, 0},         // RAW8
    {0x1000ull, 1},             // RAW10
    {0x80000000000000ull, 13},  // RAW11
    {0x2000ull, 2},             // RAW12
    {0x20000000000000ull, 12},  // RAW12PACK
    {0x4000ull, 3},             // RAW14
    {0x8000ull, 4},             // RAW16
    {0x8000000ull, 5},          // YUV411
    {0x10000000ull, 6},         // VUYY
    {0x20000000ull, 7},         // YUV444
    {0x40000000ull, 8},         // RGB888
    {0x100000000ull, 9},        // GMCY8
    {0x200000000ull, 10},       // GMCY12
    {0x400000000ull, 11},       // UYVY
}};

}  // namespace

const std::array<FormatFlag, 14>& FormatFlagTable() {
    return kTable;
}

bool IsRawFormatCode(int32_t code) {
    return (code >= 0 && code <= 4) || (code >= 12 && code <= 18);
}

// No row of kTable has one of these codes, so an HDR code can only come from the device's own
// table.
bool IsHdrFormatCode(int32_t code) {
    return code >= 14 && code <= 18;
}

uint8_t CountFormatFlags(uint64_t flags) {
    uint8_t count = 0;
    for (const FormatFlag& row : kTable)
        if (flags & row.bit) ++count;
    return count;
}

bool FlaggedFormatsAreRaw(uint64_t flags) {
    for (const FormatFlag& row : kTable)
        if ((flags & row.bit) && !IsRawFormatCode(row.code)) return false;
    return true;
}

int MiscPageKindOf(uint64_t flags, int32_t deviceFormats, int32_t firstDeviceFormat) {
    // These two bits settle the answer before any counting, and this one wins when both are set.
    if (flags & kBitDepthChoice) return 1;
    if (flags & kNoFormatChoice) return 0;
    if (deviceFormats > 1) return 3;
    const uint8_t flagged = CountFormatFlags(flags);
    if (deviceFormats == 1) {
        // Example: flags 0x80008000 (RAW8 and RAW16) with the single device code 14 give two
        // flagged rows, both raw, hence 2.
        const bool hdrPair = IsHdrFormatCode(firstDeviceFormat) && (flags & kRaw8) && flagged == 2;
        return hdrPair && FlaggedFormatsAreRaw(flags) ? 2 : 3;
    }
    if (flagged <= 1) return 0;
    if (flagged == 2) return FlaggedFormatsAreRaw(flags) ? 1 : 3;
    return 3;
}

int MiscPageKind(ICam& camera) {
    const OrvixcamModelInfo* model = camera.query_Model();
    const uint64_t flags = model ? model->flag : 0;
    // The device's table: index -1 asks its length.
    int32_t count = 0;
    // A failed query counts as an empty table, which leaves the decision to the flags.
    if (camera.get_DeviceTableByte(-1, &count) < 0) count = 0;
    int32_t first = 0;
    if (count == 1 && camera.get_DeviceTableByte(0, &first) < 0) first = 0;
    return MiscPageKindOf(flags, count, first);
}

std::optional<DeepRawFormat> DeepestRawFormat(uint64_t flags, bool secondTwelveBitFlag) {
    constexpr uint64_t kSecondTwelveBit = 1ull << 33;
    struct Row {
        uint64_t bit;
        DeepRawFormat format;
    };
    static constexpr Row kDeepestFirst[] = {
        {1ull << 15, {4, 16, false}}, {1ull << 14, {3, 14, false}},  {1ull << 13, {2, 12, false}},
        {1ull << 53, {12, 12, true}}, {1ull << 55, {13, 11, false}}, {1ull << 12, {1, 10, false}},
    };
    // Bit 33 is folded into bit 13 in the local copy, so it ranks as RAW12, below RAW16 and RAW14.
    if (secondTwelveBitFlag && (flags & kSecondTwelveBit)) flags |= 1ull << 13;
    for (const Row& row : kDeepestFirst)
        if (flags & row.bit) return row.format;
    return std::nullopt;
}

}  // namespace vandrel::dshow

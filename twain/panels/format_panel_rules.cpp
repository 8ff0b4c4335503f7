/*
 * Turns format flags and format codes into label texts, list entries and radio ids, working on
 * plain values rather than on a camera. The "%u Bits" wording is translated before the number goes
 * in, so a translation acts as a format string and has to keep its single %u. Names are looked up
 * by format code, and the rows of the flag table carry codes into that same numbering, so the two
 * tables have to agree.
 */
#include "twain/panels/format_panel_rules.h"

#include <cstdio>
#include <iterator>

#include "dshow/shared/pixel_formats.h"

namespace vandrel::twain {
namespace {

// The 64-bit literal keeps shifts above 31 defined; n has to stay below 64.
constexpr uint64_t Bit(unsigned n) {
    return 1ull << n;
}

// A name's position is its format code: RAW12PACK stands at position 12 and answers code 12.
// Inserting a name in the middle would rename the codes after it.
constexpr const char* kFormatNames[] = {
    "RAW8",   "RAW10",   "RAW12",   "RAW14",   "RAW16",   "YUV411",    "VUYY",
    "YUV444", "RGB888",  "GMCY8",   "GMCY12",  "UYVY",    "RAW12PACK", "RAW11",
    "HDR8HL", "HDR10HL", "HDR11HL", "HDR12HL", "HDR14HL",
};

std::wstring Format(const std::wstring& format, const std::wstring& first,
                    const std::wstring& second) {
    wchar_t text[128];
    std::swprintf(text, 128, format.c_str(), first.c_str(), second.c_str());
    return text;
}

// Widens character by character, which suits the plain ASCII names of the table.
std::wstring Wide(const char* text) {
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// "%u Bits" with the HDR set's bit count, and the format's name.
std::wstring HdrLabel(const Translate& translate, unsigned bits, int32_t code) {
    return Format(L"%ls (%ls)", BitsText(translate, bits), Wide(PixelFormatName(code)));
}

// The closing bracket is added here, so `between` has to bring the opening one.
std::wstring PackedLabel(const Translate& translate, const wchar_t* between) {
    return BitsText(translate, 12) + between + translate(L"Packed") + L")";
}

// The list's flag rows, in order; the label is bits (or packed 12) unless
// it names the format.
struct ListRow {
    // One set bit is enough, so a row with two bits gives a single entry even when both flags are
    // set.
    uint64_t bits;
    // 0 makes the list show the format's name instead of a bit count.
    unsigned sampleBits;
    bool packed;
    int32_t code;
};
constexpr ListRow kListRows[] = {
    {Bit(31) | Bit(32), 8, false, 0}, {Bit(12), 10, false, 1},
    {Bit(55), 11, false, 13},         {Bit(13) | Bit(33), 12, false, 2},
    {Bit(53), 12, true, 12},          {Bit(14), 14, false, 3},
    {Bit(15), 16, false, 4},          {Bit(30), 0, false, 8},
    {Bit(27), 0, false, 5},           {Bit(28), 0, false, 6},
    {Bit(29), 0, false, 7},
};

}  // namespace

bool FormatPanelActive(bool cameraOpen, int32_t maxBitDepth, int deviceKind, int ownKind) {
    return cameraOpen && maxBitDepth > 8 && deviceKind == ownKind;
}

std::wstring BitsText(const Translate& translate, unsigned bits) {
    wchar_t text[64];
    std::swprintf(text, 64, translate(L"%u Bits").c_str(), bits);
    return text;
}

const char* PixelFormatName(int32_t code) {
    if (code < 0 || code >= static_cast<int32_t>(std::size(kFormatNames))) return kFormatNames[0];
    return kFormatNames[code];
}

std::wstring DeepRadioLabel(const Translate& translate, uint64_t flags, bool secondTwelveBitFlag,
                            unsigned maxBitDepth) {
    const std::optional<dshow::DeepRawFormat> deep =
        dshow::DeepestRawFormat(flags, secondTwelveBitFlag);
    if (!deep) return BitsText(translate, maxBitDepth);
    if (deep->packed) return PackedLabel(translate, L"(");
    return BitsText(translate, deep->bits);
}

std::wstring HdrRadioLabel(const Translate& translate, int32_t firstDeviceFormat) {
    return HdrLabel(translate, 16, firstDeviceFormat);
}

int Format3RadioOf(int32_t code) {
    if (code == 0) return kRadioEightBits;
    return dshow::IsHdrFormatCode(code) ? kRadioHdr : kRadioDeep;
}

// With untranslated texts, flags with bits 12 and 30 set give "10 Bits" with code 1, then "RGB888"
// with code 8.
std::vector<FormatEntry> FormatListEntries(const Translate& translate, uint64_t flags,
                                           const std::vector<int32_t>& deviceFormats) {
    std::vector<FormatEntry> entries;
    for (const ListRow& row : kListRows) {
        if (!(flags & row.bits)) continue;
        if (row.packed)
            entries.push_back({PackedLabel(translate, L" ("), row.code});
        else if (row.sampleBits)
            entries.push_back({BitsText(translate, row.sampleBits), row.code});
        else
            entries.push_back({Wide(PixelFormatName(row.code)), row.code});
    }
    // These keep the order given and are not compared with the flagged rows, so a code found in
    // both appears twice.
    for (const int32_t code : deviceFormats) {
        if (dshow::IsHdrFormatCode(code))
            entries.push_back({HdrLabel(translate, code == 14 ? 18 : 16, code), code});
        else
            entries.push_back({Wide(PixelFormatName(code)), code});
    }
    return entries;
}

}  // namespace vandrel::twain

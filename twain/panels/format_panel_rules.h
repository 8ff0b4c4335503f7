#pragma once
// The bit-depth and pixel-format panels' rules: when a panel is active, the
// labels of the deep and the HDR choices, the radio a format code checks, and
// the entries of the pixel-format list. Texts go through `Translate` (the
// localised lookup, keyed by the English wording) before formatting.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vandrel::twain {

using Translate = std::function<std::wstring(const wchar_t* english)>;

// The radios of the bit-depth and three-choice panels.
constexpr int kRadioEightBits = 1003;
constexpr int kRadioDeep = 1002;
constexpr int kRadioHdr = 1009;

// A panel works only on an open camera deeper than 8 bits whose format panel
// kind is its own.
bool FormatPanelActive(bool cameraOpen, int32_t maxBitDepth, int deviceKind, int ownKind);

// "%u Bits" (translated) of `bits`.
std::wstring BitsText(const Translate& translate, unsigned bits);
// The name of pixel format `code` ("RAW8" ... "HDR14HL"); "RAW8" for an
// unknown code.
const char* PixelFormatName(int32_t code);

// The deep radio's label: the deepest flagged raw format's bits ("12
// Bits(Packed)" for the packed one); `maxBitDepth` when none is flagged.
std::wstring DeepRadioLabel(const Translate& translate, uint64_t flags, bool secondTwelveBitFlag,
                            unsigned maxBitDepth);
// The HDR radio's label: "%s (%hs)" of "%u Bits" with 16 and the name of the
// first format the camera reports.
std::wstring HdrRadioLabel(const Translate& translate, int32_t firstDeviceFormat);
// The radio checked for the current pixel format on the three-choice panel.
int Format3RadioOf(int32_t code);

struct FormatEntry {
    std::wstring label;
    int32_t code;
};
// The list: the flagged formats in their fixed order, then the camera's own.
std::vector<FormatEntry> FormatListEntries(const Translate& translate, uint64_t flags,
                                           const std::vector<int32_t>& deviceFormats);

}  // namespace vandrel::twain

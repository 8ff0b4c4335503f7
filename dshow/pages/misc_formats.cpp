/*
 * Turns a model's capability flags into its deepest raw format, and format codes into bit counts
 * and button captions. DeepestRawFormat walks a ranked table and DeepCaption words its answer,
 * while HdrCaption starts from a format code and goes through FormatBits. No state is kept and no
 * camera is called.
 */
#include "dshow/pages/misc_formats.h"

#include <array>
#include <cwchar>

#include "vandrelcam.h"

namespace vandrel::pages {

namespace {

struct DeepRow {
    int bit;
    RawFormat format;
};

// First match wins.
constexpr std::array<DeepRow, 6> kDeepestRaw = {{
    {15, {VANDRELCAM_PIXELFORMAT_RAW16, 16, false}},
    {14, {VANDRELCAM_PIXELFORMAT_RAW14, 14, false}},
    {13, {VANDRELCAM_PIXELFORMAT_RAW12, 12, false}},
    {53, {VANDRELCAM_PIXELFORMAT_RAW12PACK, 12, true}},
    {55, {VANDRELCAM_PIXELFORMAT_RAW11, 11, false}},
    {12, {VANDRELCAM_PIXELFORMAT_RAW10, 10, false}},
}};

constexpr int kBitDepthSwitchBit = 33;

// Index = pixel-format code.
constexpr std::array<unsigned, 19> kFormatBits = {8,  10, 12, 14, 16, 12, 16, 24, 24, 8,
                                                  12, 12, 12, 11, 18, 16, 16, 16, 16};

bool HasBit(uint64_t flags, int bit) {
    return (flags >> bit) & 1u;
}

std::wstring Widened(const char* text) {
    std::wstring wide;
    // Going through unsigned char keeps a byte above 127 from being sign-extended; a null name
    // gives an empty string.
    for (; text && *text; ++text) wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return wide;
}

}  // namespace

std::optional<RawFormat> DeepestRawFormat(uint64_t flags, bool forCaption) {
    // Only the local copy of the flags changes: bit 33 alone gives the caption "12 Bits", but no
    // format when `forCaption` is false.
    if (forCaption && HasBit(flags, kBitDepthSwitchBit)) flags |= uint64_t{1} << 13;
    for (const DeepRow& row : kDeepestRaw)
        if (HasBit(flags, row.bit)) return row.format;
    return std::nullopt;
}

unsigned FormatBits(int32_t code) {
    return code >= 0 && code < static_cast<int32_t>(kFormatBits.size()) ? kFormatBits[code] : 0;
}

std::wstring BitsCaption(const PageView& view, unsigned bits) {
    wchar_t text[128];
    // The translation is itself the format string, so it has to keep a single %u for `bits`.
    std::swprintf(text, 128, view.Translate(L"%u Bits").c_str(), bits);
    return text;
}

std::optional<std::wstring> DeepCaption(const PageView& view, uint64_t flags) {
    const std::optional<RawFormat> deep = DeepestRawFormat(flags, true);
    if (!deep) return std::nullopt;
    std::wstring caption = BitsCaption(view, deep->bits);
    if (deep->packed) caption += L" (" + view.Translate(L"Packed") + L")";
    return caption;
}

std::wstring HdrCaption(const PageView& view, int32_t code) {
    return BitsCaption(view, FormatBits(code)) + L" (" +
           Widened(Vandrelcam_get_PixelFormatName(static_cast<unsigned>(code))) + L")";
}

}  // namespace vandrel::pages

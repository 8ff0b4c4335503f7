#pragma once
// What the miscellaneous pages show and write for a model's pixel formats:
// its deepest raw format (the deep button), the bits of each format code,
// and the two button captions built from them.
#include <cstdint>
#include <optional>
#include <string>

#include "dshow/pages/page_view.h"

namespace vandrel::pages {

struct RawFormat {
    int32_t code;  // option PIXEL_FORMAT
    unsigned bits;
    bool packed;
};

// The first flagged row of the deepest-raw table; none when no row is
// flagged. `forCaption` lets bit 33 (a bit-depth switch) count as bit 13.
std::optional<RawFormat> DeepestRawFormat(uint64_t flags, bool forCaption);

// The bits shown for a pixel-format code 0..18; 0 outside.
unsigned FormatBits(int32_t code);

// "%u Bits", translated.
std::wstring BitsCaption(const PageView& view, unsigned bits);
// The deep button: "16 Bits", "12 Bits (Packed)"; none for a model without
// a deep raw format.
std::optional<std::wstring> DeepCaption(const PageView& view, uint64_t flags);
// The HDR button: "16 Bits (HDR12HL)" for the device's own format.
std::wstring HdrCaption(const PageView& view, int32_t code);

}  // namespace vandrel::pages

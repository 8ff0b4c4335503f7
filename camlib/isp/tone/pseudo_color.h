#pragma once
// Pseudo-colour palettes: one of the built-in colour maps, or a gradient from
// a start to an end colour, for 8-bit grey levels and for grey levels of the
// pipeline's depth.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vandrel {

// A colour given through the setter carries bit 31; red in bits 0-7, green
// 8-15, blue 16-23.
constexpr uint32_t kPseudoColorGiven = 0x80000000u;

// The pipeline fields the palette builders read.
struct PseudoColorSettings {
    uint32_t channels = 3;   // samples per output pixel
    int8_t pseudoIndex = 0;  // -1 gradient, 0 off, 1..23 colour map
    int32_t pseudoStart = 0;
    int32_t pseudoEnd = 0;
    uint8_t bitDepth = 8;  // depth of the 16-bit palette, 8..16
};

struct PseudoPalettes {
    std::array<uint8_t, 3 * 256> palette8{};  // red, green, blue tables
    std::vector<uint16_t> palette16;          // 3 x 2^bitDepth: red, green, blue
    uint32_t entries16 = 0;                   // entries per 16-bit table
    bool active = false;                      // PseudoActive

    const uint8_t* Red8() const { return palette8.data(); }
    const uint8_t* Green8() const { return palette8.data() + 256; }
    const uint8_t* Blue8() const { return palette8.data() + 512; }
    const uint16_t* Red16() const { return palette16.data(); }
    const uint16_t* Green16() const { return palette16.data() + entries16; }
    const uint16_t* Blue16() const { return palette16.data() + 2 * entries16; }
};

// The 8-bit palette only.
void UpdatePseudoColorByte(const PseudoColorSettings& settings, PseudoPalettes& palettes);

// Both palettes; the 16-bit one has 2^bitDepth entries per table. Depth 8 is
// allowed, which gives an 8-bit pipeline a palette for a 16-bit output.
void UpdatePseudoColorUshort(const PseudoColorSettings& settings, PseudoPalettes& palettes);

}  // namespace vandrel

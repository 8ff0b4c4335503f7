#pragma once
// Pseudo colour applied to an output frame: every pixel's grey level picks a
// palette colour. Frames of 3 or 4 samples per pixel (others are left alone),
// rows padded to a multiple of 4 bytes; the fourth sample is untouched. The
// BGR forms write red to sample 2 and blue to sample 0.
#include <cstdint>

namespace vandrel {

// Palette tables: red, green, blue.
template <typename Entry>
struct PaletteTables {
    const Entry* red = nullptr;
    const Entry* green = nullptr;
    const Entry* blue = nullptr;
};

// Colour data: the grey level is the luma of the pixel (limited to 255).
void ApplyPseudoColor(uint32_t width, uint32_t height, uint8_t* frame, uint32_t samplesPerPixel,
                      const PaletteTables<uint8_t>& palette);
void ApplyPseudoColorBgr(uint32_t width, uint32_t height, uint8_t* frame, uint32_t samplesPerPixel,
                         const PaletteTables<uint8_t>& palette);

// Grey data: the grey level is sample 0.
void ApplyPseudoColorMono(uint32_t width, uint32_t height, uint8_t* frame, uint32_t samplesPerPixel,
                          const PaletteTables<uint8_t>& palette);
void ApplyPseudoColorMonoBgr(uint32_t width, uint32_t height, uint8_t* frame,
                             uint32_t samplesPerPixel, const PaletteTables<uint8_t>& palette);

// 16-bit data; the tables have topValue + 1 entries and every grey level is
// limited to topValue.
void ApplyPseudoColorUshort(uint32_t width, uint32_t height, uint16_t* frame,
                            uint32_t samplesPerPixel, const PaletteTables<uint16_t>& palette,
                            uint32_t topValue);
void ApplyPseudoColorUshortBgr(uint32_t width, uint32_t height, uint16_t* frame,
                               uint32_t samplesPerPixel, const PaletteTables<uint16_t>& palette,
                               uint32_t topValue);
void ApplyPseudoColorMonoUshort(uint32_t width, uint32_t height, uint16_t* frame,
                                uint32_t samplesPerPixel, const PaletteTables<uint16_t>& palette,
                                uint32_t topValue);
void ApplyPseudoColorMonoUshortBgr(uint32_t width, uint32_t height, uint16_t* frame,
                                   uint32_t samplesPerPixel, const PaletteTables<uint16_t>& palette,
                                   uint32_t topValue);

}  // namespace vandrel

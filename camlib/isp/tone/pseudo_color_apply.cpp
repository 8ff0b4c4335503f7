/*
 * Recolours a frame in place: each pixel is reduced to a grey level, and that level picks the new
 * red, green and blue from the palette tables. The public functions only fix the sample type,
 * channel order and source of the grey level as template arguments, then call Apply, which checks
 * the pointers and chooses a row loop for 3 or 4 samples per pixel. Byte frames use a table with
 * all three colours packed into one word; 16-bit frames read three separate tables and limit the
 * level to the top value.
 */
#include "isp/tone/pseudo_color_apply.h"

#include <algorithm>
#include <cstring>

#include "isp/luma_weights.h"
#include "isp/stage_row_pitch.h"

namespace vandrel {
namespace {

// The packed loop treats the lowest byte of a loaded word as the first sample in memory, which
// holds only for this byte order. Elsewhere the four-pixel block is compiled out and the per-pixel
// loop handles the whole row.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The pitch counts samples, not bytes, because it is added to a Sample pointer. Five 3-sample byte
// pixels take 15 samples and are padded to 16.
template <typename Sample>
size_t RowPitch(uint32_t width, uint32_t spp) {
    return sizeof(Sample) == 1 ? RowPitchSamplesByte(width, spp)
                               : RowPitchSamplesUshort(width, spp);
}

// The pixel size and channel order are compile-time constants, so the inner loop carries no
// branches for them. Stepping by kSpp while writing samples 0 to 2 is what keeps a fourth sample
// intact.
template <typename Sample, bool Bgr, bool Grey, uint32_t kSpp>
void ApplyRows(uint32_t width, uint32_t height, Sample* frame, const PaletteTables<Sample>& palette,
               uint32_t top) {
    constexpr int kR = Bgr ? 2 : 0;
    constexpr int kB = Bgr ? 0 : 2;
    const size_t pitch = RowPitch<Sample>(width, kSpp);
    // Locals: stores into the frame must not make the compiler reload them.
    const Sample* const red = palette.red;
    const Sample* const green = palette.green;
    const Sample* const blue = palette.blue;
    for (uint32_t y = 0; y < height; ++y) {
        Sample* px = frame + y * pitch;
        for (uint32_t x = 0; x < width; ++x, px += kSpp) {
            const uint32_t level = Grey ? px[0] : LumaOfSamples(px[kR], px[1], px[kB]);
            // Keeps the index inside the top + 1 table entries: with top 4095, a stray sample of
            // 5000 reads entry 4095.
            const uint32_t m = std::min(level, top);
            const Sample r = red[m];
            const Sample g = green[m];
            const Sample b = blue[m];
            px[kR] = r;
            px[1] = g;
            px[kB] = b;
        }
    }
}

// 8-bit frames: the three tables packed into one word per level (samples in
// memory order), one table read per pixel instead of three.
template <bool Bgr, bool Grey, uint32_t kSpp>
void ApplyRowsPacked(uint32_t width, uint32_t height, uint8_t* frame,
                     const PaletteTables<uint8_t>& palette) {
    constexpr int kR = Bgr ? 2 : 0;
    constexpr int kB = Bgr ? 0 : 2;
    uint32_t packed[256];
    for (int i = 0; i < 256; ++i) {
        // Red 0x11, green 0x22 and blue 0x33 pack to 0x00332211 in RGB order and to 0x00112233 in
        // BGR order. The top byte stays zero, and the four-pixel merge below relies on that when
        // it ORs neighbouring words.
        packed[i] = static_cast<uint32_t>(palette.red[i]) << (8 * kR) |
                    static_cast<uint32_t>(palette.green[i]) << 8 |
                    static_cast<uint32_t>(palette.blue[i]) << (8 * kB);
    }
    const size_t pitch = RowPitchSamplesByte(width, kSpp);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* px = frame + y * pitch;
        uint32_t x = 0;
        if constexpr (kSpp == 3 && kLittleEndian) {
            // Four pixels (12 bytes) at a time: two loads and two stores
            // instead of twelve byte accesses.
            for (; x + 4 <= width; x += 4, px += 12) {
                // The two words cover bytes 0-7 and 8-11, so the third pixel (bytes 6-8) straddles
                // them. memcpy is used because a pixel address need not be aligned for either
                // type.
                uint64_t low;
                uint32_t high;
                std::memcpy(&low, px, 8);
                std::memcpy(&high, px + 8, 4);
                const auto byte = [&](int i) {
                    return static_cast<uint32_t>(i < 8 ? (low >> (8 * i)) & 0xFF
                                                       : (high >> (8 * (i - 8))) & 0xFF);
                };
                uint32_t c[4];
#pragma GCC unroll 4
                for (int j = 0; j < 4; ++j) {
                    uint32_t level = byte(3 * j);
                    if (!Grey) {
                        // The luma is limited to 255 because packed has 256 entries. A grey sample
                        // is a byte already and needs no limit.
                        level = std::min(
                            LumaOfBytes(byte(3 * j + kR), byte(3 * j + 1), byte(3 * j + kB)), 255u);
                    }
                    c[j] = packed[level];
                }
                // Pixel 0 takes bits 0-23, pixel 1 bits 24-47, and the first two bytes of pixel 2
                // fill bits 48-63. Its third byte starts the high word, followed by pixel 3.
                const uint64_t outLow =
                    uint64_t{c[0]} | uint64_t{c[1]} << 24 | uint64_t{c[2] & 0xFFFF} << 48;
                const uint32_t outHigh = c[2] >> 16 | c[3] << 8;
                std::memcpy(px, &outLow, 8);
                std::memcpy(px + 8, &outHigh, 4);
            }
        }
        // Finishes what the block loop left: 2 pixels of a 3-sample row of width 10, or the whole
        // row for 4-sample frames.
        for (; x < width; ++x, px += kSpp) {
            uint32_t level = px[0];
            if (!Grey) level = std::min(LumaOfBytes(px[kR], px[1], px[kB]), 255u);
            const uint32_t c = packed[level];
            // Three single-byte stores, since writing the whole word would overwrite the fourth
            // sample or the next pixel.
            px[0] = static_cast<uint8_t>(c);
            px[1] = static_cast<uint8_t>(c >> 8);
            px[2] = static_cast<uint8_t>(c >> 16);
        }
    }
}

// A missing frame or table makes the call do nothing, and a sample count other than 3 or 4 matches
// neither test. The byte branch ignores top, since its tables are read as 256 entries.
template <typename Sample, bool Bgr, bool Grey>
void Apply(uint32_t width, uint32_t height, Sample* frame, uint32_t spp,
           const PaletteTables<Sample>& palette, uint32_t top) {
    if (!frame || !palette.red || !palette.green || !palette.blue) return;
    if constexpr (sizeof(Sample) == 1) {
        if (spp == 3) ApplyRowsPacked<Bgr, Grey, 3>(width, height, frame, palette);
        if (spp == 4) ApplyRowsPacked<Bgr, Grey, 4>(width, height, frame, palette);
    } else {
        if (spp == 3) ApplyRows<Sample, Bgr, Grey, 3>(width, height, frame, palette, top);
        if (spp == 4) ApplyRows<Sample, Bgr, Grey, 4>(width, height, frame, palette, top);
    }
}

}  // namespace

void ApplyPseudoColor(uint32_t width, uint32_t height, uint8_t* frame, uint32_t spp,
                      const PaletteTables<uint8_t>& palette) {
    Apply<uint8_t, false, false>(width, height, frame, spp, palette, 255);
}

void ApplyPseudoColorBgr(uint32_t width, uint32_t height, uint8_t* frame, uint32_t spp,
                         const PaletteTables<uint8_t>& palette) {
    Apply<uint8_t, true, false>(width, height, frame, spp, palette, 255);
}

void ApplyPseudoColorMono(uint32_t width, uint32_t height, uint8_t* frame, uint32_t spp,
                          const PaletteTables<uint8_t>& palette) {
    // Sample 0 supplies the level in both grey forms; the channel order only decides where red and
    // blue are written.
    Apply<uint8_t, false, true>(width, height, frame, spp, palette, 255);
}

void ApplyPseudoColorMonoBgr(uint32_t width, uint32_t height, uint8_t* frame, uint32_t spp,
                             const PaletteTables<uint8_t>& palette) {
    Apply<uint8_t, true, true>(width, height, frame, spp, palette, 255);
}

void ApplyPseudoColorUshort(uint32_t width, uint32_t height, uint16_t* frame, uint32_t spp,
                            const PaletteTables<uint16_t>& palette, uint32_t top) {
    // A top above 65535 is cut to the largest 16-bit level, so the index never passes the end of a
    // 65536-entry table.
    Apply<uint16_t, false, false>(width, height, frame, spp, palette, std::min(top, 65535u));
}

void ApplyPseudoColorUshortBgr(uint32_t width, uint32_t height, uint16_t* frame, uint32_t spp,
                               const PaletteTables<uint16_t>& palette, uint32_t top) {
    Apply<uint16_t, true, false>(width, height, frame, spp, palette, std::min(top, 65535u));
}

void ApplyPseudoColorMonoUshort(uint32_t width, uint32_t height, uint16_t* frame, uint32_t spp,
                                const PaletteTables<uint16_t>& palette, uint32_t top) {
    Apply<uint16_t, false, true>(width, height, frame, spp, palette, std::min(top, 65535u));
}

void ApplyPseudoColorMonoUshortBgr(uint32_t width, uint32_t height, uint16_t* frame, uint32_t spp,
                                   const PaletteTables<uint16_t>& palette, uint32_t top) {
    Apply<uint16_t, true, true>(width, height, frame, spp, palette, std::min(top, 65535u));
}

}  // namespace vandrel

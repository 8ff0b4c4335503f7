/*
 * Turns a caller's raw buffer into a colour or grey image, keeping nothing between calls.
 * DeBayerBuffer sorts the formats: YUY2 goes to its own converter, monochrome through Mono to
 * GreyRows, and the rest to the Bayer paths. Bayer8 and the 16-bit output of Bayer16 demosaic
 * straight into the output. The 8-bit output of Bayer16 goes through a scratch band that is
 * reduced to bytes before the next band is filled.
 */
#include "isp/demosaic/debayer_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "isp/bayer_order.h"
#include "isp/demosaic/basic/demosaic_basic.h"
#include "isp/frame_pitch.h"
#include "isp/output/shift_to_byte.h"
#include "isp/output/yuy2_to_rgb.h"

namespace vandrel {

namespace {

// Rows per scratch band of the 16-bit to 8-bit path.
constexpr int32_t kBandRows = 32;

// Has no failure result: an unknown format becomes GBRG. The YUY2 and monochrome formats must
// therefore be handled before this is called.
uint8_t OrderCodeOf(uint32_t format) {
    switch (format) {
        case kFourCcRggb:
            return kBayerRggb;
        case kFourCcBggr:
            return kBayerBggr;
        case kFourCcGrbg:
            return kBayerGrbg;
        default:
            return kBayerGbrg;
    }
}

// Channels of the output bits, 0 for an unsupported value.
int ChannelsOf(uint8_t outputBits) {
    return outputBits == 24 || outputBits == 48 ? 3 : outputBits == 32 || outputBits == 64 ? 4 : 0;
}

// Input rows are exactly width samples apart, while output rows are pitch samples apart, so the
// two row pointers are worked out separately.
template <typename From, typename To>
void GreyRows(const From* in, To* out, int32_t width, int32_t height, int channels, size_t pitch,
              int shift) {
    for (int32_t y = 0; y < height; ++y) {
        To* px = out + pitch * y;
        const From* row = in + static_cast<size_t>(width) * y;
        for (int32_t x = 0; x < width; ++x, px += channels) {
            // For 12-bit input and byte output the shift is 4, so 4095 becomes 255 and 2048
            // becomes 128. A shift of 0 copies the sample.
            const auto v = static_cast<To>(row[x] >> shift);
            px[0] = px[1] = px[2] = v;
            if (channels == 4) px[3] = 0;
        }
    }
}

void Mono(int32_t width, int32_t height, const void* input, void* output, uint8_t depth,
          uint8_t outputBits) {
    const int channels = ChannelsOf(outputBits);
    if (channels == 0) return;
    const bool wideOut = outputBits == 48 || outputBits == 64;
    if (depth <= 8) {
        if (wideOut) return;  // byte input has no 16-bit form
        GreyRows(static_cast<const uint8_t*>(input), static_cast<uint8_t*>(output), width, height,
                 channels, BytePitch(width, channels), 0);
        return;
    }
    // Depth 16 is converted like 9..15, as the Bayer path accepts it too.
    if (depth > 16) return;
    const auto* in = static_cast<const uint16_t*>(input);
    if (wideOut) {
        // No scaling takes place for 16-bit output: a 10-bit sample of 1023 stays 1023.
        GreyRows(in, static_cast<uint16_t*>(output), width, height, channels,
                 UshortPitch(width, channels), 0);
    } else {
        GreyRows(in, static_cast<uint8_t*>(output), width, height, channels,
                 BytePitch(width, channels), depth - 8);
    }
}

// The fourth sample of a 64-bit result, where the demosaic wrote the pixel.
void ClearFourthUshort(uint16_t* out, int32_t width, int32_t height) {
    const size_t pitch = UshortPitch(width, 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) out[pitch * y + 4 * static_cast<size_t>(x) + 3] = 0;
    }
}

void Bayer16(uint8_t code, int32_t width, int32_t height, const uint16_t* in, void* output,
             uint8_t depth, uint8_t outputBits, bool simdEnabled) {
    const int channels = ChannelsOf(outputBits);
    if (channels == 0) return;
    const uint8_t* map = BayerChannelMapFor(true);
    if (outputBits == 48 || outputBits == 64) {
        auto* out = static_cast<uint16_t*>(output);
        // The false is upsideDown: input row 0 lands in the last output row. The band path below
        // has to reproduce this order itself.
        DemosaicBasicUshort(code, map, width, height, in, out, depth, channels, false, simdEnabled);
        if (channels == 4) ClearFourthUshort(out, width, height);
        return;
    }
    // The 16-bit result passes through a scratch band of rows that stays in cache,
    // each band shifted to bytes before the next is demosaiced. Zero-filled, so a
    // 32-bit result gets 0 in its fourth byte.
    const size_t pitch16 = UshortPitch(width, channels);
    const size_t pitch8 = BytePitch(width, channels);
    // The loop advances by this value. A height of 70 gives bands of rows 0..31, 32..63 and
    // 64..69, and a frame of fewer than 32 rows gets one band of its own height.
    const int bandRows = std::min(height, kBandRows);
    // With nothrow a failed allocation gives null instead of an exception, and the return below
    // then leaves the output as it was.
    std::unique_ptr<uint16_t[]> band(new (std::nothrow) uint16_t[pitch16 * bandRows]());
    if (!band) return;
    const SimdTier tier = PickSimdTier(simdEnabled, true);
    auto* out = static_cast<uint8_t*>(output);
    for (int32_t y0 = 0; y0 < height; y0 += bandRows) {
        const int32_t y1 = std::min(height, y0 + bandRows);
        // The whole raw frame is passed along with the row limits, so a row at a band's edge can
        // still use neighbours from the next band's input. The positive step stores the band
        // top-down.
        DemosaicBasicUshortRows(tier, code, map, width, height, in, band.get(),
                                static_cast<ptrdiff_t>(pitch16), depth, channels, y0, y1);
        // Bayer results are bottom-up: input row y is output row height - 1 - y.
        for (int32_t y = y0; y < y1; ++y) {
            // One row per call, because the band runs top-down and the output bottom-up. With
            // height 70, input row 33 is read from band row 1 and written to output row 36.
            ShiftToByteTier(tier, band.get() + pitch16 * (y - y0), out + pitch8 * (height - 1 - y),
                            width, 1, channels, depth);
        }
    }
}

void Bayer8(uint8_t code, int32_t width, int32_t height, const uint8_t* in, uint8_t* out,
            uint8_t outputBits, bool simdEnabled) {
    // ChannelsOf also accepts 48 and 64, so byte input needs this narrower check of its own.
    if (outputBits != 24 && outputBits != 32) return;
    const int channels = ChannelsOf(outputBits);
    DemosaicBasicByte(code, BayerChannelMapFor(true), width, height, in, out, 8, channels, false,
                      simdEnabled);
    // No zero-filled band lies in between here, so the fourth byte has to be cleared in the
    // caller's buffer itself.
    if (channels == 4) {
        const size_t pitch = BytePitch(width, 4);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) out[pitch * y + 4 * static_cast<size_t>(x) + 3] = 0;
        }
    }
}

}  // namespace

void DeBayerBuffer(uint32_t format, int32_t width, int32_t height, const void* input, void* output,
                   uint8_t bitDepth, uint8_t outputBits, bool simdEnabled) {
    // The sizes must be positive before the row loops and pitches use them as size_t, where a
    // negative value would turn into a huge one.
    if (!input || !output || width <= 0 || height <= 0) return;
    if (format == kFourCcYuy2 || format == kFourCcYuyv) {
        Yuy2ToRgb(static_cast<const uint8_t*>(input), static_cast<uint8_t*>(output), width, height,
                  simdEnabled);
        return;
    }
    if (format == kFourCcMonoText || format == kFourCcMono) {
        Mono(width, height, input, output, bitDepth, outputBits);
        return;
    }
    // Bayer: the basic method writes nothing into a frame this small.
    if (width <= 3 || height <= 3) return;
    const uint8_t code = OrderCodeOf(format);
    // Depths below 8 or above 16 match neither branch and write nothing, whereas Mono reads any
    // depth up to 8 as bytes.
    if (bitDepth >= 9 && bitDepth <= 16) {
        Bayer16(code, width, height, static_cast<const uint16_t*>(input), output, bitDepth,
                outputBits, simdEnabled);
    } else if (bitDepth == 8) {
        Bayer8(code, width, height, static_cast<const uint8_t*>(input),
               static_cast<uint8_t*>(output), outputBits, simdEnabled);
    }
}

}  // namespace vandrel

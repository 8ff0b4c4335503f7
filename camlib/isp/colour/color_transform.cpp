/*
 * Applies grey conversion, a Q14 colour matrix and a tone table to interleaved pixels in place.
 * The ColorTransform entry points fix sample type and channel order as template arguments and
 * enter Transform, which checks the parameters, lets ChooseWork name the steps needed and runs one
 * kernel over the rows. Matrix results are clamped before they index the tone table, so both steps
 * share one pass. The mono entry points bypass that choice and only look samples up.
 */
#include "isp/colour/color_transform.h"

#include <algorithm>

#include "base/simd_switches.h"
#include "isp/colour/color_transform_kernels.h"
#include "isp/luma_weights.h"
#include "isp/sample_lut.h"
#include "isp/stage_row_pitch.h"
#include "isp/tone/byte_lut.h"

namespace vandrel {
namespace color_stage {

// With a hardware image processor the matrix is left to the camera, and so is the tone step unless
// softwareTone is set. Without one, mono output goes through the tone table even at neutral
// settings, and matrixActive has no influence on it. For colour, neutral settings drop the
// matching step, down to kNone.
template <typename Sample>
Work ChooseWork(const ColorTransformParams<Sample>& p) {
    if (p.hardwareIsp && !p.softwareTone) return p.mono ? Work::kGrey : Work::kNone;
    if (p.hardwareIsp) return p.mono ? Work::kToneGrey : Work::kTone;
    if (p.mono) return p.hue == 0 && p.saturation == 128 ? Work::kToneGrey : Work::kToneGreyHsb;
    const bool tone = p.contrast != 0 || p.gamma != 100 || p.brightness != 0;
    const bool matrix = p.saturation != 128 || p.hue != 0 || p.matrixActive;
    if (matrix) return tone ? Work::kMatrixTone : Work::kMatrix;
    return tone ? Work::kTone : Work::kNone;
}

template Work ChooseWork(const ColorTransformParams<uint8_t>&);
template Work ChooseWork(const ColorTransformParams<uint16_t>&);

// Positive and negative coefficients of a row are summed apart, which bounds each partial sum
// whatever the order of adding. At 16 bits, positive coefficients totalling 32768 (2.0) give 32768
// * 65535 = 2147450880 and fit; 32769 does not.
bool MatrixFitsInt32(const int32_t* q14, uint32_t sampleTop) {
    for (int r = 0; r < 3; ++r) {
        int64_t positive = 0;
        int64_t negative = 0;
        for (int k = 0; k < 3; ++k) {
            const int64_t q = q14[3 * r + k];
            (q > 0 ? positive : negative) += q;
        }
        if (positive * sampleTop > INT32_MAX || negative * sampleTop < INT32_MIN) return false;
    }
    return true;
}

}  // namespace color_stage

namespace {

using color_stage::Work;

template <typename Sample>
constexpr uint32_t SampleTop() {
    return sizeof(Sample) == 1 ? 0xFFu : 0xFFFFu;
}

template <typename Sample>
size_t RowPitch(uint32_t width, uint32_t spp) {
    return sizeof(Sample) == 1 ? RowPitchSamplesByte(width, spp)
                               : RowPitchSamplesUshort(width, spp);
}

// Sample positions of red and blue.
template <bool Bgr>
struct Order {
    static constexpr int kRed = Bgr ? 2 : 0;
    static constexpr int kBlue = Bgr ? 0 : 2;
};

template <typename Sample, bool Bgr>
void GreyRows(const ColorTransformParams<Sample>& p, Work work, uint32_t width, uint32_t rows,
              Sample* buffer, size_t pitch, uint32_t max) {
    const SampleIndex<Sample> index{max};
    double hsbSum = 1.0;
    // A grey pixel has equal channels, so this matrix row reduces to one factor, the sum of its
    // coefficients; without a row the factor is 1.
    if (p.hsbRow0) hsbSum = p.hsbRow0[0] + p.hsbRow0[1] + p.hsbRow0[2];
    const uint32_t spp = p.samplesPerPixel;
    for (uint32_t y = 0; y < rows; ++y) {
        Sample* px = buffer + y * pitch;
        for (uint32_t x = 0; x < width; ++x, px += spp) {
            const uint32_t grey =
                std::min(LumaOfSamples(px[Order<Bgr>::kRed], px[1], px[Order<Bgr>::kBlue]), max);
            Sample out;
            switch (work) {
                case Work::kGrey:
                    out = static_cast<Sample>(grey);
                    break;
                case Work::kToneGrey:
                    out = p.toneLut[index(static_cast<Sample>(grey))];
                    break;
                default: {
                    const double v = grey * hsbSum;
                    // The limits are tested on the double, since converting one that is negative
                    // or too large to an unsigned integer is undefined.
                    out = v > max ? p.toneLut[max]
                          : v < 0 ? p.toneLut[0]
                                  : p.toneLut[static_cast<uint32_t>(v)];
                    break;
                }
            }
            px[0] = px[1] = px[2] = out;
        }
    }
}

// Needs 64 bits: one product can reach 65535 * 524288, far above the int32 range. The shift drops
// the Q14 scale and rounds down, so 201 * 8192 (a coefficient of 0.5) gives 100; negative results
// end at 0.
template <typename Sample>
inline uint32_t MatrixValue(const int32_t* q, int64_t r, int64_t g, int64_t b, int64_t max) {
    const int64_t s = (r * q[0] + g * q[1] + b * q[2]) >> 14;
    return static_cast<uint32_t>(std::clamp<int64_t>(s, 0, max));
}

// The coefficients stay in R, G, B order for either pixel layout; Bgr only changes where red and
// blue are read and written.
template <typename Sample, bool Bgr>
void MatrixRows(const ColorTransformParams<Sample>& p, bool tone, uint32_t width, uint32_t rows,
                Sample* buffer, size_t pitch, uint32_t max) {
    const int32_t* q = p.matrixQ14;
    const Sample* lut = p.toneLut;
    const uint32_t spp = p.samplesPerPixel;
    constexpr int kR = Order<Bgr>::kRed;
    constexpr int kB = Order<Bgr>::kBlue;
    for (uint32_t y = 0; y < rows; ++y) {
        Sample* px = buffer + y * pitch;
        for (uint32_t x = 0; x < width; ++x, px += spp) {
            // The inputs are copied out before any output is stored, as each result needs all
            // three and the pixel is overwritten.
            const int64_t r = std::min<uint32_t>(px[kR], max);
            const int64_t g = std::min<uint32_t>(px[1], max);
            const int64_t b = std::min<uint32_t>(px[kB], max);
            const uint32_t outR = MatrixValue<Sample>(q, r, g, b, max);
            const uint32_t outG = MatrixValue<Sample>(q + 3, r, g, b, max);
            const uint32_t outB = MatrixValue<Sample>(q + 6, r, g, b, max);
            if (tone) {
                px[kR] = lut[outR];
                px[1] = lut[outG];
                px[kB] = lut[outB];
            } else {
                px[kR] = static_cast<Sample>(outR);
                px[1] = static_cast<Sample>(outG);
                px[kB] = static_cast<Sample>(outB);
            }
        }
    }
}

// The overloads let the template call by sample type. False means the rows were not processed, so
// a kernel that declines must leave the buffer untouched for MatrixRows.
bool MatrixRowsSimd(const ColorTransformParams<uint8_t>& p, bool bgr, bool tone, uint32_t width,
                    uint32_t rows, uint8_t* buffer, size_t pitch) {
    return color_stage::ColorMatrixRowsByteAvx2(p, bgr, tone, width, rows, buffer, pitch);
}

bool MatrixRowsSimd(const ColorTransformParams<uint16_t>& p, bool bgr, bool tone, uint32_t width,
                    uint32_t rows, uint16_t* buffer, size_t pitch) {
    return color_stage::ColorMatrixRowsUshortAvx2(p, bgr, tone, width, rows, buffer, pitch);
}

template <typename Sample, bool Bgr>
void Transform(const ColorTransformParams<Sample>& p, uint32_t width, uint32_t rows,
               Sample* buffer) {
    // The depth check keeps the shift that forms max within the sample size, and the kernels
    // address at least three samples per pixel.
    if (!buffer || p.samplesPerPixel < 3 || p.bitDepth < 1 || p.bitDepth > 8 * sizeof(Sample))
        return;
    const Work work = color_stage::ChooseWork(p);
    if (work == Work::kNone) return;
    // Only kGrey and kMatrix do without the tone table; for other work a missing table leaves the
    // buffer unchanged instead of dropping just the tone step.
    if (work != Work::kGrey && work != Work::kMatrix && !p.toneLut) return;
    if ((work == Work::kMatrix || work == Work::kMatrixTone) && !p.matrixQ14) return;
    const uint32_t max = SampleTop<Sample>() >> (8 * sizeof(Sample) - p.bitDepth);
    const size_t pitch = RowPitch<Sample>(width, p.samplesPerPixel);
    switch (work) {
        case Work::kTone:
            // The tone step treats the channels alike, so a byte row is one run of width *
            // samplesPerPixel lookups and channel order plays no part.
            if constexpr (sizeof(Sample) == 1) {
                // spp is 3 or 4 here: whole rows, the fourth sample kept.
                for (uint32_t y = 0; y < rows; ++y) {
                    MapBytes(p.toneLut, buffer + y * pitch,
                             static_cast<size_t>(width) * p.samplesPerPixel, p.samplesPerPixel == 4,
                             p.simdEnabled);
                }
                return;
            }
            MapSamples<Sample>(p.toneLut, p.toneLut, p.toneLut, max, width, rows, buffer,
                               p.samplesPerPixel, pitch);
            return;
        case Work::kMatrix:
        case Work::kMatrixTone: {
            const bool tone = work == Work::kMatrixTone;
            // Both switches must be on, and the kernel may still decline; the scalar loop then
            // does the whole block.
            if (p.simdEnabled && g_simdAvx2 &&
                MatrixRowsSimd(p, Bgr, tone, width, rows, buffer, pitch)) {
                return;
            }
            MatrixRows<Sample, Bgr>(p, tone, width, rows, buffer, pitch, max);
            return;
        }
        // Reached for kGrey, kToneGrey and kToneGreyHsb.
        default:
            GreyRows<Sample, Bgr>(p, work, width, rows, buffer, pitch, max);
            return;
    }
}

// With three or more samples per pixel, the first is taken as the grey value and its lookup is
// written to the first three; a fourth is kept. Smaller pixels go through MapSamples.
template <typename Sample>
void ToneLutMono(const Sample* toneLut, uint32_t max, uint32_t width, uint32_t rows, Sample* buffer,
                 uint32_t spp) {
    if (!toneLut || !buffer || spp == 0) return;
    const size_t pitch = RowPitch<Sample>(width, spp);
    if (spp < 3) {
        MapSamples<Sample>(toneLut, toneLut, toneLut, max, width, rows, buffer, spp, pitch);
        return;
    }
    const SampleIndex<Sample> index{max};
    for (uint32_t y = 0; y < rows; ++y) {
        Sample* px = buffer + y * pitch;
        for (uint32_t x = 0; x < width; ++x, px += spp) {
            px[0] = px[1] = px[2] = toneLut[index(px[0])];
        }
    }
}

}  // namespace

void ColorTransformUshort(const ColorTransformParamsUshort& p, uint32_t width, uint32_t rows,
                          uint16_t* buffer) {
    Transform<uint16_t, false>(p, width, rows, buffer);
}

void ColorTransformUshortBgr(const ColorTransformParamsUshort& p, uint32_t width, uint32_t rows,
                             uint16_t* buffer) {
    Transform<uint16_t, true>(p, width, rows, buffer);
}

void ColorTransformByte(const ColorTransformParamsByte& p, uint32_t width, uint32_t rows,
                        uint8_t* buffer) {
    Transform<uint8_t, false>(p, width, rows, buffer);
}

void ColorTransformByteBgr(const ColorTransformParamsByte& p, uint32_t width, uint32_t rows,
                           uint8_t* buffer) {
    Transform<uint8_t, true>(p, width, rows, buffer);
}

void ApplyToneLutMonoUshort(const uint16_t* toneLut, uint8_t bitDepth, uint32_t width,
                            uint32_t rows, uint16_t* buffer, uint32_t samplesPerPixel) {
    // A depth of 0 would give a maximum of 0 and one above 16 a negative shift, so both leave the
    // buffer as it is.
    if (bitDepth < 1 || bitDepth > 16) return;
    ToneLutMono<uint16_t>(toneLut, 0xFFFFu >> (16 - bitDepth), width, rows, buffer,
                          samplesPerPixel);
}

// Takes no depth: the limit is 255, so the table must hold 256 entries.
void ApplyToneLutMonoByte(const uint8_t* toneLut, uint32_t width, uint32_t rows, uint8_t* buffer,
                          uint32_t samplesPerPixel) {
    ToneLutMono<uint8_t>(toneLut, 255, width, rows, buffer, samplesPerPixel);
}

}  // namespace vandrel

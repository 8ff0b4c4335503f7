#pragma once
// The colour stage: colour matrix with hue and saturation (Q14), tone LUT and
// the grey conversion of monochrome mode, in one pass over a strip; and the
// tone stage of monochrome-sensor data.
#include <cstdint>

namespace vandrel {

// The pipeline fields the colour stage reads. `Sample` is uint8_t for the
// 8-bit pipeline and uint16_t for the 16-bit one.
template <typename Sample>
struct ColorTransformParams {
    bool mono = false;         // monochrome mode: grey output from colour data
    bool hardwareIsp = false;  // the camera applied matrix, hue, saturation and tone
    bool softwareTone = false;
    bool matrixActive = false;
    const double* hsbRow0 = nullptr;     // first row of HsbMatrix (3 doubles)
    const Sample* toneLut = nullptr;     // 2^bitDepth entries
    const int32_t* matrixQ14 = nullptr;  // nine Q14 coefficients
    int32_t contrast = 0;
    int32_t gamma = 100;
    int32_t hue = 0;
    int32_t saturation = 128;
    int32_t brightness = 0;
    uint8_t bitDepth = 8;
    uint32_t samplesPerPixel = 3;  // 3 or 4; the fourth sample is never touched
    bool simdEnabled = false;      // the pipeline's SIMD switch
};

using ColorTransformParamsUshort = ColorTransformParams<uint16_t>;
using ColorTransformParamsByte = ColorTransformParams<uint8_t>;

// Transforms `rows` rows of `width` pixels in place, R, G, B order (Bgr: B, G,
// R). Rows are padded to an even number of samples (16-bit) or a multiple of
// 4 bytes (8-bit). Samples above 2^bitDepth - 1 are read as that top value
// (by the matrix and wherever they index a table).
void ColorTransformUshort(const ColorTransformParamsUshort& params, uint32_t width, uint32_t rows,
                          uint16_t* buffer);
void ColorTransformUshortBgr(const ColorTransformParamsUshort& params, uint32_t width,
                             uint32_t rows, uint16_t* buffer);
void ColorTransformByte(const ColorTransformParamsByte& params, uint32_t width, uint32_t rows,
                        uint8_t* buffer);
void ColorTransformByteBgr(const ColorTransformParamsByte& params, uint32_t width, uint32_t rows,
                           uint8_t* buffer);

// Monochrome-sensor data through the tone LUT: one sample per pixel maps each
// sample; three or four write toneLut[sample 0] to samples 0, 1 and 2.
void ApplyToneLutMonoUshort(const uint16_t* toneLut, uint8_t bitDepth, uint32_t width,
                            uint32_t rows, uint16_t* buffer, uint32_t samplesPerPixel);
void ApplyToneLutMonoByte(const uint8_t* toneLut, uint32_t width, uint32_t rows, uint8_t* buffer,
                          uint32_t samplesPerPixel);

}  // namespace vandrel

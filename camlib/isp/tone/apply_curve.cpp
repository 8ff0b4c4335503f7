/*
 * Maps the colour samples of an image strip through one curve, in place. The 16-bit form hands the
 * same table to MapSamples for the three positions; the byte form sends the common pixel layouts
 * to MapBytes row by row and leaves the rest to MapSamples. A null curve or buffer, or zero
 * samples per pixel, leaves the data untouched.
 */
#include "isp/tone/apply_curve.h"

#include "isp/sample_lut.h"
#include "isp/stage_row_pitch.h"
#include "isp/tone/byte_lut.h"

namespace vandrel {

void ApplyCurveUshort(const uint16_t* curve, uint8_t bitDepth, uint32_t width, uint32_t rows,
                      uint16_t* buffer, uint32_t samplesPerPixel) {
    if (!curve || !buffer || bitDepth < 1 || bitDepth > 16 || samplesPerPixel == 0) return;
    // Depth 12 gives 0xFFFF >> 4 = 4095, the last index of a 4096-entry curve.
    const uint32_t top = 0xFFFFu >> (16 - bitDepth);
    MapSamples<uint16_t>(curve, curve, curve, top, width, rows, buffer, samplesPerPixel,
                         RowPitchSamplesUshort(width, samplesPerPixel));
}

void ApplyCurveByte(const uint8_t* curve, uint32_t width, uint32_t rows, uint8_t* buffer,
                    uint32_t samplesPerPixel, bool simdEnabled) {
    if (!curve || !buffer || samplesPerPixel == 0) return;
    const size_t pitch = RowPitchSamplesByte(width, samplesPerPixel);
    // In these layouts a row is one run of bytes to map, with at most every fourth one skipped.
    // The count leaves out the row padding, which stays as it is.
    if (samplesPerPixel == 1 || samplesPerPixel == 3 || samplesPerPixel == 4) {
        for (uint32_t y = 0; y < rows; ++y) {
            MapBytes(curve, buffer + y * pitch, static_cast<size_t>(width) * samplesPerPixel,
                     samplesPerPixel == 4, simdEnabled);
        }
        return;
    }
    MapSamples<uint8_t>(curve, curve, curve, 255, width, rows, buffer, samplesPerPixel, pitch);
}

}  // namespace vandrel

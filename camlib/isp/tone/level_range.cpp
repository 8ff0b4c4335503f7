/*
 * Builds level-stretching tables from pairs of low and high levels and applies them to image
 * strips in place. The Calc functions go through FillLevelLuts to FillLevelTable, once per table;
 * the Apply functions check the depth, work out the row pitch and go through ApplyRange or
 * ApplyMono. Tables must be built for the same depth they are applied at, since the depth sets
 * both their length and the highest index read. The RGB and BGR forms must likewise be paired
 * between building and applying.
 */
#include "isp/tone/level_range.h"

#include <algorithm>

#include "isp/sample_lut.h"
#include "isp/stage_row_pitch.h"

namespace vandrel {
namespace {

// Levels up to `low` become 0, and levels above it grow by 255 / (high - low) until they reach the
// maximum. A null table is skipped, so a caller can ask for only some of them. The depth must be
// at least 8, or the shift below would be negative.
template <typename Sample>
void FillLevelTable(Sample* table, uint32_t low, uint32_t high, uint8_t bitDepth) {
    if (!table) return;
    if (low >= high) {
        low = 0;
        high = 255;
    }
    const uint32_t s = bitDepth - 8;
    const uint32_t max = (1u << bitDepth) - 1;
    // The pair is on an 8-bit scale, so its start is shifted up to the table's depth: low 50 at
    // depth 12 becomes 800.
    const int64_t start = static_cast<int64_t>(low) << s;
    const double span = static_cast<double>(high - low);
    for (uint32_t i = 0; i <= max; ++i) {
        // The 64-bit `start` makes this subtraction signed; levels below the band come out
        // negative and are raised to 0 rather than wrapping round.
        const int64_t u = std::max<int64_t>(0, i - start);
        // The gain is a plain ratio and needs no depth shift. With low 50 and high 200 at depth
        // 12, level 2000 gives 1200 * 255 / 150 = 2040; level 3209 gives 4095.3 and is held at
        // 4095. A 0/255 pair returns each level unchanged.
        const double v = u * 255.0 / span;
        table[i] = v > max ? static_cast<Sample>(max) : static_cast<Sample>(v);
    }
}

// Pair 3, at range[3] and range[7], feeds the grey table whichever order is chosen. With `bgr`,
// position 0 takes pair 2 from range[2] and range[6], and position 2 takes pair 0.
template <typename Sample>
void FillLevelLuts(const uint8_t* range, uint8_t bitDepth, const LevelLuts<Sample>& luts,
                   bool bgr) {
    const uint8_t* low = range;
    const uint8_t* high = range + 4;
    FillLevelTable(luts.grey, low[3], high[3], bitDepth);
    for (int position = 0; position < 3; ++position) {
        const int index = bgr ? 2 - position : position;
        FillLevelTable(luts.position[position], low[index], high[index], bitDepth);
    }
}

// All three tables are required, even when a pixel has fewer than three samples; if one is null
// the strip is left as it is.
template <typename Sample>
void ApplyRange(const Sample* t0, const Sample* t1, const Sample* t2, uint32_t top, bool bgr,
                uint32_t width, uint32_t rows, Sample* buffer, uint32_t spp, size_t pitch) {
    if (!t0 || !t1 || !t2 || !buffer || spp == 0) return;
    // With fewer than three samples the BGR swap has no blue to move.
    if (bgr && spp >= 3) std::swap(t0, t2);
    MapSamples<Sample>(t0, t1, t2, top, width, rows, buffer, spp, pitch);
}

// Only sample 0 is read; samples 1 and 2 are overwritten whatever they held. Capping the writes at
// three leaves a fourth sample alone, and two samples per pixel both receive the value.
template <typename Sample>
void ApplyMono(const Sample* grey, uint32_t top, uint32_t width, uint32_t rows, Sample* buffer,
               uint32_t spp, size_t pitch) {
    if (!grey || !buffer || spp == 0) return;
    const SampleIndex<Sample> index{top};
    const uint32_t written = std::min<uint32_t>(spp, 3);
    for (uint32_t y = 0; y < rows; ++y) {
        Sample* px = buffer + y * pitch;
        for (uint32_t x = 0; x < width; ++x, px += spp) {
            // The result is held in a local because the loop below overwrites px[0], its source,
            // first.
            const Sample v = grey[index(px[0])];
            for (uint32_t k = 0; k < written; ++k) px[k] = v;
        }
    }
}

// Below 8 the shift in FillLevelTable would be negative, and above 16 the levels would no longer
// fit a 16-bit sample.
bool DepthValid(uint8_t bitDepth) {
    return bitDepth >= 8 && bitDepth <= 16;
}

}  // namespace

// Fails only on a null range or a bad depth, before a table is touched; null tables inside `luts`
// are simply passed over.
bool CalcLevelRangeLutUshort(const uint8_t* range, uint8_t bitDepth,
                             const LevelLuts<uint16_t>& luts) {
    if (!range || !DepthValid(bitDepth)) return false;
    FillLevelLuts(range, bitDepth, luts, false);
    return true;
}

bool CalcLevelRangeLutUshortBgr(const uint8_t* range, uint8_t bitDepth,
                                const LevelLuts<uint16_t>& luts) {
    if (!range || !DepthValid(bitDepth)) return false;
    FillLevelLuts(range, bitDepth, luts, true);
    return true;
}

// Depth 8 makes the shift 0 and the tables 256 entries long. A null range leaves them as they
// were.
void CalcLevelRangeLutByte(const uint8_t* range, const LevelLuts<uint8_t>& luts) {
    if (range) FillLevelLuts(range, 8, luts, false);
}

void CalcLevelRangeLutByteBgr(const uint8_t* range, const LevelLuts<uint8_t>& luts) {
    if (range) FillLevelLuts(range, 8, luts, true);
}

void ApplyLevelRangeUshort(const uint16_t* t0, const uint16_t* t1, const uint16_t* t2,
                           uint8_t bitDepth, uint32_t width, uint32_t rows, uint16_t* buffer,
                           uint32_t spp) {
    if (!DepthValid(bitDepth)) return;
    ApplyRange<uint16_t>(t0, t1, t2, (1u << bitDepth) - 1, false, width, rows, buffer, spp,
                         RowPitchSamplesUshort(width, spp));
}

void ApplyLevelRangeUshortBgr(const uint16_t* t0, const uint16_t* t1, const uint16_t* t2,
                              uint8_t bitDepth, uint32_t width, uint32_t rows, uint16_t* buffer,
                              uint32_t spp) {
    if (!DepthValid(bitDepth)) return;
    ApplyRange<uint16_t>(t0, t1, t2, (1u << bitDepth) - 1, true, width, rows, buffer, spp,
                         RowPitchSamplesUshort(width, spp));
}

void ApplyLevelRangeByte(const uint8_t* t0, const uint8_t* t1, const uint8_t* t2, uint32_t width,
                         uint32_t rows, uint8_t* buffer, uint32_t spp) {
    ApplyRange<uint8_t>(t0, t1, t2, 255, false, width, rows, buffer, spp,
                        RowPitchSamplesByte(width, spp));
}

void ApplyLevelRangeByteBgr(const uint8_t* t0, const uint8_t* t1, const uint8_t* t2, uint32_t width,
                            uint32_t rows, uint8_t* buffer, uint32_t spp) {
    ApplyRange<uint8_t>(t0, t1, t2, 255, true, width, rows, buffer, spp,
                        RowPitchSamplesByte(width, spp));
}

void ApplyLevelRangeMonoUshort(const uint16_t* grey, uint8_t bitDepth, uint32_t width,
                               uint32_t rows, uint16_t* buffer, uint32_t spp) {
    if (!DepthValid(bitDepth)) return;
    ApplyMono<uint16_t>(grey, (1u << bitDepth) - 1, width, rows, buffer, spp,
                        RowPitchSamplesUshort(width, spp));
}

void ApplyLevelRangeMonoByte(const uint8_t* grey, uint32_t width, uint32_t rows, uint8_t* buffer,
                             uint32_t spp) {
    ApplyMono<uint8_t>(grey, 255, width, rows, buffer, spp, RowPitchSamplesByte(width, spp));
}

// `range` must not be null here, unlike in the builders. The test is for exactly 0 and 255, so a
// pair such as 200/100 reports false although FillLevelTable treats it as 0/255.
bool LevelRangeIsIdentity(const uint8_t* range, bool grey) {
    if (grey) return range[3] == 0 && range[7] == 255;
    for (int k = 0; k < 4; ++k) {
        if (range[k] != 0 || range[4 + k] != 255) return false;
    }
    return true;
}

}  // namespace vandrel

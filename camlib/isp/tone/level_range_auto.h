#pragma once
// The automatic level range: one low/high pair from the histograms of the
// last processed frame; and the filling of the histogram arrays from a
// histogram the camera delivers.
#include <cstdint>

namespace vandrel {

struct LevelRangePair {
    uint8_t low = 0;
    uint8_t high = 255;
};

// Fraction of the pixels clipped at each end.
constexpr double kLevelRangeAutoClip = 0.006;

// `histograms` are the four 256-bin arrays (luma, red, green, blue) of pixel
// counts; a null pointer (or a null array) counts as empty. Each array is
// normalised by its own pixel count before the search, so the pair clips
// about 0.6 % of the pixels at each end whatever the frame size: a few hot or
// dead pixels do not decide it. The low is the smallest of the four lows, the
// high the largest of the four highs; a pair with low >= high gives 0/255.
LevelRangePair CalcLevelRangeAuto(const float* const* histograms);

// The eight bytes (low[0..3], high[0..3]) that give every index one pair.
void LevelRangeFromPair(const LevelRangePair& pair, uint8_t* levelRange);

// Each of the 256 counts, as a float, to entry k of all four arrays.
void FillFloatLut(const uint64_t* counts, float* luma, float* red, float* green, float* blue);

}  // namespace vandrel

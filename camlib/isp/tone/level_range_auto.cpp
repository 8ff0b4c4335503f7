/*
 * Derives one low/high level pair from four 256-bin histograms by clipping a small fraction at
 * each end. CalcLevelRangeAuto normalises each histogram, takes its limits from LowLevel and
 * HighLevel and keeps the widest span; LevelRangeFromPair then copies the pair into the eight-byte
 * form with four lows followed by four highs.
 */
#include "isp/tone/level_range_auto.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"

namespace vandrel {
namespace {

// The bin where the running fraction from the bottom comes closest to the clip
// fraction (0 when it never moves away from it).
int LowLevel(const double* h) {
    double s = 0;
    for (int i = 0; i <= 254; ++i) {
        s += h[i];
        // Stops at the first bin whose addition would move the sum further from the clip. If the
        // clip were 0.01, fractions 0.004, 0.005 and 0.2 would return 2. An empty bin changes
        // nothing and is passed over.
        if (std::fabs(s + h[i + 1] - kLevelRangeAutoClip) > std::fabs(s - kLevelRangeAutoClip)) {
            return i + 1;
        }
    }
    return 0;
}

// Mirror of LowLevel, summing down from bin 255; a histogram of zeros returns 255.
int HighLevel(const double* h) {
    double s = 0;
    for (int i = 255; i >= 1; --i) {
        s += h[i];
        if (std::fabs(s + h[i - 1] - kLevelRangeAutoClip) > std::fabs(s - kLevelRangeAutoClip)) {
            return i - 1;
        }
    }
    return 255;
}

}  // namespace

LevelRangePair CalcLevelRangeAuto(const float* const* histograms) {
    int low = 255;
    int high = 0;
    for (int a = 0; a < 4; ++a) {
        const float* counts = histograms ? histograms[a] : nullptr;
        double fraction[256] = {};
        double total = 0;
        if (counts) {
            for (int i = 0; i < 256; ++i) total += std::max(0.0f, counts[i]);
        }
        if (total > 0) {
            // Negative counts are treated as zero in both the total and the fractions, so the
            // fractions add up to 1.
            for (int i = 0; i < 256; ++i) fraction[i] = std::max(0.0f, counts[i]) / total;
        }
        // A null or empty histogram yields 0 and 255, which widens the shared pair to the full
        // range.
        low = std::min(low, LowLevel(fraction));
        high = std::max(high, HighLevel(fraction));
    }
    LevelRangePair pair;
    // If the limits meet, as when every count sits in one bin and the clip is below one half, the
    // pair keeps its initial values.
    if (low < high) {
        pair.low = static_cast<uint8_t>(low);
        pair.high = static_cast<uint8_t>(high);
    }
    VLOG_DEBUG("%s: %hhu, %hhu", "CalcLevelRangeAuto", pair.low, pair.high);
    return pair;
}

void LevelRangeFromPair(const LevelRangePair& pair, uint8_t* levelRange) {
    for (int k = 0; k < 4; ++k) {
        levelRange[k] = pair.low;
        levelRange[4 + k] = pair.high;
    }
}

// The four outputs receive identical copies of one set of 256 counts. A float holds whole numbers
// exactly up to 2^24, so larger counts may be rounded.
void FillFloatLut(const uint64_t* counts, float* luma, float* red, float* green, float* blue) {
    for (int k = 0; k < 256; ++k) {
        const float f = static_cast<float>(counts[k]);
        luma[k] = red[k] = green[k] = blue[k] = f;
    }
}

}  // namespace vandrel

/*
 * Adds up a raw sum buffer by colour channel and counts the pixels behind each total, so that
 * callers can form channel means.
 */
#include "isp/correct/field_channel_sums.h"

#include <cstddef>

namespace vandrel {

ChannelTotals SumRawChannels(const uint32_t* sums, uint32_t width, uint32_t height,
                             const uint8_t channelMap[4]) {
    // Integer totals are exact; every realistic total is far below 2^53.
    uint64_t sum[3] = {}, count[3] = {};
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* row = sums + static_cast<size_t>(y) * width;
        // The channel depends only on the parity of x and y, so two lookups serve a whole row.
        const uint32_t even = RawChannel(channelMap, 0, y), odd = RawChannel(channelMap, 1, y);
        uint64_t evenSum = 0, oddSum = 0;
        uint32_t x = 0;
        for (; x + 2 <= width; x += 2) {
            evenSum += row[x];
            oddSum += row[x + 1];
        }
        // An odd width ends on an even column: width 5 counts 3 even and 2 odd pixels.
        if (x < width) evenSum += row[x];
        sum[even] += evenSum;
        sum[odd] += oddSum;
        count[even] += (width + 1) / 2;
        count[odd] += width / 2;
    }
    ChannelTotals t;
    for (int c = 0; c < 3; ++c) {
        t.sum[c] = static_cast<double>(sum[c]);
        t.count[c] = static_cast<double>(count[c]);
    }
    return t;
}

}  // namespace vandrel

#pragma once
// Per-channel totals of a raw sum buffer (one sum per pixel), the ground of
// the flat-field gains and the fixed-pattern offsets.
#include <cstdint>

namespace vandrel {

struct ChannelTotals {
    double sum[3];    // S_c: the sums of the channel's pixels
    double count[3];  // n_c: how many pixels the channel has
};

// Channel of pixel (x, y): channelMap[(x & 1) * 2 + (y & 1)], 0 to 2.
inline uint32_t RawChannel(const uint8_t channelMap[4], uint32_t x, uint32_t y) {
    const uint32_t c = channelMap[(x & 1) * 2 + (y & 1)];
    return c < 3 ? c : 2;
}

ChannelTotals SumRawChannels(const uint32_t* sums, uint32_t width, uint32_t height,
                             const uint8_t channelMap[4]);

// True when every channel's sum is above 0 (the capture saw light in each).
inline bool EveryChannelLit(const ChannelTotals& t) {
    return t.sum[0] > 0 && t.sum[1] > 0 && t.sum[2] > 0;
}

}  // namespace vandrel

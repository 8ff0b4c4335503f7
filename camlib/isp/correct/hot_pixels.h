#pragma once
// The hot pixels of a sensor, found in the averaged dark frame and replaced
// in every frame by the mean of their nearest neighbours of the same colour.
#include <cstdint>
#include <vector>

namespace vandrel {

// Pairs x, y of pixel positions, for frames of width x height.
struct HotPixelList {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint16_t> xy;
};

struct HotPixelSearchParams {
    uint8_t bitDepth = 8;        // significant bits of the dark samples
    bool monochrome = false;     // model flag 0x10: one channel, neighbours 1 pixel away
    uint8_t channelMap[4] = {};  // BayerChannelMap entries of the frame's order code
};

// Rebuilds `list` for a dark frame of width x height: only when both exceed 4,
// over the pixels at least two from every border. Each channel's mean M
// (the inner pixels' sum over the channel's pixel count in the whole frame,
// on the 8-bit scale) decides for that channel: none is listed when M > 64,
// else every pixel above M + 16 on the 8-bit scale, in memory order.
void FindHotPixelsUshort(const HotPixelSearchParams& params, const uint16_t* dark, uint32_t width,
                         uint32_t height, HotPixelList& list);
void FindHotPixelsByte(const HotPixelSearchParams& params, const uint8_t* dark, uint32_t width,
                       uint32_t height, HotPixelList& list);

struct DefectListParams {
    bool correctionOn = false;  // static defect correction (pipeFlags 0x1000)
    bool monochrome = false;    // model flag 0x10
    const HotPixelList* list = nullptr;
};

// In list order, in place: sample(x, y) = (above + below + left + right) >> 2,
// neighbours k = 1 (monochrome) or 2 pixels away. Nothing when the correction
// is off, there is no list, or the list belongs to another frame size;
// entries whose neighbours fall outside the frame are skipped.
void ApplyDefectListUshort(uint32_t width, uint32_t height, uint16_t* frame,
                           const DefectListParams& params);
void ApplyDefectListByte(uint32_t width, uint32_t height, uint8_t* frame,
                         const DefectListParams& params);

}  // namespace vandrel

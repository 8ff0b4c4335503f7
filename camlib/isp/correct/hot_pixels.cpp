/*
 * Lists the pixels of a dark frame that stand out from their channel's mean, and replaces listed
 * pixels in later frames by the average of four neighbours. The search records the frame size in
 * the list, and the replacement does nothing for a frame of another size. Both halves are
 * templates over the sample type, wrapped for ushort and byte frames.
 */
#include "isp/correct/hot_pixels.h"

#include <algorithm>
#include <cstddef>

#include "isp/correct/field_channel_sums.h"

namespace vandrel {
namespace {

// Equal to the larger neighbour distance in ApplyDefectList, so every pixel the search lists has
// its four neighbours inside the frame.
constexpr uint32_t kBorder = 2;
constexpr double kTooBright = 64;
constexpr double kAboveMean = 16;

// Largest coordinate a list entry can hold.
constexpr uint32_t kListPositionMax = 0xFFFF;

// Each pixel is compared with its own channel's mean: weighting the dark
// samples by their colour's luma share would make a blue pixel need about five
// times a green pixel's excess before it counts as hot.
template <typename Sample>
void FindHotPixels(const HotPixelSearchParams& params, const Sample* dark, uint32_t width,
                   uint32_t height, HotPixelList& list) {
    // Size and clearing come before the early return, so a dark frame that cannot be searched
    // leaves an empty list instead of old entries.
    list.width = width;
    list.height = height;
    list.xy.clear();
    if (!dark || width <= 2 * kBorder || height <= 2 * kBorder) return;
    const uint32_t channels = params.monochrome ? 1 : 3;
    auto channelOf = [&](uint32_t x, uint32_t y) {
        return params.monochrome ? 0 : RawChannel(params.channelMap, x, y);
    };

    double inner[3] = {}, frameCount[3] = {};
    // Counts each channel's pixels from the four positions of the 2 x 2 pattern. For width 5, even
    // columns number (5 + 1) / 2 = 3 and odd ones 5 / 2 = 2.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x)
            frameCount[channelOf(x, y)] +=
                static_cast<double>((width + 1 - x) / 2) * ((height + 1 - y) / 2);
    for (uint32_t y = kBorder; y < height - kBorder; ++y) {
        const Sample* row = dark + static_cast<size_t>(y) * width;
        for (uint32_t x = kBorder; x < width - kBorder; ++x) inner[channelOf(x, y)] += row[x];
    }

    const uint32_t depth = std::min<uint32_t>(params.bitDepth, 16);
    // Brings samples to the 8-bit scale. At depth 12 the scale is 16, so a raw mean of 160 becomes
    // 10 and a pixel is hot above 26, that is above 416 raw.
    const double scale = depth > 8 ? static_cast<double>(1u << (depth - 8)) : 1.0;
    double threshold[3];
    bool searched[3];
    for (uint32_t c = 0; c < channels; ++c) {
        // A channel the map never uses has a count of 0 and must not be divided by.
        const double mean = frameCount[c] > 0 ? inner[c] / frameCount[c] / scale : 0;
        searched[c] = mean <= kTooBright;
        threshold[c] = mean + kAboveMean;
    }
    // Positions from 65536 on would wrap in the 16-bit entries and name a different pixel.
    const uint32_t lastY = std::min(height - kBorder, kListPositionMax + 1);
    const uint32_t lastX = std::min(width - kBorder, kListPositionMax + 1);
    for (uint32_t y = kBorder; y < lastY; ++y) {
        const Sample* row = dark + static_cast<size_t>(y) * width;
        for (uint32_t x = kBorder; x < lastX; ++x) {
            const uint32_t c = channelOf(x, y);
            if (searched[c] && row[x] / scale > threshold[c]) {
                list.xy.push_back(static_cast<uint16_t>(x));
                list.xy.push_back(static_cast<uint16_t>(y));
            }
        }
    }
}

// Works in place, so a neighbour replaced by an earlier entry contributes its new value.
template <typename Sample>
void ApplyDefectList(uint32_t width, uint32_t height, Sample* frame,
                     const DefectListParams& params) {
    const HotPixelList* list = params.list;
    if (!params.correctionOn || !list || !frame) return;
    if (list->width != width || list->height != height) return;
    const uint32_t k = params.monochrome ? 1 : 2;
    const size_t pitch = width;
    // An unpaired last value is ignored.
    for (size_t i = 0; i + 1 < list->xy.size(); i += 2) {
        const uint32_t x = list->xy[i], y = list->xy[i + 1];
        // Adding k rather than subtracting it from the size avoids unsigned wrap on tiny frames.
        if (x < k || y < k || x + k >= width || y + k >= height) continue;
        Sample* p = frame + y * pitch + x;
        // Four 16-bit samples add up to at most 262140, so the sum needs 32 bits.
        const uint32_t sum = uint32_t{p[-static_cast<ptrdiff_t>(k * pitch)]} + p[k * pitch] +
                             p[-static_cast<ptrdiff_t>(k)] + p[k];
        *p = static_cast<Sample>(sum >> 2);
    }
}

}  // namespace

void FindHotPixelsUshort(const HotPixelSearchParams& params, const uint16_t* dark, uint32_t width,
                         uint32_t height, HotPixelList& list) {
    FindHotPixels(params, dark, width, height, list);
}

void FindHotPixelsByte(const HotPixelSearchParams& params, const uint8_t* dark, uint32_t width,
                       uint32_t height, HotPixelList& list) {
    // A byte frame is already on the 8-bit scale, so the caller's depth is overridden in a copy.
    HotPixelSearchParams byteParams = params;
    byteParams.bitDepth = 8;
    FindHotPixels(byteParams, dark, width, height, list);
}

void ApplyDefectListUshort(uint32_t width, uint32_t height, uint16_t* frame,
                           const DefectListParams& params) {
    ApplyDefectList(width, height, frame, params);
}

void ApplyDefectListByte(uint32_t width, uint32_t height, uint8_t* frame,
                         const DefectListParams& params) {
    ApplyDefectList(width, height, frame, params);
}

}  // namespace vandrel

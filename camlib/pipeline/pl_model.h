#pragma once
// What the pipeline reads of the camera's model entry: the capability word,
// frame sizes and the defaults a new pipeline starts from. The camera object
// fills one record per open camera from its model table; it is read-only after.
#include <cstdint>

namespace vandrel {

// Bits of the model's 64-bit capability word that the pipeline tests.
namespace plflag {
constexpr uint64_t kMono = 0x10;
constexpr uint64_t kDefectListPerResolution = 0x20;
constexpr uint64_t kFlag40 = 0x40;
constexpr uint64_t kHardwareIsp = 0x40000;
constexpr uint64_t kConversionGain = 0x4000000;
constexpr uint64_t kPreciseFrameRate = 0x4000000000;
constexpr uint64_t kLowNoise = 0x10000000000;
constexpr uint64_t kHardwareLevelRange = 0x20000000000;
}  // namespace plflag

struct PlResolution {
    int32_t width;
    int32_t height;
};

struct PlModelInfo {
    uint64_t flags = 0;
    uint32_t maxWidth = 0;  // largest frame
    uint32_t maxHeight = 0;
    const PlResolution* resolutions = nullptr;
    uint32_t resolutionCount = 0;
    uint8_t sensorBits = 8;
    uint8_t curveSupported = 0;
    uint8_t hardwareLutBits = 0;  // bits per index of the camera's gamma table
    double colorMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t wbGain[3] = {256, 256, 256};
    uint16_t gainMin = 100;
    uint16_t gainMax = 100;
    uint16_t gainDefault = 100;
    // Frames a new exposure setting takes to reach the image; the automatic
    // exposure evaluates every aeInterval-th frame taken before it settled
    // (0: only settled frames).
    uint32_t aeInterval = 0;
    uint8_t defLowNoise = 0;
    uint8_t defConversionGain = 0;
    uint8_t defAntiShutterEffect = 0;

    bool Has(uint64_t bits) const { return (flags & bits) != 0; }
    bool IsMono() const { return Has(plflag::kMono); }
    bool HasGainRange() const { return gainMin < gainMax; }
    // The analogue-gain range (percent) a host's gain is checked against and
    // a gain on its way to the device is limited to.
    bool HoldsGain(uint16_t gain) const { return gain >= gainMin && gain <= gainMax; }
    // The nearest gain of the range; the minimum when the range is empty.
    uint16_t LimitGain(uint16_t gain) const {
        return gain > gainMax ? (gainMax < gainMin ? gainMin : gainMax)
                              : (gain < gainMin ? gainMin : gain);
    }
    // The frame size of a resolution; 0 x 0 for an index beyond the table.
    PlResolution FrameOf(uint32_t index) const {
        if (!resolutions || index >= resolutionCount) return {0, 0};
        return resolutions[index];
    }
};

}  // namespace vandrel

#pragma once
// Anti-flicker rounding of exposure times: under mains light an exposure of a
// whole number of half-periods sees the same light in every frame.
#include <cstdint>

namespace vandrel {

struct PlPipeline;

// Light-frequency modes of the pipeline's settings.
enum LightMode : uint8_t { kLightMains60Hz = 0, kLightMains50Hz = 1, kLightDc = 2 };

// `time` (µs) rounded half up to whole half-periods (25000/3 µs at 60 Hz,
// 10000 µs at 50 Hz), never below one; a result above `cameraMaxTime` is
// lowered by one half-period. DC (and any other mode) leaves it unchanged.
// The arithmetic is 64-bit, so hour-long exposures round as short ones do.
uint32_t AntiFlickerTime(uint8_t lightMode, uint32_t cameraMaxTime, uint32_t time);

// The pipeline's rounding (its light mode and camera maximum); a null
// pipeline returns `time` unchanged.
uint32_t AntiFlickerExpoTime(const PlPipeline* p, uint32_t time);

// One half-period of the mode, rounded as above: 8333 µs, 10000 µs, 1 µs in DC.
uint32_t AntiFlickerStep(uint8_t lightMode);

}  // namespace vandrel

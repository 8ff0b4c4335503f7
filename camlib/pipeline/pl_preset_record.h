#pragma once
// The 376-byte preset record, field by field: the name, the pipeline's
// state and the camera-level values. Its layout is a stored format (camera
// memory, settings files, hosts' tables), so every offset is checked.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "pipeline/pl_state.h"
#include "settings/stored_presets.h"

namespace vandrel {

constexpr size_t kPresetNameBytes = 128;
// State byte 158 holds this when byte 157 is the pixel-format index.
constexpr uint8_t kPresetFormatMarker = 0x46;
// Bit 0 of the mode byte: the global-reset mode is on.
constexpr uint8_t kPresetGlobalReset = 0x01;

struct PresetFields {
    char name[kPresetNameBytes];
    PlState state;
    uint8_t speed;
    uint8_t skip;
    uint8_t lightFrequency;
    uint8_t fanSpeed;
    uint8_t tecOn;
    uint8_t binning;  // factor 1 to 8, bit 7 for the averaging form
    uint16_t blackLevel;
    int32_t tecTarget;
    uint32_t triggerExpoTime;
    uint32_t videoExpoTime;
    uint32_t aeMaxTime;
    uint32_t aeMaxGain;
    uint32_t precise;
    uint8_t bandwidth;
    uint8_t denoise;
    uint8_t heat;
    uint8_t modeBits;
    uint16_t usmStrength;
    uint8_t usmRadius;
    uint8_t usmThreshold;
    uint8_t levelRangeMode;
    uint8_t lightSource;
    uint8_t highFullwell;
    uint8_t reserved347;
    uint16_t hdrK;
    uint16_t hdrB;
    uint16_t hdrThreshold;
    uint8_t overclock;
    uint8_t lowPower;
    uint8_t readoutMode;
    uint8_t reserved357[19];
};

static_assert(std::is_standard_layout_v<PresetFields> &&
              std::is_trivially_copyable_v<PresetFields>);
static_assert(sizeof(PresetFields) == kPresetRecordBytes);
static_assert(offsetof(PresetFields, state) == 128);
static_assert(offsetof(PresetFields, speed) == 304);
static_assert(offsetof(PresetFields, binning) == 309);
static_assert(offsetof(PresetFields, blackLevel) == 310);
static_assert(offsetof(PresetFields, tecTarget) == 312);
static_assert(offsetof(PresetFields, triggerExpoTime) == 316);
static_assert(offsetof(PresetFields, videoExpoTime) == 320);
static_assert(offsetof(PresetFields, aeMaxTime) == 324);
static_assert(offsetof(PresetFields, aeMaxGain) == 328);
static_assert(offsetof(PresetFields, precise) == 332);
static_assert(offsetof(PresetFields, bandwidth) == 336);
static_assert(offsetof(PresetFields, modeBits) == 339);
static_assert(offsetof(PresetFields, usmStrength) == 340);
static_assert(offsetof(PresetFields, usmRadius) == 342);
static_assert(offsetof(PresetFields, levelRangeMode) == 344);
static_assert(offsetof(PresetFields, highFullwell) == 346);
static_assert(offsetof(PresetFields, hdrK) == 348);
static_assert(offsetof(PresetFields, hdrThreshold) == 352);
static_assert(offsetof(PresetFields, overclock) == 354);
static_assert(offsetof(PresetFields, readoutMode) == 356);

// State bytes 157 and 158: the pixel-format index and its marker.
inline uint8_t& StatePixelFormat(PlState& s) {
    return s.stateReserved[0];
}
inline uint8_t& StateFormatMarker(PlState& s) {
    return s.stateReserved[1];
}

}  // namespace vandrel

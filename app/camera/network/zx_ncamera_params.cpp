/*
 * Holds the tables that tie a numbered camera parameter to its CameraParam slot, its events and
 * the read orders, with small lookups over them. ZxNCamera walks the read lists and finds each
 * id's slot through findParamId, while its panel slots go through kSlots first. The flips are the
 * one case where the number depends on the device: the lists carry 36 and 37, and cameraId turns
 * them into what this camera takes just before a call.
 */
#include "camera/network/zx_ncamera_params.h"

namespace ncam {

using P = CameraParam;

// Both ids of a flip point at the same slot, so a value under 36 or 129 lands in vFlip alike.
const std::array<ParamId, 26> kParamIds = {{
    {1, &P::expTime, EventExpTime},
    {2, &P::expGain, EventGain},
    {3, &P::expTarget, EventAutoExpoTarget},
    {4, &P::wbTemp, EventTemperature},
    {5, &P::wbTint, EventTint},
    {6, &P::contrast, EventContrast},
    {7, &P::hue, EventHue},
    {8, &P::saturation, EventSaturation},
    {9, &P::brightness, EventBrightness},
    {10, &P::gamma, EventGamma},
    {11, &P::autoExp, EventAutoExposure},
    {12, &P::autoWb, EventAutoWhiteBalance},
    {13, &P::binSkip, EventBinning},
    {14, &P::powerFreq, EventLightFrequency},
    {17, &P::expComp, EventLowLight},
    {18, &P::sharpness, EventSharpness},
    {19, &P::wbR, EventRedGain},
    {20, &P::wbG, EventGreenGain},
    {21, &P::wbB, EventBlueGain},
    {22, &P::denoise, EventDenoise},
    {kIdVFlip, &P::vFlip, kNoEvent},
    {kIdHFlip, &P::hFlip, kNoEvent},
    {kIdResolution, &P::previewRes, kNoEvent},
    {kIdMono, &P::mono, kNoEvent},
    {kIdVFlipAlt, &P::vFlip, kNoEvent},
    {kIdHFlipAlt, &P::hFlip, kNoEvent},
}};

// Indexed by Slot, so the rows must keep the enum's order. The event can differ from the one in
// kParamIds for the same id: exposure time has EventExpTimeLabel here and EventExpTime there.
const std::array<SlotSpec, SlotCount> kSlots = {{
    {11, kNoEvent},               // SlotAutoExp
    {17, kNoEvent},               // SlotLowLight
    {3, EventAutoExpoTarget},     // SlotExpTarget
    {1, EventExpTimeLabel},       // SlotExpTime
    {2, EventGainLabel},          // SlotExpGain
    {12, EventAutoWhiteBalance},  // SlotAutoWb
    {4, EventTemperature},        // SlotWbTemp
    {5, EventTint},               // SlotWbTint
    {19, EventRedGain},           // SlotWbR
    {20, EventGreenGain},         // SlotWbG
    {21, EventBlueGain},          // SlotWbB
    {7, EventHue},                // SlotHue
    {8, EventSaturation},         // SlotSat
    {9, EventBrightness},         // SlotBri
    {6, EventContrast},           // SlotContrast
    {10, EventGamma},             // SlotGamma
    {18, EventSharpness},         // SlotSharpness
    {22, EventDenoise},           // SlotDenoise
    {kIdMono, kNoEvent},          // SlotMono
    {14, kNoEvent},               // SlotFrequency
}};

// loadParamsCfg dereferences both lookups for these ids without a check, so each must be in
// kParamIds and inside the record's table.
const std::array<int, 20> kRangeIds = {11, 3,  17, 1, 2,  4, 5, 12, 19, 20,
                                       21, 18, 22, 8, 10, 6, 7, 9,  14, 13};

const std::array<int, 24> kOpenReadIds = {
    kIdResolution, 11, 3,        1,       2, 4, 5, 19, 20, 21, 7, 8, 9, 6, 10, 17, 18, 22, 12, 14,
    kIdMono,       13, kIdVFlip, kIdHFlip};

// The resolution id is left out, so saving keeps the resolution already in curParams.
const std::array<int, 23> kSaveReadIds = {11, 3,  1,  2,        4,        5,       19, 20,
                                          21, 7,  8,  9,        6,        10,      17, 18,
                                          22, 12, 14, kIdVFlip, kIdHFlip, kIdMono, 13};

const ParamId* findParamId(int id) {
    for (const ParamId& p : kParamIds)
        if (p.id == id) return &p;
    // Callers that take ids from the fixed lists skip the null check.
    return nullptr;
}

const OrvixnamParaRange* recordEntry(const OrvixnamDevice& device, int id) {
    if (id < 0 || id >= VANDRELNAM_MAX_PARA) return nullptr;
    return &device.para[id];
}

bool recordHas(const OrvixnamDevice& device, int id) {
    const OrvixnamParaRange* entry = recordEntry(device, id);
    // An id outside the record's table counts as absent, just like one the record marks.
    return entry && entry->absent == 0;
}

int vFlipId(const OrvixnamDevice& device) {
    return recordHas(device, kIdVFlip) ? kIdVFlip : kIdVFlipAlt;
}

int hFlipId(const OrvixnamDevice& device) {
    return recordHas(device, kIdHFlip) ? kIdHFlip : kIdHFlipAlt;
}

int cameraId(const OrvixnamDevice& device, int id) {
    if (id == kIdVFlip) return vFlipId(device);
    if (id == kIdHFlip) return hFlipId(device);
    return id;
}

}  // namespace ncam

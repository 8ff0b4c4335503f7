#pragma once
// The video proc-amp properties a host sets through the standard interfaces,
// mapped onto the camera: brightness, contrast, hue, saturation, gamma,
// colour enable, white balance (as colour temperature), gain and power-line
// frequency; every other property is "not found". Nothing is cached: each
// call asks the camera. A null camera is a filter without an open camera
// (its camera calls give E_UNEXPECTED). With `lenient` (a host that expects
// every property) the colour properties of a monochrome camera, and white
// balance without temperature mode, answer neutral values.
#include <cstdint>

#include "api/camera/camera_interfaces.h"

namespace vandrel::dshow {

constexpr HRESULT kPropertyNotFound = static_cast<HRESULT>(0x80070490u);
constexpr int32_t kFlagsAuto = 1;
constexpr int32_t kFlagsManual = 2;

enum ProcAmpProperty : int32_t {
    kBrightness = 0,
    kContrast,
    kHue,
    kSaturation,
    kSharpness,
    kGamma,
    kColorEnable,
    kWhiteBalance,
    kBacklightCompensation,
    kGain,
    kDigitalMultiplier,
    kDigitalMultiplierLimit,
    kWhiteBalanceComponent,
    kPowerlineFrequency,
};

// Each output is written only when given.
struct RangeOut {
    int32_t* min;
    int32_t* max;
    int32_t* step;
    int32_t* def;
    int32_t* caps;
};

HRESULT ProcAmpGet(ICam* camera, bool lenient, int32_t property, int32_t* value, int32_t* flags);
HRESULT ProcAmpSet(ICam* camera, bool lenient, int32_t property, int32_t value, int32_t flags);
HRESULT ProcAmpGetRange(ICam* camera, bool lenient, int32_t property, RangeOut range);

// The camera's light-frequency setting (0 60 Hz, 1 50 Hz, 2 none) and the
// platform's (0 none, 1 50 Hz, 2 60 Hz), each way.
int32_t PowerlineFromCamera(int32_t mode);
int32_t PowerlineToCamera(int32_t value);

}  // namespace vandrel::dshow

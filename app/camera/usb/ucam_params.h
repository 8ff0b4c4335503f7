#pragma once
// The USB camera (app/camera/usb): a camera of the camera library, its
// parameter record, slot table, rectangles and trigger mode.
//
// What a USB camera of the camera library supports and what it is set to:
// the parameter record built from the model record and the camera's own
// answers, the order in which a record is applied, and the frame-rate limit
// by pixel count.
#include "common/camera_param.h"
#include "vandrelcam.h"

// Capability bits of the model record the wrapper tests.
namespace ucam {
constexpr uint64_t kMono = 1ULL << 4;
constexpr uint64_t kBinSkip = 1ULL << 5;
constexpr uint64_t kCoolerTarget = 1ULL << 7;
constexpr uint64_t kFan = 1ULL << 16;
constexpr uint64_t kCoolerSwitch = 1ULL << 17;
constexpr uint64_t kTriggerSoftware = 1ULL << 19;
constexpr uint64_t kTriggerExternal = 1ULL << 20;
constexpr uint64_t kTriggerNoCount = 1ULL << 21;  // frames per trigger not settable
constexpr uint64_t kFocus23 = 1ULL << 23;
constexpr uint64_t kConvGain2 = 1ULL << 26;
constexpr uint64_t kConvGain3 = 1ULL << 35;
constexpr uint64_t kFocus37 = 1ULL << 37;
constexpr uint64_t kLightSource = 1ULL << 43;

// Option numbers the wrapper reads and writes.
enum Option : unsigned {
    kOptHistogram = 5,
    kOptBitDepth = 6,
    kOptFan = 7,
    kOptCooler = 8,
    kOptTrigger = 11,
    kOptCoolerTarget = 15,
    kOptFrameRate = 17,
    kOptConvGain = 25,
    kOptSharpening = 30,
    kOptFocus = 36,
    kOptDenoise = 53,
    kOptLightMax = 66,
    kOptLight = 67,
};

// I/O-control commands beyond the line settings.
enum IoCommand : unsigned {
    kIoGetTriggerSource = 13,
    kIoSetTriggerSource = 14,
    kIoSetFramesPerTrigger = 18,
    kIoResetCounter = 24,
};
}  // namespace ucam

// The defaults of every slot for a model, before the camera is asked.
CameraParam ucamDefaultParams(const OrvixcamModelInfo& model);

// The defaults, then what the open camera reports (a "not supported" answer
// keeps a default). The result is what the camera reported at open.
CameraParam ucamBuildParams(HVandrelcam handle, const OrvixcamModelInfo& model);

// Applies every enabled slot of `params` in the camera's order.
void ucamApplyParams(HVandrelcam handle, const CameraParam& params);

// Option 30 keeps the strength in its low 16 bits: `value` replaces them,
// the high half is kept.
HRESULT ucamPutSharpness(HVandrelcam handle, int value);

// The frame-rate limit of option 17 for a frame of width x height.
int ucamFrameRateLimit(long long width, long long height);

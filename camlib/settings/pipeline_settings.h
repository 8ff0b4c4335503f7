#pragma once
// The user settings of an image pipeline (8-bit or 16-bit, same keys) in the
// settings tree. The pipeline owner fills the plain records below from its
// pipeline and copies the loaded values back; which keys apply depends on the
// model.
#include <array>
#include <cstdint>

namespace vandrel {

class Implcfg;

struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Rectangle coordinates are kept as coordinate × 10000000 / size, rounded half
// up; a size of 0 or a result beyond 32 bits gives 0.
constexpr int32_t kNormalisedFull = 10000000;
int32_t NormalisedCoordinate(int32_t pixel, uint32_t size);
int32_t PixelCoordinate(int32_t normalised, uint32_t size);

// The model facts that decide which pipeline keys apply.
struct PipelineModel {
    uint64_t flags = 0;  // capability bits
    uint16_t gainMin = 0;
    uint16_t gainMax = 0;
    uint16_t gainDefault = 0;
    bool antiShutterEffect = false;      // the device has the anti-shutter-effect setting
    bool exposurePerResolution = false;  // the exposure range differs per resolution
    uint8_t defAntiShutterEffect = 0;
    uint8_t defLowNoise = 0;
    uint8_t defCg = 0;
};

// The pipeline's frame when its keys are written or read.
struct PipelineFrame {
    uint32_t resolutionIndex = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t exposureMin = 0;  // exposure range of the resolution, µs
    uint32_t exposureMax = 0;
    uint8_t pixelFormat = 0;  // index in the 19 pixel formats
    uint32_t bitDepth = 8;    // of the pipeline
};

// The values under the pipeline keys. Rectangles are in pixels of the frame;
// white-balance gains are 1..255 with 128 as unity.
struct PipelineSettings {
    uint8_t videoDemosaic = 0;
    uint8_t stillDemosaic = 0;
    uint8_t aeTarget = 120;
    bool aeEnable = true;
    uint8_t aePercent = 0;
    uint8_t antiShutterEffect = 0;
    uint32_t exposureTime = 0;
    uint16_t gain = 0;
    int32_t temperature = 6503;
    int32_t tint = 1000;
    std::array<uint8_t, 3> wbGain = {128, 128, 128};
    int32_t hue = 0;
    int32_t saturation = 128;
    int32_t brightness = 0;
    int32_t contrast = 0;
    int32_t gamma = 100;
    bool monochrome = false;  // grey display
    uint32_t mirror = 0;
    uint8_t aePolicy = 0;
    uint8_t aeThreshold = 5;
    uint16_t expoTimeDamp = 0;
    uint16_t expoGainDamp = 0;
    PixelRect aeRect;
    PixelRect awbRect;
    PixelRect abbRect;
    uint8_t hz50 = 2;  // 0 60 Hz, 1 50 Hz, 2 direct current
    bool negative = false;
    bool lowNoise = false;
    uint32_t rotate = 0;       // 0, 90, 180 or 270
    uint32_t toneMapping = 2;  // 0 none, 1 curve 1, 2 curve 2
    uint8_t cg = 0;
    int32_t usm = 0;
    uint8_t dynamicDefectT1 = 10;
    uint8_t dynamicDefectT2 = 0;
    uint32_t pseudoStart = 0;  // 0x00RRGGBB
    uint32_t pseudoEnd = 0;
    uint8_t pseudoEnable = 0;  // 0..23, or 255
    // Filled by the load on monochrome models only (from "BBG%u").
    std::array<uint16_t, 3> blackBalance = {0, 0, 0};
};

// Writes every key that applies to the model. Nothing without a tree.
void SavePipelineSettings(Implcfg& cfg, const PipelineModel& model, const PipelineFrame& frame,
                          const PipelineSettings& settings);

// Reads the keys into a just-made pipeline's settings: `settings` holds its
// current values, which stay where a key is absent and the rule says
// "unchanged"; elsewhere an absent key gives the key's default. The caller
// then rebuilds the pipeline's tables.
void LoadPipelineSettings(const Implcfg& cfg, const PipelineModel& model,
                          const PipelineFrame& frame, PipelineSettings& settings);

}  // namespace vandrel

#pragma once
// Camera-level settings keys: resolution, binning, speed, cooling, black level,
// sensor modes, pixel format, precise frame rate and bandwidth, mode exposure
// times and the region of interest; what first open restores and in which
// order; the model defaults by name. The camera object fills the plain records
// below from its own members and copies the restored values back.
#include <array>
#include <cstdint>

#include "settings/pipeline_settings.h"
#include "vandrelcam.h"

namespace vandrel {

class Implcfg;
class SettingsMemory;
class IoLines;

// Model defaults answered by query_Default.
struct ModelDefaults {
    uint32_t defres = 0;
    uint8_t defpixelformat = 0;
    uint8_t deflownoise = 0;
    uint8_t defhighfullwell = 0;
    uint8_t deflowpower = 0;
    uint8_t deftec = 0;
    uint8_t defskip = 0;
    uint8_t defdenoise = 0;
    uint8_t defcg = 0;
    uint8_t defspeed = 0;
    uint8_t defAntiShutterEffect = 0;
    uint8_t defReadoutMode = 0;
    uint16_t defusm = 0;
    uint16_t deffanspeed = 0;
    uint16_t defHdrK = 0;
    uint16_t defHdrB = 0;
    uint16_t defHdrThreshold = 0;
    uint32_t deftectarget = 0;
};

// The default of that name (compared exactly, case included), or 0x80070057.
HRESULT query_Default(const ModelDefaults& defaults, const char* name);

// The model-table row and the device answers the camera-level keys depend on.
struct CameraModel {
    uint64_t flags = 0;  // capability bits
    uint32_t previewCount = 1;
    uint32_t stillCount = 0;
    uint16_t maxSpeed = 0;
    uint16_t maxFanSpeed = 0;
    uint16_t maxHeat = 0;
    uint16_t maxLightSource = 0;
    uint32_t ioLineCount = 0;
    // Answers of the device.
    bool lowPower = false;
    bool hwDenoise = false;
    bool hwSharpening = false;
    bool hwHdr = false;
    bool globalReset = false;
    uint8_t maxOverclock = 0;
    uint32_t supportedFormats = 0;  // bit n: pixel format n is delivered
};

// The largest "BlackLevel" the model takes (by its deepest raw format).
uint16_t LargestBlackLevel(uint64_t flags);

// The camera object's values under the camera-level keys.
struct CameraSettings {
    uint32_t previewIndex = 0;
    uint32_t stillIndex = 0;
    uint8_t binning = 1;  // 1 none, 2..8, or 0x81
    int32_t skip = 0;
    uint16_t speed = 0;
    uint32_t precise = 0;
    bool pipeline16 = false;  // the 16-bit pipeline is in use (precise key "A", else "B")
    uint8_t bandwidth = 100;
    uint16_t fanSpeed = 0;
    int32_t tec = 0;
    int32_t tecTarget = 0;
    uint16_t heat = 0;
    uint16_t lightSource = 0;
    uint16_t blackLevel = 0;
    int32_t highFullwell = 0;
    int32_t lowPower = 0;
    uint8_t denoise = 0;
    uint16_t usmStrength = 0;
    uint8_t usmRadius = 1;
    uint8_t usmThreshold = 0;
    uint32_t hdrK = 1;
    uint32_t hdrB = 0;
    uint16_t hdrThreshold = 0;
    bool globalReset = false;
    uint8_t overclock = 0;
    uint8_t pixelFormat = 0;
    uint32_t triggerModeTime = 0;
    uint32_t videoModeTime = 0;
};

// The pipeline in use when the camera's settings are saved (8-bit if it
// exists, else 16-bit), with its black balance.
struct PipelineSnapshot {
    PipelineModel model;
    PipelineFrame frame;
    PipelineSettings settings;
    std::array<uint16_t, 3> blackBalance = {0, 0, 0};
};

// "Precise%s%u": "A" while the 16-bit pipeline is in use, "B" otherwise.
void PutPrecise(Implcfg& cfg, uint32_t value, uint32_t resolutionIndex, bool pipeline16);

// Writes the camera-level keys in their order, then the pipeline keys and the
// black balance of the current pixel format. Nothing without a tree.
void SaveCameraSettings(Implcfg& cfg, const CameraModel& model, const CameraSettings& settings,
                        const PipelineSnapshot* pipeline);

// ---- Mode exposure times (models with a trigger mode) ----
struct ExposureRange {
    uint32_t min = 0;
    uint32_t max = 0;
    uint32_t defaultTime = 0;  // of the current resolution
};
// The stored time of the mode when present and in range (true); in god mode
// always a time: the stored one clamped, or 5000000 (trigger) or the
// resolution's default (video) when absent.
bool GetModeExpoTime(const Implcfg& cfg, bool trigger, const ExposureRange& range, uint32_t& time);
void SaveModeExpoTime(Implcfg& cfg, bool trigger, uint32_t time);

// ---- Region of interest (per preview resolution) ----
// After the setter accepted a region for resolution r; a region at 0, 0 of
// size 0 × 0 or the full frame is written as cleared.
void SaveRoi(Implcfg& cfg, uint32_t resolutionIndex, uint32_t x, uint32_t y, uint32_t width,
             uint32_t height, uint32_t fullWidth, uint32_t fullHeight);

// Where first open installs what it restores.
class FirstOpenTarget {
  public:
    // The exposure range and default time of a preview resolution.
    virtual ExposureRange ExposureRangeOf(uint32_t previewIndex) = 0;
    // Bit depth of a pixel format (index in the 19 formats).
    virtual uint32_t PixelFormatBits(uint8_t pixelFormat) = 0;
    virtual void ApplyBlackBalance(const std::array<uint16_t, 3>& offsets) = 0;
    // The region-of-interest setter; a refused region is not set.
    virtual HRESULT PutRoi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
    // The camera's I/O object, or null.
    virtual IoLines* Io() = 0;

  protected:
    ~FirstOpenTarget() = default;
};

// Calls the region setter with the region stored for `resolutionIndex`;
// nothing without a tree or in god mode.
void LoadRoi(const Implcfg& cfg, uint32_t resolutionIndex, FirstOpenTarget& target);

// First open, before the pipeline is made: the settings image (camera-memory
// store), "PreviewSize" and "StillSize", the mode times and the other
// camera-level keys, then "PixelFormat". Nothing on accessory models.
void RestoreBeforePipeline(Implcfg& cfg, SettingsMemory* memory, const CameraModel& model,
                           CameraSettings& settings, FirstOpenTarget& target);

// First open, after the pipeline was made (its keys loaded with
// LoadPipelineSettings): the precise value and "Bandwidth", the black balance
// of the pixel format, the region of interest, then the I/O lines.
void RestoreAfterPipeline(const Implcfg& cfg, const CameraModel& model, CameraSettings& settings,
                          FirstOpenTarget& target);

}  // namespace vandrel

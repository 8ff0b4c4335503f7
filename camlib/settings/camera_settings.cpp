/*
 * Moves camera-level settings between a plain CameraSettings record and the keys of an Implcfg
 * store, choosing the keys by the model's flags, counts and device answers. First open runs in two
 * halves around the making of the pipeline: RestoreBeforePipeline loads the store and fills the
 * record, then RestoreAfterPipeline reads what depends on the pipeline and hands black balance,
 * region and I/O lines to the FirstOpenTarget. The preview index is restored first because mode
 * time ranges, precise keys and regions are looked up by it.
 */
#include "settings/camera_settings.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/log.h"
#include "settings/implcfg.h"
#include "settings/io_settings.h"
#include "settings/model_caps.h"
#include "settings/pipeline_keys.h"
#include "settings/settings_keys.h"

namespace vandrel {
namespace {

constexpr uint32_t kU32Max = std::numeric_limits<uint32_t>::max();
constexpr int32_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kI32Max = std::numeric_limits<int32_t>::max();
constexpr uint8_t kBinningNone = 1;
constexpr uint8_t kBinningAverage = 0x81;
constexpr uint32_t kGodTriggerTime = 5000000;

bool HasTrigger(uint64_t flags) {
    return caps::Has(flags, caps::kTriggerSoft | caps::kTriggerExt);
}
// Save and restore both ask this, so the key is read only on models that write it. It also keeps
// previewCount - 1, the upper bound on reading, from wrapping when the count is 0.
bool WritesPreviewSize(const CameraModel& model) {
    return model.previewCount >= 2;
}
bool WritesStillSize(const CameraModel& model) {
    return model.previewCount >= 2 && model.stillCount >= 2;
}

// 1..8 stay, 128 and above mean averaging, anything else none.
uint8_t StoredBinning(const Implcfg& cfg) {
    // The whole int32 range is asked for so that the mapping below decides: 4 stays 4, 129 gives
    // 0x81, while 0, 9 and -1 give no binning.
    const int32_t value = cfg.getInt<int32_t>(keys::kBinning, kBinningNone, kI32Min, kI32Max);
    if (value >= 1 && value <= 8) return static_cast<uint8_t>(value);
    if (value >= 128) return kBinningAverage;
    return kBinningNone;
}

// Each round clears the lowest set bit, so the loop runs once per set bit: 0b1011 takes three
// rounds, 0 none.
int CountBits(uint32_t bits) {
    int count = 0;
    for (; bits; bits &= bits - 1) ++count;
    return count;
}

// Needs s.previewIndex already restored, since the range belongs to that resolution. The results
// of GetModeExpoTime can be ignored: on false it leaves the time in the record as it was.
void RestoreModeTimes(const Implcfg& cfg, const CameraModel& model, CameraSettings& s,
                      FirstOpenTarget& target) {
    if (!HasTrigger(model.flags)) return;
    const ExposureRange range = target.ExposureRangeOf(s.previewIndex);
    GetModeExpoTime(cfg, false, range, s.videoModeTime);
    GetModeExpoTime(cfg, true, range, s.triggerModeTime);
}

void RestoreDeviceModes(const Implcfg& cfg, const CameraModel& model, CameraSettings& s) {
    if (model.lowPower)
        s.lowPower = static_cast<int32_t>(cfg.getInt<uint32_t>(keys::kLowPower, s.lowPower, 0, 1));
    if (model.hwDenoise) s.denoise = cfg.getInt<uint8_t>(keys::kDenoise, s.denoise, 0, 100);
    if (model.hwSharpening) {
        s.usmStrength = cfg.getInt<uint16_t>(keys::kUsmStrength, s.usmStrength, 0, 500);
        s.usmRadius = cfg.getInt<uint8_t>(keys::kUsmRadius, s.usmRadius, 1, 10);
        s.usmThreshold = cfg.getInt<uint8_t>(keys::kUsmThreshold, s.usmThreshold, 0, 255);
        // Whatever the reads gave, strength ends at 500 or less and radius at 1 or more.
        if (s.usmStrength > 500) s.usmStrength = 500;
        if (s.usmRadius == 0) s.usmRadius = 1;
    }
    if (model.hwHdr) {
        // Written as u32, read as u16: a value beyond 16 bits counts as absent.
        if (const auto k = cfg.findInt<uint16_t>(keys::kHdrK))
            s.hdrK = std::clamp<uint16_t>(*k, 1, 25500);
        if (const auto b = cfg.findInt<uint16_t>(keys::kHdrB)) s.hdrB = *b;
        s.hdrThreshold = cfg.getInt<uint16_t>(keys::kHdrThreshold, s.hdrThreshold, 0, 4094);
    }
    if (model.globalReset) {
        // Any non-zero number means on, so the read spans the full int32 range rather than 0 to 1.
        s.globalReset = cfg.getInt<int32_t>(keys::kGlobalResetMode, s.globalReset ? 1 : 0, kI32Min,
                                            kI32Max) != 0;
    }
    if (model.maxOverclock > 0)
        s.overclock = cfg.getInt<uint8_t>(keys::kOverclock, s.overclock, 0, model.maxOverclock);
}

void RestoreCameraLevelKeys(const Implcfg& cfg, const CameraModel& model, CameraSettings& s,
                            FirstOpenTarget& target) {
    const uint64_t flags = model.flags;
    RestoreModeTimes(cfg, model, s, target);
    s.speed = cfg.getInt<uint16_t>(keys::kFrameRate, s.speed, 0, model.maxSpeed);
    if (caps::Has(flags, caps::kBinSkip)) s.skip = cfg.getInt<int32_t>(keys::kSkip, s.skip, 0, 1);
    s.binning = StoredBinning(cfg);
    if (caps::Has(flags, caps::kFan))
        s.fanSpeed = cfg.getInt<uint16_t>(keys::kFan, s.fanSpeed, 0, model.maxFanSpeed);
    if (caps::Has(flags, caps::kTec)) {
        s.tec = cfg.getInt<int32_t>(keys::kTec, s.tec, 0, 1);
        s.tecTarget = cfg.getInt<int32_t>(keys::kTecTarget, s.tecTarget, -500, 400);
    }
    if (caps::Has(flags, caps::kHeat)) {
        // Read as signed so that a negative level can be seen and turned into 0; a level above the
        // model's maximum is cut to it. With maxHeat 4, -1 gives 0 and 9 gives 4.
        if (const auto heat = cfg.findInt<int16_t>(keys::kHeat)) {
            s.heat =
                *heat < 0 ? 0 : std::min<uint16_t>(static_cast<uint16_t>(*heat), model.maxHeat);
        }
    }
    if (caps::Has(flags, caps::kLightSource)) {
        s.lightSource =
            cfg.getInt<uint16_t>(keys::kLightSource, s.lightSource, 0, model.maxLightSource);
    }
    if (caps::Has(flags, caps::kBlackLevel)) {
        s.blackLevel =
            cfg.getInt<uint16_t>(keys::kBlackLevel, s.blackLevel, 0, LargestBlackLevel(flags));
    }
    if (caps::Has(flags, caps::kHighFullwell)) {
        s.highFullwell =
            static_cast<int32_t>(cfg.getInt<uint32_t>(keys::kHighFullwell, s.highFullwell, 0, 1));
    }
    RestoreDeviceModes(cfg, model, s);
}

void RestorePixelFormat(const Implcfg& cfg, const CameraModel& model, CameraSettings& s) {
    if (CountBits(model.supportedFormats) <= 1) return;
    const uint8_t format = cfg.getInt<uint8_t>(keys::kPixelFormat, s.pixelFormat, 0, 18);
    // The range 0 to 18 asked for above keeps the shift within 32 bits. With supportedFormats 0x5
    // only formats 0 and 2 pass; a stored 1 leaves the record's format as it was.
    if (model.supportedFormats & (1u << format)) s.pixelFormat = format;
}

}  // namespace

// The value itself travels in the HRESULT, so a defspeed of 2 comes back as 2. A null or unknown
// name gives E_INVALIDARG.
HRESULT query_Default(const ModelDefaults& d, const char* name) {
    if (!name) return E_INVALIDARG;
    struct Entry {
        const char* name;
        uint32_t value;
    };
    const Entry entries[] = {
        {"defres", d.defres},
        {"defpixelformat", d.defpixelformat},
        {"deflownoise", d.deflownoise},
        {"defhighfullwell", d.defhighfullwell},
        {"deflowpower", d.deflowpower},
        {"deftec", d.deftec},
        {"defskip", d.defskip},
        {"defdenoise", d.defdenoise},
        {"defcg", d.defcg},
        {"defspeed", d.defspeed},
        {"defAntiShutterEffect", d.defAntiShutterEffect},
        {"defReadoutMode", d.defReadoutMode},
        {"defusm", d.defusm},
        {"deffanspeed", d.deffanspeed},
        {"defHdrK", d.defHdrK},
        {"defHdrB", d.defHdrB},
        {"defHdrThreshold", d.defHdrThreshold},
        {"deftectarget", d.deftectarget},
    };
    for (const Entry& e : entries) {
        if (std::strcmp(e.name, name) == 0) return static_cast<HRESULT>(e.value);
    }
    return E_INVALIDARG;
}

// Each limit is 31 scaled by the depth above 8 bits: 31 x 4 = 124 for 10 bits, 31 x 16 = 496 for
// 12, 31 x 256 = 7936 for 16. RestoreCameraLevelKeys uses it as the upper bound on reading.
uint16_t LargestBlackLevel(uint64_t flags) {
    // Deepest format first: a model with RAW10 and RAW16 takes the RAW16 limit,
    // so a level the setter accepted is not cut down when it is read back.
    if (caps::Has(flags, caps::kDepth16)) return 7936;
    if (caps::Has(flags, caps::kDepth14)) return 1984;
    if (caps::Has(flags, caps::kDepth12 | caps::kGmcy12 | caps::kDepthBit53)) return 496;
    if (caps::Has(flags, caps::kDepth11)) return 248;
    if (caps::Has(flags, caps::kDepth10)) return 124;
    return 31;
}

// Each pair of pipeline kind and resolution has a key of its own: index 2 goes to PreciseA2 with
// the 16-bit pipeline, else to PreciseB2. RestoreAfterPipeline must build the name the same way to
// find the value.
void PutPrecise(Implcfg& cfg, uint32_t value, uint32_t resolutionIndex, bool pipeline16) {
    cfg.putInt<uint32_t>(KeyName(keys::kPrecise, pipeline16 ? "A" : "B", resolutionIndex), value);
}

// The capability tests here must stay in step with those on restore, or a key is written and not
// read back. Mode times and regions are not put here; SaveModeExpoTime and SaveRoi write those.
void SaveCameraSettings(Implcfg& cfg, const CameraModel& model, const CameraSettings& s,
                        const PipelineSnapshot* pipeline) {
    if (!cfg.hasTree()) return;
    const uint64_t flags = model.flags;
    if (WritesPreviewSize(model)) cfg.putInt<uint32_t>(keys::kPreviewSize, s.previewIndex);
    if (WritesStillSize(model)) cfg.putInt<uint32_t>(keys::kStillSize, s.stillIndex);
    VLOG_DEBUG("%s", "FlushCfg");
    cfg.putInt<uint8_t>(keys::kBinning, s.binning);
    if (caps::Has(flags, caps::kBinSkip)) cfg.putInt<int32_t>(keys::kSkip, s.skip);
    cfg.putInt<uint16_t>(keys::kFrameRate, s.speed);
    if (caps::Has(flags, caps::kPreciseFrameRate)) {
        PutPrecise(cfg, s.precise, s.previewIndex, s.pipeline16);
        cfg.putInt<uint8_t>(keys::kBandwidth, s.bandwidth);
    }
    if (caps::Has(flags, caps::kFan)) cfg.putInt<uint16_t>(keys::kFan, s.fanSpeed);
    if (caps::Has(flags, caps::kTec)) {
        cfg.putInt<int32_t>(keys::kTec, s.tec);
        cfg.putInt<int32_t>(keys::kTecTarget, s.tecTarget);
    }
    if (caps::Has(flags, caps::kHeat)) cfg.putInt<uint16_t>(keys::kHeat, s.heat);
    if (caps::Has(flags, caps::kLightSource))
        cfg.putInt<uint16_t>(keys::kLightSource, s.lightSource);
    if (caps::Has(flags, caps::kBlackLevel)) cfg.putInt<uint16_t>(keys::kBlackLevel, s.blackLevel);
    if (caps::Has(flags, caps::kHighFullwell))
        cfg.putInt<int32_t>(keys::kHighFullwell, s.highFullwell);
    if (model.lowPower) cfg.putInt<int32_t>(keys::kLowPower, s.lowPower);
    // Without a pipeline the camera-level keys above are still written.
    if (!pipeline) return;
    SavePipelineSettings(cfg, pipeline->model, pipeline->frame, pipeline->settings);
    SaveBlackBalanceKeys(cfg, caps::Has(pipeline->model.flags, caps::kMono), pipeline->blackBalance,
                         pipeline->frame.pixelFormat);
}

// With a range of 100 to 1000000 and a stored 50, normal mode returns false and leaves time alone,
// while god mode sets 100 and returns true.
bool GetModeExpoTime(const Implcfg& cfg, bool trigger, const ExposureRange& range, uint32_t& time) {
    const char* key = trigger ? keys::kTriggerModeTime : keys::kVideoModeTime;
    const std::optional<uint32_t> stored = cfg.findInt<uint32_t>(key);
    if (!cfg.god) {
        if (!stored || *stored < range.min || *stored > range.max) return false;
        time = *stored;
        return true;
    }
    if (stored)
        time = *stored < range.min ? range.min : (*stored > range.max ? range.max : *stored);
    else
        time = trigger ? kGodTriggerTime : range.defaultTime;
    return true;
}

void SaveModeExpoTime(Implcfg& cfg, bool trigger, uint32_t time) {
    cfg.putInt<uint32_t>(trigger ? keys::kTriggerModeTime : keys::kVideoModeTime, time);
}

void SaveRoi(Implcfg& cfg, uint32_t r, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
             uint32_t fullWidth, uint32_t fullHeight) {
    // Zero counts as the whole frame only when both sides are 0; 0 by 480 is stored as a region.
    const bool wholeFrame =
        (width == 0 && height == 0) || (width == fullWidth && height == fullHeight);
    if (x == 0 && y == 0 && wholeFrame) {
        // The -1 does not match the index LoadRoi looks for, so the offset and size keys may keep
        // old numbers without being used.
        cfg.putInt<int32_t>(KeyName(keys::kRoi, r), -1);
        return;
    }
    // The key holds its own resolution index as the mark of a set region: for r = 2 the value is
    // 2.
    cfg.putInt<int32_t>(KeyName(keys::kRoi, r), static_cast<int32_t>(r));
    cfg.putInt<uint32_t>(KeyName(keys::kRoiXOffset, r), x);
    cfg.putInt<uint32_t>(KeyName(keys::kRoiXWidth, r), width);
    cfg.putInt<uint32_t>(KeyName(keys::kRoiYOffset, r), y);
    cfg.putInt<uint32_t>(KeyName(keys::kRoiYHeight, r), height);
}

void LoadRoi(const Implcfg& cfg, uint32_t r, FirstOpenTarget& target) {
    if (!cfg.hasTree() || cfg.god) return;
    // A missing key reads as -1 and so counts as cleared.
    if (cfg.getIntOr(KeyName(keys::kRoi, r), -1) != static_cast<int32_t>(r)) return;
    const int32_t x = cfg.getIntOr(KeyName(keys::kRoiXOffset, r), 0);
    const int32_t y = cfg.getIntOr(KeyName(keys::kRoiYOffset, r), 0);
    const int32_t width = cfg.getIntOr(KeyName(keys::kRoiXWidth, r), 0);
    const int32_t height = cfg.getIntOr(KeyName(keys::kRoiYHeight, r), 0);
    // Must come before the casts below, where -1 would turn into 4294967295.
    if (x < 0 || y < 0 || width < 0 || height < 0) return;
    const HRESULT hr = target.PutRoi(static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                     static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    // A refusal is only logged, so first open goes on without the region.
    if (hr < 0) VLOG_DEBUG("%s: refused, hr = 0x%08x", "LoadRoi", static_cast<unsigned>(hr));
}

void RestoreBeforePipeline(Implcfg& cfg, SettingsMemory* memory, const CameraModel& model,
                           CameraSettings& s, FirstOpenTarget& target) {
    if (caps::Has(model.flags, caps::kAccessory)) return;
    // The load must come before hasTree is asked, for the answer decides which keys are read
    // below.
    cfg.loadImage(memory);
    const bool tree = cfg.hasTree();
    if (tree && WritesPreviewSize(model)) {
        s.previewIndex =
            cfg.getInt<uint32_t>(keys::kPreviewSize, s.previewIndex, 0, model.previewCount - 1);
    }
    if (tree && WritesStillSize(model)) {
        s.stillIndex =
            cfg.getInt<uint32_t>(keys::kStillSize, s.stillIndex, 0, model.stillCount - 1);
    }
    VLOG_DEBUG("%s: %u", "First", s.previewIndex);
    if (tree) RestoreCameraLevelKeys(cfg, model, s, target);
    RestorePixelFormat(cfg, model, s);
}

void RestoreAfterPipeline(const Implcfg& cfg, const CameraModel& model, CameraSettings& s,
                          FirstOpenTarget& target) {
    if (caps::Has(model.flags, caps::kAccessory)) return;
    if (cfg.hasTree()) {
        // Both parts of the key name must be final here: s.pipeline16 has to describe the pipeline
        // just made, or the value is looked up under the other letter.
        if (caps::Has(model.flags, caps::kPreciseFrameRate)) {
            s.precise = cfg.getInt<uint32_t>(
                KeyName(keys::kPrecise, s.pipeline16 ? "A" : "B", s.previewIndex), s.precise, 0,
                kU32Max);
            s.bandwidth = cfg.getInt<uint8_t>(keys::kBandwidth, s.bandwidth, 1, 100);
        }
        // Relies on the pixel format settled in RestoreBeforePipeline, as the offsets and their
        // bit depth go by it.
        target.ApplyBlackBalance(LoadBlackBalance(cfg, caps::Has(model.flags, caps::kMono),
                                                  s.pixelFormat,
                                                  target.PixelFormatBits(s.pixelFormat)));
    }
    LoadRoi(cfg, s.previewIndex, target);
    IoLines* io = target.Io();
    if (cfg.hasTree() && model.ioLineCount > 0 && io) RestoreIoLines(cfg, model.ioLineCount, *io);
}

}  // namespace vandrel

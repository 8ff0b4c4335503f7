/*
 * Saves and loads the image-pipeline settings of a camera as configuration keys. The model's flags
 * and gain range decide which keys take part, and the frame supplies the size, exposure limits,
 * resolution index and pixel format that some keys depend on. Rectangles are stored relative to
 * the frame size, so they carry over to another resolution. Loading fills a settings object the
 * caller has prepared, because several of its present values serve as defaults. Both directions
 * rely on the same key helpers and on the same white-balance form chosen in the configuration.
 */
#include "settings/pipeline_settings.h"

#include <limits>

#include "settings/implcfg.h"
#include "settings/model_caps.h"
#include "settings/pipeline_keys.h"
#include "settings/settings_keys.h"

namespace vandrel {
namespace {

constexpr uint32_t kU32Max = std::numeric_limits<uint32_t>::max();
constexpr int32_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kI32Max = std::numeric_limits<int32_t>::max();
// Default edges in normalised units, where kNormalisedFull stands for the whole width or height;
// they are converted to pixels like stored values.
constexpr int32_t kRectLowDefault = 4000000;
constexpr int32_t kRectHighDefault = 6000000;

bool IsColour(const PipelineModel& model) {
    return !caps::Has(model.flags, caps::kMono);
}
// Equal limits mean there is nothing to choose, so the gain and automatic-exposure policy keys are
// neither written nor read.
bool HasGainRange(const PipelineModel& model) {
    return model.gainMin < model.gainMax;
}
bool HasLowNoise(const PipelineModel& model) {
    return caps::Has(model.flags, caps::kLowNoise);
}
// Has accepts either bit, so one of the two is enough.
bool HasThreeCgModes(const PipelineModel& model) {
    return caps::Has(model.flags, caps::kHdr | caps::kConversionGain3);
}

// Saving and loading both take the key from here, so they agree on whether exposure is kept once
// or per resolution. The "%s" form wraps the plain key so that both branches return a KeyName.
KeyName ExposureKey(const PipelineModel& model, const PipelineFrame& frame) {
    if (model.exposurePerResolution) {
        return KeyName(keys::kExposureTimeOfResolution, static_cast<int>(frame.resolutionIndex));
    }
    return KeyName("%s", keys::kExposureTime);
}

// One set of names per rectangle, shared by SaveRect and LoadRect, so the two cannot drift apart
// in spelling.
struct RectKeys {
    const char* left;
    const char* top;
    const char* right;
    const char* bottom;
};
constexpr RectKeys kAeRectKeys = {"AERectLeft", "AERectTop", "AERectRight", "AERectBottom"};
constexpr RectKeys kAwbRectKeys = {"AWBRectLeft", "AWBRectTop", "AWBRectRight", "AWBRectBottom"};
constexpr RectKeys kAbbRectKeys = {"ABBRectLeft", "ABBRectTop", "ABBRectRight", "ABBRectBottom"};

void SaveRect(Implcfg& cfg, const RectKeys& k, const PixelRect& rect, const PipelineFrame& frame) {
    // Horizontal edges are scaled by the width and vertical ones by the height; LoadRect must pair
    // them the same way.
    cfg.putInt<int32_t>(k.left, NormalisedCoordinate(rect.left, frame.width));
    cfg.putInt<int32_t>(k.top, NormalisedCoordinate(rect.top, frame.height));
    cfg.putInt<int32_t>(k.right, NormalisedCoordinate(rect.right, frame.width));
    cfg.putInt<int32_t>(k.bottom, NormalisedCoordinate(rect.bottom, frame.height));
}

// `def` is in normalised units, not pixels, since it goes through the same conversion as a stored
// value.
int32_t LoadCoordinate(const Implcfg& cfg, const char* key, int32_t def, uint32_t size) {
    return PixelCoordinate(cfg.getInt<int32_t>(key, def, 0, kNormalisedFull), size);
}

PixelRect LoadRect(const Implcfg& cfg, const RectKeys& k, const PipelineFrame& frame) {
    PixelRect rect;
    rect.left = LoadCoordinate(cfg, k.left, kRectLowDefault, frame.width);
    rect.top = LoadCoordinate(cfg, k.top, kRectLowDefault, frame.height);
    rect.right = LoadCoordinate(cfg, k.right, kRectHighDefault, frame.width);
    rect.bottom = LoadCoordinate(cfg, k.bottom, kRectHighDefault, frame.height);
    return rect;
}

uint8_t DemosaicMethod(const Implcfg& cfg, const char* key) {
    const uint8_t value = cfg.getInt<uint8_t>(key, 0, 0, 255);
    // Reading the full byte range lets a number above 4 arrive here and select method 0 instead of
    // the nearest method.
    return value > 4 ? 0 : value;
}

uint32_t PseudoColour(const Implcfg& cfg, const char* key) {
    const uint32_t value = cfg.getInt<uint32_t>(key, 0, 0, kU32Max);
    // Bits 24 to 30 must be clear, while bit 31 is let through: 0x80FF8000 is kept, 0x01000000
    // becomes 0.
    return (value & 0x7F000000u) ? 0 : value;
}

void LoadColourKeys(const Implcfg& cfg, PipelineSettings& s) {
    // The configuration holds white balance either as temperature and tint or as gains. Fields of
    // the form not in use keep what the caller put in `s`.
    if (cfg.temptint) {
        s.temperature =
            static_cast<int32_t>(cfg.getInt<uint32_t>(keys::kWhiteBalanceTemp, 6503, 1000, 25000));
        s.tint =
            static_cast<int32_t>(cfg.getInt<uint32_t>(keys::kWhiteBalanceTint, 1000, 100, 2500));
    } else {
        const char* gainKeys[3] = {keys::kWbGainR, keys::kWbGainG, keys::kWbGainB};
        for (int i = 0; i < 3; ++i) {
            // Stored gains are centred on 0 and the field on 128: -127 gives 1, an absent key 128,
            // and 127 gives 255. SavePipelineSettings subtracts the same 128.
            s.wbGain[i] =
                static_cast<uint8_t>(cfg.getInt<int32_t>(gainKeys[i], 0, -127, 127) + 128);
        }
    }
    s.hue = cfg.getInt<int32_t>(keys::kHue, 0, -180, 180);
    s.saturation = cfg.getInt<int32_t>(keys::kSaturation, 128, 0, 255);
    s.brightness = cfg.getInt<int32_t>(keys::kBrightness, 0, -128, 128);
}

// A monochrome pipeline shows grey with neutral colour settings, and its one
// black level stands for all three channels.
void SetMonochromeValues(const Implcfg& cfg, const PipelineFrame& frame, PipelineSettings& s) {
    // These equal the defaults of LoadColourKeys, but no key is read, so colour values left in the
    // configuration have no effect. The white-balance gains in `s` stay untouched.
    s.temperature = 6503;
    s.tint = 1000;
    s.hue = 0;
    s.saturation = 128;
    s.brightness = 0;
    s.monochrome = true;
    s.blackBalance = LoadBlackBalance(cfg, true, frame.pixelFormat, frame.bitDepth);
}

}  // namespace

int32_t NormalisedCoordinate(int32_t pixel, uint32_t size) {
    if (size == 0) return 0;
    // The product needs 64 bits. Adding half the size rounds a non-negative pixel to the nearest
    // unit, and a pixel equal to `size` gives exactly kNormalisedFull.
    const int64_t value = (int64_t{pixel} * kNormalisedFull + size / 2) / int64_t{size};
    // A pixel far outside a small frame can exceed 32 bits; it becomes 0 instead of being cut off
    // by the cast.
    if (value < kI32Min || value > kI32Max) return 0;
    return static_cast<int32_t>(value);
}

// Inverse of NormalisedCoordinate, also rounding to nearest. While `size` is below
// kNormalisedFull, a non-negative pixel survives the round trip unchanged, so repeated saving and
// loading does not shift a rectangle. A size of 0 gives 0.
int32_t PixelCoordinate(int32_t normalised, uint32_t size) {
    return static_cast<int32_t>((int64_t{normalised} * size + kNormalisedFull / 2) /
                                kNormalisedFull);
}

void SavePipelineSettings(Implcfg& cfg, const PipelineModel& model, const PipelineFrame& frame,
                          const PipelineSettings& s) {
    // Without a tree there is nowhere to write, so the whole save is passed over.
    if (!cfg.hasTree()) return;
    const bool colour = IsColour(model);
    if (colour) {
        cfg.putInt<uint8_t>(keys::kVideoDemosaic, s.videoDemosaic);
        cfg.putInt<uint8_t>(keys::kStillDemosaic, s.stillDemosaic);
    }
    cfg.putInt<uint8_t>(keys::kAutoExposureTarget, s.aeTarget);
    cfg.putInt<int32_t>(keys::kAutoExposureEnable, s.aeEnable ? 1 : 0);
    cfg.putInt<uint8_t>(keys::kAePercent, s.aePercent);
    if (model.antiShutterEffect) cfg.putInt<uint8_t>(keys::kAntiShutterEffect, s.antiShutterEffect);
    // Under a per-resolution model this updates only the key of the current resolution; the others
    // keep their exposure.
    cfg.putInt<uint32_t>(ExposureKey(model, frame), s.exposureTime);
    if (HasGainRange(model)) cfg.putInt<uint16_t>(keys::kExposureAGain, s.gain);
    if (colour) {
        // LoadColourKeys branches on the same flag, so the form written is the form read back.
        if (cfg.temptint) {
            cfg.putInt<int32_t>(keys::kWhiteBalanceTemp, s.temperature);
            cfg.putInt<int32_t>(keys::kWhiteBalanceTint, s.tint);
        } else {
            cfg.putInt<int32_t>(keys::kWbGainR, s.wbGain[0] - 128);
            cfg.putInt<int32_t>(keys::kWbGainG, s.wbGain[1] - 128);
            cfg.putInt<int32_t>(keys::kWbGainB, s.wbGain[2] - 128);
        }
        cfg.putInt<int32_t>(keys::kHue, s.hue);
        cfg.putInt<int32_t>(keys::kSaturation, s.saturation);
        cfg.putInt<int32_t>(keys::kBrightness, s.brightness);
    }
    cfg.putInt<int32_t>(keys::kContrast, s.contrast);
    cfg.putInt<int32_t>(keys::kGamma, s.gamma);
    // Not written for monochrome models, since loading sets the flag for them without looking at a
    // key.
    if (colour) cfg.putInt<uint8_t>(keys::kMonochromeEnable, s.monochrome ? 1 : 0);
    cfg.putInt<uint32_t>(keys::kMirrorDirection, s.mirror);
    if (HasGainRange(model)) cfg.putInt<uint8_t>(keys::kAePolicy, s.aePolicy);
    cfg.putInt<int32_t>(keys::kAeThreshold, s.aeThreshold);
    cfg.putInt<uint16_t>(keys::kExpoTimeDamp, s.expoTimeDamp);
    cfg.putInt<uint16_t>(keys::kExpoGainDamp, s.expoGainDamp);
    SaveRect(cfg, kAeRectKeys, s.aeRect, frame);
    SaveRect(cfg, kAwbRectKeys, s.awbRect, frame);
    SaveRect(cfg, kAbbRectKeys, s.abbRect, frame);
    cfg.putInt<uint32_t>(keys::kHz50, s.hz50);
    cfg.putInt<int32_t>(keys::kNegative, s.negative ? 1 : 0);
    if (HasLowNoise(model)) cfg.putInt<int32_t>(keys::kLowNoise, s.lowNoise ? 1 : 0);
    cfg.putInt<uint32_t>(keys::kRotate, s.rotate);
    cfg.putInt<uint32_t>(keys::kToneMapping, s.toneMapping);
    if (caps::Has(model.flags, caps::kConversionGain)) cfg.putInt<uint8_t>(keys::kCg, s.cg);
    cfg.putInt<int32_t>(keys::kUsm, s.usm);
    cfg.putInt<uint8_t>(keys::kDynamicDefectT1, s.dynamicDefectT1);
    cfg.putInt<uint8_t>(keys::kDynamicDefectT2, s.dynamicDefectT2);
    cfg.putInt<uint32_t>(keys::kPseudoStart, s.pseudoStart);
    cfg.putInt<uint32_t>(keys::kPseudoEnd, s.pseudoEnd);
    // The mode byte 255 goes out as -1.
    cfg.putInt<int16_t>(keys::kPseudoEnable,
                        static_cast<int16_t>(static_cast<int8_t>(s.pseudoEnable)));
}

// `s` must hold sensible values on entry: exposure time, policy, threshold, damping, `hz50` and
// `negative` are passed as their own defaults. Fields tied to a feature the model lacks are left
// as they were, except the colour values, which SetMonochromeValues fills in.
void LoadPipelineSettings(const Implcfg& cfg, const PipelineModel& model,
                          const PipelineFrame& frame, PipelineSettings& s) {
    const bool colour = IsColour(model);
    if (colour) {
        s.videoDemosaic = DemosaicMethod(cfg, keys::kVideoDemosaic);
        s.stillDemosaic = DemosaicMethod(cfg, keys::kStillDemosaic);
    }
    s.aeTarget = cfg.getInt<uint8_t>(keys::kAutoExposureTarget, 120, 16, 220);
    // Read over the whole int range so that any positive number means on, while 0 and negative
    // numbers mean off. An absent key takes the configuration's own `aeEnable`.
    s.aeEnable =
        cfg.getInt<int32_t>(keys::kAutoExposureEnable, cfg.aeEnable ? 1 : 0, kI32Min, kI32Max) > 0;
    const uint32_t percent = cfg.getInt<uint32_t>(keys::kAePercent, 0, 0, kU32Max);
    // 100 and above count as 0, not as 99. The test is made on the wide value, before the cast to
    // a byte could turn 256 into 0 or 300 into 44.
    s.aePercent = percent >= 100 ? 0 : static_cast<uint8_t>(percent);
    if (model.antiShutterEffect) {
        s.antiShutterEffect = static_cast<uint8_t>(
            cfg.getInt<uint32_t>(keys::kAntiShutterEffect, model.defAntiShutterEffect, 0, 1));
    }
    // The limits belong to the current frame, so `frame` has to describe the resolution being
    // started before this call.
    s.exposureTime = cfg.getInt<uint32_t>(ExposureKey(model, frame), s.exposureTime,
                                          frame.exposureMin, frame.exposureMax);
    if (HasGainRange(model)) {
        s.gain = cfg.getInt<uint16_t>(keys::kExposureAGain, model.gainDefault, model.gainMin,
                                      model.gainMax);
    }
    if (colour) {
        LoadColourKeys(cfg, s);
        s.monochrome = cfg.getInt<int32_t>(keys::kMonochromeEnable, 0, kI32Min, kI32Max) > 0;
    } else {
        // This branch also loads the black balance; the colour branch leaves `s.blackBalance`
        // alone.
        SetMonochromeValues(cfg, frame, s);
    }
    s.contrast = cfg.getInt<int32_t>(keys::kContrast, 0, -150, 150);
    s.gamma = cfg.getInt<int32_t>(keys::kGamma, 100, 20, 180);
    s.mirror = cfg.getInt<uint32_t>(keys::kMirrorDirection, 0, 0, 3);
    if (HasGainRange(model)) s.aePolicy = cfg.getInt<uint8_t>(keys::kAePolicy, s.aePolicy, 0, 3);
    s.aeThreshold = cfg.getInt<uint8_t>(keys::kAeThreshold, s.aeThreshold, 2, 15);
    s.expoTimeDamp = cfg.getInt<uint16_t>(keys::kExpoTimeDamp, s.expoTimeDamp, 0, 1000);
    s.expoGainDamp = cfg.getInt<uint16_t>(keys::kExpoGainDamp, s.expoGainDamp, 0, 1000);
    s.aeRect = LoadRect(cfg, kAeRectKeys, frame);
    s.awbRect = LoadRect(cfg, kAwbRectKeys, frame);
    s.abbRect = LoadRect(cfg, kAbbRectKeys, frame);
    s.hz50 = cfg.getInt<uint8_t>(keys::kHz50, s.hz50, 0, 2);
    s.negative = cfg.getInt<uint32_t>(keys::kNegative, s.negative ? 1 : 0, 0, kU32Max) != 0;
    if (HasLowNoise(model))
        s.lowNoise = cfg.getInt<uint32_t>(keys::kLowNoise, model.defLowNoise, 0, kU32Max) != 0;
    const uint32_t rotate = cfg.getInt<uint32_t>(keys::kRotate, 0, 0, kU32Max);
    // Only quarter turns are kept, so a stored 45 or 360 becomes 0.
    s.rotate = (rotate == 90 || rotate == 180 || rotate == 270) ? rotate : 0;
    const uint32_t tone = cfg.getInt<uint32_t>(keys::kToneMapping, 2, 0, kU32Max);
    // 0 and 1 are kept; an absent key and any larger number give 2.
    s.toneMapping = tone <= 1 ? tone : 2;
    if (caps::Has(model.flags, caps::kConversionGain | caps::kHdr)) {
        // The highest mode is 2 with kHdr or kConversionGain3, otherwise 1. A model with kHdr
        // alone also enters this branch.
        const uint32_t cgMax = HasThreeCgModes(model) ? 2 : 1;
        s.cg = static_cast<uint8_t>(cfg.getInt<uint32_t>(keys::kCg, model.defCg, 0, cgMax));
    }
    s.usm = static_cast<int32_t>(cfg.getInt<uint32_t>(keys::kUsm, 0, 0, 500));
    // The default is the lower limit here, whereas the second threshold may go down to 0.
    s.dynamicDefectT1 = cfg.getInt<uint8_t>(keys::kDynamicDefectT1, 10, 10, 100);
    s.dynamicDefectT2 = cfg.getInt<uint8_t>(keys::kDynamicDefectT2, 0, 0, 100);
    s.pseudoStart = PseudoColour(cfg, keys::kPseudoStart);
    s.pseudoEnd = PseudoColour(cfg, keys::kPseudoEnd);
    const int16_t pseudo = cfg.findInt<int16_t>(keys::kPseudoEnable).value_or(0);
    // Negative numbers mean mode 255 and those above 23 are cut to 23, so 30 loads as 23. As the
    // save casts through a signed byte, each mode from 128 to 255 is stored negative and comes
    // back as 255.
    s.pseudoEnable = pseudo < 0 ? 255 : static_cast<uint8_t>(pseudo > 23 ? 23 : pseudo);
}

}  // namespace vandrel

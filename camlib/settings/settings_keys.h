/*
 * Gives each stored setting one spelling, shared by the code that writes it and the code that
 * reads it. Plain names are used as they stand, while those with a % placeholder must first go
 * through the formatter class, which holds the finished text. The strings are what identifies a
 * value in saved settings, so changing one makes values stored under the old spelling unreachable.
 * As constexpr arrays they have internal linkage, and several source files can include them
 * without clashing.
 */
#pragma once
// Names of the settings keys. Setters outside this room write their own key
// after a successful change (for example cfg.putInt<uint8_t>(keys::kDenoise, v)).
// Keys kept per index are formats: KeyName(keys::kRoi, 2u).c_str() is "roi2".
#include <cstdio>

namespace vandrel {

class KeyName {
  public:
    template <class... Args>
    explicit KeyName(const char* format, Args... args) {
        // The arguments must match the placeholders in type and order, as with printf; the
        // compiler may not check this because the format is a parameter. Text that does not fit is
        // cut and still ends in a zero.
        std::snprintf(text_, sizeof text_, format, args...);
    }
    // The pointer leads into this object. From a temporary it is valid until the end of the full
    // expression, so pass it straight to a call and do not store it.
    const char* c_str() const { return text_; }
    operator const char*() const { return text_; }

  private:
    // Holds 47 characters and the zero. Cutting could make two long keys equal, so check the
    // length when adding a format.
    char text_[48];
};

}  // namespace vandrel

namespace vandrel::keys {

// Pipeline keys.
constexpr char kVideoDemosaic[] = "VideoDemosaic";
constexpr char kStillDemosaic[] = "StillDemosaic";
constexpr char kAutoExposureTarget[] = "AutoExposureTarget";
constexpr char kAutoExposureEnable[] = "AutoExposureEnable";
constexpr char kAePercent[] = "AePercent";
constexpr char kAntiShutterEffect[] = "AntiShutterEffect";
constexpr char kExposureTime[] = "ExposureTime";
// Takes an int, unlike the other numbered keys, which take an unsigned value; 2 gives
// "ExposureTime2", a separate key from the plain "ExposureTime".
constexpr char kExposureTimeOfResolution[] = "ExposureTime%d";
constexpr char kExposureAGain[] = "ExposureAGain";
constexpr char kWhiteBalanceTemp[] = "WhiteBalanceTemp";
constexpr char kWhiteBalanceTint[] = "WhiteBalanceTint";
constexpr char kWbGainR[] = "WBGainR";
constexpr char kWbGainG[] = "WBGainG";
constexpr char kWbGainB[] = "WBGainB";
constexpr char kHue[] = "Hue";
constexpr char kSaturation[] = "Saturation";
constexpr char kBrightness[] = "Brightness";
constexpr char kContrast[] = "Contrast";
constexpr char kGamma[] = "Gamma";
constexpr char kMonochromeEnable[] = "MonochromeEnable";
constexpr char kMirrorDirection[] = "MirrorDirection";
constexpr char kAePolicy[] = "AePolicy";
constexpr char kAeThreshold[] = "AeThreshold";
constexpr char kExpoTimeDamp[] = "ExpoTimeDamp";
constexpr char kExpoGainDamp[] = "ExpoGainDamp";
constexpr char kHz50[] = "HZ50";
constexpr char kNegative[] = "Negative";
constexpr char kLowNoise[] = "LowNoise";
constexpr char kRotate[] = "Rotate";
constexpr char kToneMapping[] = "ToneMapping";
constexpr char kCg[] = "CG";
constexpr char kUsm[] = "USM";
constexpr char kDynamicDefectT1[] = "DynamicDefectT1";
constexpr char kDynamicDefectT2[] = "DynamicDefectT2";
constexpr char kPseudoStart[] = "PseudoStart";
constexpr char kPseudoEnd[] = "PseudoEnd";
constexpr char kPseudoEnable[] = "PseudoEnable";
constexpr char kLevelRange[] = "LevelRange";
constexpr char kLevelRangeLow[] = "LevelRangeLow";
constexpr char kLevelRangeHigh[] = "LevelRangeHigh";
constexpr char kAeMaxTime[] = "AeMaxTime";
constexpr char kAeMaxGain[] = "AeMaxGain";
// The three black-balance formats differ in one letter and take the same kind of index: 0u gives
// "BBR0", "BBG0" and "BBB0".
constexpr char kBlackBalanceR[] = "BBR%u";
constexpr char kBlackBalanceG[] = "BBG%u";
constexpr char kBlackBalanceB[] = "BBB%u";

// Camera-level keys.
constexpr char kPreviewSize[] = "PreviewSize";
constexpr char kStillSize[] = "StillSize";
constexpr char kBinning[] = "Binning";
constexpr char kSkip[] = "Skip";
constexpr char kFrameRate[] = "FrameRate";
// Needs a C string and then an unsigned number: "A" and 3u give "PreciseA3". With a ten-digit
// number, 30 characters remain for the string.
constexpr char kPrecise[] = "Precise%s%u";
constexpr char kBandwidth[] = "Bandwidth";
constexpr char kFan[] = "Fan";
constexpr char kTec[] = "TEC";
constexpr char kTecTarget[] = "TECTarget";
constexpr char kHeat[] = "Heat";
constexpr char kLightSource[] = "LightSource";
constexpr char kBlackLevel[] = "BlackLevel";
constexpr char kHighFullwell[] = "HighFullwell";
constexpr char kLowPower[] = "LowPower";
constexpr char kDenoise[] = "Denoise";
constexpr char kUsmStrength[] = "UsmStrength";
constexpr char kUsmRadius[] = "UsmRadius";
constexpr char kUsmThreshold[] = "UsmThreshold";
constexpr char kHdrK[] = "HdrK";
constexpr char kHdrB[] = "HdrB";
constexpr char kHdrThreshold[] = "HdrThreshold";
constexpr char kGlobalResetMode[] = "GlobalResetMode";
constexpr char kOverclock[] = "Overclock";
constexpr char kPixelFormat[] = "PixelFormat";
constexpr char kTriggerModeTime[] = "TriggerModeTime";
constexpr char kVideoModeTime[] = "VideoModeTime";

// Region of interest, per preview resolution.
constexpr char kRoi[] = "roi%u";
// These four take an index as kRoi does, so 2u gives "xOffset2" beside "roi2".
constexpr char kRoiXOffset[] = "xOffset%u";
constexpr char kRoiXWidth[] = "xWidth%u";
constexpr char kRoiYOffset[] = "yOffset%u";
constexpr char kRoiYHeight[] = "yHeight%u";

// Input/output lines: line, command.
constexpr char kIo[] = "Io%ux%u";

}  // namespace vandrel::keys

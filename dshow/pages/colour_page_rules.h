#pragma once
// The colour pages' behaviour over their dialog: white balance by
// temperature and tint (dialog 124) or by red, green and blue gains
// (dialog 1096), and hue, saturation, brightness, contrast and gamma on both.
// Sliders hold the camera's own values; every move is written at once.
#include "api/camera/camera_interfaces.h"
#include "dshow/pages/page_view.h"

namespace vandrel::pages {

inline constexpr int kColourTempTintDialog = 124;
inline constexpr int kColourRgbDialog = 1096;

namespace colour_ids {
inline constexpr int kTemperature = 1062, kTemperatureLabel = 1065;
inline constexpr int kTint = 1066, kTintLabel = 1068;
inline constexpr int kRed = 1079, kRedLabel = 1080;
inline constexpr int kGreen = 1077, kGreenLabel = 1078;
inline constexpr int kBlue = 1081, kBlueLabel = 1082;
inline constexpr int kHue = 1156, kHueLabel = 1160;
inline constexpr int kSaturation = 1076, kSaturationLabel = 1073;
inline constexpr int kBrightness = 1157, kBrightnessLabel = 1164;
inline constexpr int kContrast = 1075, kContrastLabel = 1072;
inline constexpr int kGamma = 1074, kGammaLabel = 1071;
inline constexpr int kOnce = 1055;
inline constexpr int kTempTintDefaults = 1060;
inline constexpr int kGainDefaults = 1004;
inline constexpr int kHueSaturationBrightnessDefaults = 1010;
inline constexpr int kContrastGammaDefaults = 1023;
}  // namespace colour_ids

// Where the one-shot white balance reports its result (the page's window).
struct OnceCallbacks {
    PVANDRELCAM_TEMPTINT_CALLBACK tempTint = nullptr;
    PVANDRELCAM_WBGAIN_CALLBACK gains = nullptr;
    void* context = nullptr;
};

class ColourPageRules {
  public:
    // `dialogId` tells the variant: kColourTempTintDialog or kColourRgbDialog.
    ColourPageRules(ICam& camera, PageView& view, int dialogId);

    // Activation after the translation: slider ranges, then Refresh.
    void SetUp();
    // Every control re-read from the camera; a failing getter leaves its own.
    void Refresh();
    void OnSlider(int slider, int position);
    // Button clicks; unknown ids do nothing.
    void OnCommand(int control, const OnceCallbacks& once);
    // The one-shot results: temperature and tint as reported (124), or the
    // gains fetched again (1096). Nothing is written back.
    void OnTempTint(int temperature, int tint);
    void OnGainsChanged();

  private:
    bool Rgb() const { return dialogId_ == kColourRgbDialog; }
    void ShowTempTint(int temperature, int tint);
    void ShowGains(const int32_t gains[3]);
    void PutGain(int entry, int position);
    void ShowCommon(int slider, int value);

    ICam& camera_;
    PageView& view_;
    const int dialogId_;
};

}  // namespace vandrel::pages

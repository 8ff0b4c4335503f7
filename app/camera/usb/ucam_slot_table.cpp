/*
 * Ties each single-value parameter to its place in the record, its library call, the event that
 * echoes it and the condition under which it acts. The rows stand in the order of SlotId, so an id
 * is also the index of its row, and a new id needs its row at the same position. A missing row
 * would still compile, leaving null pointers in the last entry. The calls look up g_lib when they
 * run, so the table itself does not need a loaded library.
 */
#include "camera/usb/ucam_slot_table.h"

#include "camera/base/lib_loader.h"
#include "camera/usb/ucam_params.h"

namespace ucam {
namespace {

using P = CameraParam;

// Keeps the low 16 bits for calls that take an unsigned short. It wraps and does not clamp: 65536
// becomes 0 and -1 becomes 65535, so the range has to be right before the value gets here.
unsigned u16(int v) {
    return static_cast<uint16_t>(v);
}

// Gives the parameters that are set by option number the same handle, value and result shape as
// those with a call of their own, so both kinds fit the put column.
HRESULT option(HVandrelcam h, unsigned id, int v) {
    return g_lib->Vandrelcam_put_Option(h, id, v);
}

}  // namespace

// clang-format off
const SlotSpec kSlots[kSlotCount] = {
    {"onExpTgtValueChanged", &P::expTarget,
     [](HVandrelcam h, int v) { return g_lib->Vandrelcam_put_AutoExpoTarget(h, u16(v)); },
     EventAutoExpoTarget, true, Guard::Always},
    {"onExpTimeValueChanged", &P::expTime,
     [](HVandrelcam h, int v) { return g_lib->Vandrelcam_put_ExpoTime(h, unsigned(v)); },
     EventExpTimeLabel, true, Guard::Always},
    {"onExpGainValueChanged", &P::expGain,
     [](HVandrelcam h, int v) { return g_lib->Vandrelcam_put_ExpoAGain(h, u16(v)); },
     EventGainLabel, true, Guard::Always},
    {"onHueValueChanged", &P::hue,
     [](HVandrelcam h, int v) { return g_lib->Vandrelcam_put_Hue(h, v); },
     EventHue, false, Guard::Always},
    {"onSatValueChanged", &P::saturation,
     [](HVandrelcam h, int v) { return g_lib->Vandrelcam_put_Saturation(h, v); },
     EventSaturation, false, Guard::Always},
    {"onBriValueChanged", &P::brightness,
     [](HVandrelcam h, int v) { return g_lib->Vandrelcam_put_Brightness(h, v); },
     EventBrightness, false, Guard::Always},
    {"onContrastValueChanged", &P::contrast,
     [](HVandrelcam h, int v) { return g_lib->Vandrelcam_put_Contrast(h, v); },
     EventContrast, false, Guard::Always},
    {"onGammaValueChanged", &P::gamma,
     [](HVandrelcam h, int v) { return g_lib->Vandrelcam_put_Gamma(h, v); },
     EventGamma, false, Guard::Always},
    {"onLightFrequencyClicked", &P::powerFreq,
     [](HVandrelcam h, int v) { return g_lib->Vandrelcam_put_HZ(h, v); },
     -1, false, Guard::NotMinusOne},
    {"onFrameSpeedLevelChanged", &P::frameSpeed,
     [](HVandrelcam h, int v) { return g_lib->Vandrelcam_put_Speed(h, u16(v)); },
     -1, false, Guard::Always},
    {"onSubsampleClicked", &P::binSkip,
     [](HVandrelcam h, int v) { return g_lib->Vandrelcam_put_Mode(h, v); },
     -1, false, Guard::NotMinusOne},
    {"onBitdepthClicked", &P::bitDepth,
     [](HVandrelcam h, int v) { return option(h, kOptBitDepth, v); },
     -1, false, Guard::NotMinusOne},
    {"onGainClicked", &P::convGain,
     [](HVandrelcam h, int v) { return option(h, kOptConvGain, v); },
     -1, false, Guard::NotMinusOne},
    {"onDenoiseValueChanged", &P::denoise,
     [](HVandrelcam h, int v) { return option(h, kOptDenoise, v); },
     EventDenoise, false, Guard::Enabled},
    {"onFanSpeedLevelChanged", &P::fanSpeed,
     [](HVandrelcam h, int v) { return option(h, kOptFan, v); },
     -1, false, Guard::Enabled},
    {"onFocusValueChanged", &P::focus,
     [](HVandrelcam h, int v) { return option(h, kOptFocus, v); },
     -1, false, Guard::InRange},
    {"onLightValueChanged", &P::lightLevel,
     [](HVandrelcam h, int v) { return option(h, kOptLight, v); },
     -1, false, Guard::InRange},
};
// clang-format on

}  // namespace ucam

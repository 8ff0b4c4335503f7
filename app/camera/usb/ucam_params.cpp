/*
 * Builds the USB camera's parameter set and puts such a set back into a camera. ucamBuildParams
 * starts from fixed defaults and the model record, then lets the read helpers adjust values,
 * ranges and enabled flags for the open camera. The enabled flag is what links the two directions:
 * ucamApplyParams puts only slots that carry it. Both work through g_lib; without it or a handle,
 * building yields the plain defaults and applying does nothing.
 */
#include "camera/usb/ucam_params.h"

#include <algorithm>

#include "camera/base/lib_loader.h"

namespace {

// One row of defaults. The member pointer lets a single loop fill any slot, so a new fixed default
// needs only a new row.
struct SlotDefault {
    stParam CameraParam::*slot;
    long long value, minimum, maximum;
    bool enabled;
};

// Slots whose default does not depend on the model record.
const SlotDefault kDefaults[] = {
    {&CameraParam::autoExp, 1, 0, 1, true},
    {&CameraParam::expTarget, 120, 16, 220, true},
    {&CameraParam::expComp, 0, 0, 2147483647, false},
    {&CameraParam::expTime, 0, 0, 0, true},
    {&CameraParam::expTimeEntry, 0, 0, 0, true},
    {&CameraParam::expGain, 0, 0, 0, true},
    {&CameraParam::wbTemp, 6503, 1000, 25000, true},
    {&CameraParam::wbTint, 1000, 100, 2500, true},
    {&CameraParam::autoWb, 0, 0, 1, false},
    {&CameraParam::wbR, 0, -127, 127, false},
    {&CameraParam::wbG, 0, -127, 127, false},
    {&CameraParam::wbB, 0, -127, 127, false},
    {&CameraParam::sharpness, 0, 0, 500, false},
    {&CameraParam::denoise, 0, 0, 100, false},
    {&CameraParam::saturation, 128, 0, 255, true},
    {&CameraParam::gamma, 100, 20, 180, true},
    {&CameraParam::contrast, 0, -150, 150, true},
    {&CameraParam::hue, 0, -180, 180, true},
    {&CameraParam::brightness, 0, -128, 128, true},
    {&CameraParam::powerFreq, 2, 0, 2, true},
    {&CameraParam::bitDepth, 0, 0, 1, false},
    {&CameraParam::hFlip, 0, 0, 1, true},
    {&CameraParam::vFlip, 0, 0, 1, true},
    {&CameraParam::mono, 0, 0, 1, true},
    {&CameraParam::binSkip, 0, 0, 1, false},
    {&CameraParam::tecOn, 0, 0, 1, false},
    {&CameraParam::fanSpeed, 0, 0, 1, false},
    {&CameraParam::tecTarget, 100, -500, 400, false},
    {&CameraParam::triggerTime, 0, 0, 0, false},
    {&CameraParam::triggerSource, 0, 0, 1, false},
    {&CameraParam::triggerNumber, 1, 1, 65534, false},
    {&CameraParam::convGain, 0, 0, 0, false},
    {&CameraParam::focus, 0, 0, 0, false},
    {&CameraParam::lightLevel, 0, 0, 0, false},
};

// Replaces the whole slot, including the enabled flag. The value comes first, before the limits.
void set(stParam& p, long long value, long long minimum, long long maximum, bool enabled) {
    p = stParam{value, minimum, maximum, enabled};
}

// A read that answers "not supported" keeps the default; any other answer
// stores what it filled (0 when it filled nothing).
void storeUnlessUnsupported(HRESULT hr, long long read, long long& into) {
    if (hr != E_NOTIMPL) into = read;
}

// Returns 0 when the call fills nothing, so a caller that must tell this from a real 0 has to pass
// result.
int option(HVandrelcam h, unsigned id, HRESULT* result = nullptr) {
    int value = 0;
    const HRESULT hr = g_lib->Vandrelcam_get_Option(h, id, &value);
    if (result) *result = hr;
    return value;
}

void readExposure(HVandrelcam h, CameraParam& p) {
    unsigned index = 0;
    // Called in its own statement so that index is filled before it is passed on.
    const HRESULT sizeHr = g_lib->Vandrelcam_get_eSize(h, &index);
    storeUnlessUnsupported(sizeHr, index, p.previewRes.value);

    unsigned tMin = 0, tMax = 0, tDef = 0;
    // The slot starts at the default the camera names, not at its current exposure time. The
    // locals start at 0, so a failure other than E_NOTIMPL that fills nothing gives an empty
    // range.
    if (g_lib->Vandrelcam_get_ExpTimeRange(h, &tMin, &tMax, &tDef) != E_NOTIMPL)
        set(p.expTime, tDef, tMin, tMax, true);
    unsigned short gMin = 0, gMax = 0, gDef = 0;
    if (g_lib->Vandrelcam_get_ExpoAGainRange(h, &gMin, &gMax, &gDef) != E_NOTIMPL)
        set(p.expGain, gDef, gMin, gMax, true);

    HRESULT depthHr = S_OK;
    const int depth = option(h, ucam::kOptBitDepth, &depthHr);
    // The depth comes back in the HRESULT itself, where a negative number is an error. E_NOTIMPL
    // keeps the table's maximum of 1; other errors are stored as 0.
    const HRESULT maxDepth = g_lib->Vandrelcam_get_MaxBitDepth(h);
    storeUnlessUnsupported(depthHr, depth, p.bitDepth.value);
    storeUnlessUnsupported(maxDepth, std::max<HRESULT>(maxDepth, 0), p.bitDepth.maximum);
    p.bitDepth.enabled = true;
}

void readColour(HVandrelcam h, uint64_t flags, CameraParam& p) {
    // Only the flags are cleared: the slots keep their defaults, and ucamApplyParams then passes
    // over them. Contrast and gamma stay enabled.
    if (flags & ucam::kMono) {
        for (stParam CameraParam::*s :
             {&CameraParam::mono, &CameraParam::hue, &CameraParam::saturation,
              &CameraParam::brightness, &CameraParam::wbTemp, &CameraParam::wbTint})
            (p.*s).enabled = false;
    }
    int chrome = 0;
    storeUnlessUnsupported(g_lib->Vandrelcam_get_Chrome(h, &chrome), chrome, p.mono.value);
    if (flags & ucam::kBinSkip) {
        int mode = 0;
        p.binSkip.enabled = true;
        storeUnlessUnsupported(g_lib->Vandrelcam_get_Mode(h, &mode), mode, p.binSkip.value);
    }
}

// The cooler's switch is looked at only on models with a target temperature. The target's limits
// stay those of kDefaults, since only its value is read.
void readCooling(HVandrelcam h, uint64_t flags, CameraParam& p) {
    if (flags & ucam::kCoolerTarget) {
        p.tecTarget.value = option(h, ucam::kOptCoolerTarget);
        p.tecTarget.enabled = true;
        if (flags & ucam::kCoolerSwitch) {
            p.tecOn.value = option(h, ucam::kOptCooler);
            p.tecOn.enabled = true;
        }
    }
    if (flags & ucam::kFan) {
        p.fanSpeed.value = option(h, ucam::kOptFan);
        // The highest speed is returned as an HRESULT too, so an error becomes a maximum of 0.
        p.fanSpeed.maximum = std::max<HRESULT>(g_lib->Vandrelcam_get_FanMaxSpeed(h), 0);
        p.fanSpeed.enabled = true;
    }
}

// Copies the exposure time's value and limits into the trigger time, so readExposure must have run
// first. With neither trigger flag set, the source keeps its default value and stays disabled.
void readTrigger(HVandrelcam h, const OrvixcamModelInfo& model, CameraParam& p) {
    const bool lines = model.ioctrol != 0;
    const bool software = model.flag & ucam::kTriggerSoftware;
    const bool external = model.flag & ucam::kTriggerExternal;
    // Source numbers depend on whether the model has I/O lines: a software-only model gets 5 with
    // lines and 0 without, an external-only model 0 with lines and 1 without.
    p.triggerSource.maximum = lines ? 5 : 1;
    if (software || external) {
        set(p.triggerTime, p.expTime.value, p.expTime.minimum, p.expTime.maximum, true);
        // Only a model with both kinds offers a choice. The current source is asked for only where
        // there are lines, and a failed call falls back to 0.
        if (software && external) {
            p.triggerSource.enabled = true;
            int source = 0;
            if (lines &&
                g_lib->Vandrelcam_IoControl(h, 0, ucam::kIoGetTriggerSource, 0, &source) < 0)
                source = 0;
            p.triggerSource.value = lines ? source : 0;
        } else if (external) {
            p.triggerSource.enabled = false;
            p.triggerSource.value = lines ? 0 : 1;
        } else {
            p.triggerSource.enabled = false;
            p.triggerSource.value = lines ? 5 : 0;
        }
    }
    if (!(model.flag & ucam::kTriggerNoCount)) p.triggerNumber.enabled = true;
}

void readExtras(HVandrelcam h, uint64_t flags, CameraParam& p) {
    // The two-step kind runs from 0 to 1 and starts at 1; the three-step kind runs from 0 to 2 and
    // keeps the table's 0. If both flags are set, the two-step branch wins.
    if (flags & ucam::kConvGain2)
        set(p.convGain, 1, 0, 1, true);
    else if (flags & ucam::kConvGain3) {
        p.convGain.maximum = 2;
        p.convGain.enabled = true;
    }
    if (flags & (ucam::kFocus37 | ucam::kFocus23)) {
        // Zeroed first, so a call that fills nothing gives 0 for position and limits.
        OrvixcamFocusMotor motor{};
        g_lib->Vandrelcam_get_FocusMotor(h, &motor);
        set(p.focus, motor.defpos, motor.minpos, motor.maxpos, true);
    }
    if (flags & ucam::kLightSource) {
        p.lightLevel.maximum = option(h, ucam::kOptLightMax);
        p.lightLevel.value = option(h, ucam::kOptLight);
        p.lightLevel.enabled = true;
    }
    HRESULT hr = S_OK;
    // The value read is dropped: these two calls only find out whether the option is supported,
    // and the slots keep their default of 0.
    option(h, ucam::kOptSharpening, &hr);
    p.sharpness.enabled = hr >= 0;
    option(h, ucam::kOptDenoise, &hr);
    p.denoise.enabled = hr >= 0;
}

}  // namespace

// Needs only the model record, no open camera. Resolution counts are widened to long long before 1
// is taken off: 3 sizes give indices 0 to 2, and a count of 0 gives -1, which is raised to 0. The
// frame speed starts at the model's highest.
CameraParam ucamDefaultParams(const OrvixcamModelInfo& model) {
    CameraParam p{};
    for (const SlotDefault& d : kDefaults) set(p.*d.slot, d.value, d.minimum, d.maximum, d.enabled);
    // Indices run to count - 1: a stored count must not load as an index.
    const long long previews = model.preview, stills = model.still;
    set(p.previewRes, 0, 0, std::max(previews - 1, 0LL), true);
    set(p.snapRes, 0, 0, std::max(stills - 1, 0LL), false);
    set(p.frameSpeed, model.maxspeed, 0, model.maxspeed, true);
    set(p.ioCaps, 0, 0, 0, model.ioctrol != 0);
    return p;
}

CameraParam ucamBuildParams(HVandrelcam h, const OrvixcamModelInfo& model) {
    CameraParam p = ucamDefaultParams(model);
    // With no camera or library the defaults are still a complete set.
    if (!h || !g_lib) return p;
    readExposure(h, p);
    readColour(h, model.flag, p);
    readCooling(h, model.flag, p);
    // Has to follow readExposure, whose exposure range it copies.
    readTrigger(h, model, p);
    readExtras(h, model.flag, p);
    return p;
}

namespace {

using Put = HRESULT (*)(HVandrelcam, long long);

// One put of a slot. The lambdas in kApplyOrder capture nothing, so they convert to the plain
// function pointer, and each narrows the long long to the type its call takes.
struct ApplyStep {
    stParam CameraParam::*slot;
    Put put;
};

HRESULT putOption(HVandrelcam h, unsigned id, long long v) {
    return g_lib->Vandrelcam_put_Option(h, id, static_cast<int>(v));
}
// Keeps the low 16 bits and does not clamp: 65535 passes unchanged, 65536 becomes 0.
unsigned u16(long long v) {
    return static_cast<uint16_t>(v);
}

// The camera's order: resolution first, then exposure, colour, speed,
// orientation and the rest.
const ApplyStep kApplyOrder[] = {
    {&CameraParam::previewRes,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_eSize(h, unsigned(v)); }},
    {&CameraParam::autoExp,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_AutoExpoEnable(h, int(v)); }},
    {&CameraParam::expTarget,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_AutoExpoTarget(h, u16(v)); }},
    {&CameraParam::expTime,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_ExpoTime(h, unsigned(v)); }},
    {&CameraParam::expGain,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_ExpoAGain(h, u16(v)); }},
    {&CameraParam::hue,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_Hue(h, int(v)); }},
    {&CameraParam::saturation,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_Saturation(h, int(v)); }},
    {&CameraParam::brightness,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_Brightness(h, int(v)); }},
    {&CameraParam::contrast,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_Contrast(h, int(v)); }},
    {&CameraParam::gamma,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_Gamma(h, int(v)); }},
    {&CameraParam::frameSpeed,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_Speed(h, u16(v)); }},
    {&CameraParam::hFlip,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_HFlip(h, int(v)); }},
    {&CameraParam::vFlip,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_VFlip(h, int(v)); }},
    {&CameraParam::powerFreq,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_HZ(h, int(v)); }},
    {&CameraParam::binSkip,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_Mode(h, int(v)); }},
    {&CameraParam::mono,
     [](HVandrelcam h, long long v) { return g_lib->Vandrelcam_put_Chrome(h, int(v)); }},
    {&CameraParam::bitDepth,
     [](HVandrelcam h, long long v) { return putOption(h, ucam::kOptBitDepth, v); }},
    {&CameraParam::tecOn,
     [](HVandrelcam h, long long v) { return putOption(h, ucam::kOptCooler, v); }},
    {&CameraParam::tecTarget,
     [](HVandrelcam h, long long v) { return putOption(h, ucam::kOptCoolerTarget, v); }},
    {&CameraParam::fanSpeed,
     [](HVandrelcam h, long long v) { return putOption(h, ucam::kOptFan, v); }},
    {&CameraParam::convGain,
     [](HVandrelcam h, long long v) { return putOption(h, ucam::kOptConvGain, v); }},
};

}  // namespace

// The option's upper 16 bits hold something other than the value set here, so they are read and
// kept. With 0x00020005 in the camera, a value of 300 (0x012C) gives 0x0002012C. If the read fills
// nothing, the upper half is put as 0.
HRESULT ucamPutSharpness(HVandrelcam h, int value) {
    int current = 0;
    g_lib->Vandrelcam_get_Option(h, ucam::kOptSharpening, &current);
    const uint32_t merged =
        (static_cast<uint32_t>(current) & 0xFFFF0000u) | (static_cast<uint32_t>(value) & 0xFFFFu);
    return g_lib->Vandrelcam_put_Option(h, ucam::kOptSharpening, static_cast<int>(merged));
}

// Goes through kApplyOrder from top to bottom, so the order of its rows is the order of the puts.
// The trigger, focus and light slots have no row and are not put here.
void ucamApplyParams(HVandrelcam h, const CameraParam& p) {
    if (!h || !g_lib) return;
    for (const ApplyStep& step : kApplyOrder)
        if ((p.*step.slot).enabled) step.put(h, (p.*step.slot).value);
    // Temperature and tint share one call, so they cannot be rows of the table and are put only
    // when both are enabled.
    if (p.wbTemp.enabled && p.wbTint.enabled)
        g_lib->Vandrelcam_put_TempTint(h, int(p.wbTemp.value), int(p.wbTint.value));
    // Kept out of the table because it must be merged with the option's current upper half.
    if (p.sharpness.enabled) ucamPutSharpness(h, int(p.sharpness.value));
    if (p.denoise.enabled) putOption(h, ucam::kOptDenoise, p.denoise.value);
}

// Picks the limit by pixel count. The tests run from the largest size down and include their
// bounds: 4000 x 3000 is exactly 12000000 and gives 25, 2560 x 1922 is exactly 4920320 and gives
// 35, and 1920 x 1080 falls through to 50.
int ucamFrameRateLimit(long long width, long long height) {
    const long long pixels = width * height;
    if (pixels >= 15200000) return 15;
    if (pixels >= 12000000) return 25;
    if (pixels >= 4920320) return 35;
    return 50;
}

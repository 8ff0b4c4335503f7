// Exports of tone, level range, orientation, vignetting and the histogram.
#include "api/exports/export_table.h"

using namespace vandrel;

namespace {

// Gives the trace lines the handle as a plain void*, the same cast the stream exports write out at
// each call.
void* Handle(HVandrelcam h) {
    return static_cast<void*>(h);
}

// Object pointers of any type convert implicitly to const void*, so one helper serves rectangles,
// byte tables and 16-bit tables. The trace gets the address and never the contents.
const void* Address(const void* p) {
    return p;
}

}  // namespace

extern "C" {

// Flips, negative and the integer vignetting values: one value each.
#define VANDREL_TONE_VALUE(Name)                                                           \
    VANDRELCAM_API HRESULT Vandrelcam_put_##Name(HVandrelcam h, int value) {               \
        VANDREL_TRACE(Vandrelcam_put_##Name, Handle(h), value);                            \
        if (!h) return kNullHandle;                                                        \
        return VANDREL_REACH(Vandrelcam_put_##Name, HRESULT, h, camera.put_##Name(value)); \
    }                                                                                      \
    VANDRELCAM_API HRESULT Vandrelcam_get_##Name(HVandrelcam h, int* value) {              \
        if (!h) return kNullHandle;                                                        \
        return VANDREL_REACH(Vandrelcam_get_##Name, HRESULT, h, camera.get_##Name(value)); \
    }
// Each use defines a pair: VFlip yields Vandrelcam_put_VFlip and Vandrelcam_get_VFlip, which call
// camera.put_VFlip and camera.get_VFlip. A new name therefore needs both methods on the camera.
// The setter traces and the getter does not. The int goes through unchanged, not reduced to 0 or 1
// as Vandrelcam_Pause does.
VANDREL_TONE_VALUE(VFlip)
VANDREL_TONE_VALUE(HFlip)
VANDREL_TONE_VALUE(Negative)
VANDREL_TONE_VALUE(VignetEnable)
VANDREL_TONE_VALUE(VignetAmountInt)
VANDREL_TONE_VALUE(VignetMidPointInt)
#undef VANDREL_TONE_VALUE

VANDRELCAM_API HRESULT Vandrelcam_put_LevelRange(HVandrelcam h, const unsigned short aLow[4],
                                                 const unsigned short aHigh[4]) {
    // The [4] in the signature is not enforced by the language: both parameters are plain
    // pointers, and neither length nor null is tested here.
    VANDREL_TRACE(Vandrelcam_put_LevelRange, Handle(h), Address(aLow), Address(aHigh));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_LevelRange, HRESULT, h, camera.put_LevelRange(aLow, aHigh));
}

VANDRELCAM_API HRESULT Vandrelcam_get_LevelRange(HVandrelcam h, unsigned short aLow[4],
                                                 unsigned short aHigh[4]) {
    if (!h) return kNullHandle;
    // As in the setter, the two arrays arrive as bare pointers, so the host must supply room for
    // four values in each.
    return VANDREL_REACH(Vandrelcam_get_LevelRange, HRESULT, h, camera.get_LevelRange(aLow, aHigh));
}

VANDRELCAM_API HRESULT Vandrelcam_put_LevelRangeV2(HVandrelcam h, unsigned mode,
                                                   const OrvixcamRect* pRoiRect,
                                                   const unsigned short aLow[4],
                                                   const unsigned short aHigh[4]) {
    // The camera takes a 16-bit mode, so higher bits are dropped: 0x10001 arrives as 1. Narrowing
    // ahead of the trace line makes the log show the mode actually applied for.
    const auto narrowed = static_cast<unsigned short>(mode);
    VANDREL_TRACE(Vandrelcam_put_LevelRangeV2, Handle(h), narrowed, Address(pRoiRect),
                  Address(aLow), Address(aHigh));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_LevelRangeV2, HRESULT, h,
                         camera.put_LevelRangeV2(narrowed, pRoiRect, aLow, aHigh));
}

VANDRELCAM_API HRESULT Vandrelcam_get_LevelRangeV2(HVandrelcam h, unsigned short* pMode,
                                                   OrvixcamRect* pRoiRect, unsigned short aLow[4],
                                                   unsigned short aHigh[4]) {
    if (!h) return kNullHandle;
    // The mode comes back through an unsigned short pointer, the width to which the setter narrows
    // it, although the setter's own parameter is a full unsigned.
    return VANDREL_REACH(Vandrelcam_get_LevelRangeV2, HRESULT, h,
                         camera.get_LevelRangeV2(pMode, pRoiRect, aLow, aHigh));
}

VANDRELCAM_API HRESULT Vandrelcam_LevelRangeAuto(HVandrelcam h) {
    VANDREL_TRACE(Vandrelcam_LevelRangeAuto, Handle(h));
    if (!h) return kNullHandle;
    // Takes no range from the host; the HRESULT only passes on what camera.LevelRangeAuto answers.
    return VANDREL_REACH(Vandrelcam_LevelRangeAuto, HRESULT, h, camera.LevelRangeAuto());
}

VANDRELCAM_API HRESULT Vandrelcam_put_Linear(HVandrelcam h, const unsigned char* v8,
                                             const unsigned short* v16) {
    VANDREL_TRACE(Vandrelcam_put_Linear, Handle(h), Address(v8), Address(v16));
    if (!h) return kNullHandle;
    // Both table pointers, 8-bit and 16-bit, go on as given. Whether one of them may be null is
    // decided by camera.put_Linear, not here.
    return VANDREL_REACH(Vandrelcam_put_Linear, HRESULT, h, camera.put_Linear(v8, v16));
}

VANDRELCAM_API HRESULT Vandrelcam_put_Curve(HVandrelcam h, const unsigned char* v8,
                                            const unsigned short* v16) {
    VANDREL_TRACE(Vandrelcam_put_Curve, Handle(h), Address(v8), Address(v16));
    if (!h) return kNullHandle;
    // Same arguments and checks as Vandrelcam_put_Linear; only the camera method differs, so keep
    // the two in step when the table handling changes.
    return VANDREL_REACH(Vandrelcam_put_Curve, HRESULT, h, camera.put_Curve(v8, v16));
}

VANDRELCAM_API HRESULT Vandrelcam_GetHistogram(HVandrelcam h,
                                               PVANDRELCAM_HISTOGRAM_CALLBACK funHistogram,
                                               void* ctxHistogram) {
    if (!h) return kNullHandle;
    // The callback is not tested here, unlike funData in the push starts, so a null one reaches
    // camera.GetHistogram.
    return VANDREL_REACH(Vandrelcam_GetHistogram, HRESULT, h,
                         camera.GetHistogram(funHistogram, ctxHistogram));
}

VANDRELCAM_API HRESULT Vandrelcam_GetHistogramV2(HVandrelcam h,
                                                 PVANDRELCAM_HISTOGRAM_CALLBACK_V2 funHistogramV2,
                                                 void* ctxHistogramV2) {
    if (!h) return kNullHandle;
    // Separate from the first form because the callback type differs; the context pointer is
    // handed over in the same way.
    return VANDREL_REACH(Vandrelcam_GetHistogramV2, HRESULT, h,
                         camera.GetHistogramV2(funHistogramV2, ctxHistogramV2));
}

}  // extern "C"

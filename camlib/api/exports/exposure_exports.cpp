// Exports of exposure time, gain and the automatic-exposure limits.
#include "api/exports/export_table.h"

using namespace vandrel;

namespace {

// Forwards the C calls for exposure time, gain and automatic-exposure limits to the camera behind
// a handle. A setter first writes its trace line, so a call with a null handle is still logged,
// then returns kNullHandle for a null handle, and finally passes its arguments to the camera
// operation through VANDREL_REACH, whose result it returns. Getters follow the same path without a
// trace line. Nothing is kept here between calls, and apart from the automatic-exposure mode no
// value is range-checked before it is forwarded.
void* Handle(HVandrelcam h) {
    return static_cast<void*>(h);
}

// Keeps the low 16 bits and drops the rest without an error: 65535 stays 65535, 65536 becomes 0
// and 70000 becomes 4464. The target and gain setters take a full unsigned but hand on 16 bits,
// the width their getters report.
uint16_t Low16(unsigned value) {
    return static_cast<uint16_t>(value);
}

}  // namespace

extern "C" {

VANDRELCAM_API HRESULT Vandrelcam_put_AutoExpoEnable(HVandrelcam h, int bAutoExposure) {
    VANDREL_TRACE(Vandrelcam_put_AutoExpoEnable, Handle(h), bAutoExposure);
    // The handle is tested before the mode, so a null handle with mode 3 yields kNullHandle, while
    // a valid handle with mode 3 yields E_INVALIDARG.
    if (!h) return kNullHandle;
    // 0 off, 1 continuous, 2 once; the operation never sees more.
    if (bAutoExposure > 2) return E_INVALIDARG;
    return VANDREL_REACH(Vandrelcam_put_AutoExpoEnable, HRESULT, h,
                         camera.put_AutoExpoEnable(bAutoExposure));
}

// The output pointer is not examined here but goes to the camera operation as given; with a null
// handle the function returns first and the caller's variable stays untouched. The other getters
// work the same way.
VANDRELCAM_API HRESULT Vandrelcam_get_AutoExpoEnable(HVandrelcam h, int* bAutoExposure) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_AutoExpoEnable, HRESULT, h,
                         camera.get_AutoExpoEnable(bAutoExposure));
}

VANDRELCAM_API HRESULT Vandrelcam_put_AutoExpoTarget(HVandrelcam h, unsigned Target) {
    // Narrowing comes before the trace so that the log shows the value the camera receives: a
    // Target of 65546 is both traced and applied as 10. The format's %hu also expects this width.
    const uint16_t target = Low16(Target);
    VANDREL_TRACE(Vandrelcam_put_AutoExpoTarget, Handle(h), target);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_AutoExpoTarget, HRESULT, h,
                         camera.put_AutoExpoTarget(target));
}

VANDRELCAM_API HRESULT Vandrelcam_get_AutoExpoTarget(HVandrelcam h, unsigned short* Target) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_AutoExpoTarget, HRESULT, h,
                         camera.get_AutoExpoTarget(Target));
}

// The time keeps its full unsigned width, unlike the gain, so no bits are lost on the way to the
// camera.
VANDRELCAM_API HRESULT Vandrelcam_put_ExpoTime(HVandrelcam h, unsigned Time) {
    VANDREL_TRACE(Vandrelcam_put_ExpoTime, Handle(h), Time);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_ExpoTime, HRESULT, h, camera.put_ExpoTime(Time));
}

VANDRELCAM_API HRESULT Vandrelcam_get_ExpoTime(HVandrelcam h, unsigned* Time) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_ExpoTime, HRESULT, h, camera.get_ExpoTime(Time));
}

VANDRELCAM_API HRESULT Vandrelcam_get_RealExpoTime(HVandrelcam h, unsigned* Time) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_RealExpoTime, HRESULT, h, camera.get_RealExpoTime(Time));
}

// Outputs run minimum, maximum, default, whereas the AutoExpoRange pair puts each maximum before
// its minimum.
VANDRELCAM_API HRESULT Vandrelcam_get_ExpTimeRange(HVandrelcam h, unsigned* nMin, unsigned* nMax,
                                                   unsigned* nDef) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_ExpTimeRange, HRESULT, h,
                         camera.get_ExpTimeRange(nMin, nMax, nDef));
}

// Follows the target setter: the gain is cut to 16 bits once, and that same value is both logged
// and forwarded.
VANDRELCAM_API HRESULT Vandrelcam_put_ExpoAGain(HVandrelcam h, unsigned Gain) {
    const uint16_t gain = Low16(Gain);
    VANDREL_TRACE(Vandrelcam_put_ExpoAGain, Handle(h), gain);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_ExpoAGain, HRESULT, h, camera.put_ExpoAGain(gain));
}

VANDRELCAM_API HRESULT Vandrelcam_get_ExpoAGain(HVandrelcam h, unsigned short* Gain) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_ExpoAGain, HRESULT, h, camera.get_ExpoAGain(Gain));
}

VANDRELCAM_API HRESULT Vandrelcam_get_ExpoAGainRange(HVandrelcam h, unsigned short* nMin,
                                                     unsigned short* nMax, unsigned short* nDef) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_ExpoAGainRange, HRESULT, h,
                         camera.get_ExpoAGainRange(nMin, nMax, nDef));
}

// Only the gain is narrowed; maxTime passes through whole. Time and gain travel in one call, so a
// caller who wants to change just one must supply the other as well.
VANDRELCAM_API HRESULT Vandrelcam_put_MaxAutoExpoTimeAGain(HVandrelcam h, unsigned maxTime,
                                                           unsigned maxGain) {
    const uint16_t gain = Low16(maxGain);
    VANDREL_TRACE(Vandrelcam_put_MaxAutoExpoTimeAGain, Handle(h), maxTime, gain);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_MaxAutoExpoTimeAGain, HRESULT, h,
                         camera.put_MaxAutoExpoTimeAGain(maxTime, gain));
}

VANDRELCAM_API HRESULT Vandrelcam_get_MaxAutoExpoTimeAGain(HVandrelcam h, unsigned* maxTime,
                                                           unsigned short* maxGain) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_MaxAutoExpoTimeAGain, HRESULT, h,
                         camera.get_MaxAutoExpoTimeAGain(maxTime, maxGain));
}

// Lower-limit counterpart of the setter above, with the same time-then-gain order. The two limits
// are not compared with each other here.
VANDRELCAM_API HRESULT Vandrelcam_put_MinAutoExpoTimeAGain(HVandrelcam h, unsigned minTime,
                                                           unsigned minGain) {
    const uint16_t gain = Low16(minGain);
    VANDREL_TRACE(Vandrelcam_put_MinAutoExpoTimeAGain, Handle(h), minTime, gain);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_MinAutoExpoTimeAGain, HRESULT, h,
                         camera.put_MinAutoExpoTimeAGain(minTime, gain));
}

VANDRELCAM_API HRESULT Vandrelcam_get_MinAutoExpoTimeAGain(HVandrelcam h, unsigned* minTime,
                                                           unsigned short* minGain) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_MinAutoExpoTimeAGain, HRESULT, h,
                         camera.get_MinAutoExpoTimeAGain(minTime, minGain));
}

// Sets both limits in one camera call. The order is both times, then both gains, maximum first in
// each pair; as all four are plain unsigned, the compiler will not notice swapped arguments.
VANDRELCAM_API HRESULT Vandrelcam_put_AutoExpoRange(HVandrelcam h, unsigned maxTime,
                                                    unsigned minTime, unsigned maxGain,
                                                    unsigned minGain) {
    const uint16_t high = Low16(maxGain);
    const uint16_t low = Low16(minGain);
    // The trace format prints the first gain with %hu but the last with %u, so the low gain is
    // widened back to unsigned to match; its value does not change.
    VANDREL_TRACE(Vandrelcam_put_AutoExpoRange, Handle(h), maxTime, minTime, high,
                  static_cast<unsigned>(low));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_AutoExpoRange, HRESULT, h,
                         camera.put_AutoExpoRange(maxTime, minTime, high, low));
}

VANDRELCAM_API HRESULT Vandrelcam_get_AutoExpoRange(HVandrelcam h, unsigned* maxTime,
                                                    unsigned* minTime, unsigned short* maxGain,
                                                    unsigned short* minGain) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_AutoExpoRange, HRESULT, h,
                         camera.get_AutoExpoRange(maxTime, minTime, maxGain, minGain));
}

// The function pointer and its context are forwarded together and unchanged, with no null test on
// either.
VANDRELCAM_API HRESULT Vandrelcam_put_ExpoCallback(HVandrelcam h,
                                                   PVANDRELCAM_EXPOSURE_CALLBACK funExpo,
                                                   void* ctxExpo) {
    // The %p format needs an object pointer, and static_cast cannot turn a function pointer into
    // one, hence the reinterpret_cast. It affects the trace only; the camera gets the typed
    // pointer.
    VANDREL_TRACE(Vandrelcam_put_ExpoCallback, Handle(h), reinterpret_cast<void*>(funExpo),
                  ctxExpo);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_ExpoCallback, HRESULT, h,
                         camera.put_ExpoCallback(funExpo, ctxExpo));
}

// The trace records the rectangle's address, not its coordinates. The pointer is never
// dereferenced here, so a null one reaches the camera operation as it is.
VANDRELCAM_API HRESULT Vandrelcam_put_AEAuxRect(HVandrelcam h, const OrvixcamRect* pAuxRect) {
    VANDREL_TRACE(Vandrelcam_put_AEAuxRect, Handle(h), static_cast<const void*>(pAuxRect));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_AEAuxRect, HRESULT, h, camera.put_AEAuxRect(pAuxRect));
}

VANDRELCAM_API HRESULT Vandrelcam_get_AEAuxRect(HVandrelcam h, OrvixcamRect* pAuxRect) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_AEAuxRect, HRESULT, h, camera.get_AEAuxRect(pAuxRect));
}

}  // extern "C"

// Exports of white balance, black balance and colour.
#include "api/exports/export_table.h"

using namespace vandrel;

namespace {

// Gives the trace the handle as a plain void*, the type a printf %p conversion takes. Nothing is
// dereferenced, so a null handle can be traced before it is refused.
void* Handle(HVandrelcam h) {
    return static_cast<void*>(h);
}

// Object pointers convert to const void* implicitly, so arrays and rectangles pass through here
// without a cast. The trace gets the address and not the contents, which keeps a null argument
// harmless at this point.
const void* Address(const void* p) {
    return p;
}

}  // namespace

extern "C" {

// The trace stands before the handle check, so a call with a null handle is traced as well.
// Neither value is range-checked here; both go to the camera as given.
VANDRELCAM_API HRESULT Vandrelcam_put_TempTint(HVandrelcam h, int nTemp, int nTint) {
    VANDREL_TRACE(Vandrelcam_put_TempTint, Handle(h), nTemp, nTint);
    if (!h) return kNullHandle;
    // The last argument is an expression and not a finished value: `camera` is no variable of this
    // function, so the name has to come from the macro, which evaluates the call where that name
    // exists.
    return VANDREL_REACH(Vandrelcam_put_TempTint, HRESULT, h, camera.put_TempTint(nTemp, nTint));
}

// The getters in this file make no trace call. The two output pointers are passed on unchecked, so
// the answer to a null one is the camera method's.
VANDRELCAM_API HRESULT Vandrelcam_get_TempTint(HVandrelcam h, int* nTemp, int* nTint) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_TempTint, HRESULT, h, camera.get_TempTint(nTemp, nTint));
}

// The 3 in the parameter is not enforced by the language, since the array arrives as a bare
// pointer. The caller must supply three ints, and the trace shows their address, not the gains.
VANDRELCAM_API HRESULT Vandrelcam_put_WhiteBalanceGain(HVandrelcam h, const int aGain[3]) {
    VANDREL_TRACE(Vandrelcam_put_WhiteBalanceGain, Handle(h), Address(aGain));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_WhiteBalanceGain, HRESULT, h,
                         camera.put_WhiteBalanceGain(aGain));
}

// The caller's array needs room for three ints; its size cannot be checked from the pointer.
VANDRELCAM_API HRESULT Vandrelcam_get_WhiteBalanceGain(HVandrelcam h, int aGain[3]) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_WhiteBalanceGain, HRESULT, h,
                         camera.get_WhiteBalanceGain(aGain));
}

VANDRELCAM_API HRESULT Vandrelcam_AwbOnce(HVandrelcam h, PVANDRELCAM_TEMPTINT_CALLBACK funTT,
                                          void* ctxTT) {
    // A function pointer does not convert to void* implicitly as a data pointer does, hence the
    // reinterpret_cast in place of Address().
    VANDREL_TRACE(Vandrelcam_AwbOnce, Handle(h), reinterpret_cast<void*>(funTT), ctxTT);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_AwbOnce, HRESULT, h, camera.AwbOnce(funTT, ctxTT));
}

// Forwards to Vandrelcam_AwbOnce, which does the null check and the trace. A call made through
// this name is therefore traced as Vandrelcam_AwbOnce, and a change there applies to both exports.
VANDRELCAM_API HRESULT Vandrelcam_AwbOnePush(HVandrelcam h, PVANDRELCAM_TEMPTINT_CALLBACK funTT,
                                             void* ctxTT) {
    return Vandrelcam_AwbOnce(h, funTT, ctxTT);
}

// Takes a white balance gain callback where AwbOnce takes a temperature and tint one. The context
// pointer goes along with it untouched.
VANDRELCAM_API HRESULT Vandrelcam_AwbInit(HVandrelcam h, PVANDRELCAM_WBGAIN_CALLBACK funWB,
                                          void* ctxWB) {
    VANDREL_TRACE(Vandrelcam_AwbInit, Handle(h), reinterpret_cast<void*>(funWB), ctxWB);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_AwbInit, HRESULT, h, camera.AwbInit(funWB, ctxWB));
}

// A null rectangle is not refused here; it reaches the camera method, which decides what it means.
VANDRELCAM_API HRESULT Vandrelcam_put_AWBAuxRect(HVandrelcam h, const OrvixcamRect* pAuxRect) {
    VANDREL_TRACE(Vandrelcam_put_AWBAuxRect, Handle(h), Address(pAuxRect));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_AWBAuxRect, HRESULT, h, camera.put_AWBAuxRect(pAuxRect));
}

VANDRELCAM_API HRESULT Vandrelcam_get_AWBAuxRect(HVandrelcam h, OrvixcamRect* pAuxRect) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_AWBAuxRect, HRESULT, h, camera.get_AWBAuxRect(pAuxRect));
}

// These gains are unsigned short, while put_WhiteBalanceGain takes int, so the two exports cannot
// share an array.
VANDRELCAM_API HRESULT Vandrelcam_put_InitWBGain(HVandrelcam h, const unsigned short aInitGain[3]) {
    VANDREL_TRACE(Vandrelcam_put_InitWBGain, Handle(h), Address(aInitGain));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_InitWBGain, HRESULT, h, camera.put_InitWBGain(aInitGain));
}

VANDRELCAM_API HRESULT Vandrelcam_put_BlackBalance(HVandrelcam h, const unsigned short aSub[3]) {
    VANDREL_TRACE(Vandrelcam_put_BlackBalance, Handle(h), Address(aSub));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_BlackBalance, HRESULT, h, camera.put_BlackBalance(aSub));
}

// The array must hold three unsigned shorts, the same element type that put_BlackBalance reads.
VANDRELCAM_API HRESULT Vandrelcam_get_BlackBalance(HVandrelcam h, unsigned short aSub[3]) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_BlackBalance, HRESULT, h, camera.get_BlackBalance(aSub));
}

VANDRELCAM_API HRESULT Vandrelcam_AbbOnce(HVandrelcam h, PVANDRELCAM_BLACKBALANCE_CALLBACK funBB,
                                          void* ctxBB) {
    VANDREL_TRACE(Vandrelcam_AbbOnce, Handle(h), reinterpret_cast<void*>(funBB), ctxBB);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_AbbOnce, HRESULT, h, camera.AbbOnce(funBB, ctxBB));
}

// Another name for Vandrelcam_AbbOnce, with the same result and the same trace line, which carries
// the AbbOnce name.
VANDRELCAM_API HRESULT Vandrelcam_AbbOnePush(HVandrelcam h, PVANDRELCAM_BLACKBALANCE_CALLBACK funBB,
                                             void* ctxBB) {
    return Vandrelcam_AbbOnce(h, funBB, ctxBB);
}

// Same shape as put_AWBAuxRect, but it reaches the camera's separate black balance method, so the
// two rectangles are set by separate calls.
VANDRELCAM_API HRESULT Vandrelcam_put_ABBAuxRect(HVandrelcam h, const OrvixcamRect* pAuxRect) {
    VANDREL_TRACE(Vandrelcam_put_ABBAuxRect, Handle(h), Address(pAuxRect));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_ABBAuxRect, HRESULT, h, camera.put_ABBAuxRect(pAuxRect));
}

VANDRELCAM_API HRESULT Vandrelcam_get_ABBAuxRect(HVandrelcam h, OrvixcamRect* pAuxRect) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_ABBAuxRect, HRESULT, h, camera.get_ABBAuxRect(pAuxRect));
}

// Hue, saturation, brightness, contrast, gamma and chrome: one value each.
#define VANDREL_COLOUR_VALUE(Name)                                                         \
    VANDRELCAM_API HRESULT Vandrelcam_put_##Name(HVandrelcam h, int value) {               \
        VANDREL_TRACE(Vandrelcam_put_##Name, Handle(h), value);                            \
        if (!h) return kNullHandle;                                                        \
        return VANDREL_REACH(Vandrelcam_put_##Name, HRESULT, h, camera.put_##Name(value)); \
    }                                                                                      \
    VANDRELCAM_API HRESULT Vandrelcam_get_##Name(HVandrelcam h, int* value) {              \
        if (!h) return kNullHandle;                                                        \
        return VANDREL_REACH(Vandrelcam_get_##Name, HRESULT, h, camera.get_##Name(value)); \
    }
// This line alone defines Vandrelcam_put_Hue and Vandrelcam_get_Hue, which call camera.put_Hue and
// camera.get_Hue. The name is pasted into both, so it must match the camera's methods letter for
// letter. No semicolon follows because the macro expands to whole function definitions.
VANDREL_COLOUR_VALUE(Hue)
VANDREL_COLOUR_VALUE(Saturation)
VANDREL_COLOUR_VALUE(Brightness)
VANDREL_COLOUR_VALUE(Contrast)
VANDREL_COLOUR_VALUE(Gamma)
VANDREL_COLOUR_VALUE(Chrome)
#undef VANDREL_COLOUR_VALUE

VANDRELCAM_API HRESULT Vandrelcam_put_ChromeCallback(HVandrelcam h,
                                                     PVANDRELCAM_CHROME_CALLBACK funChrome,
                                                     void* ctxChrome) {
    VANDREL_TRACE(Vandrelcam_put_ChromeCallback, Handle(h), reinterpret_cast<void*>(funChrome),
                  ctxChrome);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_ChromeCallback, HRESULT, h,
                         camera.put_ChromeCallback(funChrome, ctxChrome));
}

// The caller must supply nine doubles; as with the gains, the bound in the parameter is not
// checked and the trace shows the address only.
VANDRELCAM_API HRESULT Vandrelcam_put_ColorMatrix(HVandrelcam h, const double v[9]) {
    VANDREL_TRACE(Vandrelcam_put_ColorMatrix, Handle(h), Address(v));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_ColorMatrix, HRESULT, h, camera.put_ColorMatrix(v));
}

// The operation has no result: the export reports 0 once it was reached.
VANDRELCAM_API HRESULT Vandrelcam_put_Demosaic(HVandrelcam h,
                                               PVANDRELCAM_DEMOSAIC_CALLBACK funDemosaic,
                                               void* ctxDemosaic) {
    VANDREL_TRACE(Vandrelcam_put_Demosaic, Handle(h), reinterpret_cast<void*>(funDemosaic),
                  ctxDemosaic);
    if (!h) return kNullHandle;
    // The comma operator runs put_Demosaic first and then yields S_OK as the HRESULT the macro
    // needs. The outer parentheses keep that comma from being read as a separator between macro
    // arguments.
    return VANDREL_REACH(Vandrelcam_put_Demosaic, HRESULT, h,
                         (camera.put_Demosaic(funDemosaic, ctxDemosaic), S_OK));
}

}  // extern "C"

// Exports of the resolution, still size, readout and real-time switch, and of
// the self trigger.
#include "api/exports/export_table.h"

using namespace vandrel;

namespace {

// The unnamed namespace keeps this helper local, so a function of the same name in another source
// file does not clash with it.
void* Handle(HVandrelcam h) {
    return static_cast<void*>(h);
}

}  // namespace

extern "C" {

VANDRELCAM_API HRESULT Vandrelcam_put_SelfTrigger(HVandrelcam h,
                                                  const OrvixcamSelfTriggerSettings* pSt) {
    // Just the handle is traced. pSt has not been tested yet at this point, so its fields must not
    // be read here.
    VANDREL_TRACE(Vandrelcam_put_SelfTrigger, Handle(h));
    if (!h) return kNullHandle;
    // Comes after the handle test, so a call with both arguments null returns kNullHandle.
    if (!pSt) return E_INVALIDARG;
    return VANDREL_REACH(Vandrelcam_put_SelfTrigger, HRESULT, h, camera.put_SelfTrigger(pSt));
}

VANDRELCAM_API HRESULT Vandrelcam_get_SelfTrigger(HVandrelcam h, OrvixcamSelfTriggerSettings* pSt) {
    if (!h) return kNullHandle;
    // Tested here, so the camera's method can count on a record to fill.
    if (!pSt) return E_INVALIDARG;
    return VANDREL_REACH(Vandrelcam_get_SelfTrigger, HRESULT, h, camera.get_SelfTrigger(pSt));
}

// The two pointers go on untested; whether one of them may be null is decided by the camera's
// method.
VANDRELCAM_API HRESULT Vandrelcam_get_Size(HVandrelcam h, unsigned* pWidth, unsigned* pHeight) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_Size, HRESULT, h, camera.get_Size(pWidth, pHeight));
}

// Takes the same arguments as Vandrelcam_get_Size but asks a different camera method, so the two
// answers need not agree.
VANDRELCAM_API HRESULT Vandrelcam_get_FinalSize(HVandrelcam h, unsigned* pWidth,
                                                unsigned* pHeight) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_FinalSize, HRESULT, h,
                         camera.get_FinalSize(pWidth, pHeight));
}

// The number comes back as the HRESULT itself. Callers must test for a negative value before using
// it as a count.
VANDRELCAM_API HRESULT Vandrelcam_get_ResolutionNumber(HVandrelcam h) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_ResolutionNumber, HRESULT, h,
                         camera.get_ResolutionNumber());
}

// The index is not compared with the resolution count here; an index out of range is for the
// camera to judge.
VANDRELCAM_API HRESULT Vandrelcam_get_Resolution(HVandrelcam h, unsigned nResolutionIndex,
                                                 unsigned* pWidth, unsigned* pHeight) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_Resolution, HRESULT, h,
                         camera.get_Resolution(nResolutionIndex, pWidth, pHeight));
}

// The ratio is delivered as two separate integers, so no precision is lost to a division here.
VANDRELCAM_API HRESULT Vandrelcam_get_ResolutionRatio(HVandrelcam h, unsigned nResolutionIndex,
                                                      int* pNumerator, int* pDenominator) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_ResolutionRatio, HRESULT, h,
                         camera.get_ResolutionRatio(nResolutionIndex, pNumerator, pDenominator));
}

// Still sizes are read through the camera's IStillImage, not through a method called on camera
// directly as for the preview sizes above.
VANDRELCAM_API HRESULT Vandrelcam_get_StillResolution(HVandrelcam h, unsigned nResolutionIndex,
                                                      unsigned* pWidth, unsigned* pHeight) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_StillResolution, HRESULT, h,
                         OnInterface<IStillImage>(camera, kIidIStillImage, [&](auto& still) {
                             // Index and pointers are captured by reference and must still be
                             // alive when the lambda runs, which holds while this export has not
                             // returned.
                             return still.get_StillResolution(nResolutionIndex, pWidth, pHeight);
                         }));
}

// Uses the same interface as Vandrelcam_get_StillResolution and returns the number in the result,
// so a negative value is an error and not a count.
VANDRELCAM_API HRESULT Vandrelcam_get_StillResolutionNumber(HVandrelcam h) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_StillResolutionNumber, HRESULT, h,
                         OnInterface<IStillImage>(camera, kIidIStillImage, [&](auto& still) {
                             return still.get_StillResolutionNumber();
                         }));
}

// Both values are signed and passed on unchanged, so negative ones reach the camera.
VANDRELCAM_API HRESULT Vandrelcam_put_XY(HVandrelcam h, int x, int y) {
    VANDREL_TRACE(Vandrelcam_put_XY, Handle(h), x, y);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_XY, HRESULT, h, camera.put_XY(x, y));
}

// The pixel size belongs to a resolution index, so the caller names the resolution instead of
// getting the size for the current one.
VANDRELCAM_API HRESULT Vandrelcam_get_PixelSize(HVandrelcam h, unsigned nResolutionIndex, float* x,
                                                float* y) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_PixelSize, HRESULT, h,
                         camera.get_PixelSize(nResolutionIndex, x, y));
}

VANDRELCAM_API HRESULT Vandrelcam_get_Field(HVandrelcam h, unsigned* pField) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_Field, HRESULT, h, camera.get_Field(pField));
}

// bSkip is handed over as the integer it is; it is not reduced to 0 or 1 first.
VANDRELCAM_API HRESULT Vandrelcam_put_Mode(HVandrelcam h, int bSkip) {
    VANDREL_TRACE(Vandrelcam_put_Mode, Handle(h), bSkip);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_Mode, HRESULT, h, camera.put_Mode(bSkip));
}

VANDRELCAM_API HRESULT Vandrelcam_get_Mode(HVandrelcam h, int* pbSkip) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_Mode, HRESULT, h, camera.get_Mode(pbSkip));
}

VANDRELCAM_API HRESULT Vandrelcam_get_RawFormat(HVandrelcam h, unsigned* pFourCC,
                                                unsigned* pBitsPerPixel) {
    if (!h) return kNullHandle;
    // One of the two pointers is enough: asking for just the bits per pixel passes a null pFourCC
    // on to the camera.
    if (!pFourCC && !pBitsPerPixel) return E_INVALIDARG;
    return VANDREL_REACH(Vandrelcam_get_RawFormat, HRESULT, h,
                         camera.get_RawFormat(pFourCC, pBitsPerPixel));
}

VANDRELCAM_API HRESULT Vandrelcam_get_PixelFormatSupport(HVandrelcam h, int cmd,
                                                         int* pPixelFormat) {
    if (!h) return kNullHandle;
    // Keeps the low 8 bits as a signed number, so 260 becomes 4 and 255 becomes -1. Commands must
    // fit in -128..127 to arrive unchanged.
    const auto command = static_cast<int8_t>(cmd);
    return VANDREL_REACH(Vandrelcam_get_PixelFormatSupport, HRESULT, h,
                         camera.get_PixelFormatSupport(command, pPixelFormat));
}

// The depth is the return value, with failures negative; the two getters without an output
// parameter further on, Vandrelcam_get_MonoMode and Vandrelcam_get_MaxSpeed, work the same way.
VANDRELCAM_API HRESULT Vandrelcam_get_MaxBitDepth(HVandrelcam h) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_MaxBitDepth, HRESULT, h, camera.get_MaxBitDepth());
}

VANDRELCAM_API HRESULT Vandrelcam_get_MonoMode(HVandrelcam h) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_MonoMode, HRESULT, h, camera.get_MonoMode());
}

VANDRELCAM_API HRESULT Vandrelcam_put_Speed(HVandrelcam h, unsigned nSpeed) {
    // Narrowed before the trace, so the trace shows the value the camera gets: 65537 is traced and
    // set as 1.
    const auto speed = static_cast<unsigned short>(nSpeed);
    VANDREL_TRACE(Vandrelcam_put_Speed, Handle(h), speed);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_Speed, HRESULT, h, camera.put_Speed(speed));
}

// The output is an unsigned short, the same width to which Vandrelcam_put_Speed cuts its input.
VANDRELCAM_API HRESULT Vandrelcam_get_Speed(HVandrelcam h, unsigned short* pSpeed) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_Speed, HRESULT, h, camera.get_Speed(pSpeed));
}

VANDRELCAM_API HRESULT Vandrelcam_get_MaxSpeed(HVandrelcam h) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_MaxSpeed, HRESULT, h, camera.get_MaxSpeed());
}

// The number goes on as given, with no list of accepted values here; the camera's result tells
// whether it was taken.
VANDRELCAM_API HRESULT Vandrelcam_put_HZ(HVandrelcam h, int nHZ) {
    VANDREL_TRACE(Vandrelcam_put_HZ, Handle(h), nHZ);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_HZ, HRESULT, h, camera.put_HZ(nHZ));
}

// Here nHZ is the place to store the answer, while in Vandrelcam_put_HZ it is the value itself.
VANDRELCAM_API HRESULT Vandrelcam_get_HZ(HVandrelcam h, int* nHZ) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_HZ, HRESULT, h, camera.get_HZ(nHZ));
}

// val is passed on as a full integer, so values other than 0 and 1 stay distinct for the camera.
VANDRELCAM_API HRESULT Vandrelcam_put_RealTime(HVandrelcam h, int val) {
    VANDREL_TRACE(Vandrelcam_put_RealTime, Handle(h), val);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_RealTime, HRESULT, h, camera.put_RealTime(val));
}

VANDRELCAM_API HRESULT Vandrelcam_get_RealTime(HVandrelcam h, int* val) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_RealTime, HRESULT, h, camera.get_RealTime(val));
}

}  // extern "C"

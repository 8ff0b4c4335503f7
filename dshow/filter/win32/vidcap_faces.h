/*
 * Puts two per-property interfaces on top of the property-number interfaces the owner already
 * implements. A proc-amp call or a plain exposure call is turned into Get, Set or GetRange with a
 * fixed property number and runs through the owner's own face, so both routes give the same
 * answers. Relative exposure has no such counterpart and goes directly to its rule functions with
 * the owner's camera. The remaining methods are generated as fixed refusals, which keeps the
 * classes complete without a hand-written body for each.
 */
#pragma once
// IVideoProcAmp and ICameraControl of the filter and both pins: the first
// passes each property to the owner's IAMVideoProcAmp; the second serves the
// exposure (as an exponent, and in microseconds as ExposureRelative) and
// answers "not found" for every other property.
#if defined(_WIN32)
#include "dshow/filter/win32/control_faces.h"
#include "dshow/filter/win32/vidcap_interfaces.h"

namespace vandrel::dshow {

// Generates the three overrides of one property. For example, get_Brightness(value, flags) becomes
// ProcAmp().Get(kBrightness, value, flags), with null pointers and the result passed along
// unchanged. The names must match those declared by the interface, otherwise override stops the
// build.
#define VANDREL_PROC_AMP_FORWARD(name, property)                                           \
    HRESULT STDMETHODCALLTYPE get_##name(long* value, long* flags) override {              \
        return ProcAmp().Get(property, value, flags);                                      \
    }                                                                                      \
    HRESULT STDMETHODCALLTYPE put_##name(long value, long flags) override {                \
        return ProcAmp().Set(property, value, flags);                                      \
    }                                                                                      \
    HRESULT STDMETHODCALLTYPE getRange_##name(long* min, long* max, long* step, long* def, \
                                              long* caps) override {                       \
        return ProcAmp().GetRange(property, min, max, step, def, caps);                    \
    }
// Refuses a property that has all three methods. The parameters are unnamed because nothing is
// read or written: the host's outputs keep their old values.
#define VANDREL_VIDCAP_NOT_FOUND(name)                                                      \
    HRESULT STDMETHODCALLTYPE get_##name(long*, long*) override {                           \
        return kPropertyNotFound;                                                           \
    }                                                                                       \
    HRESULT STDMETHODCALLTYPE put_##name(long, long) override {                             \
        return kPropertyNotFound;                                                           \
    }                                                                                       \
    HRESULT STDMETHODCALLTYPE getRange_##name(long*, long*, long*, long*, long*) override { \
        return kPropertyNotFound;                                                           \
    }
// For properties that carry two values and flags; the interface declares no range method for them,
// so none is generated.
#define VANDREL_VIDCAP_PAIR_NOT_FOUND(name)                              \
    HRESULT STDMETHODCALLTYPE get_##name(long*, long*, long*) override { \
        return kPropertyNotFound;                                        \
    }                                                                    \
    HRESULT STDMETHODCALLTYPE put_##name(long, long, long) override {    \
        return kPropertyNotFound;                                        \
    }
// For properties with get and put but no range. Using the three-method macro here would fail to
// compile, since its getRange would override nothing.
#define VANDREL_VIDCAP_SWITCH_NOT_FOUND(name)                     \
    HRESULT STDMETHODCALLTYPE get_##name(long*, long*) override { \
        return kPropertyNotFound;                                 \
    }                                                             \
    HRESULT STDMETHODCALLTYPE put_##name(long, long) override {   \
        return kPropertyNotFound;                                 \
    }

// Owner must derive from this face and from IAMVideoProcAmp, or the conversion in ProcAmp() does
// not compile.
template <typename Owner>
class KsProcAmpFace : public IVideoProcAmp {
  public:
    // The order of these lines is free; the slot order is fixed by the interface declaration. A
    // property added there needs a line here, or the owner stays abstract.
    VANDREL_PROC_AMP_FORWARD(BacklightCompensation, kBacklightCompensation)
    VANDREL_PROC_AMP_FORWARD(Brightness, kBrightness)
    VANDREL_PROC_AMP_FORWARD(ColorEnable, kColorEnable)
    VANDREL_PROC_AMP_FORWARD(Contrast, kContrast)
    VANDREL_PROC_AMP_FORWARD(Gamma, kGamma)
    VANDREL_PROC_AMP_FORWARD(Saturation, kSaturation)
    VANDREL_PROC_AMP_FORWARD(Sharpness, kSharpness)
    VANDREL_PROC_AMP_FORWARD(WhiteBalance, kWhiteBalance)
    VANDREL_PROC_AMP_FORWARD(Gain, kGain)
    VANDREL_PROC_AMP_FORWARD(Hue, kHue)
    VANDREL_VIDCAP_NOT_FOUND(DigitalMultiplier)
    VANDREL_PROC_AMP_FORWARD(PowerlineFrequency, kPowerlineFrequency)
    VANDREL_VIDCAP_NOT_FOUND(WhiteBalanceComponent)

  private:
    // Goes down to Owner and then up to its other base, which lets the compiler adjust the pointer
    // between the two. Returning the base interface also matters for lookup: the owner has several
    // Get and Set methods from different bases, and this type selects the proc-amp ones.
    IAMVideoProcAmp& ProcAmp() { return *static_cast<Owner*>(this); }
};

// Owner must derive from this face and from IAMCameraControl, and must offer FaceCamera().
template <typename Owner>
class KsCameraControlFace : public ICameraControl {
  public:
    // The fixed property number passes the exposure check in CameraControlFace, so the value has
    // the same scale as in the standard interface.
    HRESULT STDMETHODCALLTYPE get_Exposure(long* value, long* flags) override {
        return Control().Get(kCameraControlExposure, value, flags);
    }
    HRESULT STDMETHODCALLTYPE put_Exposure(long value, long flags) override {
        return Control().Set(kCameraControlExposure, value, flags);
    }
    HRESULT STDMETHODCALLTYPE getRange_Exposure(long* min, long* max, long* step, long* def,
                                                long* caps) override {
        return Control().GetRange(kCameraControlExposure, min, max, step, def, caps);
    }
    // Refused here without asking the standard interface, which accepts exposure alone.
    VANDREL_VIDCAP_NOT_FOUND(Focus)
    VANDREL_VIDCAP_NOT_FOUND(Iris)
    VANDREL_VIDCAP_NOT_FOUND(Zoom)
    HRESULT STDMETHODCALLTYPE get_FocalLengths(long*, long*, long*) override {
        return kPropertyNotFound;
    }
    VANDREL_VIDCAP_NOT_FOUND(Pan)
    VANDREL_VIDCAP_NOT_FOUND(Tilt)
    VANDREL_VIDCAP_PAIR_NOT_FOUND(PanTilt)
    VANDREL_VIDCAP_NOT_FOUND(Roll)
    HRESULT STDMETHODCALLTYPE get_ExposureRelative(long* value, long* flags) override {
        // Local int32_t values stand between the rule and the host's long pointers, and a null
        // output is passed on as null. Both are copied only on success, as in ReadInto.
        int32_t v = 0, f = 0;
        const HRESULT hr =
            ExposureRelativeGet(Camera(), value ? &v : nullptr, flags ? &f : nullptr);
        if (hr >= 0 && value) *value = v;
        if (hr >= 0 && flags) *flags = f;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE put_ExposureRelative(long value, long flags) override {
        // Bypasses Control(), whose property number would select the exponent scale instead of
        // this one.
        return ExposureRelativeSet(Camera(), static_cast<int32_t>(value),
                                   static_cast<int32_t>(flags));
    }
    HRESULT STDMETHODCALLTYPE getRange_ExposureRelative(long* min, long* max, long* step, long* def,
                                                        long* caps) override {
        // Same scheme as the standard ranges: the rule fills the slots, then CommitAfter copies
        // those it wrote.
        LongOuts outs(min, max, step, def, caps);
        return CommitAfter(outs, ExposureRelativeGetRange(Camera(), outs.Range()));
    }
    VANDREL_VIDCAP_NOT_FOUND(FocusRelative)
    VANDREL_VIDCAP_NOT_FOUND(IrisRelative)
    VANDREL_VIDCAP_NOT_FOUND(ZoomRelative)
    VANDREL_VIDCAP_NOT_FOUND(PanRelative)
    VANDREL_VIDCAP_NOT_FOUND(TiltRelative)
    VANDREL_VIDCAP_PAIR_NOT_FOUND(PanTiltRelative)
    VANDREL_VIDCAP_NOT_FOUND(RollRelative)
    VANDREL_VIDCAP_SWITCH_NOT_FOUND(ScanMode)
    VANDREL_VIDCAP_SWITCH_NOT_FOUND(PrivacyMode)

  private:
    // The same sideways step as ProcAmp(), here selecting the camera-control Get, Set and GetRange
    // of the owner.
    IAMCameraControl& Control() { return *static_cast<Owner*>(this); }
    ICam* Camera() { return static_cast<Owner*>(this)->FaceCamera(); }
};

#undef VANDREL_PROC_AMP_FORWARD
#undef VANDREL_VIDCAP_NOT_FOUND
#undef VANDREL_VIDCAP_PAIR_NOT_FOUND
#undef VANDREL_VIDCAP_SWITCH_NOT_FOUND

}  // namespace vandrel::dshow
#endif

/*
 * Describes two COM interfaces as abstract structs whose method order is a binary contract with
 * the host. The macros expand to pure virtual methods, so the sequence of macro lines sets the
 * sequence of vtable slots after the three of IUnknown. The macros are undefined at the end to
 * keep them out of including files.
 */
#pragma once
// The video-capture interfaces of the kernel-streaming family that hosts
// also ask for, declared here with their identifiers: IVideoProcAmp (three
// methods per property) and ICameraControl.
#if defined(_WIN32)
#include <unknwn.h>
#include <windows.h>

namespace vandrel::dshow {

// A host asks for the interface by this value, so it must change neither alone nor with the method
// order.
constexpr GUID kIidIVideoProcAmp{
    0x4050560E, 0x42A7, 0x413A, {0x85, 0xC2, 0x09, 0x26, 0x9A, 0x2D, 0x0F, 0x44}};
constexpr GUID kIidICameraControl{
    0x2BA1785D, 0x4D1B, 0x44EF, {0x85, 0xE8, 0xC7, 0xF1, 0xD3, 0xF2, 0x01, 0x84}};

// Takes three consecutive slots, in the order get, put, getRange.
#define VANDREL_VIDCAP_PROPERTY(name)                                                              \
    virtual HRESULT STDMETHODCALLTYPE get_##name(long* value, long* flags) = 0;                    \
    virtual HRESULT STDMETHODCALLTYPE put_##name(long value, long flags) = 0;                      \
    virtual HRESULT STDMETHODCALLTYPE getRange_##name(long* min, long* max, long* step, long* def, \
                                                      long* caps) = 0;
// Takes two slots; both values share one flags argument.
#define VANDREL_VIDCAP_PAIR(name)                                                             \
    virtual HRESULT STDMETHODCALLTYPE get_##name(long* first, long* second, long* flags) = 0; \
    virtual HRESULT STDMETHODCALLTYPE put_##name(long first, long second, long flags) = 0;
// Takes two slots with the signatures of a full property, but without the range.
#define VANDREL_VIDCAP_SWITCH(name)                                             \
    virtual HRESULT STDMETHODCALLTYPE get_##name(long* value, long* flags) = 0; \
    virtual HRESULT STDMETHODCALLTYPE put_##name(long value, long flags) = 0;

// Reordering, inserting or dropping a line shifts the later slots. Counting from 0, IUnknown has
// slots 0 to 2, BacklightCompensation 3 to 5 and get_Brightness is slot 6.
struct IVideoProcAmp : public ::IUnknown {
    VANDREL_VIDCAP_PROPERTY(BacklightCompensation)
    VANDREL_VIDCAP_PROPERTY(Brightness)
    VANDREL_VIDCAP_PROPERTY(ColorEnable)
    VANDREL_VIDCAP_PROPERTY(Contrast)
    VANDREL_VIDCAP_PROPERTY(Gamma)
    VANDREL_VIDCAP_PROPERTY(Saturation)
    VANDREL_VIDCAP_PROPERTY(Sharpness)
    VANDREL_VIDCAP_PROPERTY(WhiteBalance)
    VANDREL_VIDCAP_PROPERTY(Gain)
    VANDREL_VIDCAP_PROPERTY(Hue)
    VANDREL_VIDCAP_PROPERTY(DigitalMultiplier)
    VANDREL_VIDCAP_PROPERTY(PowerlineFrequency)
    VANDREL_VIDCAP_PROPERTY(WhiteBalanceComponent)
};

// The same slot rule applies, with uneven steps: Exposure to Zoom fill slots 3 to 14,
// get_FocalLengths alone is 15, and Pan starts at 16.
struct ICameraControl : public ::IUnknown {
    VANDREL_VIDCAP_PROPERTY(Exposure)
    VANDREL_VIDCAP_PROPERTY(Focus)
    VANDREL_VIDCAP_PROPERTY(Iris)
    VANDREL_VIDCAP_PROPERTY(Zoom)
    virtual HRESULT STDMETHODCALLTYPE get_FocalLengths(long* ocular, long* objectiveMin,
                                                       long* objectiveMax) = 0;
    VANDREL_VIDCAP_PROPERTY(Pan)
    VANDREL_VIDCAP_PROPERTY(Tilt)
    VANDREL_VIDCAP_PAIR(PanTilt)
    VANDREL_VIDCAP_PROPERTY(Roll)
    VANDREL_VIDCAP_PROPERTY(ExposureRelative)
    VANDREL_VIDCAP_PROPERTY(FocusRelative)
    VANDREL_VIDCAP_PROPERTY(IrisRelative)
    VANDREL_VIDCAP_PROPERTY(ZoomRelative)
    VANDREL_VIDCAP_PROPERTY(PanRelative)
    VANDREL_VIDCAP_PROPERTY(TiltRelative)
    VANDREL_VIDCAP_PAIR(PanTiltRelative)
    VANDREL_VIDCAP_PROPERTY(RollRelative)
    VANDREL_VIDCAP_SWITCH(ScanMode)
    VANDREL_VIDCAP_SWITCH(PrivacyMode)
};

#undef VANDREL_VIDCAP_PROPERTY
#undef VANDREL_VIDCAP_PAIR
#undef VANDREL_VIDCAP_SWITCH

}  // namespace vandrel::dshow
#endif

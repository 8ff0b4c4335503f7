#pragma once
// Where each control of a UVC device object goes, per device kind (3 to 6):
// a method of the capture object, an extension-unit id, a tunnel index, or
// nowhere; kinds without a device range use a fixed one.
#include <cstdint>

enum class UvcRouted : uint8_t {
    Target,
    ExposureTime,
    Gain,
    WbRed,
    WbGreen,
    WbBlue,
    ColorTempture,
    Hue,
    Saturation,
    Brightness,
    Contrast,
    Gamma,
    Sharpness,
    Denoise,
};

enum class UvcVia : uint8_t {
    None,       // does nothing: ranges untouched, readings 0
    Plain,      // the capture object's control `plain`
    Xu,         // extension-unit id `index`; nothing without an extension unit
    XuOrPlain,  // extension-unit id `index`, else the capture object's `plain`
    Penvok,     // penvok tunnel index `index`
    Dralix,     // dralix tunnel index `index`
    FocusLow,   // bits 0-7 of the Focus control
    FocusHigh,  // bits 8-15 of the Focus control
};

// The capture object's controls a route can name.
enum class UvcPlain : uint8_t {
    None,
    Exposure,
    Gain,
    ColorTempture,
    Hue,
    Saturation,
    Brightness,
    Contrast,
    Gamma,
    Sharpness,
    Focus,
};

struct UvcRoute {
    UvcVia via = UvcVia::None;
    int index = 0;
    UvcPlain plain = UvcPlain::None;
    bool fixedRange = false;  // min, max, def below instead of the device's
    long min = 0, max = 0, def = 0;
    bool rangeless = false;  // settable, but no range to show
};

// The route of `control` on a device of `kind`; kinds outside 3..6 have none.
const UvcRoute& uvcRoute(UvcRouted control, int kind);

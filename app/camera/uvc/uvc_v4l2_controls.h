#pragma once
// The standard UVC controls as V4L2 controls: for each control of the
// control table the kernel's control of the same meaning and how a value
// on the wire (the control's bytes, little-endian) becomes the kernel's
// value and back. Roll and the digital multiplier have no V4L2 control.
#include <cstdint>
#include <optional>

#include "camera/uvc/uvc_camera_control.h"

enum class UvcV4l2Value : uint8_t {
    Plain,         // the same number; the wire's bytes zero-extended
    Signed,        // the same number; the wire's bytes sign-extended
    ExposureMode,  // the wire's mode bit (1 manual, 2 auto, 4 shutter, 8 aperture) and the menu
    Component,     // blue in the low 16 bits, red in the high: two controls
};

struct UvcV4l2Control {
    uint32_t id = 0;
    uint32_t secondId = 0;  // Component: the red control
    UvcV4l2Value value = UvcV4l2Value::Plain;
};

// The kernel's control of `control`; none where V4L2 has no form of it.
std::optional<UvcV4l2Control> uvcV4l2Control(UvcControl control);

// The kernel's value of a wire value `length` bytes long, and back (the low
// `length` bytes of the result count); none where the value has no form on
// the other side (a mode bit V4L2 has no menu entry for).
std::optional<int64_t> uvcWireToV4l2(UvcV4l2Value kind, int64_t wire, int length);
std::optional<int64_t> uvcV4l2ToWire(UvcV4l2Value kind, int64_t value);

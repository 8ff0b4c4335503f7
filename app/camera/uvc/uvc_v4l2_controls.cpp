/*
 * Maps UVC controls to V4L2 controls and converts their values, using two constant tables and no
 * other state. A caller looks up the control first, then passes the value kind it found to the
 * conversion for the direction it needs. A missing result means that the control or value has no
 * counterpart.
 */
#include "camera/uvc/uvc_v4l2_controls.h"

#include <linux/videodev2.h>

namespace {

struct Row {
    UvcControl control;
    UvcV4l2Control v4l2;
};

// The mains frequency and privacy sit at selectors of their own on these
// cameras; V4L2 names them by meaning.
const Row kRows[] = {
    {UvcControl::AutoExposure, {V4L2_CID_EXPOSURE_AUTO, 0, UvcV4l2Value::ExposureMode}},
    {UvcControl::Exposure, {V4L2_CID_EXPOSURE_ABSOLUTE, 0, UvcV4l2Value::Plain}},
    {UvcControl::Brightness, {V4L2_CID_BRIGHTNESS, 0, UvcV4l2Value::Signed}},
    {UvcControl::Contrast, {V4L2_CID_CONTRAST, 0, UvcV4l2Value::Plain}},
    {UvcControl::Gamma, {V4L2_CID_GAMMA, 0, UvcV4l2Value::Plain}},
    {UvcControl::Hue, {V4L2_CID_HUE, 0, UvcV4l2Value::Signed}},
    {UvcControl::Gain, {V4L2_CID_GAIN, 0, UvcV4l2Value::Plain}},
    {UvcControl::Saturation, {V4L2_CID_SATURATION, 0, UvcV4l2Value::Plain}},
    {UvcControl::Sharpness, {V4L2_CID_SHARPNESS, 0, UvcV4l2Value::Plain}},
    {UvcControl::WhiteBalance, {V4L2_CID_WHITE_BALANCE_TEMPERATURE, 0, UvcV4l2Value::Plain}},
    {UvcControl::AutoWhiteBalance, {V4L2_CID_AUTO_WHITE_BALANCE, 0, UvcV4l2Value::Plain}},
    {UvcControl::Hz, {V4L2_CID_POWER_LINE_FREQUENCY, 0, UvcV4l2Value::Plain}},
    {UvcControl::Focus, {V4L2_CID_FOCUS_ABSOLUTE, 0, UvcV4l2Value::Plain}},
    {UvcControl::Zoom, {V4L2_CID_ZOOM_ABSOLUTE, 0, UvcV4l2Value::Plain}},
    {UvcControl::Privacy, {V4L2_CID_PRIVACY, 0, UvcV4l2Value::Plain}},
    {UvcControl::WBComponent,
     {V4L2_CID_BLUE_BALANCE, V4L2_CID_RED_BALANCE, UvcV4l2Value::Component}},
    {UvcControl::BacklightCompensation, {V4L2_CID_BACKLIGHT_COMPENSATION, 0, UvcV4l2Value::Plain}},
};

// Pairs a one-bit mode on the wire with the kernel's menu number; they are not the same numbers,
// as wire 2 is menu 0 and wire 8 is menu 3.
struct ModeBit {
    int64_t wire;
    int64_t menu;
};

const ModeBit kModes[] = {
    {1, V4L2_EXPOSURE_MANUAL},
    {2, V4L2_EXPOSURE_AUTO},
    {4, V4L2_EXPOSURE_SHUTTER_PRIORITY},
    {8, V4L2_EXPOSURE_APERTURE_PRIORITY},
};

}  // namespace

std::optional<UvcV4l2Control> uvcV4l2Control(UvcControl control) {
    for (const Row& row : kRows)
        if (row.control == control) return row.v4l2;
    return std::nullopt;
}

std::optional<int64_t> uvcWireToV4l2(UvcV4l2Value kind, int64_t wire, int length) {
    // A length of 0 or less, or of 8 and more, takes the value as full 64 bits.
    const int bits = length >= 8 || length <= 0 ? 64 : 8 * length;
    // Shifting a 64-bit value by 64 is undefined, so the full mask is written out.
    const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    const uint64_t raw = static_cast<uint64_t>(wire) & mask;
    switch (kind) {
        case UvcV4l2Value::Signed: {
            const uint64_t sign = uint64_t{1} << (bits - 1);
            // Extends the sign without a branch: for two bytes 0xFFFF ^ 0x8000 is 0x7FFF, and
            // minus 0x8000 gives -1, while 5 comes out as 5.
            return static_cast<int64_t>((raw ^ sign) - sign);
        }
        case UvcV4l2Value::ExposureMode:
            // Only a single mode bit matches; a combination such as 3 has no menu entry.
            for (const ModeBit& m : kModes)
                if (m.wire == static_cast<int64_t>(raw)) return m.menu;
            return std::nullopt;
        // Component values pass through here unsplit, with both halves still in one number.
        default:
            return static_cast<int64_t>(raw);
    }
}

// A negative value is returned whole; its low bytes are already the wire form, -1 being FF FF in
// two bytes.
std::optional<int64_t> uvcV4l2ToWire(UvcV4l2Value kind, int64_t value) {
    if (kind != UvcV4l2Value::ExposureMode) return value;
    for (const ModeBit& m : kModes)
        if (m.menu == value) return m.wire;
    return std::nullopt;
}

/*
 * Translates UVC class requests into V4L2 control calls. open() fixes the node and the camera's
 * own unit numbers, on which all later requests depend. controlRequest() takes unit and selector
 * out of the request, finds the matching table entry and its V4L2 control, and converts between
 * little-endian wire bytes and the kernel's value through readWire() or writeWire(). rawRequest()
 * skips the table and the conversion.
 */
#include "camera/uvc/uvc_v4l2_transport.h"

#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

namespace {

// Units of a camera whose descriptors name none, as the control object
// addresses them.
constexpr uint8_t kDefaultTerminal = 1;
constexpr uint8_t kDefaultProcessingUnit = 2;
// The unit numbers used in the uvc_controls table; a camera may number its own units differently,
// and controlAt() maps between the two.
constexpr int kTerminalUnit = 1, kProcessingUnit = 2;

// Bytes 34 12 give 0x1234. Nothing is sign-extended: FF FF gives 65535, not -1. Bytes past the
// eighth are ignored.
int64_t fromLittle(const uint8_t* data, int length) {
    uint64_t v = 0;
    for (int i = 0; i < length && i < 8; ++i) v |= uint64_t{data[i]} << (8 * i);
    return static_cast<int64_t>(v);
}

// Keeps the low bytes and drops what does not fit: 0x12345 in two bytes becomes 45 23, and -1
// becomes FF FF. Bytes past the eighth are zero.
void toLittle(int64_t value, uint8_t* data, int length) {
    const auto v = static_cast<uint64_t>(value);
    for (int i = 0; i < length; ++i) data[i] = i < 8 ? static_cast<uint8_t>(v >> (8 * i)) : 0;
}

}  // namespace

std::unique_ptr<UvcControlTransport> makeUvcV4l2Transport() {
    return std::make_unique<UvcV4l2Transport>();
}

UvcTransportOpening UvcV4l2Transport::open(uint16_t vendorId, uint16_t productId) {
    // The previous camera is let go first, so after a failed open the node is empty and both
    // request methods return false.
    m_node = V4l2Node();
    m_ids = {};
    UvcTransportOpening opening;
    for (const V4l2Camera& camera : listV4l2Cameras()) {
        if (camera.vendorId != vendorId || camera.productId != productId) continue;
        // The first match decides, whatever follows.
        m_node = openCaptureNode(camera);
        if (!m_node) return opening;
        const std::vector<uint8_t> descriptors = readUsbDescriptors(camera);
        const UvcVideoControl vc = uvcVideoControlOf(descriptors.data(), descriptors.size());
        // Without readable descriptors the units keep the numbers the control
        // object gives unnamed units.
        m_ids = uvcEntityIds(vc.classSpecific);
        opening.found = true;
        opening.vcInterfaceNumber = vc.interfaceNumber;
        opening.classSpecificDescriptors = vc.classSpecific;
        return opening;
    }
    return opening;
}

// Turns the camera's unit number into the table's. If the descriptors call the processing unit 5,
// then unit 5 searches the entries of table unit 2; a number that is neither unit leaves logical
// at 0, the loop does not run and nothing is found.
std::optional<UvcControl> UvcV4l2Transport::controlAt(uint8_t unit, uint8_t selector) const {
    const uint8_t terminal = m_ids.terminal ? m_ids.terminal : kDefaultTerminal;
    const uint8_t processing = m_ids.processingUnit ? m_ids.processingUnit : kDefaultProcessingUnit;
    const int logical = unit == terminal ? kTerminalUnit : unit == processing ? kProcessingUnit : 0;
    for (int i = 0; logical && i < kUvcControlCount; ++i)
        if (uvc_controls[i].unit == logical && uvc_controls[i].selector == selector)
            return static_cast<UvcControl>(i);
    return std::nullopt;
}

// The current value has a call of its own; minimum, maximum and default come from one query of the
// control's range. value is written only on success.
bool UvcV4l2Transport::read(uint32_t id, uint8_t request, int64_t& value) const {
    if (request == UVC_GET_CUR) {
        v4l2_control c{};
        c.id = id;
        if (!m_node.ioctl(VIDIOC_G_CTRL, &c)) return false;
        value = c.value;
        return true;
    }
    v4l2_queryctrl q{};
    q.id = id;
    // A control the driver flags as disabled counts as absent.
    if (!m_node.ioctl(VIDIOC_QUERYCTRL, &q) || (q.flags & V4L2_CTRL_FLAG_DISABLED)) return false;
    switch (request) {
        case UVC_GET_MIN:
            value = q.minimum;
            return true;
        case UVC_GET_MAX:
            value = q.maximum;
            return true;
        case UVC_GET_DEF:
            value = q.default_value;
            return true;
        default:
            return false;  // resolution, length and info have no V4L2 form
    }
}

bool UvcV4l2Transport::write(uint32_t id, int64_t value) const {
    v4l2_control c{};
    c.id = id;
    // v4l2_control carries 32 bits, so the value is narrowed here.
    c.value = static_cast<int32_t>(value);
    return m_node.ioctl(VIDIOC_S_CTRL, &c);
}

bool UvcV4l2Transport::readWire(const UvcV4l2Control& control, uint8_t request,
                                int64_t& wire) const {
    if (control.value == UvcV4l2Value::Component) {
        int64_t blue = 0, red = 0;
        if (!read(control.id, request, blue) || !read(control.secondId, request, red)) return false;
        // One wire value carries two V4L2 controls, blue in the low 16 bits and red in the high:
        // blue 0x0102 and red 0x0304 give 0x03040102. writeWire() splits it the same way.
        wire = (blue & 0xFFFF) | (red & 0xFFFF) << 16;
        return true;
    }
    int64_t value = 0;
    if (!read(control.id, request, value)) return false;
    const std::optional<int64_t> converted = uvcV4l2ToWire(control.value, value);
    if (!converted) return false;
    wire = *converted;
    return true;
}

bool UvcV4l2Transport::writeWire(const UvcV4l2Control& control, int64_t wire, int length) const {
    if (control.value == UvcV4l2Value::Component)
        return write(control.id, wire & 0xFFFF) && write(control.secondId, (wire >> 16) & 0xFFFF);
    // The length goes along because fromLittle() has already widened the value and its wire size
    // can no longer be seen. Without a conversion nothing is written.
    const std::optional<int64_t> value = uvcWireToV4l2(control.value, wire, length);
    return value && write(control.id, *value);
}

// Unit and selector sit in the high bytes: wIndex 0x0200 with wValue 0x0300 addresses unit 2,
// selector 3. The low bytes are not used. On a failed read data stays untouched.
bool UvcV4l2Transport::controlRequest(uint8_t bmRequestType, uint8_t bRequest, uint16_t wValue,
                                      uint16_t wIndex, uint16_t wLength, uint8_t* data) {
    if (!m_node || (wLength > 0 && !data)) return false;
    const std::optional<UvcControl> control =
        controlAt(static_cast<uint8_t>(wIndex >> 8), static_cast<uint8_t>(wValue >> 8));
    const std::optional<UvcV4l2Control> v4l2 = control ? uvcV4l2Control(*control) : std::nullopt;
    // Without a V4L2 form the request fails, as a control the camera lacks.
    if (!v4l2) return false;
    // The one request that writes. Every other code goes to the read path, which refuses those it
    // does not know; in both cases the direction in bmRequestType must agree.
    if (bRequest == UVC_SET_CUR)
        return bmRequestType == uvcreq::kSetType &&
               writeWire(*v4l2, fromLittle(data, wLength), wLength);
    int64_t wire = 0;
    if (bmRequestType != uvcreq::kGetType || !readWire(*v4l2, bRequest, wire)) return false;
    toLittle(wire, data, wLength);
    return true;
}

// The request type is ignored, as the query code itself tells the driver the direction. For a read
// the driver fills data directly, so it must hold wLength bytes.
bool UvcV4l2Transport::rawRequest(uint8_t, uint8_t bRequest, uint16_t wValue, uint16_t wIndex,
                                  uint16_t wLength, uint8_t* data) {
    if (!m_node || (wLength > 0 && !data)) return false;
    uvc_xu_control_query query{};
    query.unit = static_cast<uint8_t>(wIndex >> 8);
    query.selector = static_cast<uint8_t>(wValue >> 8);
    query.query = bRequest;
    query.size = wLength;
    query.data = data;
    return m_node.ioctl(UVCIOC_CTRL_QUERY, &query);
}

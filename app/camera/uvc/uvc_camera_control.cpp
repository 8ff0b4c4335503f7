/*
 * Reads and writes the camera's controls as USB control requests. Opening the transport yields the
 * interface number and the descriptors, from which the unit map is built; without a found camera,
 * requests fail before reaching the transport. A standard control goes from its table row through
 * the unit map into a little-endian payload, and readings are converted on the way back.
 * Extension-unit calls skip the table and the map. Both paths meet in sendControlRequest, which
 * picks the raw or the ordinary transport call.
 */
#include "camera/uvc/uvc_camera_control.h"

#include <cmath>

#include "camera/uvc/uvc_descriptors.h"

namespace {

// These two are positions in unitMap and must equal the unit numbers used in the rows of
// uvc_controls.
constexpr int kCameraTerminalIndex = 1;
constexpr int kProcessingUnitIndex = 2;

constexpr uint8_t kAutoExposureOn = 8;
constexpr uint8_t kAutoExposureOff = 1;
// 2^31 overflows the control's signed 32 bits.
constexpr int64_t kLargestExposureCode = 30;

// Two-byte readings arrive without a sign: -10 comes back as 65526, and this restores it.
int64_t signExtend16(int64_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

// A raw exposure read as signed 32 bits, as its base-2 code; 0 and below
// read as code 0 (the logarithm has no value there).
int64_t exposureCode(int64_t raw) {
    const auto value = static_cast<int32_t>(static_cast<uint32_t>(raw));
    // Truncation rounds down to a whole code, so a raw 300 reads as 8, the same as 256.
    return value <= 0 ? 0 : static_cast<int64_t>(std::log2(static_cast<double>(value)));
}

// What a reading of `control` means to its caller.
int64_t reading(UvcControl control, int64_t raw) {
    switch (control) {
        case UvcControl::Brightness:
        case UvcControl::Hue:
            return signExtend16(raw);
        case UvcControl::Exposure:
            return exposureCode(raw);
        default:
            return raw;
    }
}

}  // namespace

// Rows are found by the enum's numeric value, so a new control needs its row at the same position
// as its enumerator, and kUvcControlCount must grow with it.
const uvc_control_entry uvc_controls[kUvcControlCount] = {
    {1, 0x02, 1},  // auto exposure mode
    {1, 0x04, 4},  // exposure time, absolute
    {2, 0x02, 2},  // brightness
    {2, 0x03, 2},  // contrast
    {2, 0x09, 2},  // gamma
    {2, 0x06, 2},  // hue
    {2, 0x04, 2},  // gain
    {2, 0x07, 2},  // saturation
    {2, 0x08, 2},  // sharpness
    {2, 0x0A, 2},  // white-balance temperature
    {2, 0x0B, 1},  // white-balance temperature, automatic
    {2, 0x0D, 1},  // mains frequency, at this selector on these cameras
    {1, 0x0F, 2},  // roll, absolute
    {1, 0x06, 2},  // focus, absolute
    {1, 0x0B, 2},  // zoom, absolute
    {1, 0x03, 1},  // privacy, at this selector on these cameras
    {2, 0x0E, 2},  // digital multiplier
    {2, 0x0C, 4},  // white-balance component
    {2, 0x01, 2},  // backlight compensation
};

const uvc_control_entry& uvcControlEntry(UvcControl control) {
    return uvc_controls[static_cast<int>(control)];
}

UVCCameraControl::UVCCameraControl(std::unique_ptr<UvcControlTransport> transport)
    : m_transport(std::move(transport)) {}

std::unique_ptr<UVCCameraControl> UVCCameraControl::initWithDeviceID(
    uint32_t id, std::unique_ptr<UvcControlTransport> transport) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<UVCCameraControl> control(new UVCCameraControl(std::move(transport)));
    if (control->m_transport) {
        // An id of 0x12345678 opens vendor 0x1234, product 0x5678.
        const UvcTransportOpening opening = control->m_transport->open(
            static_cast<uint16_t>(id >> 16), static_cast<uint16_t>(id & 0xFFFF));
        control->m_found = opening.found;
        control->m_interfaceNumber = opening.vcInterfaceNumber;
        control->m_descriptors = opening.classSpecificDescriptors;
    }
    control->enumUnits();
    return control;
}

void UVCCameraControl::enumUnits() {
    // Cleared before the check, so a rebuild leaves no old ids behind. Zero means unmapped.
    unitMap.fill(0);
    if (!m_found) return;
    const UvcEntityIds ids = uvcEntityIds(m_descriptors);
    unitMap[kCameraTerminalIndex] = ids.terminal;
    unitMap[kProcessingUnitIndex] = ids.processingUnit;
}

uint32_t UVCCameraControl::unitID(uint32_t n) const {
    if (n > 7) return 0;
    // An unmapped number goes out as it is. If the processing unit's id is 5, 2 becomes 5; without
    // a mapping it stays 2.
    return unitMap[n] ? unitMap[n] : n;
}

bool UVCCameraControl::sendControlRequest(Request r) {
    if (!m_found || !m_transport) return false;
    // Either the request's own flag or a living RawScope makes it raw. The scopes are counted, so
    // nested ones keep the raw mode until the last is gone.
    if (r.raw || m_rawScopes > 0)
        return m_transport->rawRequest(r.bmRequestType, r.bRequest, r.wValue, r.wIndex, r.wLength,
                                       r.data);
    return m_transport->controlRequest(r.bmRequestType, r.bRequest, r.wValue, r.wIndex, r.wLength,
                                       r.data);
}

namespace {

UVCCameraControl::Request request(uint8_t type, uint8_t code, int selector, uint32_t unit,
                                  int interfaceNumber, int length, uint8_t* data) {
    UVCCameraControl::Request r;
    r.bmRequestType = type;
    r.bRequest = code;
    // The selector sits in the high byte of wValue; wIndex holds the unit in its high byte and the
    // interface in its low one. Selector 4 on unit 2, interface 0, gives 0x0400 and 0x0200.
    r.wValue = static_cast<uint16_t>(selector << 8);
    r.wIndex = static_cast<uint16_t>((unit << 8) | (static_cast<uint32_t>(interfaceNumber) & 0xFF));
    r.wLength = static_cast<uint16_t>(length);
    r.data = data;
    return r;
}

}  // namespace

bool UVCCameraControl::setData(int64_t value, int length, int selector, int logicalUnit) {
    if (length < 0 || length > 8) return false;
    uint8_t bytes[8] = {};
    const auto v = static_cast<uint64_t>(value);
    // Lowest byte first, with bytes beyond length dropped. -10 in two bytes is sent as F6 FF.
    for (int i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    return sendControlRequest(request(uvcreq::kSetType, uvcreq::SET_CUR, selector,
                                      unitID(static_cast<uint32_t>(logicalUnit)), m_interfaceNumber,
                                      length, bytes));
}

// A failed request cannot be told from a true reading of 0. Short values are not sign-extended
// here; reading does that for the controls that need it.
int64_t UVCCameraControl::getDataFor(uint8_t requestCode, int length, int selector,
                                     int logicalUnit) {
    if (length < 0 || length > 8) return 0;
    uint8_t bytes[8] = {};
    if (!sendControlRequest(request(uvcreq::kGetType, requestCode, selector,
                                    unitID(static_cast<uint32_t>(logicalUnit)), m_interfaceNumber,
                                    length, bytes)))
        return 0;
    uint64_t v = 0;
    // All eight bytes can be joined whatever the length, because the buffer starts zeroed.
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return static_cast<int64_t>(v);
}

bool UVCCameraControl::setXuData(const uint8_t* data, int length, int selector, int unit) {
    // The upper limit is what the 16-bit wLength can hold. Null data is accepted only with length
    // 0.
    if (length < 0 || length > 0xFFFF || (length > 0 && !data)) return false;
    // The cast only fits the pointer to the field shared with reads; this is a host-to-device
    // request.
    Request r = request(uvcreq::kSetType, uvcreq::SET_CUR, selector, static_cast<uint32_t>(unit),
                        m_interfaceNumber, length, const_cast<uint8_t*>(data));
    r.raw = true;
    return sendControlRequest(r);
}

bool UVCCameraControl::getXuData(uint8_t* data, int length, int selector, int unit) {
    if (length < 0 || length > 0xFFFF || (length > 0 && !data)) return false;
    Request r = request(uvcreq::kGetType, uvcreq::GET_CUR, selector, static_cast<uint32_t>(unit),
                        m_interfaceNumber, length, data);
    r.raw = true;
    return sendControlRequest(r);
}

int32_t UVCCameraControl::getValueForControl(const uvc_control_entry& e) {
    return static_cast<int32_t>(
        static_cast<uint32_t>(getDataFor(uvcreq::GET_CUR, e.size, e.selector, e.unit)));
}

bool UVCCameraControl::setValue(int64_t value, const uvc_control_entry& e) {
    return setData(value, e.size, e.selector, e.unit);
}

// Three separate requests, so one that fails leaves 0 in its own field only. Two-byte values are
// still unsigned here.
UvcRange UVCCameraControl::getRangeForControl(const uvc_control_entry& e) {
    const auto low32 = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    UvcRange r;
    r.min = low32(getDataFor(uvcreq::GET_MIN, e.size, e.selector, e.unit));
    r.max = low32(getDataFor(uvcreq::GET_MAX, e.size, e.selector, e.unit));
    r.def = low32(getDataFor(uvcreq::GET_DEF, e.size, e.selector, e.unit));
    return r;
}

bool UVCCameraControl::setAutoExposure(bool on) {
    return setValue(on ? kAutoExposureOn : kAutoExposureOff,
                    uvcControlEntry(UvcControl::AutoExposure));
}

bool UVCCameraControl::getAutoExposure() {
    // Only the exact mode that setAutoExposure sends for on counts as on; any other mode, or a
    // failed request, reads as off.
    return getValueForControl(uvcControlEntry(UvcControl::AutoExposure)) == kAutoExposureOn;
}

bool UVCCameraControl::setAutoWhiteBalance(int64_t on) {
    return setValue(on != 0 ? 1 : 0, uvcControlEntry(UvcControl::AutoWhiteBalance));
}

bool UVCCameraControl::getAutoWhiteBalance() {
    return getValueForControl(uvcControlEntry(UvcControl::AutoWhiteBalance)) != 0;
}

bool UVCCameraControl::setExposure(int64_t v) {
    const int64_t code = v < 0 ? 0 : (v > kLargestExposureCode ? kLargestExposureCode : v);
    // The control gets the power of two, not the code: 10 is sent as 1024, and 40 is clamped to 30
    // and sent as 1073741824.
    return setValue(int64_t{1} << code, uvcControlEntry(UvcControl::Exposure));
}

void UVCCameraControl::getExposure(int64_t* v) {
    getPlain(UvcControl::Exposure, v);
}

void UVCCameraControl::rangeExposure(int64_t* def, int64_t* min, int64_t* max) {
    rangePlain(UvcControl::Exposure, def, min, max);
}

// The value is neither clamped nor converted, so exposure codes must go through setExposure
// instead.
bool UVCCameraControl::setPlain(UvcControl control, int64_t v) {
    return setValue(v, uvcControlEntry(control));
}

void UVCCameraControl::getPlain(UvcControl control, int64_t* v) {
    // Null returns before any request is sent.
    if (!v) return;
    *v = reading(control, getValueForControl(uvcControlEntry(control)));
}

void UVCCameraControl::rangePlain(UvcControl control, int64_t* def, int64_t* min, int64_t* max) {
    // All three limits are requested even if some pointers are null. They get the same conversion
    // as a current reading, so exposure limits come out as codes.
    const UvcRange r = getRangeForControl(uvcControlEntry(control));
    if (def) *def = reading(control, r.def);
    if (min) *min = reading(control, r.min);
    if (max) *max = reading(control, r.max);
}

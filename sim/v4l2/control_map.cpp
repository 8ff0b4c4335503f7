/*
 * Translates V4L2 control calls into UVC class requests to the simulated camera. A table lookup by
 * control id gives the unit, selector, byte length and conversion; Read and Write then carry the
 * value as little-endian bytes through Request, which calls the camera's core directly. Ranges and
 * defaults are asked of the camera on each call, so nothing is cached here. Raw queries skip the
 * table and the conversions and share only Request.
 */
#include "sim/v4l2/control_map.h"

#include <linux/usb/video.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace vandrel::v4l2sim::detail {
namespace {

using usbsim::UvcEntity;

// Selects how a value converts between the camera's bytes and V4L2. kInteger and kMenu pass the
// number through and differ only in the type QueryControl reports; the two halves share one
// four-byte camera value.
enum class Kind : uint8_t {
    kInteger,
    kBoolean,
    kMenu,
    kExposureMode,  // the camera's mode bit as the V4L2 menu
    kRedHalf,       // the high 16 bits of the white-balance component
    kBlueHalf,      // its low 16 bits
};

// One V4L2 control and where it lives on the camera. The length is sent as the request length and
// must stay within the eight-byte buffers of Read and Write. wireSigned makes Read sign-extend,
// and only for two-byte values.
struct Mapped {
    uint32_t id;
    UvcEntity entity;
    uint8_t selector;
    uint16_t length;
    Kind kind;
    bool wireSigned;
    const char* name;
};

constexpr UvcEntity CT = UvcEntity::kCameraTerminal, PU = UvcEntity::kProcessingUnit;

// The mains frequency and privacy sit at selectors of their own on these
// cameras (0x0D and 0x03); the driver knows them there.
const Mapped kControls[] = {
    {V4L2_CID_EXPOSURE_AUTO, CT, 0x02, 1, Kind::kExposureMode, false, "Auto Exposure"},
    {V4L2_CID_EXPOSURE_ABSOLUTE, CT, 0x04, 4, Kind::kInteger, false, "Exposure Time, Absolute"},
    {V4L2_CID_FOCUS_ABSOLUTE, CT, 0x06, 2, Kind::kInteger, false, "Focus, Absolute"},
    {V4L2_CID_ZOOM_ABSOLUTE, CT, 0x0B, 2, Kind::kInteger, false, "Zoom, Absolute"},
    {V4L2_CID_PRIVACY, CT, 0x03, 1, Kind::kBoolean, false, "Privacy"},
    {V4L2_CID_BACKLIGHT_COMPENSATION, PU, 0x01, 2, Kind::kInteger, false, "Backlight Compensation"},
    {V4L2_CID_BRIGHTNESS, PU, 0x02, 2, Kind::kInteger, true, "Brightness"},
    {V4L2_CID_CONTRAST, PU, 0x03, 2, Kind::kInteger, false, "Contrast"},
    {V4L2_CID_GAIN, PU, 0x04, 2, Kind::kInteger, false, "Gain"},
    {V4L2_CID_HUE, PU, 0x06, 2, Kind::kInteger, true, "Hue"},
    {V4L2_CID_SATURATION, PU, 0x07, 2, Kind::kInteger, false, "Saturation"},
    {V4L2_CID_SHARPNESS, PU, 0x08, 2, Kind::kInteger, false, "Sharpness"},
    {V4L2_CID_GAMMA, PU, 0x09, 2, Kind::kInteger, false, "Gamma"},
    {V4L2_CID_WHITE_BALANCE_TEMPERATURE, PU, 0x0A, 2, Kind::kInteger, false,
     "White Balance Temperature"},
    {V4L2_CID_AUTO_WHITE_BALANCE, PU, 0x0B, 1, Kind::kBoolean, false,
     "White Balance Temperature, Auto"},
    {V4L2_CID_BLUE_BALANCE, PU, 0x0C, 4, Kind::kBlueHalf, false, "White Balance Blue Component"},
    {V4L2_CID_RED_BALANCE, PU, 0x0C, 4, Kind::kRedHalf, false, "White Balance Red Component"},
    {V4L2_CID_POWER_LINE_FREQUENCY, PU, 0x0D, 1, Kind::kMenu, false, "Power Line Frequency"},
};

// Pairs a one-bit camera mode with its V4L2 menu number, as the two count differently: camera bit
// 8 is aperture priority, which is 3 in the menu.
struct ModeBit {
    int64_t bit;
    int32_t menu;
};
const ModeBit kModes[] = {{1, V4L2_EXPOSURE_MANUAL},
                          {2, V4L2_EXPOSURE_AUTO},
                          {4, V4L2_EXPOSURE_SHUTTER_PRIORITY},
                          {8, V4L2_EXPOSURE_APERTURE_PRIORITY}};

const Mapped* Find(uint32_t id) {
    for (const Mapped& m : kControls)
        if (m.id == id) return &m;
    return nullptr;
}

uint8_t UnitOf(const SimCamera& camera, UvcEntity entity) {
    const usbsim::UvcLayout& layout = camera.profile->Layout();
    return entity == CT ? layout.terminalId : layout.processingUnitId;
}

// One class request to the camera; true when it answered with data.
bool Request(SimCamera& camera, uint8_t request, uint8_t unit, uint8_t selector, uint8_t* data,
             uint16_t length) {
    usbsim::Setup setup;
    setup.requestType = request == UVC_SET_CUR ? 0x21 : 0xA1;
    setup.request = request;
    // The selector fills the high byte of the value and the unit the high byte of the index:
    // selector 0x02 gives 0x0200, and unit 3 on interface 0 gives 0x0300.
    setup.value = static_cast<uint16_t>(selector << 8);
    setup.index = static_cast<uint16_t>(unit << 8 | camera.profile->Layout().controlInterface);
    setup.length = length;
    return camera.core->HandleControl(setup, data).answer == usbsim::Answer::kData;
}

// A value of the control as the camera holds it, by request code.
std::optional<int64_t> Read(SimCamera& camera, const Mapped& m, uint8_t request) {
    uint8_t bytes[8] = {};
    if (!Request(camera, request, UnitOf(camera, m.entity), m.selector, bytes, m.length))
        return std::nullopt;
    // The first byte is the least significant. For a signed two-byte control, F6 FF assembles to
    // 0xFFF6 and the cast to int16_t turns it into -10.
    uint64_t raw = 0;
    for (int i = 0; i < m.length; ++i) raw |= uint64_t{bytes[i]} << (8 * i);
    if (m.wireSigned && m.length == 2) return static_cast<int16_t>(raw);
    if (m.kind == Kind::kRedHalf) return static_cast<int64_t>(raw >> 16 & 0xFFFF);
    if (m.kind == Kind::kBlueHalf) return static_cast<int64_t>(raw & 0xFFFF);
    return static_cast<int64_t>(raw);
}

// Sends the low m.length bytes: -10 with length 2 goes out as F6 FF. For a colour half the caller
// must pass the merged four-byte component.
bool Write(SimCamera& camera, const Mapped& m, int64_t wire) {
    uint8_t bytes[8] = {};
    for (int i = 0; i < m.length; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(wire) >> (8 * i));
    return Request(camera, UVC_SET_CUR, UnitOf(camera, m.entity), m.selector, bytes, m.length);
}

std::optional<int32_t> MenuOf(int64_t bit) {
    for (const ModeBit& mode : kModes)
        if (mode.bit == bit) return mode.menu;
    return std::nullopt;
}

}  // namespace

int QueryControl(SimCamera& camera, v4l2_queryctrl& query) {
    const Mapped* m = Find(query.id);
    if (!m) return EINVAL;
    // All three answers are needed even for kinds that ignore the range, since a missing one marks
    // the control as absent. They are read before query is cleared, so a failed call leaves it
    // untouched.
    const std::optional<int64_t> min = Read(camera, *m, UVC_GET_MIN);
    const std::optional<int64_t> max = Read(camera, *m, UVC_GET_MAX);
    const std::optional<int64_t> def = Read(camera, *m, UVC_GET_DEF);
    if (!min || !max || !def) return EINVAL;  // the camera has no such control
    const uint32_t id = query.id;
    std::memset(&query, 0, sizeof query);
    query.id = id;
    std::strncpy(reinterpret_cast<char*>(query.name), m->name, sizeof query.name - 1);
    query.step = 1;
    switch (m->kind) {
        case Kind::kExposureMode: {
            query.type = V4L2_CTRL_TYPE_MENU;
            // The range spans the whole V4L2 menu, whatever modes the camera takes; a default that
            // is not exactly one known bit is shown as manual.
            query.minimum = V4L2_EXPOSURE_AUTO;
            query.maximum = V4L2_EXPOSURE_APERTURE_PRIORITY;
            query.default_value = MenuOf(*def).value_or(V4L2_EXPOSURE_MANUAL);
            return 0;
        }
        case Kind::kBoolean:
            query.type = V4L2_CTRL_TYPE_BOOLEAN;
            query.minimum = 0;
            query.maximum = 1;
            query.default_value = *def != 0;
            return 0;
        default:
            query.type = m->kind == Kind::kMenu ? V4L2_CTRL_TYPE_MENU : V4L2_CTRL_TYPE_INTEGER;
            query.minimum = static_cast<int32_t>(*min);
            query.maximum = static_cast<int32_t>(*max);
            query.default_value = static_cast<int32_t>(*def);
            return 0;
    }
}

int GetControl(SimCamera& camera, v4l2_control& control) {
    const Mapped* m = Find(control.id);
    if (!m) return EINVAL;
    const std::optional<int64_t> value = Read(camera, *m, UVC_GET_CUR);
    if (!value) return EIO;
    if (m->kind == Kind::kExposureMode) {
        const std::optional<int32_t> menu = MenuOf(*value);
        if (!menu) return EIO;
        control.value = *menu;
        return 0;
    }
    control.value = static_cast<int32_t>(m->kind == Kind::kBoolean ? *value != 0 : *value);
    return 0;
}

int SetControl(SimCamera& camera, v4l2_control& control) {
    const Mapped* m = Find(control.id);
    if (!m) return EINVAL;
    int64_t value = control.value;
    int64_t wire = value;
    if (m->kind == Kind::kExposureMode) {
        const ModeBit* mode = nullptr;
        for (const ModeBit& b : kModes)
            if (b.menu == value) mode = &b;
        if (!mode) return EINVAL;
        wire = mode->bit;
    } else if (m->kind == Kind::kBoolean) {
        value = wire = value != 0;
    } else {
        const std::optional<int64_t> min = Read(camera, *m, UVC_GET_MIN);
        const std::optional<int64_t> max = Read(camera, *m, UVC_GET_MAX);
        if (!min || !max) return EINVAL;
        // Out-of-range values are pulled in, not refused: 300 in a range of 0 to 255 is set as
        // 255. The inner max keeps the bounds ordered, as std::clamp requires, should the camera
        // report a maximum below its minimum.
        value = wire = std::clamp(value, *min, std::max(*min, *max));
        if (m->kind == Kind::kRedHalf || m->kind == Kind::kBlueHalf) {
            // Both halves live in one component, so the other half is read back and kept. The copy
            // with kInteger makes Read return all 32 bits. With 0x01000200 current, red 0x0300
            // writes 0x03000200 and blue 0x0300 writes 0x01000300.
            Mapped whole = *m;
            whole.kind = Kind::kInteger;
            const std::optional<int64_t> cur = Read(camera, whole, UVC_GET_CUR);
            if (!cur) return EIO;
            wire = m->kind == Kind::kRedHalf ? (*cur & 0xFFFF) | (value & 0xFFFF) << 16
                                             : (*cur & ~int64_t{0xFFFF}) | (value & 0xFFFF);
        }
    }
    if (!Write(camera, *m, wire)) return EIO;
    // The caller and the journal get the value as clamped or normalised; a failed write reaches
    // neither.
    control.value = static_cast<int32_t>(value);
    if (camera.journalling) camera.controlWrites.push_back({control.id, control.value});
    return 0;
}

int RawQuery(SimCamera& camera, uvc_xu_control_query& query) {
    if (query.size > 0 && !query.data) return EFAULT;
    switch (query.query) {
        case UVC_SET_CUR:
        case UVC_GET_CUR:
        case UVC_GET_MIN:
        case UVC_GET_MAX:
        case UVC_GET_RES:
        case UVC_GET_LEN:
        case UVC_GET_INFO:
        case UVC_GET_DEF:
            break;
        default:
            return EINVAL;
    }
    const bool answered =
        Request(camera, query.query, query.unit, query.selector, query.data, query.size);
    // Refused requests are journalled too, with the flag telling them apart. The copy is taken
    // after the request, so a get records the bytes as the camera left them.
    if (camera.journalling)
        camera.rawQueries.push_back({query.unit, query.selector, query.query,
                                     std::vector<uint8_t>(query.data, query.data + query.size),
                                     answered});
    return answered ? 0 : EIO;
}

}  // namespace vandrel::v4l2sim::detail

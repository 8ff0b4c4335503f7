/*
 * Simulates a USB video class camera: it builds the configuration descriptor from a layout and
 * answers the class requests sent to the units that descriptor announces. OnClassRequest picks the
 * unit by its id and hands the request to Standard, SettingsUnit or RegisterUnit. Standard lets
 * Tunnelled claim a request first, because some cameras carry their own parameters over ordinary
 * controls. Tunnels and the register unit work in two steps: one request stores an index or
 * address, and later requests act on whatever was stored last.
 */
#include "sim/usb/profiles/uvc_profile.h"

#include <cstdio>
#include <cstring>

namespace vandrel::usbsim {
namespace {

// Class requests of the video class.
constexpr uint8_t kSetCur = 0x01;
constexpr uint8_t kGetCur = 0x81;
constexpr uint8_t kGetMin = 0x82;
constexpr uint8_t kGetMax = 0x83;
constexpr uint8_t kGetRes = 0x84;
constexpr uint8_t kGetLen = 0x85;
constexpr uint8_t kGetInfo = 0x86;
constexpr uint8_t kGetDef = 0x87;

// These ids are fixed, while the terminal and processing unit ids come from the layout. The layout
// must avoid 3 and 4, since OnClassRequest tests its ids first, and also 5, the id of the output
// terminal.
constexpr uint8_t kSettingsUnit = 3;
constexpr uint8_t kRegisterUnit = 4;

// Selectors the tunnels ride on.
constexpr uint8_t kRoll = 0x0F, kZoom = 0x0B;  // camera terminal
constexpr uint8_t kHue = 0x06, kGamma = 0x09, kMultiplier = 0x0E,
                  kComponent = 0x0C;  // processing unit

struct ControlSeed {
    UvcEntity entity;
    uint8_t selector;
    UvcControlValues values;  // length, cur, min, max, def
};

// The standard controls a camera of this kind answers, with plausible ranges.
const ControlSeed kControlSeeds[] = {
    {UvcEntity::kCameraTerminal, 0x02, {1, 8, 1, 8, 8}},                 // auto-exposure mode
    {UvcEntity::kCameraTerminal, 0x04, {4, 156, 1, 5000, 156}},          // exposure, 100 us units
    {UvcEntity::kCameraTerminal, 0x0F, {2, 0, 0, 360, 0}},               // roll
    {UvcEntity::kCameraTerminal, 0x06, {2, 0x4080, 0, 0xFFFF, 0x4080}},  // focus
    {UvcEntity::kCameraTerminal, 0x0B, {2, 100, 100, 400, 100}},         // zoom
    {UvcEntity::kCameraTerminal, 0x03, {1, 0, 0, 1, 0}},                 // privacy
    {UvcEntity::kProcessingUnit, 0x01, {2, 1, 0, 2, 1}},                 // backlight compensation
    {UvcEntity::kProcessingUnit, 0x02, {2, 0, -64, 64, 0}},              // brightness
    {UvcEntity::kProcessingUnit, 0x03, {2, 32, 0, 100, 32}},             // contrast
    {UvcEntity::kProcessingUnit, 0x04, {2, 0, 0, 100, 0}},               // gain
    {UvcEntity::kProcessingUnit, 0x06, {2, 0, -40, 40, 0}},              // hue
    {UvcEntity::kProcessingUnit, 0x07, {2, 64, 0, 128, 64}},             // saturation
    {UvcEntity::kProcessingUnit, 0x08, {2, 3, 0, 7, 3}},                 // sharpness
    {UvcEntity::kProcessingUnit, 0x09, {2, 100, 72, 500, 100}},          // gamma
    {UvcEntity::kProcessingUnit, 0x0A, {2, 4600, 2800, 6500, 4600}},  // white-balance temperature
    {UvcEntity::kProcessingUnit, 0x0B, {1, 1, 0, 1, 1}},              // auto white balance
    {UvcEntity::kProcessingUnit, 0x0C, {4, 0, 0, 0x7FFFFFFF, 0}},     // white-balance component
    {UvcEntity::kProcessingUnit, 0x0D, {1, 1, 0, 2, 1}},              // mains frequency
    {UvcEntity::kProcessingUnit, 0x0E, {2, 1, 1, 16, 1}},             // digital multiplier
};

// Least significant byte first, in two's complement: -40 in two bytes becomes 0xD8 0xFF. Bytes
// past the eighth are 0, because a 64-bit value cannot be shifted by 64 or more.
void PutLittle(uint8_t* out, uint16_t length, int64_t value) {
    const auto v = static_cast<uint64_t>(value);
    for (uint16_t i = 0; i < length; ++i) out[i] = i < 8 ? static_cast<uint8_t>(v >> (8 * i)) : 0;
}

// Does not extend the sign: 0xD8 0xFF in two bytes gives 65496, not -40. Writing that back with
// the same length still yields the same bytes.
int64_t TakeLittle(const uint8_t* in, uint16_t length) {
    uint64_t v = 0;
    for (uint16_t i = 0; i < length && i < 8; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
    return static_cast<int64_t>(v);
}

void Append(std::vector<uint8_t>& out, std::initializer_list<int> bytes) {
    for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
}

void AppendWord(std::vector<uint8_t>& out, uint32_t v) {
    Append(out, {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF)});
}

void AppendLong(std::vector<uint8_t>& out, uint32_t v) {
    AppendWord(out, v & 0xFFFF);
    AppendWord(out, v >> 16);
}

// Fills in a length field that was appended as zeros, once the size is known; both bytes must
// already exist.
void SetWord(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void AppendInterface(std::vector<uint8_t>& out, uint8_t number, uint8_t endpoints, uint8_t cls,
                     uint8_t subclass) {
    Append(out, {9, 0x04, number, 0, endpoints, cls, subclass, 0, 0});
}

// An extension unit with its own GUID byte pattern and 16 control bits.
void AppendExtensionUnit(std::vector<uint8_t>& out, uint8_t id, uint8_t source) {
    // The length 27 is 4 bytes here, 16 of GUID and 7 after it. Id 3 gives the GUID bytes 0x70 to
    // 0x7F and id 4 gives 0x80 to 0x8F, so the two units never share one.
    Append(out, {27, 0x24, 0x06, id});
    for (int i = 0; i < 16; ++i) out.push_back(static_cast<uint8_t>(0x40 + id * 16 + i));
    Append(out, {16, 1, source, 2, 0xFF, 0xFF, 0});
}

std::vector<UvcStreamFormat> DefaultFormats() {
    UvcStreamFormat mjpeg;
    // Width, height and frame interval in units of 100 ns; 333333 is about 30 frames a second.
    mjpeg.frames = {{1280, 720, 333333}, {640, 480, 333333}};
    UvcStreamFormat yuy2;
    yuy2.mjpeg = false;
    yuy2.frames = {{640, 480, 333333}};
    return {mjpeg, yuy2};
}

}  // namespace

// Reads names such as "uvc-0a1b2c3d-penvok": vendor 0x0A1B, product 0x2C3D and an optional tunnel.
// An unknown suffix is not an error but means no tunnel. On false, `out` is left untouched.
bool ParseUvcCameraName(const std::string& name, UvcCameraName& out) {
    unsigned vendor = 0, product = 0;
    char tunnel[8] = {};
    if (name.compare(0, 4, "uvc-") != 0 || name.size() < 12 ||
        std::sscanf(name.c_str() + 4, "%4x%4x", &vendor, &product) != 2)
        return false;
    // At most 7 characters are read, which with the terminating zero just fill the buffer.
    if (name.size() > 12) std::sscanf(name.c_str() + 12, "-%7s", tunnel);
    out.vendorId = static_cast<uint16_t>(vendor);
    out.productId = static_cast<uint16_t>(product);
    out.tunnel = std::strcmp(tunnel, "dralix") == 0   ? UvcTunnel::kDralix
                 : std::strcmp(tunnel, "penvok") == 0 ? UvcTunnel::kPenvok
                                                      : UvcTunnel::kNone;
    return true;
}

UvcProfile::UvcProfile(UvcLayout layout) : layout_(std::move(layout)) {
    if (layout_.formats.empty()) layout_.formats = DefaultFormats();
    for (const ControlSeed& seed : kControlSeeds)
        controls_[{seed.entity, seed.selector}] = seed.values;
    // The size of each entry is also the only length SettingsUnit accepts for that selector, apart
    // from the six-byte write of selector 9.
    settings_[6] = {1};
    settings_[7] = {48, 0};
    settings_[8] = std::vector<uint8_t>(8, 0);
    settings_[9] = {1};
    settings_[10] = {128, 0, 64, 0, 128, 0};
    settings_[13] = std::vector<uint8_t>(6, 0);
}

// Asking for a control that is not seeded creates it, and from then on Standard finds it instead
// of stalling.
UvcControlValues& UvcProfile::Control(UvcEntity entity, uint8_t selector) {
    return controls_[{entity, selector}];
}

// Changes the length the host must use for selector 13; bytes already there are kept and new ones
// are 0.
void UvcProfile::SetTimingLength(uint16_t length) {
    settings_[13].resize(length, 0);
}

// Appends the descriptors in the order a host parses them and patches the three total lengths
// afterwards. Each total must be set at the point where its own block ends, so a new descriptor
// has to go in before the matching SetWord.
std::vector<uint8_t> UvcProfile::ConfigurationDescriptor() const {
    const uint8_t vc = layout_.controlInterface;
    const uint8_t vs = static_cast<uint8_t>(vc + 1);
    std::vector<uint8_t> d;
    // The interface count is vs + 1 because numbering starts at 0: with the control interface at
    // 0, streaming is 1 and the count is 2.
    Append(d, {9, 0x02, 0, 0, vs + 1, 1, 0, 0x80, 250});  // total length and count set below
    // Vendor-class interfaces without endpoints take the numbers below the control interface, so
    // that numbering has no gaps.
    for (uint8_t i = 0; i < vc; ++i) AppendInterface(d, i, 0, 0xFF, 0);
    Append(d, {8, 0x0B, vc, 2, 0x0E, 0x03, 0, 0});  // the video function's association
    AppendInterface(d, vc, 1, 0x0E, 0x01);
    const size_t header = d.size();
    Append(d, {13, 0x24, 0x01, 0x10, 0x01, 0, 0, 0x00, 0x6C, 0xDC, 0x02, 1, vs});
    // Follows the video path: each unit names the one before it as its source, and a part absent
    // from the layout is skipped. With no extension units, the output terminal is fed by the
    // processing unit.
    uint8_t source = 0;
    if (layout_.cameraTerminal) {
        Append(d, {18, 0x24, 0x02, layout_.terminalId, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0xFF,
                   0xFF, 0x0F});
        source = layout_.terminalId;
    }
    if (layout_.processingUnit) {
        Append(d, {11, 0x24, 0x05, layout_.processingUnitId, source, 0, 0, 2, 0xFF, 0x7F, 0});
        source = layout_.processingUnitId;
    }
    if (layout_.extensionUnits) {
        AppendExtensionUnit(d, kSettingsUnit, source);
        AppendExtensionUnit(d, kRegisterUnit, kSettingsUnit);
        source = kRegisterUnit;
    }
    Append(d, {9, 0x24, 0x03, 5, 0x01, 0x01, 0, source, 0});
    // Covers the control header, units and terminals only, so it must come before the endpoint
    // descriptors are appended.
    SetWord(d, header + 5, static_cast<uint32_t>(d.size() - header));
    Append(d, {7, 0x05, 0x83, 0x03, 16, 0, 8});  // status interrupt endpoint
    Append(d, {5, 0x25, 0x03, 16, 0});

    AppendInterface(d, vs, 0, 0x0E, 0x02);
    const size_t input = d.size();
    // The header has 13 bytes plus one control byte for each format, so two formats make 15. The 5
    // links it to the output terminal above.
    Append(d, {static_cast<int>(13 + layout_.formats.size()), 0x24, 0x01,
               static_cast<int>(layout_.formats.size()), 0, 0, 0x81, 0, 5, 0, 0, 0, 1});
    for (size_t i = 0; i < layout_.formats.size(); ++i) d.push_back(0);
    // Format indices start at 1, and frame indices start again at 1 within each format, as the
    // video class numbers them.
    uint8_t formatIndex = 1;
    for (const UvcStreamFormat& f : layout_.formats) {
        const auto frames = static_cast<int>(f.frames.size());
        if (f.mjpeg) {
            Append(d, {11, 0x24, 0x06, formatIndex, frames, 1, 1, 0, 0, 0, 0});
        } else {
            // The four-character code is the start of the format's GUID; the 12 bytes after it are
            // the usual fixed tail. The 16 that follows is the bits per pixel.
            Append(d, {27,          0x24,        0x04,
                       formatIndex, frames,      f.fourcc[0],
                       f.fourcc[1], f.fourcc[2], f.fourcc[3],
                       0x00,        0x00,        0x10,
                       0x00,        0x80,        0x00,
                       0x00,        0xAA,        0x00,
                       0x38,        0x9B,        0x71,
                       16,          1,           0,
                       0,           0,           0});
        }
        uint8_t frameIndex = 1;
        for (const UvcFrameSize& s : f.frames) {
            // The length 30 is 26 fixed bytes and one 4-byte interval; offering more intervals
            // would change both this and the count below.
            Append(d, {30, 0x24, f.mjpeg ? 0x07 : 0x05, frameIndex++, 0});
            AppendWord(d, s.width);
            AppendWord(d, s.height);
            // Compressed formats use the uncompressed size too, as an upper figure. For 640 x 480
            // at 333333 this is 614400 bytes and 147456147 bits a second. The product needs 64
            // bits, and the interval must not be 0.
            const uint32_t bytes = uint32_t{s.width} * s.height * 2;
            const uint32_t rate =
                static_cast<uint32_t>(uint64_t{bytes} * 8 * 10000000 / s.interval);
            AppendLong(d, rate);
            AppendLong(d, rate);
            AppendLong(d, bytes);
            AppendLong(d, s.interval);
            d.push_back(1);
            AppendLong(d, s.interval);
        }
        ++formatIndex;
    }
    // Takes in the input header with all format and frame descriptors, but not the endpoint that
    // follows.
    SetWord(d, input + 4, static_cast<uint32_t>(d.size() - input));
    Append(d, {7, 0x05, 0x81, 0x02, 0x00, 0x02, 0});  // bulk video endpoint
    SetWord(d, 2, static_cast<uint32_t>(d.size()));
    return d;
}

// Claims every class request by returning true; whatever no branch below answers keeps the stall
// set first.
bool UvcProfile::OnClassRequest(CameraCore&, const Setup& setup, uint8_t* data,
                                ControlReply& reply) {
    reply = ControlReply::Stall();
    // Interface recipient, addressed to the video-control interface.
    if ((setup.requestType & 0x1F) != 0x01) return true;
    if ((setup.index & 0xFF) != layout_.controlInterface || (setup.value & 0xFF) != 0) return true;
    // Only SET_CUR sends data to the camera, so a SET_CUR marked as a read, or any other request
    // marked as a write, stalls.
    if (setup.IsIn() == (setup.request == kSetCur)) return true;
    const uint8_t unit = static_cast<uint8_t>(setup.index >> 8);
    if (layout_.cameraTerminal && unit == layout_.terminalId)
        reply = Standard(UvcEntity::kCameraTerminal, setup, data);
    else if (layout_.processingUnit && unit == layout_.processingUnitId)
        reply = Standard(UvcEntity::kProcessingUnit, setup, data);
    else if (layout_.extensionUnits && unit == kSettingsUnit)
        reply = SettingsUnit(setup, data);
    else if (layout_.extensionUnits && unit == kRegisterUnit)
        reply = RegisterUnit(setup, data);
    return true;
}

// GET_LEN and GET_INFO have reply sizes of their own and are answered before the length check.
// Everything else must ask for exactly the control's length, which also means Tunnelled sees only
// requests of the right size.
ControlReply UvcProfile::Standard(UvcEntity entity, const Setup& setup, uint8_t* data) {
    const auto selector = static_cast<uint8_t>(setup.value >> 8);
    const auto found = controls_.find({entity, selector});
    if (found == controls_.end()) return ControlReply::Stall();
    UvcControlValues& c = found->second;
    if (setup.request == kGetLen) {
        if (setup.length != 2) return ControlReply::Stall();
        PutLittle(data, 2, c.length);
        return ControlReply::Data(2);
    }
    if (setup.request == kGetInfo) {
        if (setup.length != 1) return ControlReply::Stall();
        data[0] = 0x03;  // get and set supported
        return ControlReply::Data(1);
    }
    if (setup.length != c.length) return ControlReply::Stall();
    bool handled = false;
    // Goes before the ordinary handling, so a tunnelled write leaves the control's own current
    // value as it was.
    const ControlReply tunnelled = Tunnelled(entity, selector, setup, data, handled);
    if (handled) return tunnelled;
    int64_t value = 0;
    switch (setup.request) {
        case kSetCur:
            // The value is stored as sent; min and max are only reported, not enforced.
            c.cur = TakeLittle(data, c.length);
            return ControlReply::Data(0);
        case kGetCur:
            value = c.cur;
            break;
        case kGetMin:
            value = c.min;
            break;
        case kGetMax:
            value = c.max;
            break;
        case kGetRes:
            value = 1;
            break;
        case kGetDef:
            value = c.def;
            break;
        default:
            return ControlReply::Stall();
    }
    PutLittle(data, c.length, value);
    return ControlReply::Data(c.length);
}

// Shows `handled` as true on every early return and clears it only at the end, where the request
// falls back to the standard control and the returned stall is ignored.
ControlReply UvcProfile::Tunnelled(UvcEntity entity, uint8_t selector, const Setup& setup,
                                   uint8_t* data, bool& handled) {
    const bool ct = entity == UvcEntity::kCameraTerminal;
    const uint16_t n = setup.length;
    const bool set = setup.request == kSetCur;
    const bool getCur = setup.request == kGetCur;
    handled = true;
    if (tunnel_ == UvcTunnel::kDralix) {
        // Bound to the index chosen by an earlier request; a new index written below takes effect
        // from the next one.
        UvcTunnelParam& p = tunnelParams_[tunnelIndex_];
        if (ct && selector == kRoll && set) {
            tunnelIndex_ = static_cast<int>(TakeLittle(data, n));
            return ControlReply::Data(0);
        }
        if (ct && selector == kZoom && set) {
            p.value = TakeLittle(data, n);
            return ControlReply::Data(0);
        }
        // After a write of 7 to roll, reading the current zoom gives the value of parameter 7, hue
        // its minimum, multiplier its maximum and component its default. GET_MIN and its like are
        // not tunnelled and still report the seeded ranges.
        const int64_t* answer = nullptr;
        if (ct && selector == kZoom && getCur) answer = &p.value;
        if (!ct && selector == kHue && getCur) answer = &p.min;
        if (!ct && selector == kMultiplier && getCur) answer = &p.max;
        if (!ct && selector == kComponent && getCur) answer = &p.def;
        if (answer) {
            PutLittle(data, n, *answer);
            return ControlReply::Data(n);
        }
    } else if (tunnel_ == UvcTunnel::kPenvok && !ct) {
        // Gamma picks the parameter and hue carries its value both ways. Reading gamma is not
        // claimed, so it returns the control's own value, not the index.
        if (selector == kGamma && set) {
            tunnelIndex_ = static_cast<int>(TakeLittle(data, n));
            return ControlReply::Data(0);
        }
        UvcTunnelParam& p = tunnelParams_[tunnelIndex_];
        if (selector == kHue && set) {
            p.value = TakeLittle(data, n);
            return ControlReply::Data(0);
        }
        if (selector == kHue && getCur) {
            PutLittle(data, n, p.value);
            return ControlReply::Data(n);
        }
    }
    handled = false;
    return ControlReply::Stall();
}

ControlReply UvcProfile::SettingsUnit(const Setup& setup, uint8_t* data) {
    const auto selector = static_cast<uint8_t>(setup.value >> 8);
    const auto found = settings_.find(selector);
    if (found == settings_.end()) return ControlReply::Stall();
    std::vector<uint8_t>& bytes = found->second;
    if (setup.request == kSetCur) {
        // Selector 9 holds one byte, but a six-byte write is kept apart in onePush_; a read still
        // returns the single byte.
        if (selector == 9 && setup.length == 6) {
            onePush_.assign(data, data + 6);
            return ControlReply::Data(0);
        }
        // Insisting on the stored size keeps it constant, so the copy for a read below never
        // exceeds the requested length.
        if (setup.length != bytes.size()) return ControlReply::Stall();
        bytes.assign(data, data + setup.length);
        return ControlReply::Data(0);
    }
    if (setup.request != kGetCur || setup.length != bytes.size()) return ControlReply::Stall();
    std::memcpy(data, bytes.data(), bytes.size());
    return ControlReply::Data(setup.length);
}

// Works through two address and value pairs, 4 with 5 for the sensor and 2 with 3 for the
// controller. Writing 0x12 0x30 to selector 4 makes selector 5 act on register 0x3012 until
// another address is written; the address does not advance by itself.
ControlReply UvcProfile::RegisterUnit(const Setup& setup, uint8_t* data) {
    const auto selector = static_cast<uint8_t>(setup.value >> 8);
    const bool set = setup.request == kSetCur;
    if (!set && setup.request != kGetCur) return ControlReply::Stall();
    uint16_t length = 2;
    int64_t value = 0;
    switch (selector) {
        case 4:  // sensor register address
            if (setup.length != length) return ControlReply::Stall();
            if (set) sensorAddress_ = static_cast<uint16_t>(TakeLittle(data, length));
            value = sensorAddress_;
            break;
        case 5:  // sensor register value
            if (setup.length != length) return ControlReply::Stall();
            if (set) sensor_[sensorAddress_] = static_cast<uint16_t>(TakeLittle(data, length));
            value = sensor_[sensorAddress_];
            break;
        case 2:  // controller register address
            if (setup.length != length) return ControlReply::Stall();
            if (set) controllerAddress_ = static_cast<uint16_t>(TakeLittle(data, length));
            value = controllerAddress_;
            break;
        case 3:  // controller register value
            // Controller values are one byte wide, although their addresses take two.
            length = 1;
            if (setup.length != length) return ControlReply::Stall();
            if (set) controller_[controllerAddress_] = data[0];
            value = controller_[controllerAddress_];
            break;
        default:
            return ControlReply::Stall();
    }
    if (set) return ControlReply::Data(0);
    PutLittle(data, length, value);
    return ControlReply::Data(length);
}

}  // namespace vandrel::usbsim

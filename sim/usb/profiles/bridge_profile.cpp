#include "sim/usb/profiles/bridge_profile.h"

#include <algorithm>

#include "sim/usb/camera_core.h"
#include "usb/usb_protocol.h"

namespace vandrel::usbsim {
namespace {

namespace proto = vandrel::usbproto;
using modelids::Model;

constexpr uint16_t kByteIdentity = 0x0577;
constexpr uint16_t kWordIdentity = 0x0457;
constexpr uint16_t kByteIdentityHigh = 0x0016;
constexpr uint16_t kByteIdentityLow = 0x0017;
constexpr uint16_t kWordIdentityReg = 0x0000;
// The bridge set-up ends by releasing the sensor's reset with this register.
constexpr uint16_t kSensorReleaseReg = 0x376C;
constexpr uint16_t kBridgeHeightHigh = 0x2727;
constexpr uint16_t kByteStreamReg = 0x0100;
constexpr uint16_t kWordControlReg = 0x301A;
constexpr uint16_t kWordStreamBit = 0x0004;
constexpr uint16_t kGroupHold = 0x0104;

// The pixel array the photograph covers (the widest window any resolution
// reads) and the exposure (time x gain, µs) that brings white to full scale:
// twice the models' default exposure.
struct SceneFacts {
    Model model;
    uint32_t width, height;
};
constexpr SceneFacts kSceneFacts[] = {
    {Model::kModel03, 3872, 2920}, {Model::kModel05, 3704, 2804}, {Model::kModel07, 2606, 1958},
    {Model::kModel13, 3800, 2858}, {Model::kModel14, 3664, 2750}, {Model::kModel16, 2606, 1958},
    {Model::kModel24, 3848, 2912},
};
constexpr double kFullScaleUs = 140000;
// The word sensor's column address of the picture's right edge plus one (its
// full window at resolution 0 starts at 4 and the bridge crops 4 more).
constexpr uint32_t kWordColumnsFromRight = 2600;
// Row clocks (pixel clocks per µs) of the sensor kinds.
constexpr double kByteRowClockUsb2 = 168.0;
constexpr double kByteRowClockUsb3 = 420.0;
constexpr double kWordRowClock = 191.325;

// The word sensor's gain code as a factor of unit gain: 1/32 steps above
// twice, 1/16.67 steps of the first octave below.
double WordSensorGain(uint16_t code) {
    if (code >= 0x2010 && (code & 0x7F) == 0x10) return ((code - 0x10) >> 7) / 32.0;
    if (code >= 0x2000) return 1.0 + (code - 0x2000) / 16.666666;
    return 1.0;
}

bool IsWordSensor(Model model) {
    return model == Model::kModel07 || model == Model::kModel16;
}

uint32_t ByteField(const CameraCore& core, uint16_t low, uint16_t high) {
    return (core.BridgeRegister(low) & 0xFF) | ((core.BridgeRegister(high) & 0xFF) << 8);
}

// The picture the bridge passes along one axis: the sensor's output less the
// crop at both edges, limited to the bridge's picture size and the format.
uint32_t Passed(uint32_t sensorOutput, uint32_t crop, uint32_t picture, uint32_t format) {
    if (sensorOutput <= 2 * crop) return 0;
    return std::min({sensorOutput - 2 * crop, picture, format});
}

}  // namespace

BridgeProfile::BridgeProfile(modelids::Model model, bool usb3)
    : model_(model),
      usb3_(usb3),
      wordSensor_(IsWordSensor(model)),
      identity_(IsWordSensor(model) ? kWordIdentity : kByteIdentity) {}

std::string BridgeProfile::Name() const {
    return modelids::Identity(model_).designation;
}

void BridgeProfile::Configure(CameraCore& core) {
    core.Config().selfCheckLength = proto::kSelfCheckBridgeLength;
    core.Config().legacyFiniOut = true;
}

bool BridgeProfile::OnVendorRequest(CameraCore& core, const Setup& setup, uint8_t*, ControlReply&) {
    // Only watched here; the generic camera answers.
    switch (setup.request) {
        case proto::kReqLegacyStream:
            if (!setup.IsIn()) {
                const auto mode = static_cast<uint8_t>(setup.value & 0xFF);
                if (mode == proto::kLegacyConfigured || mode == proto::kLegacyStopped) {
                    configured_ = mode == proto::kLegacyConfigured;
                    sensorReachable_ = false;
                }
            }
            break;
        case proto::kReqBridgeFormat:
            format_ = {setup.value, setup.index};
            RefreshStream(core);
            break;
        case proto::kReqSelfCheck:
        case proto::kReqLegacyFini:
            configured_ = sensorReachable_ = false;
            break;
        default:
            break;
    }
    return false;
}

void BridgeProfile::OnRegisterWrite(CameraCore& core, const RegisterWrite& write) {
    if (write.space == RegisterSpace::kBridge) {
        if (write.reg == kSensorReleaseReg && write.value == 0 && configured_)
            sensorReachable_ = true;
        if (write.reg == kBridgeHeightHigh) RefreshStream(core);
        return;
    }
    if (write.space != RegisterSpace::kControl) return;
    if (write.reg == kByteStreamReg || write.reg == kWordControlReg ||
        (write.reg == kGroupHold && write.value == 0))
        RefreshStream(core);
}

bool BridgeProfile::ReadRegister(const CameraCore&, RegisterSpace space, uint16_t reg,
                                 uint16_t& value) const {
    if (space != RegisterSpace::kSensor) return false;
    const uint16_t shown = sensorReachable_ ? identity_ : 0;
    if (wordSensor_ && reg == kWordIdentityReg) {
        value = shown;
        return true;
    }
    if (!wordSensor_ && (reg == kByteIdentityHigh || reg == kByteIdentityLow)) {
        // Each 8-bit register answers in the high byte.
        value = static_cast<uint16_t>(reg == kByteIdentityHigh ? shown & 0xFF00 : shown << 8);
        return true;
    }
    return false;
}

bool BridgeProfile::SensorStreaming(const CameraCore& core) const {
    if (wordSensor_) return (core.ControlRegister(kWordControlReg) & kWordStreamBit) != 0;
    return core.ControlRegister(kByteStreamReg) == 1;
}

uint32_t BridgeProfile::Width(const CameraCore& core) const {
    const uint32_t output = wordSensor_ ? core.ControlRegister(0x034C)
                                        : ((core.ControlRegister(0x034C) & 0xFF) << 8) |
                                              (core.ControlRegister(0x034D) & 0xFF);
    return Passed(output, ByteField(core, 0x2720, 0x2721), ByteField(core, 0x2724, 0x2725),
                  format_.width);
}

uint32_t BridgeProfile::Height(const CameraCore& core) const {
    const uint32_t output = wordSensor_ ? core.ControlRegister(0x034E)
                                        : ((core.ControlRegister(0x034E) & 0xFF) << 8) |
                                              (core.ControlRegister(0x034F) & 0xFF);
    return Passed(output, ByteField(core, 0x2722, 0x2723), ByteField(core, 0x2726, 0x2727),
                  format_.height);
}

SceneGeometry BridgeProfile::SceneGeometryOf(const CameraCore& core) const {
    SceneGeometry g;
    g.width = Width(core);
    g.height = Height(core);
    for (const SceneFacts& f : kSceneFacts)
        if (f.model == model_) g.sensorWidth = f.width, g.sensorHeight = f.height;
    g.colorOrder = kSceneRGGB;
    auto word = [&](uint16_t reg) {
        return wordSensor_ ? core.ControlRegister(reg)
                           : ((core.ControlRegister(reg) & 0xFF) << 8) |
                                 (core.ControlRegister(reg + 1) & 0xFF);
    };
    const uint32_t xs = word(0x0344), xe = word(0x0348), ys = word(0x0346), ye = word(0x034A);
    const uint32_t ow = word(0x034C), oh = word(0x034E);
    // Array pixels per output pixel: the window's span over its output.
    auto step = [](uint32_t first, uint32_t last, uint32_t out) {
        if (out == 0 || last < first) return 1u;
        return std::max(1u, (last - first + 1 + out / 2) / out);
    };
    g.stepX = step(xs, xe, ow);
    g.stepY = step(ys, ye, oh);
    // The bridge drops its crop at the window's start.
    const uint32_t first = xs + ByteField(core, 0x2720, 0x2721) * g.stepX;
    g.y0 = ys + ByteField(core, 0x2722, 0x2723) * g.stepY;
    // The word sensor counts its columns from the picture's right edge.
    const uint32_t end = first + g.width * g.stepX;
    g.x0 = wordSensor_ ? kWordColumnsFromRight - std::min(kWordColumnsFromRight, end) : first;
    return g;
}

double BridgeProfile::SceneExposure(const CameraCore& core) const {
    auto reg = [&](uint16_t r) { return static_cast<double>(core.ControlRegister(r)); };
    if (wordSensor_)
        return reg(0x3012) * reg(0x300C) / kWordRowClock *
               WordSensorGain(core.ControlRegister(0x305E));
    auto byte = [&](uint16_t r) { return core.ControlRegister(r) & 0xFF; };
    const double rows = static_cast<double>(((byte(0x0202) << 8) | byte(0x0203))
                                            << (core.ControlRegister(0x3100) & 0x0F));
    const double line = (byte(0x0342) << 8) | byte(0x0343);
    const uint32_t code = ((byte(0x0204) & 3) << 8) | byte(0x0205);
    const double gain = 1024.0 / (1024.0 - code);
    return rows * line / (usb3_ ? kByteRowClockUsb3 : kByteRowClockUsb2) * gain;
}

FrameStreamSpec BridgeProfile::StreamSpec(const CameraCore& core) const {
    FrameStreamSpec spec;
    spec.packetisation = Packetisation::kBridge;
    if (!SensorStreaming(core)) return spec;
    spec.frameLength = Width(core) * Height(core);
    if (scene_) {
        spec.sceneGeometry = SceneGeometryOf(core);
        spec.sceneLight.exposure = [this](const CameraCore& c) { return SceneExposure(c); };
        spec.sceneLight.fullScaleExposure = kFullScaleUs;
    } else if (patternKind_ == PatternKind::kRamp) {
        spec.pattern = {PatternKind::kRamp, Width(core), 1};
    }
    return spec;
}

}  // namespace vandrel::usbsim

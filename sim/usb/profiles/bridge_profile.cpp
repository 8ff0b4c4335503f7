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

BridgeProfile::BridgeProfile(modelids::Model model)
    : model_(model),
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

FrameStreamSpec BridgeProfile::StreamSpec(const CameraCore& core) const {
    FrameStreamSpec spec;
    spec.packetisation = Packetisation::kBridge;
    if (!SensorStreaming(core)) return spec;
    spec.frameLength = Width(core) * Height(core);
    if (patternKind_ == PatternKind::kRamp) spec.pattern = {PatternKind::kRamp, Width(core), 1};
    return spec;
}

}  // namespace vandrel::usbsim

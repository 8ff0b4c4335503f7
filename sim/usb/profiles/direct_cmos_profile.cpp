#include "sim/usb/profiles/direct_cmos_profile.h"

#include "sim/usb/camera_core.h"
#include "usb/usb_protocol.h"

namespace vandrel::usbsim {
namespace {

using modelids::Model;

constexpr uint8_t kModel09EventPipe = 3;

uint32_t Reg(const CameraCore& core, uint16_t reg) {
    return core.ControlRegister(reg);
}

// Pixels of an Aptina-style address range with odd increment `inc`.
uint32_t AddressedCount(uint32_t first, uint32_t last, uint32_t inc) {
    if (last < first || inc == 0) return 0;
    return (last - first + inc) / ((inc + 1) / 2);
}

uint32_t AddressModeFactor(uint32_t mode) {
    return (mode & 0x0F) + 1;
}

}  // namespace

DirectCmosProfile::DirectCmosProfile(modelids::Model model, bool variantB)
    : model_(model),
      variantB_(variantB),
      identityReg_(model == Model::kModel09 ? 0x3000 : 0x0000),
      identity_(model == Model::kModel09   ? 0x2402
                : model == Model::kModel01 ? 0x2E01
                                           : 0) {}

std::string DirectCmosProfile::Name() const {
    return std::string(modelids::Identity(model_).designation) + (variantB_ ? " B" : "");
}

void DirectCmosProfile::Configure(CameraCore& core) {
    if (model_ == Model::kModel09) core.Config().eventPipe = kModel09EventPipe;
}

uint8_t DirectCmosProfile::ImageEndpoint() const {
    return model_ == Model::kModel09 ? 0x82 : 0x81;
}

bool DirectCmosProfile::HasTrailer() const {
    return model_ == Model::kModel02 || model_ == Model::kModel04 || model_ == Model::kModel06 ||
           model_ == Model::kModel08;
}

bool DirectCmosProfile::OnVendorRequest(CameraCore& core, const Setup& setup, uint8_t* data,
                                        ControlReply& reply) {
    if (!(model_ == Model::kModel01 && variantB_ && setup.request == kReqLineWidth)) return false;
    // A register-style request: OUT without data on new firmware, else an IN of one byte.
    const bool form = core.NewFirmware() ? (!setup.IsIn() && setup.length == 0)
                                         : (setup.IsIn() && setup.length == 1);
    if (!form) {
        reply = ControlReply::Stall();
        return true;
    }
    lineWidth_ = setup.value ^ core.MaskWord();
    if (setup.IsIn()) data[0] = 0;
    reply = ControlReply::Data(setup.length);
    RefreshStream(core);
    return true;
}

bool DirectCmosProfile::ReadRegister(const CameraCore&, RegisterSpace space, uint16_t reg,
                                     uint16_t& value) const {
    if (space != RegisterSpace::kSensor || reg != identityReg_) return false;
    value = identity_;
    return true;
}

bool DirectCmosProfile::IsCommit(const RegisterWrite& write) const {
    switch (model_) {
        case Model::kModel06:
            return write.reg == 0x06;
        case Model::kModel08:
        case Model::kModel09:
            return write.reg == 0x301A;
        default:
            return write.reg == 0x0104 && write.value == 0;
    }
}

void DirectCmosProfile::OnRegisterWrite(CameraCore& core, const RegisterWrite& write) {
    if (write.space == RegisterSpace::kControl && IsCommit(write)) RefreshStream(core);
}

uint32_t DirectCmosProfile::Width(const CameraCore& core) const {
    switch (model_) {
        case Model::kModel06:
            return (Reg(core, 0x04) + 1) / AddressModeFactor(Reg(core, 0x23));
        case Model::kModel08:
            return AddressedCount(Reg(core, 0x3004), Reg(core, 0x3008), Reg(core, 0x30A2));
        case Model::kModel09: {
            const uint32_t bin = Reg(core, 0x3032) ? 2 : 1;
            return AddressedCount(Reg(core, 0x3004), Reg(core, 0x3008), 1) / bin & ~1u;
        }
        default: {
            const uint32_t programmed = Reg(core, 0x034C);
            if (model_ == Model::kModel01 && variantB_ && lineWidth_ &&
                (lineWidth_ + 3u) * 4 == programmed)
                return programmed - 4;
            return programmed;
        }
    }
}

uint32_t DirectCmosProfile::Height(const CameraCore& core) const {
    switch (model_) {
        case Model::kModel06:
            return (Reg(core, 0x03) + 1) / AddressModeFactor(Reg(core, 0x22));
        case Model::kModel08:
            return AddressedCount(Reg(core, 0x3002), Reg(core, 0x3006), Reg(core, 0x30A6));
        case Model::kModel09: {
            const uint32_t bin = Reg(core, 0x3032) ? 2 : 1;
            return AddressedCount(Reg(core, 0x3002), Reg(core, 0x3006), 1) / bin & ~1u;
        }
        default:
            return Reg(core, 0x034E);
    }
}

FrameStreamSpec DirectCmosProfile::StreamSpec(const CameraCore& core) const {
    FrameStreamSpec spec;
    const uint32_t pixels = Width(core) * Height(core);
    spec.frameLength = pixels ? pixels + (HasTrailer() && core.Revision() > 2 ? 1 : 0) : 0;
    if (patternKind_ == PatternKind::kRamp) spec.pattern = {PatternKind::kRamp, Width(core), 1};
    return spec;
}

}  // namespace vandrel::usbsim

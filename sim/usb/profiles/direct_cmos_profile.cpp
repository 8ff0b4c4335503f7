/*
 * Turns the sensor registers the host writes, and one vendor request, into the length and content
 * of the simulated frames. Window registers can arrive one by one: OnRegisterWrite refreshes the
 * stream when IsCommit recognises the write that ends a window change for the model. StreamSpec
 * then describes the frame from Width and Height, which the scene geometry also uses, so frame
 * length and picture follow the same window. The register values stay in CameraCore; the profile
 * holds the model, variant, identity, told line width and choice of picture.
 */
#include "sim/usb/profiles/direct_cmos_profile.h"

#include <algorithm>
#include <iterator>

#include "sim/usb/camera_core.h"
#include "sim/usb/profiles/sensor_gains.h"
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
    // An increment of 0 would make the divisor (0 + 1) / 2 zero. For addresses 4 to 1281 an
    // increment of 1 gives 1278 pixels, and an increment of 3 gives (1277 + 3) / 2 = 640.
    if (last < first || inc == 0) return 0;
    return (last - first + inc) / ((inc + 1) / 2);
}

// Uses the low four bits of the mode, so 0x13 gives 3 + 1 = 4. The result lies between 1 and 16
// and can be divided by without a check.
uint32_t AddressModeFactor(uint32_t mode) {
    return (mode & 0x0F) + 1;
}

// The pixel array each model's photograph covers, the window registers
// (first and last column, first and last row; 0 when the window starts at
// the array's corner), the colour filter at the window's start and the
// exposure (time x gain, µs) that brings white to full scale: twice the
// model's default exposure, so a camera opened with its defaults shows a
// well exposed picture.
struct SceneFacts {
    Model model;
    uint32_t sensorWidth, sensorHeight;
    uint16_t x0, x1, y0, y1;
    uint8_t order;
    double fullScaleUs;
};
// clang-format off
constexpr SceneFacts kSceneFacts[] = {
    {Model::kModel01, 4384, 3318, 0x0344, 0x0348, 0x0346, 0x034A, kSceneGBRG, 170000},
    {Model::kModel02, 3656, 2754, 0x0344, 0x0348, 0x0346, 0x034A, kSceneGBRG, 300000},
    {Model::kModel04, 3400, 2558, 0x0344, 0x0348, 0x0346, 0x034A, kSceneGBRG, 300000},
    {Model::kModel06, 2560, 1922, 0, 0, 0, 0, kSceneRGGB, 140000},
    {Model::kModel08, 2182, 1544, 0x3004, 0x3008, 0x3002, 0x3006, kSceneGBRG, 188000},
    {Model::kModel09, 1282, 964, 0x3004, 0x3008, 0x3002, 0x3006, kSceneGBRG, 170000},
};
// clang-format on

const SceneFacts& SceneFactsOf(Model model) {
    for (const SceneFacts& f : kSceneFacts)
        if (f.model == model) return f;
    // A model without an entry gets the last row, so the reference returned is valid for any
    // model; adding a row at the end changes that fallback.
    return kSceneFacts[std::size(kSceneFacts) - 1];
}

// Model08's gain codes as factors of unit gain: the percent bound of each code.
double SteppedGain(uint16_t code) {
    constexpr uint16_t kBounds[] = {103, 107, 112, 117, 122, 129, 136, 143, 152, 161, 172, 185, 185,
                                    199, 199, 216, 216, 235, 235, 259, 259, 288, 288, 300, 300};
    // Codes 0 to 5 are unit gain. The table starts at code 6 (1.03), and the index is held at its
    // last entry, so code 30 and those above it give 3.00.
    if (code < 6) return 1.0;
    return kBounds[std::min<size_t>(code - 6, std::size(kBounds) - 1)] / 100.0;
}

}  // namespace

// Model09 shows its identity in register 0x3000, the others in 0x0000. Models without an identity
// of their own here answer 0 until SetIdentity is called.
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
    // Returning false means the request is not handled here. Once the request is recognised the
    // result is true even for a stall, because reply then holds the answer.
    if (!(model_ == Model::kModel01 && variantB_ && setup.request == kReqLineWidth)) return false;
    // A register-style request: OUT without data on new firmware, else an IN of one byte.
    const bool form = core.NewFirmware() ? (!setup.IsIn() && setup.length == 0)
                                         : (setup.IsIn() && setup.length == 1);
    if (!form) {
        reply = ControlReply::Stall();
        return true;
    }
    // The value arrives combined with the core's mask word, and the same XOR recovers it. It has
    // to be stored before RefreshStream, since Width compares it with the programmed width.
    lineWidth_ = setup.value ^ core.MaskWord();
    if (setup.IsIn()) data[0] = 0;
    reply = ControlReply::Data(setup.length);
    RefreshStream(core);
    return true;
}

bool DirectCmosProfile::ReadRegister(const CameraCore&, RegisterSpace space, uint16_t reg,
                                     uint16_t& value) const {
    // The identity answers in the sensor register space alone; for any other space or register
    // value is left untouched.
    if (space != RegisterSpace::kSensor || reg != identityReg_) return false;
    value = identity_;
    return true;
}

// Model06, Model08 and Model09 commit on a write of any value to their register. The others commit
// when 0 is written to 0x0104, so setting the hold does not refresh the stream.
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
            // The register holds the last index, hence the + 1: 2559 with address mode 1 gives
            // 2560 / 2 = 1280 columns.
            return (Reg(core, 0x04) + 1) / AddressModeFactor(Reg(core, 0x23));
        case Model::kModel08:
            return AddressedCount(Reg(core, 0x3004), Reg(core, 0x3008), Reg(core, 0x30A2));
        case Model::kModel09: {
            const uint32_t bin = Reg(core, 0x3032) ? 2 : 1;
            // Division binds tighter than the mask, so the count is binned first and then rounded
            // down to even: 1282 columns binned give 641, then 640.
            return AddressedCount(Reg(core, 0x3004), Reg(core, 0x3008), 1) / bin & ~1u;
        }
        default: {
            const uint32_t programmed = Reg(core, 0x034C);
            // A line width of 0 means request 13 has told none. With 957 told, a programmed width
            // of (957 + 3) * 4 = 3840 yields 3836 columns; any other programmed width passes
            // unchanged.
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

SceneGeometry DirectCmosProfile::SceneGeometryOf(const CameraCore& core) const {
    const SceneFacts& facts = SceneFactsOf(model_);
    SceneGeometry g;
    g.width = Width(core);
    g.height = Height(core);
    g.sensorWidth = facts.sensorWidth;
    g.sensorHeight = facts.sensorHeight;
    g.colorOrder = facts.order;
    if (facts.x0) {
        g.x0 = Reg(core, facts.x0);
        g.y0 = Reg(core, facts.y0);
        // The inner minimum keeps the unsigned subtraction from wrapping when the first address
        // lies beyond the last; the span is then 0 and the step 1. For Model09, columns 0 to 1279
        // binned to 640 give a step of 2.
        const uint32_t spanX = Reg(core, facts.x1) + 1 - std::min(g.x0, Reg(core, facts.x1) + 1);
        const uint32_t spanY = Reg(core, facts.y1) + 1 - std::min(g.y0, Reg(core, facts.y1) + 1);
        g.stepX = g.width ? std::max(1u, spanX / g.width) : 1;
        g.stepY = g.height ? std::max(1u, spanY / g.height) : 1;
    } else {
        // Model06 has no window registers in the table, so its steps come from the same address
        // modes that divide Width and Height.
        g.stepX = AddressModeFactor(Reg(core, 0x23));
        g.stepY = AddressModeFactor(Reg(core, 0x22));
    }
    return g;
}

// Computes exposure time in µs, as clocks divided by clocks per µs, times the gain factor. The
// result is on the same scale as fullScaleUs.
double DirectCmosProfile::SceneExposure(const CameraCore& core) const {
    const double rows = Reg(core, 0x3012);
    const double line = Reg(core, 0x300C);
    // A gain register the host never wrote holds the sensor's reset value: unit gain.
    auto gain = [&](uint16_t reg, double (*decode)(uint16_t)) {
        const uint16_t code = static_cast<uint16_t>(Reg(core, reg));
        return code ? decode(code) : 1.0;
    };
    switch (model_) {
        case Model::kModel01: {
            const double clock = variantB_ ? 99.0 : 95.83;
            return (rows * line + 1340) / clock * gain(0x3056, MultiplierGain);
        }
        case Model::kModel02:
        case Model::kModel04: {
            // The clock follows register 0x0306, so 80 gives 100 clocks per µs. While the register
            // reads 0 the exposure is 0, which avoids a division by zero.
            const double clock = Reg(core, 0x0306) * 1.25;
            return clock ? (rows * line + 1010) / clock * gain(0x3056, DoublingGain) : 0;
        }
        case Model::kModel06: {
            // The line length is the driver's; its nominal value at full resolution.
            const double count = ((Reg(core, 0x08) & 0xF) << 16) | Reg(core, 0x09);
            return count * 3460 / 84 * gain(0x2B, [](uint16_t c) { return HalfStepGain(c, 12.0); });
        }
        case Model::kModel08: {
            const double clock = Reg(core, 0x3030) * 2.0 / 3.0;
            return clock ? rows * line * 2 / clock * gain(0x3060, SteppedGain) : 0;
        }
        default:
            // Code 32 is unit gain and code 64 doubles it.
            return rows * line / 48 * gain(0x3056, [](uint16_t c) { return c / 32.0; });
    }
}

FrameStreamSpec DirectCmosProfile::StreamSpec(const CameraCore& core) const {
    FrameStreamSpec spec;
    const uint32_t pixels = Width(core) * Height(core);
    // One byte per pixel, plus the trailer where the model and revision have one. An empty window
    // stays at length 0 and does not become a frame of one trailer byte.
    spec.frameLength = pixels ? pixels + (HasTrailer() && core.Revision() > 2 ? 1 : 0) : 0;
    if (scene_) {
        spec.sceneGeometry = SceneGeometryOf(core);
        // The geometry above is fixed when the spec is built, but the exposure is worked out at
        // each call from the registers of that moment. The callback captures this, so the profile
        // must outlive the spec and its copies.
        spec.sceneLight.exposure = [this](const CameraCore& c) { return SceneExposure(c); };
        spec.sceneLight.fullScaleExposure = SceneFactsOf(model_).fullScaleUs;
    } else if (patternKind_ == PatternKind::kRamp) {
        spec.pattern = {PatternKind::kRamp, Width(core), 1};
    }
    return spec;
}

}  // namespace vandrel::usbsim

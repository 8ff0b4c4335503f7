/*
 * Derives the simulated frames from the readout window, for sensors whose window registers come in
 * four layouts. The constructor picks the layout for the model, and IsCommit, Width, Height and
 * SceneGeometryOf switch on it, so a new layout needs a case in each. A committing register write,
 * or Model26's resolution request, calls RefreshStream, and StreamSpec describes the frame from
 * the registers CameraCore holds at that time. Exposure is decoded per model instead, because
 * models that share a layout differ in clock and gain codes.
 */
#include "sim/usb/profiles/direct_sensor_profile.h"

#include <algorithm>
#include <iterator>

#include "sim/usb/camera_core.h"
#include "sim/usb/profiles/sensor_gains.h"

namespace vandrel::usbsim {
namespace {

using modelids::Model;

constexpr uint8_t kEventPipe = 3;
constexpr uint16_t kIdentityReg = 0x0000;
constexpr uint16_t kGroupHold = 0x0104;
constexpr uint16_t kModel26Identity = 0x2E01;
constexpr uint16_t kGroupLIdentity = 0x2C01;
// Model26's second variant sends four columns fewer than it is programmed for.
constexpr uint32_t kSecondVariantColumns = 4;
// Indexed by the resolution told with request 0x2F; DroppedColumns checks the range before it
// reads the table.
constexpr uint32_t kModel26Widths[3] = {4096, 2048, 1024};

// The pixel array each model's photograph covers (the widest window any
// resolution reads), the colour filter at the window's start and the
// exposure (time x gain, µs) that brings white to full scale: twice the
// model's default exposure, so a camera opened with its defaults shows a
// well exposed picture.
struct SceneFacts {
    Model model;
    uint32_t sensorWidth, sensorHeight;
    uint8_t order;
    double fullScaleUs;
};
// clang-format off
constexpr SceneFacts kSceneFacts[] = {
    {Model::kModel10, 3496, 2606, kSceneGBRG, 12800},
    {Model::kModel11, 3608, 2690, kSceneGBRG, 12800},
    {Model::kModel12, 3662, 2762, kSceneGBRG, 600000},
    {Model::kModel15, 2608, 1998, kSceneGBRG, 140000},
    {Model::kModel17, 2080, 1556, kSceneGBRG, 188000},
    {Model::kModel18, 1856, 1388, kSceneGBRG, 2560},
    {Model::kModel19, 1280, 1032, kSceneGBRG, 88000},
    {Model::kModel20, 1284, 964, kSceneRGGB, 20000},
    {Model::kModel25, 1300, 1036, kSceneMono, 12800},
    {Model::kModel26, 4386, 3320, kSceneGBRG, 170000},
};
// clang-format on

const SceneFacts& SceneFactsOf(Model model) {
    for (const SceneFacts& f : kSceneFacts)
        if (f.model == model) return f;
    // A model without an entry gets the last row, Model26's, so the order of the table matters at
    // its end.
    return kSceneFacts[std::size(kSceneFacts) - 1];
}

uint32_t Reg(const CameraCore& core, uint16_t reg) {
    return core.ControlRegister(reg);
}
// A quantity the 8-bit-value sensor (Model20) holds high byte first.
uint32_t Pair(const CameraCore& core, uint16_t high) {
    // Each register carries one byte, and the masks keep stray upper bits out of the result: 0x05
    // and 0x04 make 0x0504 = 1284.
    return ((Reg(core, high) & 0xFF) << 8) | (Reg(core, high + 1) & 0xFF);
}

// Only the low four bits count: 0x11 gives 2. The factor is at least 1, so it can serve as a
// divisor.
uint32_t AddressModeFactor(uint32_t mode) {
    return (mode & 0x0F) + 1;
}
// Model19's read mode: bits 4..5 read every fourth pixel, bits 2..3 every second.
uint32_t PagedModeFactor(uint32_t mode) {
    // The bits for every fourth pixel win when both groups are set, so 0x14 gives 4.
    return (mode & 0x30) ? 4 : (mode & 0x0C) ? 2 : 1;
}
// Array pixels per output pixel: the window's span over its output, rounded.
uint32_t Step(uint32_t first, uint32_t last, uint32_t out) {
    // An output of 0 or a reversed window gives a step of 1, avoiding a division by zero and a
    // wrapped span. Adding half the output rounds to nearest: a span of 3000 over 1022 pixels
    // gives 3511 / 1022 = 3, where plain division would give 2.
    if (out == 0 || last < first) return 1;
    return std::max(1u, (last - first + 1 + out / 2) / out);
}

// The line of Model17 and Model18 in clocks: blanking + width + A, at least
// B, by the sampling (1, 2, 3).
uint32_t SamplingLine(uint32_t blanking, uint32_t width, uint32_t sampling) {
    // Sampling is clamped to 1 to 3 so that the index stays inside both tables. At sampling 2, no
    // blanking and a width of 520 make 520 + 695 = 1215 clocks, which the minimum raises to 1305.
    constexpr uint32_t kAdd[3] = {369, 695, 1013}, kLeast[3] = {647, 1305, 1947};
    const uint32_t i = std::min(std::max(sampling, 1u), 3u) - 1;
    return std::max(blanking + width + kAdd[i], kLeast[i]);
}

// Gains of the sensors with codes of their own, as factors of unit gain.
double Model19Gain(uint16_t code) {  // 1/44 of unit gain in three ranges
    // Code 44 is unit gain. Code 0xC0 gives (192 - 128) * 2 = 128, a factor of 2.91, and code
    // 0x1C0 gives (448 - 384) * 4 = 256, a factor of 5.82.
    double c = code;
    if (code >= 0x1C0)
        c = (code - 0x180) * 4.0;
    else if (code >= 0xC0)
        c = (code - 0x80) * 2.0;
    return c / 44.0;
}
double Model25Gain(uint16_t code) {  // 1/20 of unit gain, halved steps above 31
    // Code 20 is unit gain and code 31 gives 1.55. Code 0x50 carries on from there with (80 - 64)
    // * 2 = 32, a factor of 1.6.
    const double c = code <= 31 ? code : (code - 0x40) * 2.0;
    return c / 20.0;
}

}  // namespace

DirectSensorProfile::DirectSensorProfile(modelids::Model model, bool secondVariant)
    : model_(model), secondVariant_(secondVariant) {
    switch (model) {
        case Model::kModel10:
        case Model::kModel11:
        case Model::kModel12:
            window_ = Window::kOutputSize;
            identity_ = kGroupLIdentity;
            break;
        case Model::kModel26:
            window_ = Window::kOutputSize;
            identity_ = kModel26Identity;
            break;
        case Model::kModel19:
            window_ = Window::kPaged;
            identity_ = 0;
            break;
        case Model::kModel20:
            window_ = Window::kSizeRegisters;
            identity_ = 0;
            break;
        // Model15, Model17, Model18 and Model25 arrive here. Their identity of 0 is not reported,
        // since ReadRegister answers for the output-size layout alone.
        default:
            window_ = Window::kRowColumn;
            identity_ = 0;
            break;
    }
}

std::string DirectSensorProfile::Name() const {
    return std::string(modelids::Identity(model_).designation) + (secondVariant_ ? " II" : "");
}

void DirectSensorProfile::Configure(CameraCore& core) {
    core.Config().eventPipe = kEventPipe;
}

bool DirectSensorProfile::OnVendorRequest(CameraCore& core, const Setup& setup, uint8_t* data,
                                          ControlReply& reply) {
    if (model_ == Model::kModel26 && setup.request == kReqVariant) {
        // The variant is read as a single byte; any other form of the request is stalled, yet
        // still counts as handled.
        if (!setup.IsIn() || setup.length != 1) {
            reply = ControlReply::Stall();
            return true;
        }
        data[0] = secondVariant_ ? 1 : 0;
        reply = ControlReply::Data(1);
        return true;
    }
    if (model_ == Model::kModel26 && setup.request == kReqResolution) {
        // A register-style request: OUT without data on new firmware, else an IN of one byte.
        const bool form = core.NewFirmware() ? (!setup.IsIn() && setup.length == 0)
                                             : (setup.IsIn() && setup.length == 1);
        if (!form) {
            reply = ControlReply::Stall();
            return true;
        }
        // The value is kept without a range check, as DroppedColumns ignores anything outside 0 to
        // 2. It must be stored before RefreshStream, because the frame width depends on it.
        toldResolution_ = setup.value;
        if (setup.IsIn()) data[0] = 0;
        reply = ControlReply::Data(setup.length);
        RefreshStream(core);
        return true;
    }
    // Model19's speed travels on the clock-select request: watched, the
    // generic camera answers.
    if (model_ == Model::kModel19 && setup.request == kReqSpeed && !setup.IsIn())
        speedValue_ = setup.value;
    return false;
}

bool DirectSensorProfile::ReadRegister(const CameraCore&, RegisterSpace space, uint16_t reg,
                                       uint16_t& value) const {
    // Returning false leaves value untouched and means that this profile has no answer for the
    // register.
    if (space != RegisterSpace::kSensor || reg != kIdentityReg || window_ != Window::kOutputSize)
        return false;
    value = identity_;
    return true;
}

bool DirectSensorProfile::IsCommit(const RegisterWrite& write) const {
    switch (window_) {
        case Window::kOutputSize:
            return write.reg == kGroupHold && write.value == 0;
        case Window::kRowColumn:
            // Any value commits here. Row mode 0x22 is not a commit by itself, so a change to it
            // reaches the stream with the next write to one of these registers.
            return write.reg == 0x06 || write.reg == 0x23 || write.reg == 0x20;
        case Window::kPaged:
            return write.reg == 0x20;
        case Window::kSizeRegisters:
            // These are the low bytes of the first row and of the height. With the high byte
            // written first, the pair is complete when the refresh happens.
            return write.reg == 0x3213 || write.reg == 0x320B;
    }
    return false;
}

void DirectSensorProfile::OnRegisterWrite(CameraCore& core, const RegisterWrite& write) {
    if (write.space == RegisterSpace::kControl && IsCommit(write)) RefreshStream(core);
}

uint32_t DirectSensorProfile::DroppedColumns(const CameraCore& core) const {
    if (model_ != Model::kModel26 || !secondVariant_ || toldResolution_ < 0 || toldResolution_ > 2)
        return 0;
    const uint32_t told = kModel26Widths[toldResolution_];
    // Columns are dropped only when the programmed width is exactly the told one plus four:
    // resolution 1 with 2052 programmed drops 4 and leaves 2048, while 2048 programmed drops none.
    // Both values are compared afresh each time, so it does not matter which the host sends first.
    return Reg(core, 0x034C) == told + kSecondVariantColumns ? kSecondVariantColumns : 0;
}

uint32_t DirectSensorProfile::Width(const CameraCore& core) const {
    switch (window_) {
        case Window::kOutputSize:
            // The subtraction cannot wrap, because columns are dropped only when the register
            // holds a told width plus four.
            return Reg(core, 0x034C) - DroppedColumns(core);
        case Window::kRowColumn:
            return (Reg(core, 0x04) + 1) / AddressModeFactor(Reg(core, 0x23));
        case Window::kPaged:
            // These registers hold the size itself, not the last index, so nothing is added: 1280
            // with a factor of 2 gives 640.
            return Reg(core, 0x04) / PagedModeFactor(Reg(core, 0x20));
        case Window::kSizeRegisters:
            return Pair(core, 0x3208);
    }
    return 0;
}

uint32_t DirectSensorProfile::Height(const CameraCore& core) const {
    switch (window_) {
        case Window::kOutputSize:
            return Reg(core, 0x034E);
        case Window::kRowColumn:
            return (Reg(core, 0x03) + 1) / AddressModeFactor(Reg(core, 0x22));
        case Window::kPaged:
            return Reg(core, 0x03) / PagedModeFactor(Reg(core, 0x20));
        case Window::kSizeRegisters:
            return Pair(core, 0x320A);
    }
    return 0;
}

SceneGeometry DirectSensorProfile::SceneGeometryOf(const CameraCore& core) const {
    const SceneFacts& facts = SceneFactsOf(model_);
    SceneGeometry g;
    g.width = Width(core);
    g.height = Height(core);
    g.sensorWidth = facts.sensorWidth;
    g.sensorHeight = facts.sensorHeight;
    g.colorOrder = facts.order;
    switch (window_) {
        case Window::kOutputSize: {
            // The step uses the programmed width, because the address window still spans the
            // dropped columns. It must be known before x0 is set: with 1028 columns programmed at
            // a step of 4, dropping four moves the start by 2 * 4 = 8 array pixels.
            const uint32_t programmed = Reg(core, 0x034C);
            g.stepX = Step(Reg(core, 0x0344), Reg(core, 0x0348), programmed);
            g.stepY = Step(Reg(core, 0x0346), Reg(core, 0x034A), g.height);
            // The dropped columns are the window's first and last two.
            g.x0 = Reg(core, 0x0344) + DroppedColumns(core) / 2 * g.stepX;
            g.y0 = Reg(core, 0x0346);
            break;
        }
        case Window::kRowColumn:
            g.x0 = Reg(core, 0x02);
            g.y0 = Reg(core, 0x01);
            g.stepX = AddressModeFactor(Reg(core, 0x23));
            g.stepY = AddressModeFactor(Reg(core, 0x22));
            break;
        case Window::kPaged:
            g.y0 = Reg(core, 0x01);
            // One read mode governs both directions, so the steps are equal.
            g.stepX = g.stepY = PagedModeFactor(Reg(core, 0x20));
            break;
        // This layout sets just the start of the window; the steps keep the defaults of
        // SceneGeometry.
        case Window::kSizeRegisters:
            g.x0 = Pair(core, 0x3210);
            g.y0 = Pair(core, 0x3212);
            break;
    }
    return g;
}

// Each case divides a number of clocks by the clocks per µs and multiplies by the gain factor,
// giving the µs scale of fullScaleUs. A model without a case has exposure 0.
double DirectSensorProfile::SceneExposure(const CameraCore& core) const {
    auto reg = [&](uint16_t r) { return static_cast<double>(Reg(core, r)); };
    // A gain register the host never wrote holds the sensor's reset value: unit gain.
    auto gain = [&](uint16_t r, auto decode) {
        const auto code = static_cast<uint16_t>(Reg(core, r));
        return code ? decode(code) : 1.0;
    };
    const double width = Width(core);
    switch (model_) {
        case Model::kModel10:
        case Model::kModel11:
        case Model::kModel12: {
            // Binned rows below full resolution take two lines.
            const double lines = (Reg(core, 0x3040) & 0x0400) ? 2.0 : 1.0;
            const auto decode = model_ == Model::kModel12 ? MultiplierGain : DoublingGain;
            return reg(0x3012) * reg(0x300C) * lines / 96 * gain(0x3056, decode);
        }
        case Model::kModel26: {
            // Register 0x0306 at 128 gives 96 clocks per µs. A register still at 0 yields exposure
            // 0 instead of a division by zero.
            const double clock = reg(0x0306) * 0.75;
            return clock ? reg(0x3012) * reg(0x300C) / clock * gain(0x3056, MultiplierGain) : 0;
        }
        case Model::kModel15: {
            const double count = ((Reg(core, 0x08) & 0xF) << 16) | Reg(core, 0x09);
            // The divider is stored less one, so p is never 0. With 16 in the high byte of 0x11
            // and 1 in 0x12, the clock is 12 * 16 / 2 = 96.
            const double p = reg(0x12) + 1;
            const double clock = 12.0 * (Reg(core, 0x11) >> 8) / p;
            return clock ? count * (width + 2 * reg(0x05)) / clock *
                               gain(0x2B, [](uint16_t c) { return HalfStepGain(c, 12.0); })
                         : 0;
        }
        case Model::kModel17:
        case Model::kModel18: {
            const double count = ((Reg(core, 0x08) & 0xF) << 16) | Reg(core, 0x09);
            // The low two bits of 0x0A stretch the line by a power of two, from 1 to 8 times.
            const double line =
                SamplingLine(Reg(core, 0x05), Width(core), AddressModeFactor(Reg(core, 0x23))) *
                static_cast<double>(1u << (Reg(core, 0x0A) & 3));
            return count * line / 48 * gain(0x2B, [](uint16_t c) { return HalfStepGain(c, 15.0); });
        }
        case Model::kModel19: {
            // The speed is clamped to 1 to 3 before the shift, whatever the host sent: speed 3
            // gives lines of 1676 clocks, speed 2 gives 3352 and speed 1 gives 6704.
            const uint32_t shift = 3 - std::min<uint32_t>(std::max<uint16_t>(speedValue_, 1), 3);
            return reg(0x09) * (1676u << shift) / 24 * gain(0x2B, Model19Gain);
        }
        case Model::kModel20: {
            // The row count has 12 bits, the lower four taken from the top of 0x3E02: 0x3E and
            // 0x80 make 0x3E8 = 1000 rows.
            const double rows =
                ((Reg(core, 0x3E01) & 0xFF) << 4) | ((Reg(core, 0x3E02) & 0xFF) >> 4);
            // The two bytes count sixteenths of unit gain, so 0x00 and 0x20 give 2. A sum of 0 is
            // taken as unit gain, as in the gain helper above.
            const double gain20 =
                ((Reg(core, 0x3E08) & 0xFF) * 256.0 + (Reg(core, 0x3E09) & 0xFF)) / 16;
            return rows * Pair(core, 0x320C) / 48 * (gain20 ? gain20 : 1.0);
        }
        case Model::kModel25:
            // The line is 1505 clocks plus register 0x05, at 24 clocks per µs; with 0x05 at 0 a
            // row lasts about 62.7 µs.
            return reg(0x09) * (1505 + reg(0x05)) / 24 * gain(0x35, Model25Gain);
        default:
            return 0;
    }
}

FrameStreamSpec DirectSensorProfile::StreamSpec(const CameraCore& core) const {
    FrameStreamSpec spec;
    spec.frameLength = Width(core) * Height(core);
    // An empty window returns a spec of length 0 before any scene or pattern is filled in.
    if (spec.frameLength == 0) return spec;
    if (scene_) {
        spec.sceneGeometry = SceneGeometryOf(core);
        // The exposure is evaluated at each call, so it can follow registers written after this
        // spec was built, while the geometry stays as it is here. The captured this requires the
        // profile to outlive the spec.
        spec.sceneLight.exposure = [this](const CameraCore& c) { return SceneExposure(c); };
        spec.sceneLight.fullScaleExposure = SceneFactsOf(model_).fullScaleUs;
    } else if (patternKind_ == PatternKind::kRamp) {
        // The ramp is given the line width, so it has to be rebuilt with each new geometry; the
        // offset hash needs no setting here.
        spec.pattern = {PatternKind::kRamp, Width(core), 1};
    }
    return spec;
}

}  // namespace vandrel::usbsim

/*
 * Two camera models share this simulated Sony-sensor FPGA, and model_ picks the identity, frame
 * rules, trailer and colour order. Control register writes go to the sensor first, then to the
 * converters, and end in a refresh or restart of the stream. StreamSpec reads the result back
 * through Streams and FrameOf, which gives an empty frame when the sensor's mode and the FPGA's
 * settings disagree. For each frame, WriteTrailer fills the bytes behind the pixels.
 */
#include "sim/usb/profiles/sony_fpga_profile.h"

#include <algorithm>
#include <iterator>

#include "sim/usb/camera_core.h"

namespace vandrel::usbsim {
namespace {

using modelids::Model;

// FPGA registers.
constexpr uint16_t kRegDeepPixels = 0x0200;
constexpr uint16_t kRegStream = 0x0A00;
constexpr uint16_t kRegBinning = 0x2000;
constexpr uint16_t kRegVmaxHigh = 0x4000;
constexpr uint16_t kRegVmaxLow = 0x5000;
constexpr uint16_t kRegLinePeriod = 0x8000;
constexpr uint16_t kRegIdentity = 0xFFFF;
constexpr uint16_t kRegFpgaVersion = 0xFEFF;
constexpr uint16_t kRegWidth = 0xA200;
constexpr uint16_t kRegHeight = 0xA400;
constexpr uint16_t kRegX = 0xA600;
constexpr uint16_t kRegY = 0xA800;
constexpr uint16_t kRegPacketLayout = 0x5A00;
constexpr uint16_t kRegPacketsLow = 0x5C00;
constexpr uint16_t kRegPacketsHigh = 0x5E00;
constexpr uint16_t kRegFrameMemory = 0xE800;
constexpr uint16_t kRegLongExposureGate = 0xB600;
constexpr uint16_t kRegTemperature = 0x6000;

constexpr uint32_t kPacketBytes = 512;
constexpr uint32_t kModel22Trailer = 20;
constexpr double kTicksPerUs = 48;
// Twice the models' default exposure of 10 ms brings white to full scale.
constexpr double kFullScaleUs = 20000;

// The readout modes: the sensor's registers 0x03 and 0x04, the output
// size, where it lies on the array and its step.
struct ReadoutMode {
    uint8_t reg03, reg04;
    uint32_t width, height, x0, y0, step;
};
// Model21: full, bin 2, bin 3. Model22: full, crop, bin 2, bin 3.
constexpr ReadoutMode kModes[] = {
    {0x00, 0x00, 5440, 3648, 0, 0, 1},
    {0x00, 0x54, 4096, 2160, 672, 744, 1},
    {0x22, 0x19, 2736, 1824, 0, 0, 2},
    {0x33, 0x2E, 1824, 1216, 0, 0, 3},
};
// Model21 has no crop mode, so binning values 0, 1 and 2 select rows 0, 2 and 3 of kModes.
constexpr int kModel21Modes[] = {0, 2, 3};  // by binning register

// Model22's window origin in the FPGA's counting, by mode: first column in
// units of 4 pixels from xOffset, first row from yOffset (full resolution:
// the sensor's crop start).
struct WindowOrigin {
    uint16_t xOffset, yOffset;
};
// The entries follow the order of kModes, because Model22Frame uses the binning register as the
// index into both tables.
constexpr WindowOrigin kModel22Origins[] = {{30, 41}, {20, 17}, {17, 15}, {11, 15}};

}  // namespace

// Model21's default version 1600 falls in the range for which TrailerBytes gives 60, so its
// trailer carries a timestamp and a sequence number unless the version is changed.
SonyFpgaProfile::SonyFpgaProfile(modelids::Model model)
    : model_(model),
      identity_(model == Model::kModel21 ? 0x183A : 0x230B),
      fpgaVersion_(model == Model::kModel21 ? 1600 : 0x0102),
      epoch_(std::chrono::steady_clock::now()) {}

std::string SonyFpgaProfile::Name() const {
    return modelids::Identity(model_).designation;
}

void SonyFpgaProfile::Configure(CameraCore& core) {
    core.Config().ispVersion = ispVersion_;
}

bool SonyFpgaProfile::LongExposureArmed(const CameraCore& core) const {
    // The sensor's side and the FPGA's gate must both be 1; either alone leaves long exposure
    // unarmed.
    return SensorRegister(0, 0x08) == 1 && core.ControlRegister(kRegLongExposureGate) == 1;
}

void SonyFpgaProfile::OnRegisterWrite(CameraCore& core, const RegisterWrite& write) {
    if (write.space != RegisterSpace::kControl) return;
    const uint16_t reg = write.reg;
    // A write the sensor takes skips the converters and the restart test, but can change mode,
    // exposure or standby, so the stream is refreshed.
    if (sensor_.OnWrite(reg, write.value)) {
        RefreshStream(core);
        return;
    }
    converters_.OnWrite(reg, write.value);
    // Streams makes Model22 depend on the frame memory as well, so that register restarts its
    // stream like the stream register does. On Model21 the same address only refreshes.
    if (reg == kRegStream || (model_ == Model::kModel22 && reg == kRegFrameMemory)) {
        RestartStream(core);
        return;
    }
    RefreshStream(core);
}

bool SonyFpgaProfile::ReadRegister(const CameraCore& core, RegisterSpace space, uint16_t reg,
                                   uint16_t& value) const {
    if (space != RegisterSpace::kControl) return false;
    if (reg == kRegIdentity) {
        // The test uses the count before this read, so a readyAfterReads_ of 0 answers the
        // identity at once.
        const bool ready = identityReads_ >= readyAfterReads_;
        ++identityReads_;
        value = ready ? identity_ : 0;
        return true;
    }
    if (reg == kRegFpgaVersion) {
        value = fpgaVersion_;
        return true;
    }
    if (converters_.Has(reg)) {
        const uint16_t reading =
            reg == kRegTemperature ? static_cast<uint16_t>(temperature_) : coolerVoltage_;
        value = converters_.Awake(core, reg) ? reading : SonyConverters::kAsleep;
        return true;
    }
    return false;
}

int SonyFpgaProfile::SensorMode() const {
    const uint8_t r03 = SensorRegister(0, 0x03), r04 = SensorRegister(0, 0x04);
    for (size_t i = 0; i < std::size(kModes); ++i)
        if (kModes[i].reg03 == r03 && kModes[i].reg04 == r04) return static_cast<int>(i);
    // This happens, for example, when 0x22 has reached register 0x03 but 0x19 has not yet reached
    // 0x04. The frame functions then give an empty frame.
    return -1;
}

SonyFrame SonyFpgaProfile::Model21Frame(const CameraCore& core) const {
    const uint16_t binning = core.ControlRegister(kRegBinning);
    const int mode = SensorMode();
    // The range test must come first, as it guards the table lookup. A mode of -1 matches no entry
    // and is refused too.
    if (binning >= std::size(kModel21Modes) || mode != kModel21Modes[binning]) return {};
    const ReadoutMode& m = kModes[mode];
    const uint32_t rows = core.ControlRegister(kRegHeight);
    if (rows == 0 || rows > m.height) return {};
    SonyFrame f;
    // The width is the mode's own and only the number of rows is programmed; the origin keeps
    // SonyFrame's defaults.
    f.width = m.width;
    f.height = rows;
    f.bytesPerPixel = core.ControlRegister(kRegDeepPixels) == 1 ? 2 : 1;
    f.step = m.step;
    return f;
}

SonyFrame SonyFpgaProfile::Model22Frame(const CameraCore& core) const {
    const uint16_t index = core.ControlRegister(kRegBinning);
    if (index >= std::size(kModel22Origins) || SensorMode() != index) return {};
    const bool deep = core.ControlRegister(kRegDeepPixels) == 1;
    // At full resolution the sensor's depth registers follow the pixel depth.
    if (index == 0 && (SensorRegister(0, 0x05) != (deep ? 0x03 : 0x01) ||
                       SensorRegister(0, 0x06) != (deep ? 0x30 : 0x20)))
        return {};
    const uint32_t bytesPerPixel = deep ? 2 : 1;
    const uint32_t width = core.ControlRegister(kRegWidth) * 4u;
    const uint32_t height = core.ControlRegister(kRegHeight);
    const uint16_t layout = core.ControlRegister(kRegPacketLayout);
    // A full line of 5440 two-byte pixels is 10880 bytes: 21 packets of 512 plus 16 units of 8, so
    // the layout is 0x1015. That makes 22 packets a line and 80256 for 3648 lines, which needs the
    // high register: 1 there and 14720 in the low one.
    const uint32_t lineBytes = (layout & 0xFFu) * kPacketBytes + (layout >> 8) * 8u;
    const uint32_t packets = core.ControlRegister(kRegPacketsLow) |
                             (uint32_t{core.ControlRegister(kRegPacketsHigh)} << 16);
    if (width == 0 || height == 0 || lineBytes != width * bytesPerPixel ||
        packets != height * ((lineBytes + kPacketBytes - 1) / kPacketBytes))
        return {};
    const ReadoutMode& m = kModes[index];
    const WindowOrigin& o = kModel22Origins[index];
    // The offset is taken off before the scaling: in mode 0 a register value of 30 is column 0 and
    // 31 is column 4. Lower values turn negative and are refused below.
    const int64_t x = (int64_t{core.ControlRegister(kRegX)} - o.xOffset) * 4;
    // In mode 0 the row is the sensor's 12-bit crop start and kRegY is not consulted: 0x34 in 0x6F
    // and 0x01 in 0x70 give 0x134, row 308.
    const int64_t y = index == 0 ? SensorRegister(0, 0x6F) | ((SensorRegister(0, 0x70) & 0x0F) << 8)
                                 : int64_t{core.ControlRegister(kRegY)} - o.yOffset;
    if (x < 0 || y < 0 || x + width > m.width || y + height > m.height) return {};
    SonyFrame f;
    f.width = width;
    f.height = height;
    f.bytesPerPixel = bytesPerPixel;
    f.step = m.step;
    // Column 8 of the window lands at 672 + 8 = 680 in the crop mode and at 16 in bin 2.
    f.x0 = m.x0 + static_cast<uint32_t>(x) * m.step;
    f.y0 = m.y0 + static_cast<uint32_t>(y) * m.step;
    return f;
}

SonyFrame SonyFpgaProfile::FrameOf(const CameraCore& core) const {
    return model_ == Model::kModel21 ? Model21Frame(core) : Model22Frame(core);
}

uint32_t SonyFpgaProfile::Width(const CameraCore& core) const {
    return FrameOf(core).width;
}

uint32_t SonyFpgaProfile::Height(const CameraCore& core) const {
    return FrameOf(core).height;
}

uint32_t SonyFpgaProfile::BytesPerPixel(const CameraCore& core) const {
    return FrameOf(core).bytesPerPixel;
}

uint32_t SonyFpgaProfile::TrailerBytes() const {
    if (model_ == Model::kModel22) return kModel22Trailer;
    // WriteTrailer tests for the length 60 to decide whether to add the timestamp and sequence
    // number, so the two must be changed together.
    return fpgaVersion_ >= 513 && fpgaVersion_ <= 4095 ? 60 : 52;
}

uint32_t SonyFpgaProfile::FrameLength(const CameraCore& core) const {
    const uint32_t pixelBytes = FrameOf(core).PixelBytes();
    return pixelBytes ? pixelBytes + TrailerBytes() : 0;
}

bool SonyFpgaProfile::Streams(const CameraCore& core) const {
    if (core.ControlRegister(kRegStream) == 0 || SensorStandby()) return false;
    // Model22 also needs its frame memory on; Model21 ignores that register.
    return model_ != Model::kModel22 || core.ControlRegister(kRegFrameMemory) == 1;
}

void SonyFpgaProfile::WriteTrailer(const CameraCore& core, const SonyFrame& frame,
                                   const FrameBytes& bytes, uint8_t* trailer) const {
    const uint32_t length = TrailerBytes();
    // Model22's 20 bytes stay as cleared here. A 52-byte trailer keeps 4 zeros behind its 48 bytes
    // of sums, and in the 60-byte one the timestamp takes bytes 48 to 55 and the sequence number
    // 56 to 59.
    std::fill(trailer, trailer + length, 0);
    if (model_ != Model::kModel21) return;  // Model22 has no image processor
    WriteIspSums(core, bytes, SonyIspFrame(frame, kSceneGBRG), trailer);
    if (length != 60) return;
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - epoch_)
            .count();
    // Only versions 513 to 4095 get this far, so the lower rate applies to 513 to 1279.
    const double ticksPerUs = fpgaVersion_ <= 1279 ? 85.092 : 98.18;
    PutLittleEndian(trailer + length - 12, static_cast<uint64_t>(us * ticksPerUs), 8);
    PutLittleEndian(trailer + length - 4, ++sequence_, 4);
}

SceneGeometry SonyFpgaProfile::SceneGeometryOf(const CameraCore& core) const {
    return SonySceneGeometry(FrameOf(core), model_ == Model::kModel21 ? kSceneGBRG : kSceneRGGB);
}

double SonyFpgaProfile::SceneExposure(const CameraCore& core) const {
    const uint32_t vmax =
        (uint32_t{core.ControlRegister(kRegVmaxHigh)} << 16) | core.ControlRegister(kRegVmaxLow);
    const uint32_t shs = sensor_.Shs();
    // The test keeps the unsigned difference from wrapping when the shutter line is at or past the
    // frame's end.
    if (vmax <= shs) return 0;
    // With vmax 1100, shs 100 and a line period of 480 ticks, 1000 * 480 / 48 gives 10000 µs
    // before the gain.
    const double us = double(vmax - shs) * core.ControlRegister(kRegLinePeriod) / kTicksPerUs;
    return us * sensor_.Gain();
}

FrameStreamSpec SonyFpgaProfile::StreamSpec(const CameraCore& core) const {
    if (!Streams(core)) return {};
    const uint16_t frames = core.ControlRegister(kRegStream);
    SonyStreamLook look;
    look.scene = scene_;
    look.pattern = patternKind_;
    // SceneGeometryOf and, for Model21, WriteTrailer name the same order. Change them together, or
    // the sums would be credited to the wrong colours.
    look.colorOrder = model_ == Model::kModel21 ? kSceneGBRG : kSceneRGGB;
    look.exposure = [this](const CameraCore& c) { return SceneExposure(c); };
    look.fullScaleUs = kFullScaleUs;
    const SonyFrame frame = FrameOf(core);
    return SonyFrameStream(
        frame, frames == 0xFFFF ? -1 : frames, TrailerBytes(),
        [this, &core, frame](uint32_t, const FrameBytes& bytes, uint8_t* t) {
            // frame is a copy made with the spec, so the trailer matches the pixels' geometry even
            // if registers change afterwards. The profile and the core are held by address and
            // must outlive the stream.
            WriteTrailer(core, frame, bytes, t);
        },
        look);
}

}  // namespace vandrel::usbsim

/*
 * Register writes shape a simulated frame stream. A write goes to the sensor model first, then to
 * the converters, and ends by refreshing the stream, restarting it or, for the pulse register,
 * releasing triggered frames. StreamSpec derives the stream from the registers as they stand, with
 * FrameOf giving an empty frame when window, packing and sensor mode disagree. WriteTrailer adds
 * the colour sums, a timestamp and a sequence number behind the pixels.
 */
#include "sim/usb/profiles/model23_profile.h"

#include <algorithm>
#include <iterator>

#include "sim/usb/camera_core.h"

namespace vandrel::usbsim {
namespace {

constexpr uint16_t kRegStream = 0x0100;
constexpr uint16_t kRegDeepPixels = 0x0200;
constexpr uint16_t kRegReadoutMode = 0x0400;
constexpr uint16_t kRegVmaxHigh = 0x0500;
constexpr uint16_t kRegVmaxLow = 0x0600;
constexpr uint16_t kRegLineLength = 0x0700;
constexpr uint16_t kRegWidth = 0x0800;
constexpr uint16_t kRegHeight = 0x0900;
constexpr uint16_t kRegX = 0x0A00;
constexpr uint16_t kRegY = 0x0B00;
constexpr uint16_t kRegPacketLayout = 0x5A00;
constexpr uint16_t kRegPackets = 0x5C00;
constexpr uint16_t kRegIdentity = 0xFF00;
constexpr uint16_t kRegVersion = 0xFE00;
constexpr uint16_t kRegVersionAlt = 0xFEFF;
constexpr uint16_t kRegTemperature = 0x4000;
constexpr uint16_t kRegTriggerMode = 0xEC00;
constexpr uint16_t kRegTriggerFrames = 0xEC03;
constexpr uint16_t kRegPulse = 0xEC0A;
constexpr uint16_t kRegInputLevels = 0xEA4B;
constexpr uint16_t kRegUartIn = 0xEA60;

constexpr uint32_t kPacketBytes = 1024;
constexpr double kClockMHz = 49.005;
constexpr double kTimestampTicksPerUs = 100.04;
// Twice the model's default exposure of 2 ms brings white to full scale.
constexpr double kFullScaleUs = 4000;

// The readout modes: the sensor's registers 0x03 and 0x04, the output size,
// the readout's step and the window origin's offsets in the FPGA's counting.
struct ReadoutMode {
    uint8_t reg03, reg04;
    uint32_t width, height, step;
    uint32_t xOffset, yOffset;
};
constexpr ReadoutMode kModes[] = {
    {0x00, 0x00, 5440, 3648, 1, 92, 40},
    {0x22, 0x19, 2736, 1824, 2, 48, 14},
    {0x33, 0x2E, 1824, 1216, 3, 32, 14},
};

}  // namespace

Model23Profile::Model23Profile() : epoch_(std::chrono::steady_clock::now()) {}

void Model23Profile::Configure(CameraCore& core) {
    core.Config().ispVersion = ispVersion_;
}

bool Model23Profile::TriggerMode(const CameraCore& core) const {
    return core.ControlRegister(kRegTriggerMode) == 1;
}

void Model23Profile::OnPulseRegister(CameraCore& core, uint16_t value) {
    // Writing 1 twice is one pulse; a 0 has to come between two pulses. lastPulse_ is updated
    // before the early returns so that the next write is compared with the true previous value.
    const bool edge = lastPulse_ == 0 && value == 1;
    lastPulse_ = value;
    if (!edge) return;
    ++pulses_;
    if (!TriggerMode(core)) return;
    // Without a current stream the pulse is still counted, but its frames are not held over for a
    // later stream.
    if (const auto stream = CurrentStream())
        stream->Release(std::max<uint16_t>(core.ControlRegister(kRegTriggerFrames), 1));
}

void Model23Profile::OnRegisterWrite(CameraCore& core, const RegisterWrite& write) {
    if (write.space != RegisterSpace::kControl) return;
    const uint16_t reg = write.reg;
    // A write the sensor takes does not reach the converters or the FPGA cases below. It can still
    // change mode, exposure or standby, hence the refresh.
    if (sensor_.OnWrite(reg, write.value)) {
        RefreshStream(core);
        return;
    }
    converters_.OnWrite(reg, write.value);
    if (reg == kRegPulse) {
        OnPulseRegister(core, write.value);
        return;
    }
    // StreamSpec takes the number of frames from these two registers, so they restart the stream
    // where other writes refresh it.
    if (reg == kRegStream || reg == kRegTriggerMode) {
        RestartStream(core);
        return;
    }
    RefreshStream(core);
}

bool Model23Profile::ReadRegister(const CameraCore& core, RegisterSpace space, uint16_t reg,
                                  uint16_t& value) const {
    if (space != RegisterSpace::kControl) return false;
    if (reg == kRegIdentity) {
        // The count is compared before it is raised: with readyAfterReads_ at 2, two reads answer
        // 0 and the third answers the identity.
        const bool ready = identityReads_ >= readyAfterReads_;
        ++identityReads_;
        value = ready ? identity_ : 0;
        return true;
    }
    if (reg == kRegVersion || reg == kRegVersionAlt) {
        value = fpgaVersion_;
        return true;
    }
    if (converters_.Has(reg)) {
        // The cast keeps the sign bits, so -5 tenths of a degree reads as 0xFFFB. The other
        // converter registers share coolerVoltage_.
        const uint16_t reading =
            reg == kRegTemperature ? static_cast<uint16_t>(temperature_) : coolerVoltage_;
        value = converters_.Awake(core, reg) ? reading : SonyConverters::kAsleep;
        return true;
    }
    if (reg == kRegInputLevels) {
        value = inputLevels_;
        return true;
    }
    if (reg == kRegUartIn) {
        value = uartData_;
        return true;
    }
    // The I/O unit reads back what it was told.
    if ((reg & 0xFF00) == 0xEA00) {
        // The special reads above must stay ahead of this mapping, or 0xEA4B would echo 0xEC4B
        // instead of the test's levels.
        value = core.ControlRegister(static_cast<uint16_t>(0xEC00 | (reg & 0xFF)));
        return true;
    }
    return false;
}

int Model23Profile::SensorMode() const {
    const uint8_t r03 = SensorRegister(0, 0x03), r04 = SensorRegister(0, 0x04);
    for (size_t i = 0; i < std::size(kModes); ++i)
        if (kModes[i].reg03 == r03 && kModes[i].reg04 == r04) return static_cast<int>(i);
    return -1;
}

SonyFrame Model23Profile::FrameOf(const CameraCore& core) const {
    const uint16_t index = core.ControlRegister(kRegReadoutMode);
    // SensorMode's -1 cannot equal an index that passed the range test, so an unknown pair of
    // sensor registers also ends here.
    if (index >= std::size(kModes) || SensorMode() != index) return {};
    const uint32_t bytesPerPixel = core.ControlRegister(kRegDeepPixels) == 1 ? 2 : 1;
    const uint32_t width = core.ControlRegister(kRegWidth) * 4u;
    const uint32_t height = core.ControlRegister(kRegHeight);
    const uint16_t layout = core.ControlRegister(kRegPacketLayout);
    // A line of 5440 one-byte pixels is 5 packets of 1024 plus 320 bytes, which is 20 units of 16:
    // layout 0x1405, and perLine rounds up to 6.
    const uint32_t lineBytes = (layout & 0xFFu) * kPacketBytes + (layout >> 8) * 16u;
    const uint32_t perLine = (lineBytes + kPacketBytes - 1) / kPacketBytes;
    if (width == 0 || height == 0 || lineBytes != width * bytesPerPixel ||
        core.ControlRegister(kRegPackets) != ((height * perLine) & 0xFFFF))
        return {};
    const ReadoutMode& m = kModes[index];
    // Signed 64-bit arithmetic lets an origin before the offset go negative and be refused below.
    // At full resolution a register value of 23 gives column 0 and 22 gives -4.
    const int64_t x = int64_t{core.ControlRegister(kRegX)} * 4 - m.xOffset;
    const int64_t y = int64_t{core.ControlRegister(kRegY)} - m.yOffset;
    if (x < 0 || y < 0 || x + width > m.width || y + height > m.height) return {};
    SonyFrame f;
    f.width = width;
    f.height = height;
    f.bytesPerPixel = bytesPerPixel;
    f.step = m.step;
    // The window origin counts output pixels, and the step converts it to full-resolution ones:
    // column 100 in bin 2 becomes 200.
    f.x0 = static_cast<uint32_t>(x) * m.step;
    f.y0 = static_cast<uint32_t>(y) * m.step;
    return f;
}

uint32_t Model23Profile::FrameLength(const CameraCore& core) const {
    const uint32_t pixelBytes = FrameOf(core).PixelBytes();
    // An invalid frame stays at length 0 instead of becoming a bare trailer.
    return pixelBytes ? pixelBytes + kTrailerBytes : 0;
}

bool Model23Profile::Streams(const CameraCore& core) const {
    if (SensorStandby()) return false;
    return core.ControlRegister(kRegStream) != 0 || TriggerMode(core);
}

void Model23Profile::WriteTrailer(const CameraCore& core, const SonyFrame& frame,
                                  const FrameBytes& bytes, uint8_t* trailer) const {
    // The sums take bytes 0 to 47, the sequence number 48 to 51 and the timestamp 56 to 63.
    // Clearing first leaves the gaps at 0.
    std::fill(trailer, trailer + kTrailerBytes, 0);
    WriteIspSums(core, bytes, SonyIspFrame(frame, kSceneRGGB), trailer);
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - epoch_)
            .count();
    PutLittleEndian(trailer + kTrailerBytes - 12, static_cast<uint64_t>(us * kTimestampTicksPerUs),
                    8);
    // The first frame carries 1, and a restarted stream carries on counting because nothing here
    // resets sequence_.
    PutLittleEndian(trailer + kTrailerBytes - 20, ++sequence_, 4);
}

SceneGeometry Model23Profile::SceneGeometryOf(const CameraCore& core) const {
    return SonySceneGeometry(FrameOf(core), kSceneRGGB);
}

double Model23Profile::SceneExposure(const CameraCore& core) const {
    const uint32_t vmax =
        (uint32_t{core.ControlRegister(kRegVmaxHigh)} << 16) | core.ControlRegister(kRegVmaxLow);
    const uint32_t shs = sensor_.Shs();
    // Besides meaning no exposure, this test keeps the unsigned subtraction below from wrapping.
    if (vmax <= shs) return 0;
    const double us = double(vmax - shs) * core.ControlRegister(kRegLineLength) / kClockMHz;
    return us * sensor_.Gain();
}

FrameStreamSpec Model23Profile::StreamSpec(const CameraCore& core) const {
    if (!Streams(core)) return {};
    const uint16_t frames = core.ControlRegister(kRegStream);
    SonyStreamLook look;
    look.scene = scene_;
    look.pattern = patternKind_;
    look.colorOrder = kSceneRGGB;
    // The exposure is worked out from the registers at the time of the call, while the frame
    // geometry is fixed when the spec is built. The callbacks hold this profile, and the trailer's
    // also the core, by address, so both must outlive the stream.
    look.exposure = [this](const CameraCore& c) { return SceneExposure(c); };
    look.fullScaleUs = kFullScaleUs;
    const SonyFrame frame = FrameOf(core);
    // Triggered frames wait for their pulses.
    return SonyFrameStream(
        frame,
        TriggerMode(core)  ? 0
        : frames == 0xFFFF ? -1
                           : frames,
        kTrailerBytes,
        [this, &core, frame](uint32_t, const FrameBytes& bytes, uint8_t* t) {
            WriteTrailer(core, frame, bytes, t);
        },
        look);
}

}  // namespace vandrel::usbsim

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
constexpr uint16_t kRegCoolerPower = 0x4200;
constexpr uint16_t kConverters[] = {0x4000, 0x4600, 0x7200};
constexpr uint16_t kAsleep = 0x8000;
constexpr int kWakeWrites = 2;
constexpr uint16_t kRegTriggerMode = 0xEC00;
constexpr uint16_t kRegTriggerFrames = 0xEC03;
constexpr uint16_t kRegPulse = 0xEC0A;
constexpr uint16_t kRegInputLevels = 0xEA4B;
constexpr uint16_t kRegUartIn = 0xEA60;

constexpr uint16_t kSensorWindow[] = {0x1000, 0x1003, 0x1005, 0x1006};

constexpr uint32_t kPacketBytes = 1024;
constexpr uint32_t kArrayWidth = 5440, kArrayHeight = 3648;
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

template <size_t N>
bool OneOf(const uint16_t (&list)[N], uint16_t reg) {
    return std::find(std::begin(list), std::end(list), reg) != std::end(list);
}

void PutLittleEndian(uint8_t* out, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

Model23Profile::Model23Profile() : epoch_(std::chrono::steady_clock::now()) {}

void Model23Profile::Configure(CameraCore& core) {
    core.Config().ispVersion = ispVersion_;
}

uint8_t Model23Profile::SensorRegister(uint8_t page, uint8_t reg) const {
    const auto it = sensor_.find(static_cast<uint16_t>((page << 8) | reg));
    if (it != sensor_.end()) return it->second;
    return page == 0 && reg == 0x00 ? 0x03 : 0x00;  // powered up in standby
}

bool Model23Profile::SensorStandby() const {
    return (SensorRegister(0, 0x00) & 0x01) != 0;
}

bool Model23Profile::TriggerMode(const CameraCore& core) const {
    return core.ControlRegister(kRegTriggerMode) == 1;
}

void Model23Profile::OnPulseRegister(CameraCore& core, uint16_t value) {
    const bool edge = lastPulse_ == 0 && value == 1;
    lastPulse_ = value;
    if (!edge) return;
    ++pulses_;
    if (!TriggerMode(core)) return;
    if (const auto stream = CurrentStream())
        stream->Release(std::max<uint16_t>(core.ControlRegister(kRegTriggerFrames), 1));
}

void Model23Profile::OnRegisterWrite(CameraCore& core, const RegisterWrite& write) {
    if (write.space != RegisterSpace::kControl) return;
    const uint16_t reg = write.reg;
    if (OneOf(kSensorWindow, reg)) {
        const auto page = static_cast<uint8_t>(reg & 0xFF);
        sensor_[static_cast<uint16_t>((page << 8) | (write.value >> 8))] =
            static_cast<uint8_t>(write.value & 0xFF);
        RefreshStream(core);
        return;
    }
    if (reg == kRegCoolerPower) converterWakes_.clear();
    if (OneOf(kConverters, reg) && write.value == 0) ++converterWakes_[reg];
    if (reg == kRegPulse) {
        OnPulseRegister(core, write.value);
        return;
    }
    if (reg == kRegStream || reg == kRegTriggerMode) {
        RestartStream(core);
        return;
    }
    RefreshStream(core);
}

bool Model23Profile::ConverterAwake(const CameraCore& core, uint16_t reg) const {
    if (core.ControlRegister(kRegCoolerPower) != 0) return true;
    const auto it = converterWakes_.find(reg);
    return it != converterWakes_.end() && it->second >= kWakeWrites;
}

bool Model23Profile::ReadRegister(const CameraCore& core, RegisterSpace space, uint16_t reg,
                                  uint16_t& value) const {
    if (space != RegisterSpace::kControl) return false;
    if (reg == kRegIdentity) {
        const bool ready = identityReads_ >= readyAfterReads_;
        ++identityReads_;
        value = ready ? identity_ : 0;
        return true;
    }
    if (reg == kRegVersion || reg == kRegVersionAlt) {
        value = fpgaVersion_;
        return true;
    }
    if (OneOf(kConverters, reg)) {
        const uint16_t reading =
            reg == kRegTemperature ? static_cast<uint16_t>(temperature_) : coolerVoltage_;
        value = ConverterAwake(core, reg) ? reading : kAsleep;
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

Model23Profile::Frame Model23Profile::FrameOf(const CameraCore& core) const {
    const uint16_t index = core.ControlRegister(kRegReadoutMode);
    if (index >= std::size(kModes) || SensorMode() != index) return {};
    const uint32_t bytesPerPixel = core.ControlRegister(kRegDeepPixels) == 1 ? 2 : 1;
    const uint32_t width = core.ControlRegister(kRegWidth) * 4u;
    const uint32_t height = core.ControlRegister(kRegHeight);
    const uint16_t layout = core.ControlRegister(kRegPacketLayout);
    const uint32_t lineBytes = (layout & 0xFFu) * kPacketBytes + (layout >> 8) * 16u;
    const uint32_t perLine = (lineBytes + kPacketBytes - 1) / kPacketBytes;
    if (width == 0 || height == 0 || lineBytes != width * bytesPerPixel ||
        core.ControlRegister(kRegPackets) != ((height * perLine) & 0xFFFF))
        return {};
    const ReadoutMode& m = kModes[index];
    const int64_t x = int64_t{core.ControlRegister(kRegX)} * 4 - m.xOffset;
    const int64_t y = int64_t{core.ControlRegister(kRegY)} - m.yOffset;
    if (x < 0 || y < 0 || x + width > m.width || y + height > m.height) return {};
    Frame f;
    f.width = width;
    f.height = height;
    f.bytesPerPixel = bytesPerPixel;
    f.step = m.step;
    f.x0 = static_cast<uint32_t>(x) * m.step;
    f.y0 = static_cast<uint32_t>(y) * m.step;
    return f;
}

uint32_t Model23Profile::FrameLength(const CameraCore& core) const {
    const Frame f = FrameOf(core);
    const uint32_t pixelBytes = f.width * f.height * f.bytesPerPixel;
    return pixelBytes ? pixelBytes + kTrailerBytes : 0;
}

bool Model23Profile::Streams(const CameraCore& core) const {
    if (SensorStandby()) return false;
    return core.ControlRegister(kRegStream) != 0 || TriggerMode(core);
}

void Model23Profile::WriteTrailer(uint8_t* trailer) const {
    std::fill(trailer, trailer + kTrailerBytes, 0);
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - epoch_)
            .count();
    PutLittleEndian(trailer + kTrailerBytes - 12, static_cast<uint64_t>(us * kTimestampTicksPerUs),
                    8);
    PutLittleEndian(trailer + kTrailerBytes - 20, ++sequence_, 4);
}

SceneGeometry Model23Profile::SceneGeometryOf(const CameraCore& core) const {
    const Frame f = FrameOf(core);
    SceneGeometry g;
    g.width = f.width;
    g.height = f.height;
    g.sensorWidth = kArrayWidth;
    g.sensorHeight = kArrayHeight;
    g.x0 = f.x0;
    g.y0 = f.y0;
    g.stepX = g.stepY = f.step;
    g.colorOrder = kSceneRGGB;
    g.bytesPerSample = f.bytesPerPixel == 2 ? 2 : 1;
    g.bits = f.bytesPerPixel == 2 ? 12 : 8;
    return g;
}

double Model23Profile::SceneExposure(const CameraCore& core) const {
    const uint32_t vmax =
        (uint32_t{core.ControlRegister(kRegVmaxHigh)} << 16) | core.ControlRegister(kRegVmaxLow);
    const uint32_t shs = SensorRegister(0, 0x0B) | (SensorRegister(0, 0x0C) << 8);
    if (vmax <= shs) return 0;
    const double us = double(vmax - shs) * core.ControlRegister(kRegLineLength) / kClockMHz;
    const uint32_t code = SensorRegister(0, 0x09) | ((SensorRegister(0, 0x0A) & 0x07) << 8);
    return us * 2048.0 / (2048.0 - code);
}

FrameStreamSpec Model23Profile::StreamSpec(const CameraCore& core) const {
    FrameStreamSpec spec;
    if (!Streams(core)) return spec;
    spec.frameLength = FrameLength(core);
    if (spec.frameLength == 0) return spec;
    const uint16_t frames = core.ControlRegister(kRegStream);
    // Triggered frames wait for their pulses.
    spec.frames = TriggerMode(core) ? 0 : frames == 0xFFFF ? -1 : frames;
    spec.trailerBytes = kTrailerBytes;
    spec.trailer = [this](uint32_t, uint8_t* trailer) { WriteTrailer(trailer); };
    if (scene_) {
        spec.sceneGeometry = SceneGeometryOf(core);
        spec.sceneLight.exposure = [this](const CameraCore& c) { return SceneExposure(c); };
        spec.sceneLight.fullScaleExposure = kFullScaleUs;
    } else if (patternKind_ == PatternKind::kRamp) {
        spec.pattern = {PatternKind::kRamp, Width(core), static_cast<uint8_t>(BytesPerPixel(core))};
    }
    return spec;
}

}  // namespace vandrel::usbsim

/*
 * Keeps what the host writes to the sensor and its converters, and turns a described frame into
 * the specification of a stream. Register writes arrive through the two OnWrite methods, whose
 * stored state the const getters read later. SonyFrameStream and SonyIspFrame both build on
 * SonySceneGeometry, so the scene and the image processor agree on frame size, sample size and bit
 * depth.
 */
#include "sim/usb/profiles/sony_sensor.h"

#include <algorithm>
#include <iterator>

#include "sim/usb/camera_core.h"

namespace vandrel::usbsim {
namespace {

constexpr uint16_t kWindowRegisters[] = {0x1000, 0x1003, 0x1005, 0x1006};
constexpr int kWakeWrites = 2;
constexpr uint32_t kArrayWidth = 5440, kArrayHeight = 3648;

}  // namespace

bool SonySensorRegisters::OnWrite(uint16_t reg, uint16_t value) {
    if (std::find(std::begin(kWindowRegisters), std::end(kWindowRegisters), reg) ==
        std::end(kWindowRegisters))
        return false;
    // A write of 0x0B12 to 0x1003 gives page 0x03 and key 0x030B, which then holds 0x12.
    const auto page = static_cast<uint8_t>(reg & 0xFF);
    registers_[static_cast<uint16_t>((page << 8) | (value >> 8))] =
        static_cast<uint8_t>(value & 0xFF);
    return true;
}

uint8_t SonySensorRegisters::Get(uint8_t page, uint8_t reg) const {
    const auto it = registers_.find(static_cast<uint16_t>((page << 8) | reg));
    if (it != registers_.end()) return it->second;
    return page == 0 && reg == 0x00 ? 0x03 : 0x00;  // powered up in standby
}

double SonySensorRegisters::Gain() const {
    const uint32_t code = Get(0, 0x09) | ((Get(0, 0x0A) & 0x07) << 8);
    // The code has 11 bits, so it ends at 2047 and the divisor never falls below 1; code 1024
    // gives a gain of 2.
    return 2048.0 / (2048.0 - code);
}

void SonyConverters::OnWrite(uint16_t reg, uint16_t value) {
    // Any write to the power register, even of the value it already has, makes the converters need
    // their zero writes anew.
    if (reg == power_) wakes_.clear();
    if (Has(reg) && value == 0) ++wakes_[reg];
}

bool SonyConverters::Has(uint16_t reg) const {
    return std::find(registers_.begin(), registers_.end(), reg) != registers_.end();
}

bool SonyConverters::Awake(const CameraCore& core, uint16_t reg) const {
    if (core.ControlRegister(power_) != 0) return true;
    const auto it = wakes_.find(reg);
    return it != wakes_.end() && it->second >= kWakeWrites;
}

SceneGeometry SonySceneGeometry(const SonyFrame& f, uint8_t colorOrder) {
    SceneGeometry g;
    g.width = f.width;
    g.height = f.height;
    g.sensorWidth = kArrayWidth;
    g.sensorHeight = kArrayHeight;
    g.x0 = f.x0;
    g.y0 = f.y0;
    g.stepX = g.stepY = f.step;
    g.colorOrder = colorOrder;
    g.bytesPerSample = f.bytesPerPixel == 2 ? 2 : 1;
    g.bits = f.bytesPerPixel == 2 ? 12 : 8;
    return g;
}

IspFrame SonyIspFrame(const SonyFrame& f, uint8_t colorOrder) {
    const SceneGeometry g = SonySceneGeometry(f, colorOrder);
    IspFrame frame;
    frame.width = g.width;
    frame.height = g.height;
    frame.bytesPerSample = g.bytesPerSample;
    frame.bits = g.bits;
    frame.colorOrder = colorOrder;
    return frame;
}

FrameStreamSpec SonyFrameStream(const SonyFrame& frame, int64_t frames, uint32_t trailerBytes,
                                std::function<void(uint32_t, const FrameBytes&, uint8_t*)> trailer,
                                const SonyStreamLook& look) {
    FrameStreamSpec spec;
    const uint32_t pixelBytes = frame.PixelBytes();
    // Without pixels the specification stays at its defaults, so no trailer is set either.
    if (pixelBytes == 0) return spec;
    spec.frameLength = pixelBytes + trailerBytes;
    spec.frames = frames;
    spec.trailerBytes = trailerBytes;
    spec.trailer = std::move(trailer);
    if (look.scene) {
        spec.sceneGeometry = SonySceneGeometry(frame, look.colorOrder);
        spec.sceneLight.exposure = look.exposure;
        spec.sceneLight.fullScaleExposure = look.fullScaleUs;
    } else if (look.pattern == PatternKind::kRamp) {
        spec.pattern = {PatternKind::kRamp, frame.width, static_cast<uint8_t>(frame.bytesPerPixel)};
    }
    return spec;
}

void PutLittleEndian(uint8_t* out, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace vandrel::usbsim

#include "models/sony/sony_timing.h"

#include <limits>

namespace vandrel::sony {
namespace {

constexpr uint32_t kTicksPerUs = 48;  // the line period counts 1/48 µs
constexpr uint32_t kLongestFrameLines = 0xFFFFFFFFu;
constexpr int32_t kGainScale = 204800;  // 2048 x 100 %

}  // namespace

ExposureWindow ExposureWindowOf(uint32_t lines, const FrameTiming& timing) {
    if (timing.hasFixed && lines <= timing.fixedUpTo) return timing.fixed;
    const uint32_t V = timing.frameLines;
    const uint32_t threshold = V > kLongExposureShs ? V - kLongExposureShs : 0;
    if (lines < threshold) return {V - lines, V};
    if (lines > kLongestFrameLines - kLongExposureShs)
        return {kLongExposureShs, kLongestFrameLines};
    return {kLongExposureShs, lines + kLongExposureShs};
}

uint32_t Model21Lines(uint32_t us, uint32_t offset, uint32_t linePeriod) {
    const uint32_t ticks = kTicksPerUs * us;
    // Below the readout offset (or without a line period) the count would
    // wrap to a frame of hours; such an exposure is the shortest one.
    if (linePeriod == 0 || ticks < offset) return 0;
    return (ticks - offset) / linePeriod;
}

uint32_t Model22Lines(uint32_t us, uint32_t linePeriod) {
    if (linePeriod == 0) return kModel22MinLines;
    const uint64_t lines = (uint64_t{kTicksPerUs} * us + linePeriod / 2) / linePeriod;
    if (lines > std::numeric_limits<uint32_t>::max() || lines < kModel22MinLines)
        return kModel22MinLines;
    return static_cast<uint32_t>(lines);
}

GainCode GainCodeOf(uint16_t percent) {
    // The rows allow 100 % and more; a zero from elsewhere is unity, not a division by zero.
    const int32_t g = percent ? percent : 100;
    const int32_t code = -(kGainScale / g);
    return {static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>((code >> 8) & 0x07)};
}

void AppendExposureWindow(SonyList& list, const ExposureWindow& window, uint16_t vmaxHighReg,
                          uint16_t vmaxLowReg) {
    list.Sensor(kSensorShsLow, static_cast<uint8_t>(window.shs & 0xFF))
        .Sensor(kSensorShsHigh, static_cast<uint8_t>((window.shs >> 8) & 0xFF))
        .Write(vmaxHighReg, static_cast<uint16_t>(window.vmax >> 16))
        .Write(vmaxLowReg, static_cast<uint16_t>(window.vmax & 0xFFFF));
}

}  // namespace vandrel::sony

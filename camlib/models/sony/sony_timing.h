#pragma once
// Exposure timing of the Sony-sensor cameras: the exposure in lines becomes
// a shutter start line (SHS) inside a frame of VMAX lines. Short exposures
// keep the frame length and move the shutter; long ones stretch the frame.
// Also the analogue gain code.
#include <cstdint>

#include "models/sony/sony_list.h"

namespace vandrel::sony {

// SHS and VMAX as written to the sensor and the FPGA.
struct ExposureWindow {
    uint32_t shs;
    uint32_t vmax;

    bool operator==(const ExposureWindow& o) const { return shs == o.shs && vmax == o.vmax; }
};

// Frame timing of one model at one resolution.
struct FrameTiming {
    uint32_t frameLines;  // V: the frame length of short exposures
    // Exposures of at most `fixedUpTo` lines (when `hasFixed`) use a fixed pair.
    bool hasFixed = false;
    uint32_t fixedUpTo = 0;
    ExposureWindow fixed{0, 0};
};

// The shutter start line of a stretched frame, and the margin between the
// exposure and the frame length.
constexpr uint32_t kLongExposureShs = 15;

ExposureWindow ExposureWindowOf(uint32_t lines, const FrameTiming& timing);

// Exposure time in lines of P/48 µs: Model21 counts down from its readout
// offset (1/48 µs), Model22 rounds to the nearest line (at least 4).
uint32_t Model21Lines(uint32_t us, uint32_t offset, uint32_t linePeriod);
constexpr uint32_t kModel22MinLines = 4;
uint32_t Model22Lines(uint32_t us, uint32_t linePeriod);

// The sensor's gain code: 2048 - 204800 / percent in 11 bits (0 at unity).
struct GainCode {
    uint8_t low;   // sensor register 0x09
    uint8_t high;  // sensor register 0x0A, 3 bits
};
GainCode GainCodeOf(uint16_t percent);

// SHS low and high byte through the sensor window, then VMAX's high and low
// 16 bits to the model's VMAX registers.
void AppendExposureWindow(SonyList& list, const ExposureWindow& window, uint16_t vmaxHighReg,
                          uint16_t vmaxLowReg);

}  // namespace vandrel::sony

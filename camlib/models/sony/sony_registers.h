#pragma once
// The FPGA register map of the Sony-sensor cameras, as far as Model21 and
// Model22 share it, and the sensor register window through which the FPGA
// forwards 8-bit sensor register writes. Model23 moves several of these
// registers (its driver keeps its own map).
#include <cstdint>

namespace vandrel::sony {

// ---- FPGA registers (16-bit register, 16-bit value) ----
constexpr uint16_t kRegDeepPixels = 0x0200;   // pixel data above 8 bits: 1 on, 0 off
constexpr uint16_t kRegStream = 0x0A00;       // 0 stop, kStreamContinuous, n: deliver n frames
constexpr uint16_t kRegReadoutMode = 0x2000;  // the resolution index of the readout
constexpr uint16_t kRegVmaxHigh = 0x4000;     // frame length in lines, high 16 bits
constexpr uint16_t kRegVmaxLow = 0x5000;      // and low 16 bits
constexpr uint16_t kRegLinePeriod = 0x8000;   // line period, 1/48 µs
constexpr uint16_t kRegIdentity = 0xFFFF;     // read only
constexpr uint16_t kRegFpgaVersion = 0xFEFF;  // read only

// The readout window inside the sensor's output.
constexpr uint16_t kRegWindowWidth = 0xA200;
constexpr uint16_t kRegWindowHeight = 0xA400;
constexpr uint16_t kRegWindowX = 0xA600;
constexpr uint16_t kRegWindowY = 0xA800;

constexpr uint16_t kStreamStop = 0;
constexpr uint16_t kStreamContinuous = 0xFFFF;

// ---- Sensor register window ----
// A write to one of these FPGA registers writes one sensor register of the
// page the low byte names; the value carries the sensor register's address
// in its high byte and the data in its low byte.
constexpr uint16_t kSensorPage0 = 0x1000;
constexpr uint16_t kSensorPage3 = 0x1003;
constexpr uint16_t kSensorPage5 = 0x1005;
constexpr uint16_t kSensorPage6 = 0x1006;

constexpr uint16_t SensorValue(uint8_t reg, uint8_t data) {
    return static_cast<uint16_t>((reg << 8) | data);
}

// Sensor registers of page 0 used by name.
constexpr uint8_t kSensorStandby = 0x00;  // kStandbyEnter; kStandbyRelease then kStandbyRun
constexpr uint8_t kSensorMasterStart = 0x01;
constexpr uint8_t kSensorSetUpDone = 0x02;
constexpr uint8_t kSensorLongExposure = 0x08;
constexpr uint8_t kSensorGainLow = 0x09;   // analogue gain code, low 8 bits
constexpr uint8_t kSensorGainHigh = 0x0A;  // and high 3 bits
constexpr uint8_t kSensorShsLow = 0x0B;    // shutter start line, low byte
constexpr uint8_t kSensorShsHigh = 0x0C;   // and high byte

constexpr uint8_t kStandbyEnter = 0x03;
constexpr uint8_t kStandbyRelease = 0x02;
constexpr uint8_t kStandbyRun = 0x00;
constexpr uint8_t kMasterStartValue = 0x11;

}  // namespace vandrel::sony

#pragma once
// The Sony-sensor models' sequences written out as the camera should see
// them: the sensor initialisation, readout modes, standby, the stream
// register's sequences, windows, speed and exposure.
#include "sony_fixture.h"

namespace vandrel::test {

inline SonySteps SensorInit() {
    return {S(0x58, 0x37, 0), S(0x5A, 0x2B, 0), S(0x12, 0x11, 3), S(0x55, 0x00, 3),
            S(0x81, 0x00, 3), S(0x2E, 0x02, 5), S(0x30, 0x0B, 5), S(0x31, 0x0B, 5),
            S(0x32, 0x0B, 5), S(0x33, 0x0B, 5), S(0x34, 0x0B, 5), S(0x35, 0x0B, 5),
            S(0x3F, 0x1D, 5), S(0x41, 0x1D, 5), S(0x45, 0x00, 5), S(0x49, 0x02, 5),
            S(0x4B, 0x00, 5), S(0x55, 0x02, 5), S(0x63, 0x05, 5), S(0xA4, 0x00, 5),
            S(0xA5, 0x07, 5), S(0xAA, 0x00, 5), S(0xD1, 0x16, 5), S(0xD2, 0x15, 5),
            S(0xD3, 0x14, 5), S(0x5C, 0x01, 6), S(0x5E, 0x01, 6)};
}

inline SonySteps LeaveStandby() {
    return {S(0x00, 0x02), S(0x00, 0x00), S(0x01, 0x11)};
}

// Sensor registers 0x03 to 0x07.
inline SonySteps ReadoutMode(uint8_t r3, uint8_t r4, uint8_t r5, uint8_t r6, uint8_t r7) {
    return {S(0x03, r3), S(0x04, r4), S(0x05, r5), S(0x06, r6), S(0x07, r7)};
}

// The line period, then the exposure window it gives.
inline SonySteps SpeedAndExposure(uint16_t period, uint32_t shs, uint32_t vmax) {
    return {W(0x8000, period), S(0x0B, shs & 0xFF), S(0x0C, (shs >> 8) & 0xFF),
            W(0x4000, static_cast<uint16_t>(vmax >> 16)),
            W(0x5000, static_cast<uint16_t>(vmax & 0xFFFF))};
}

// ---- Model22 ----

inline SonySteps FlushPulse() {
    return {W(0xE800, 0), W(0xE800, 1)};
}

// The stream register's stop and restart tail (n), and the leading list of
// the stop and continuous sequences.
inline SonySteps RestartTail(uint16_t n) {
    return Join({{W(0x0A00, 0), F()}, FlushPulse(), {W(0x0A00, n)}});
}
inline SonySteps StreamStopList() {
    return {W(0xB600, 0), S(0x08, 0x00), S(0x00, 0x00), W(0x0A00, 0)};
}
// TriggerInternal (0) and (0xFFFF) with a short exposure.
inline SonySteps Model22Stop() {
    return Join({StreamStopList(), {F()}, FlushPulse(), RestartTail(0)});
}
inline SonySteps Model22Stream() {
    return Join({StreamStopList(), FlushPulse(), {W(0x0A00, 0xFFFF)}, RestartTail(0xFFFF)});
}

// The window registers of resolution `res`.
inline SonySteps Model22WindowRegisters(int res, uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
    if (res == 0) {
        const uint16_t crop = static_cast<uint16_t>((3648 - h) / 2);
        return {S(0x6F, y & 0xFF),     S(0x70, (y >> 8) & 0x0F),
                S(0x71, crop & 0xFF),  S(0x72, (crop >> 8) & 0x07),
                W(0xA200, w / 4),      W(0xA400, h),
                W(0xA600, x / 4 + 30), W(0xA800, 41)};
    }
    static constexpr uint16_t kX[4] = {0, 20, 17, 11}, kY[4] = {0, 17, 15, 15};
    return {W(0xA200, w / 4), W(0xA400, h), W(0xA600, static_cast<uint16_t>(x / 4 + kX[res])),
            W(0xA800, static_cast<uint16_t>(y + kY[res]))};
}

struct PacketLayout {
    uint16_t layout;
    uint32_t packets;
};

// The whole window write of a camera streaming in video mode.
inline SonySteps Model22Window(int res, uint16_t w, uint16_t h, uint16_t x, uint16_t y,
                               const SonySteps& speed, PacketLayout packets) {
    return Join({Model22Stop(),
                 {F()},
                 Model22WindowRegisters(res, w, h, x, y),
                 speed,
                 {W(0xE800, 0), W(0x5A00, packets.layout), W(0x5C00, packets.packets & 0xFFFF),
                  W(0x5E00, static_cast<uint16_t>(packets.packets >> 16)), W(0xE800, 1)},
                 Model22Stream()});
}

// The readout mode of resolution `res` with its binning and depth writes.
inline SonySteps Model22Mode(int res, bool deep) {
    const uint16_t d = deep ? 1 : 0;
    switch (res) {
        case 0:
            return Join({ReadoutMode(0x00, 0x00, deep ? 0x03 : 0x01, deep ? 0x30 : 0x20, 0x50),
                         {W(0x2000, 0), W(0x0200, d)}});
        case 1:
            return Join({ReadoutMode(0x00, 0x54, 0x41, 0x00, 0x00), {W(0x2000, 1), W(0x0200, d)}});
        case 2:
            return Join({ReadoutMode(0x22, 0x19, 0x11, 0x50, 0x00), {W(0x2000, 2), W(0x0200, d)}});
        default:
            return Join({ReadoutMode(0x33, 0x2E, 0x18, 0x10, 0x00), {W(0x2000, 3), W(0x0200, d)}});
    }
}

// ---- Model21 ----

inline SonySteps Model21StreamOn() {
    return {W(0x0A00, 0), W(0x0A00, 0xFFFF)};
}
inline SonySteps Model21StreamOff() {
    return {W(0x0A00, 0), W(0x0A00, 0)};
}

// Readout, window (old or new FPGA) and binning of resolution `res`.
inline SonySteps Model21Mode(int res, bool newFpga) {
    switch (res) {
        case 0:
            return Join({ReadoutMode(0x00, 0x00, 0x03, 0x10, 0x00),
                         newFpga ? SonySteps{W(0xA200, 1360), W(0xA600, 37)}
                                 : SonySteps{W(0xA200, 544), W(0xA600, 15)},
                         {W(0xA400, 3648), W(0xA800, 41), W(0x2000, 0)}});
        case 1:
            return Join({ReadoutMode(0x22, 0x19, 0x11, 0x50, 0x00),
                         newFpga ? SonySteps{W(0xA200, 684), W(0xA600, 16), W(0xA800, 15)}
                                 : SonySteps{W(0xA200, 456), W(0xA600, 11), W(0xA800, 16)},
                         {W(0xA400, 1824), W(0x2000, 1)}});
        default:
            return Join(
                {ReadoutMode(0x33, 0x2E, 0x18, 0x10, 0x00),
                 {W(0xA200, 456), W(0xA400, 1216), W(0xA600, 11), W(0xA800, 15), W(0x2000, 2)}});
    }
}

inline SonySteps Model21Clear() {
    SonySteps out;
    for (uint8_t reg : {0x08, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x1A}) out.push_back(S(reg, 0x00));
    out.push_back(S(0x45, 0x01));
    for (uint8_t reg : {0x6F, 0x70, 0x71, 0x72}) out.push_back(S(reg, 0x00));
    return out;
}

// The camera's image processor at start: on, gamma, colour filter order 8, debayer 2.
inline SonySteps Model21Isp() {
    return {W(0xF200, 1), W(0xFA00, 1), W(0xF400, 8), W(0xF600, 2)};
}

}  // namespace vandrel::test

/*
 * Supplies the fixed sensor writes of a start and appends readout and standby sequences to a
 * caller's list. Nothing is sent from here: the caller combines the pieces and writes the list, so
 * their order is the caller's to keep. Sensor writes become a page register followed by a packed
 * address and data word.
 */
#include "models/sony/sony_tables.h"

#include <iterator>

namespace vandrel::sony {
namespace {

constexpr uint16_t P0 = kSensorPage0, P3 = kSensorPage3, P5 = kSensorPage5, P6 = kSensorPage6;
// Address in the high byte, data in the low one: V(0x58, 0x37) is 0x5837.
constexpr uint16_t V(uint8_t reg, uint8_t data) {
    return SensorValue(reg, data);
}

// Sensor registers 0x03 to 0x07 by readout mode.
struct ReadoutRegisters {
    // values[i] goes to sensor register 0x03 + i.
    uint8_t values[5];
};
constexpr uint8_t kFirstReadoutRegister = 0x03;
// clang-format off
constexpr ReadoutRegisters kReadout[] = {
    {{0x00, 0x00, 0x03, 0x10, 0x00}},  // kFull
    {{0x00, 0x00, 0x01, 0x20, 0x50}},  // kFullModel22 (8 bits)
    {{0x00, 0x54, 0x41, 0x00, 0x00}},  // kCropModel22
    {{0x22, 0x19, 0x11, 0x50, 0x00}},  // kBin2
    {{0x33, 0x2E, 0x18, 0x10, 0x00}},  // kBin3
};
// Model22's full mode with pixel data above 8 bits differs in 0x05 and 0x06.
constexpr uint8_t kFullModel22Deep05 = 0x03;
constexpr uint8_t kFullModel22Deep06 = 0x30;
// clang-format on

}  // namespace

// clang-format off
const uint16_t kSensorInitList[54] = {
    P0, V(0x58, 0x37), P0, V(0x5A, 0x2B),
    P3, V(0x12, 0x11), P3, V(0x55, 0x00), P3, V(0x81, 0x00),
    P5, V(0x2E, 0x02),
    P5, V(0x30, 0x0B), P5, V(0x31, 0x0B), P5, V(0x32, 0x0B),
    P5, V(0x33, 0x0B), P5, V(0x34, 0x0B), P5, V(0x35, 0x0B),
    P5, V(0x3F, 0x1D), P5, V(0x41, 0x1D), P5, V(0x45, 0x00), P5, V(0x49, 0x02),
    P5, V(0x4B, 0x00), P5, V(0x55, 0x02), P5, V(0x63, 0x05), P5, V(0xA4, 0x00),
    P5, V(0xA5, 0x07), P5, V(0xAA, 0x00), P5, V(0xD1, 0x16), P5, V(0xD2, 0x15),
    P5, V(0xD3, 0x14),
    P6, V(0x5C, 0x01), P6, V(0x5E, 0x01),
};
// clang-format on

void AppendReadoutMode(SonyList& list, Readout mode, bool deep) {
    const auto index = static_cast<size_t>(mode);
    // Rows are found by enum value, so kReadout must keep the order of Readout; a mode beyond the
    // table appends nothing.
    if (index >= std::size(kReadout)) return;
    // A copy, so the deep values apply to this call alone: Model22's full mode then sends 00 00 03
    // 30 50.
    ReadoutRegisters r = kReadout[index];
    if (mode == Readout::kFullModel22 && deep) {
        r.values[2] = kFullModel22Deep05;
        r.values[3] = kFullModel22Deep06;
    }
    for (uint8_t i = 0; i < std::size(r.values); ++i)
        list.Sensor(static_cast<uint8_t>(kFirstReadoutRegister + i), r.values[i]);
}

void AppendEnterStandby(SonyList& list) {
    list.Sensor(kSensorStandby, kStandbyEnter);
}

void AppendLeaveStandby(SonyList& list, uint16_t releasePauseMs, uint16_t runPauseMs) {
    // The pauses travel inside the list as entries of their own, so the waits fall between the
    // writes when it is sent.
    list.Sensor(kSensorStandby, kStandbyRelease)
        .Pause(releasePauseMs)
        .Sensor(kSensorStandby, kStandbyRun)
        .Pause(runPauseMs)
        .Sensor(kSensorMasterStart, kMasterStartValue);
}

}  // namespace vandrel::sony

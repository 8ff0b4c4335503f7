#pragma once
// Register tables of the two sensor kinds behind the bridge chip. Lists are
// (register, value) u16 pairs in the order they are written; none holds a
// pause. The first kind (16-bit addresses, 8-bit values: Model03, Model05,
// Model13, Model14, Model24) and the second kind (16-bit values: Model07,
// Model16) share one bridge set-up, which differs by a few pairs.
#include <cstddef>
#include <cstdint>

namespace vandrel::bridge {

constexpr size_t kBridgeTablePairs = 70;
constexpr size_t kByteSensorTablePairs = 204;
constexpr size_t kWordSensorTablePairs = 292;

// Bridge set-up of the first kind. The bridge clock pair (0x275A) carries the
// value of USB 2 links; see kBridgeClockUsb3.
extern const uint16_t kBridgeTable[kBridgeTablePairs * 2];

// Bridge registers whose values differ between the kinds and links.
constexpr uint16_t kBridgeClockReg = 0x275A;
constexpr uint16_t kBridgeClockUsb3 = 0x03;
constexpr uint16_t kBridgeOutputReg = 0x27D0;
constexpr uint16_t kBridgeSyncReg = 0x27F5;
// The second kind's bridge: a sensor with word registers and another clock.
constexpr uint16_t kBridgeOutputWordSensor = 0x23;
constexpr uint16_t kBridgeSyncWordSensor = 0x20;
constexpr uint16_t kBridgeClockWordSensor = 0x03;

// First kind.
extern const uint16_t kClockTableByteSensor[17 * 2];
extern const uint16_t kSensorTableByteSensor[kByteSensorTablePairs * 2];
extern const uint16_t kModeTableByteSensor[24 * 2];
// Readout of resolution index 0, 1, 2: binning, its factor and the row skip.
struct ByteSensorReadout {
    uint16_t binning, factor, rowSkip;
};
extern const ByteSensorReadout kReadoutByteSensor[3];

// Second kind.
extern const uint16_t kClockTableWordSensor[6 * 2];
extern const uint16_t kSensorTableWordSensor[kWordSensorTablePairs * 2];

}  // namespace vandrel::bridge

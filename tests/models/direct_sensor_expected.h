#pragma once
// What the directly attached family B models and Model25, Model26 must
// write at start, built from the sensors' lists and the window, speed and
// exposure values a case spells out. The one long vendor list (Model20's
// sensor set-up) is taken from the driver's table, whose telling pairs are
// tested on their own.
#include "direct_sensor_fixture.h"

namespace vandrel::test {

constexpr uint16_t kPause = 0xFFFF;

inline uint16_t HighByte(uint32_t v) {
    return static_cast<uint16_t>((v >> 8) & 0xFF);
}
inline uint16_t LowByte(uint32_t v) {
    return static_cast<uint16_t>(v & 0xFF);
}

// clang-format off
// Group L: reset, clock and readout control words before the window.
inline const uint16_t kGroupLSetUp[] = {
    0x0100, 0, 0x0104, 0x0100, 0x0300, 6, 0x0302, 1, 0x0308, 12, 0x030A, 1, 0x0304, 1,
    0x0306, 24, 0x0104, 0, kPause, 20, 0x31AE, 0x0301, 0x3064, 0x0805, 0x3170, 0x0071,
    0x301A, 0x10DE};
inline const uint16_t kModel15Start[] = {
    0x0D, 1, kPause, 30, 0x0D, 0, kPause, 30, 0x10, 0x51, 0x11, 0x1001, 0x12, 3, kPause, 30,
    0x10, 0x53, kPause, 10, 0x49, 0};
inline const uint16_t kModel17Start[] = {
    0x0A, 0x8000, 0x0D, 1, kPause, 10, 0x0D, 0, kPause, 10, 0x01, 0x15, 0x02, 0x21, 0x20, 0,
    0x1E, 0x8040, 0x4E, 0x30, 0x49, 0};
inline const uint16_t kModel18Start[] = {
    0x0A, 0x8000, 0x0D, 1, kPause, 30, 0x0D, 0, kPause, 30, 0x01, 0x15, 0x02, 0x21, 0x20, 0,
    0x1E, 0x8040, 0x4E, 0x30, 0x49, 0};
inline const uint16_t kModel19Start[] = {
    0xF0, 0, 0x0D, 9, kPause, 50, 0x0D, 0x29, kPause, 50, 0x0D, 8, kPause, 100, 0x30, 0x400,
    0x5F, 0, 0xF0, 1, 0x06, 0x10, 0x3A, 0x600, 0x9B, 0x1602, 0x4C, 1, 0x4D, 1, 0xF0, 0,
    0xC8, 0x9F0B};
inline const uint16_t kModel20Clock[] = {0x3039, 0x45, 0x303A, 0x60, kPause, 10};
inline const uint16_t kModel20Mode[] = {
    0x3D01, 1, 0x3D08, 3, 0x3640, 0, 0x3641, 0, 0x3E03, 3, 0x3221, 0, 0x3900, 0xD5,
    0x3902, 0x45, 0x3907, 0, 0x3908, 0};
inline const uint16_t kModel25Start[] = {
    0x0D, 1, kPause, 300, 0x0D, 0, 0x29, 1, 0x3F, 0, 0x40, 6, 0x4A, 0x60, 0x4E, 12, 0x5F, 0,
    0x01, 12, 0x02, 20, 0x03, 1023, 0x04, 1279, 0x05, 48, 0x06, 40, 0x20, 0x9104};
inline const uint16_t kModel26SetUpFirst[] = {
    0x30E8, 0x8000, 0x0112, 0x0C0C, 0x301A, 0x0010, 0x3064, 0x0805, 0x301E, 0x00A8,
    0x31AE, 0x0301, 0x3176, 0x4000};
inline const uint16_t kModel26SetUpSecond[] = {
    0x0100, 0, 0x31C6, 0x8006, 0x0112, 0x0C0C, 0x31C0, 0, 0x3140, 0x2214, 0x304A, 0x0010,
    kPause, 30};
inline const uint16_t kModel26ClockFirst[] = {
    0x0300, 8, 0x0302, 1, 0x0308, 8, 0x030A, 2, 0x0304, 4, 0x0306, 128};
inline const uint16_t kModel26ClockSecond[] = {
    0x0300, 4, 0x0302, 2, 0x0308, 12, 0x030A, 2, 0x0304, 8, 0x0306, 48};
// clang-format on

// Group L at speed 5 with a 10 ms exposure: the window of the whole
// resolution, its line length and the exposure rows.
struct GroupLWindow {
    uint16_t xs, xe, ys, ye, readMode, mode3016, frameLength;
};

inline SensorSteps GroupLStart(uint16_t w, uint16_t h, const GroupLWindow& v, uint16_t L,
                               uint16_t rows) {
    return Join(
        {IdentityReads(), WriteSteps({0x0103, 0x0100}), WriteSteps(kGroupLSetUp),
         WriteSteps({0x0104, 0x0100, 0x0344, v.xs,       0x0348, v.xe,       0x0346, v.ys,
                     0x034A, v.ye,   0x3040, v.readMode, 0x3016, v.mode3016, 0x0400, 0,
                     0x0404, 16,     0x034C, w,          0x034E, h,          0x300A, v.frameLength,
                     0x300C, L,      0x0104, 0,          0x3012, rows})});
}

// Model15 at speed 6: the whole window, the speed's clock generator and the
// exposure rows.
struct RowColumnWindow {
    uint16_t firstRow, firstColumn, lastRow, lastColumn, mode;
};

inline SensorSteps Model15Start(const RowColumnWindow& v, uint16_t blanking, uint16_t rows) {
    return Join({WriteSteps(kModel15Start),
                 WriteSteps({0x01, v.firstRow, 0x02, v.firstColumn, 0x03, v.lastRow, 0x04,
                             v.lastColumn, 0x22, v.mode, 0x23, v.mode, 0x05, blanking, 0x06, 48}),
                 WriteSteps({0x10, 0x51, 0x11, 0x1001, 0x12, 3, 0x10, 0x53}),
                 WriteSteps({0x08, 0, 0x09, rows})});
}

// Model17 at speed 5: the window of the stored region (none), the speed's
// clock and blanking, the exposure rows.
inline SensorSteps Model17Start(const RowColumnWindow& v, uint16_t clock, uint16_t horizontal,
                                uint16_t vertical, uint16_t rows) {
    return Join({WriteSteps(kModel17Start),
                 WriteSteps({0x01, v.firstRow, 0x02, v.firstColumn, 0x03, v.lastRow, 0x04,
                             v.lastColumn, 0x22, v.mode, 0x23, v.mode}),
                 WriteSteps({0x0A, clock, 0x05, horizontal, 0x06, vertical, 0x09, rows})});
}

// Model18 at speed 5: its one window, the resolution's address mode, the
// speed's blanking and clock, the exposure rows.
inline SensorSteps Model18Start(uint16_t mode, uint16_t horizontal, uint16_t rows) {
    return Join(
        {WriteSteps(kModel18Start),
         WriteSteps({0x01, 0xBC, 0x02, 0x100, 0x03, 0x4AF, 0x04, 0x63F, 0x22, mode, 0x23, mode}),
         WriteSteps({0x05, horizontal, 0x06, 100, 0x0A, 0x8000, 0x09, rows})});
}

// Model19 at speed 2: the window, the resolution's read mode and blanking,
// the speed request (3), the exposure rows, the stream started.
inline SensorSteps Model19Start(uint16_t mode, uint16_t horizontal) {
    return Join(
        {WriteSteps(kModel19Start),
         WriteSteps({0xF0, 0, 0x01, 8, 0x03, 0x400, 0x04, 0x500, 0x20, mode, 0x05, horizontal}),
         Request(0x0A, 3), WriteSteps({0xF0, 0, 0x09, 143}),
         Request(usbproto::kReqLegacyStream, usbproto::kLegacyRun)});
}

// Model20 at speed 2 (line length 3000): 160 rows of a 10 ms exposure.
inline SensorSteps Model20Start(uint16_t w, uint16_t h) {
    return Join({WriteSteps({0x0103, 1}), WriteSteps(kModel20SensorTable),
                 WriteSteps(kModel20Clock), WriteSteps(kModel20Mode),
                 WriteSteps({0x3208, HighByte(w), 0x3209, LowByte(w), 0x320A, HighByte(h), 0x320B,
                             LowByte(h), 0x3210, 0, 0x3211, 3, 0x3212, 0, 0x3213, 3}),
                 WriteSteps({0x320C, 11, 0x320D, 0xB8}),
                 WriteSteps({0x3E01, 10, 0x3E02, 0, 0x320E, 3, 0x320F, 0xE8}),
                 WriteSteps({0x3228, 0})});
}

// Model25 at speed 1: the clock select and short blanking, 155 rows.
inline SensorSteps Model25Start() {
    return Join({WriteSteps(kModel25Start), Request(0x0A, 0), WriteSteps({0x05, 48}),
                 WriteSteps({0x09, 155}),
                 Request(usbproto::kReqLegacyStream, usbproto::kLegacyRun)});
}

// Model26 at speed 5: the whole window of the variant and resolution, the
// speed's line length, the exposure rows, the stream on.
struct Model26Window {
    uint16_t xs, xe, ys, ye, readMode, mode3016, width, height, frameLength;
};

inline SensorSteps Model26Start(bool second, int res, const Model26Window& v, uint16_t L,
                                uint16_t rows) {
    const SensorSteps window = Join(
        {second ? Request(usbsim::DirectSensorProfile::kReqResolution, static_cast<uint16_t>(res))
                : SensorSteps{},
         WriteSteps({0x0100, 0, 0x0104, 0x0100, 0x0344, v.xs, 0x0348, v.xe, 0x0346, v.ys, 0x034A,
                     v.ye, 0x3040, v.readMode}),
         second ? SensorSteps{} : WriteSteps({0x3016, v.mode3016}),
         WriteSteps({0x0400, 0, 0x0404, 16, 0x034C, v.width, 0x034E, v.height, 0x300A,
                     v.frameLength, 0x0104, 0})});
    const SensorSteps speed = second
                                  ? WriteSteps({0x300C, L})
                                  : WriteSteps({0x0100, 0, 0x0306, 128, 0x300C, L, 0x0100, 0x0100});
    return Join({IdentityReads(), WriteSteps({0x0103, 0x0100}),
                 second ? WriteSteps(kModel26SetUpSecond) : WriteSteps(kModel26SetUpFirst),
                 WriteSteps({0x0100, 0, 0x0104, 0x0100}),
                 second ? WriteSteps(kModel26ClockSecond) : WriteSteps(kModel26ClockFirst),
                 WriteSteps({0x0104, 0}), window,
                 WriteSteps({0x301A, static_cast<uint16_t>(second ? 0x001E : 0x10DE)}), speed,
                 WriteSteps({0x3012, rows}), WriteSteps({0x0100, 0, 0x0100, 0x0100})});
}

}  // namespace vandrel::test

/*
 * Gives capabilities fixed bit positions as compile-time masks, to be combined with | and tested
 * with &. MF_NETWORK and MF_ACCESSORY cover several bits, so a nonzero AND with either means at
 * least one of its bits is set, not all. Bits 9, 27 to 30, 34, 51, 52 and 57 to 63 have no name
 * here.
 */
#pragma once
// The model flags: the 64-bit capability word of a model row. The device
// classes test them as well as the camera object, so they live at the lowest
// room that needs them.
#include <cstdint>

namespace vandrel {

// The shifted one is 64 bits wide because shifting a 32-bit int by 32 or more is undefined. `n`
// must stay below 64; in a constant expression a larger one does not compile. ModelFlagBit(12) is
// 0x1000.
constexpr uint64_t ModelFlagBit(unsigned n) {
    return uint64_t{1} << n;
}

constexpr uint64_t MF_SENSOR0 = ModelFlagBit(0);
constexpr uint64_t MF_SENSOR1 = ModelFlagBit(1);
constexpr uint64_t MF_SENSOR2 = ModelFlagBit(2);
constexpr uint64_t MF_HW_ROI = ModelFlagBit(3);
constexpr uint64_t MF_MONO = ModelFlagBit(4);
constexpr uint64_t MF_BINSKIP = ModelFlagBit(5);
constexpr uint64_t MF_USB3 = ModelFlagBit(6);
constexpr uint64_t MF_TEC_ONOFF = ModelFlagBit(7);
constexpr uint64_t MF_USB3_ON_USB2 = ModelFlagBit(8);
constexpr uint64_t MF_TEMPERATURE = ModelFlagBit(10);
constexpr uint64_t MF_HIGH_FULLWELL = ModelFlagBit(11);
// Depths 10, 12, 14 and 16 take bits 12 to 15, but depth 11 is bit 55, so bit order does not
// follow depth order.
constexpr uint64_t MF_DEPTH10 = ModelFlagBit(12);
constexpr uint64_t MF_DEPTH12 = ModelFlagBit(13);
constexpr uint64_t MF_DEPTH14 = ModelFlagBit(14);
constexpr uint64_t MF_DEPTH16 = ModelFlagBit(15);
constexpr uint64_t MF_FAN = ModelFlagBit(16);
constexpr uint64_t MF_TEC = ModelFlagBit(17);
constexpr uint64_t MF_ISP = ModelFlagBit(18);
constexpr uint64_t MF_TRIGGER_SOFT = ModelFlagBit(19);
constexpr uint64_t MF_TRIGGER_EXT = ModelFlagBit(20);
constexpr uint64_t MF_TRIGGER_SINGLE = ModelFlagBit(21);
constexpr uint64_t MF_BLACKLEVEL = ModelFlagBit(22);
constexpr uint64_t MF_AUTOFOCUS = ModelFlagBit(23);
constexpr uint64_t MF_DDR_ALIAS = ModelFlagBit(24);
constexpr uint64_t MF_DDR = ModelFlagBit(25);
constexpr uint64_t MF_CG = ModelFlagBit(26);
constexpr uint64_t MF_RAW8_DEFAULT = ModelFlagBit(31);
constexpr uint64_t MF_GMCY8 = ModelFlagBit(32);
constexpr uint64_t MF_GMCY12 = ModelFlagBit(33);
constexpr uint64_t MF_HDR = ModelFlagBit(35);
constexpr uint64_t MF_SENSOR_ALT = ModelFlagBit(36);
constexpr uint64_t MF_FOCUSMOTOR = ModelFlagBit(37);
constexpr uint64_t MF_PRECISE_FRAMERATE = ModelFlagBit(38);
constexpr uint64_t MF_HEAT = ModelFlagBit(39);
constexpr uint64_t MF_LOWNOISE = ModelFlagBit(40);
constexpr uint64_t MF_HW_LEVELRANGE = ModelFlagBit(41);
constexpr uint64_t MF_EVENT_HARDWARE = ModelFlagBit(42);
constexpr uint64_t MF_LIGHTSOURCE = ModelFlagBit(43);
constexpr uint64_t MF_FILTERWHEEL = ModelFlagBit(44);
// A field rather than a flag: (flags & MF_NETWORK) >> 45 yields the kind as 0 to 15.
constexpr uint64_t MF_NETWORK = ModelFlagBit(45) | ModelFlagBit(46) | ModelFlagBit(47) |
                                ModelFlagBit(48);  // 4-bit network camera kind
constexpr uint64_t MF_AAF = ModelFlagBit(49);
constexpr uint64_t MF_LIGHT_DEVICE = ModelFlagBit(50);
constexpr uint64_t MF_AE_HW_RECT = ModelFlagBit(53);
constexpr uint64_t MF_SELF_TRIGGER = ModelFlagBit(54);
constexpr uint64_t MF_DEPTH11 = ModelFlagBit(55);
constexpr uint64_t MF_HW_DEFECT = ModelFlagBit(56);

// Accessories deliver no image.
constexpr uint64_t MF_ACCESSORY = MF_FILTERWHEEL | MF_AAF | MF_LIGHT_DEVICE;

}  // namespace vandrel

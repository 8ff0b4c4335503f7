#pragma once
// What the bridge models must write, built from the lists and the window,
// speed and exposure values a case spells out. The long vendor lists (bridge
// set-up, sensor set-up) are taken from the driver's tables, whose telling
// pairs are tested on their own.
#include "bridge_fixture.h"

namespace vandrel::test {

inline bool IsWordSensor(modelids::Model m) {
    return m == modelids::kModel07 || m == modelids::kModel16;
}

inline uint16_t Hi(uint32_t v) {
    return static_cast<uint16_t>((v >> 8) & 0xFF);
}
inline uint16_t Lo(uint32_t v) {
    return static_cast<uint16_t>(v & 0xFF);
}

// The lists the sensor kinds are given whole.
inline const BridgeSteps& ByteClock() {
    static const BridgeSteps steps = StepsOf(
        'S', {0x0136, 0x18, 0x0137, 0x00, 0x0301, 0x05, 0x0303, 0x02, 0x0305, 0x04, 0x0306, 0x01,
              0x0307, 0x5E, 0x0309, 0x0A, 0x030B, 0x02, 0x030D, 0x04, 0x030E, 0x00, 0x030F, 0xEC,
              0x0310, 0x01, 0x0820, 0x0B, 0x0821, 0x10, 0x0822, 0x00, 0x0823, 0x00});
    return steps;
}
inline const BridgeSteps& ByteMode() {
    static const BridgeSteps steps =
        StepsOf('S', {0x3030, 1,    0x3032, 0, 0x3033, 0, 0x0112, 0x0A, 0x0113, 0x0A, 0x0114, 3,
                      0x00E3, 0,    0x00E4, 0, 0x00E5, 1, 0x00FC, 0x0A, 0x00FD, 0x0A, 0x00FE, 0x0A,
                      0x00FF, 0x0A, 0xE013, 0, 0x0220, 0, 0x0221, 0x11, 0x3140, 2,    0x3241, 0x11,
                      0x3E10, 0,    0x3E11, 0, 0x3F0D, 0, 0x3E20, 1,    0x3E37, 0,    0x3F50, 0});
    return steps;
}
inline const BridgeSteps& WordClock() {
    static const BridgeSteps steps = StepsOf(
        'S', {0x0300, 5, 0x0302, 1, 0x0304, 0x0303, 0x0306, 0x785D, 0x0308, 0x0A, 0x030A, 1});
    return steps;
}

inline BridgeSteps ByteReadout(int res) {
    const uint16_t b[] = {0, 1, 1}, t[] = {0x11, 0x22, 0x42}, s[] = {1, 1, 3};
    return StepsOf('S', {0x0900, b[res], 0x0901, t[res], 0x0902, 0, 0x3250, 0, 0x3F42, 0,
                         0x3F43, 0,      0x0381, 1,      0x0383, 1, 0x0385, 1, 0x0387, s[res]});
}

// The bridge set-up a device of the kind and link must write: the first
// kind's table, with the second kind's three pairs or the USB 3 clock.
inline BridgeSteps BridgeTableOf(modelids::Model m, bool usb2) {
    BridgeSteps steps = StepsOf('B', bridge::kBridgeTable);
    for (BridgeStep& s : steps) {
        if (IsWordSensor(m)) {
            if (s.a == 0x27D0) s.b = 0x23;
            if (s.a == 0x27F5) s.b = 0x20;
            if (s.a == 0x275A) s.b = 0x03;
        } else if (!usb2 && s.a == 0x275A) {
            s.b = 0x03;
        }
    }
    return steps;
}

// The sensor's window and what the bridge is told of a w x h picture.
struct Window {
    uint16_t xs, ys, xe, ye, outWidth, outHeight;
    // Second kind only.
    uint16_t readMode = 0, frameLength = 0, crop = 0;
};

inline BridgeSteps WindowSteps(modelids::Model m, const Window& v, uint16_t w, uint16_t h) {
    if (IsWordSensor(m))
        return Join(
            {StepsOf('S',
                     {0x0104, 0x0100,     0x0344, v.xs,          0x0348,     v.xe,   0x0346,
                      v.ys,   0x034A,     v.ye,   0x034C,        v.outWidth, 0x034E, v.outHeight,
                      0x3040, v.readMode, 0x300A, v.frameLength, 0x0104,     0}),
             StepsOf('B', {0x2710, 0x73, 0x2720, v.crop, 0x2721, 0, 0x2722, v.crop, 0x2723, 0,
                           0x2724, Lo(w), 0x2725, Hi(w), 0x2726, Lo(h), 0x2727, Hi(h)})});
    return Join({StepsOf('S', {0x0344, Hi(v.xs),
                               0x0345, Lo(v.xs),
                               0x0346, Hi(v.ys),
                               0x0347, Lo(v.ys),
                               0x0348, Hi(v.xe),
                               0x0349, Lo(v.xe),
                               0x034A, Hi(v.ye),
                               0x034B, Lo(v.ye),
                               0x034C, Hi(v.outWidth),
                               0x034D, Lo(v.outWidth),
                               0x034E, Hi(v.outHeight),
                               0x034F, Lo(v.outHeight),
                               0x0401, 0,
                               0x0404, 0,
                               0x0405, 0x10,
                               0x0408, 0,
                               0x0409, 0,
                               0x040A, 0,
                               0x040B, 0,
                               0x040C, Hi(v.outWidth),
                               0x040D, Lo(v.outWidth),
                               0x040E, Hi(v.outHeight),
                               0x040F, Lo(v.outHeight)}),
                 StepsOf('B', {0x27E5, 0xE9,  0x27E6, 0x0B,  0x2710, 0x73, 0x2720, 4,
                               0x2721, 0,     0x2722, 4,     0x2723, 0,    0x2724, Lo(w),
                               0x2725, Hi(w), 0x2726, Lo(h), 0x2727, Hi(h)})});
}

// The first kind's exposure: lines, frame length, shift count.
struct Exposure {
    uint16_t rows, frameLength, shift;
};

inline BridgeSteps ByteExposure(const Exposure& e) {
    return StepsOf(
        'S', {0x0104, 1, 0x0202, Hi(e.rows), 0x0203, Lo(e.rows), 0x0340, Hi(e.frameLength), 0x0341,
              Lo(e.frameLength), 0x3100, e.shift, 0x3210, e.shift, 0x0104, 0});
}

// The speed and the exposure the pipeline re-applies after the window.
inline BridgeSteps SpeedAndExposure(modelids::Model m, uint16_t lineLength, const Exposure& e) {
    if (IsWordSensor(m)) return StepsOf('S', {0x300C, lineLength, 0x3012, e.rows});
    return Join(
        {StepsOf('S', {0x0104, 1, 0x0342, Hi(lineLength), 0x0343, Lo(lineLength), 0x0104, 0}),
         ByteExposure(e)});
}

// The gain of 100 % the region write re-applies.
inline BridgeSteps UnityGain(modelids::Model m) {
    if (IsWordSensor(m)) return StepsOf('S', {0x305E, 0x2000});
    return StepsOf('S', {0x0104, 1, 0x0204, 0, 0x0205, 0, 0x0104, 0});
}

// One programming of the chain for a w x h picture: the bridge, the identity
// wait, the sensor's lists, the window with its speed and exposure, the
// stream on; a region write adds the stopped state first, the gain and the
// running state.
struct Programme {
    modelids::Model model;
    bool usb2;
    int res;
    uint16_t w, h;
    Window window;
    uint16_t lineLength;
    Exposure exposure;
};

inline BridgeSteps ExpectedProgramme(const Programme& p, bool region) {
    BridgeSteps head;
    if (region) head.push_back({BridgeStep::kMode, 4});
    head = Join({head,
                 {{BridgeStep::kFormat, p.w, p.h}, {BridgeStep::kMode, 2}},
                 BridgeTableOf(p.model, p.usb2),
                 {{BridgeStep::kIdentity}}});
    const BridgeSteps window = Join({WindowSteps(p.model, p.window, p.w, p.h),
                                     SpeedAndExposure(p.model, p.lineLength, p.exposure)});
    const BridgeSteps tail = region ? BridgeSteps{{BridgeStep::kMode, 3}} : BridgeSteps{};
    if (IsWordSensor(p.model))
        return Join({head,
                     {{BridgeStep::kSensor, 0x0103, 1}},
                     WordClock(),
                     StepsOf('S', bridge::kSensorTableWordSensor),
                     window,
                     {{BridgeStep::kSensor, 0x301A, 0x021C}},
                     region ? UnityGain(p.model) : BridgeSteps{},
                     tail});
    return Join({head,
                 ByteClock(),
                 StepsOf('S', bridge::kSensorTableByteSensor),
                 ByteMode(),
                 ByteReadout(p.res),
                 window,
                 region ? UnityGain(p.model) : BridgeSteps{},
                 {{BridgeStep::kSensor, 0x0100, 1}},
                 tail});
}

}  // namespace vandrel::test

// The exposure timing and gain code of the Sony-sensor models: lines from
// microseconds, the shutter start line inside a fixed frame for short
// exposures, a stretched frame for long ones, the fixed pair of the
// shortest, and the 11-bit gain code.
#include <gtest/gtest.h>

#include "models/sony/sony_timing.h"

namespace vandrel::test {
namespace {

using sony::ExposureWindow;
using sony::FrameTiming;

struct WindowCase {
    const char* name;
    uint32_t lines;
    FrameTiming timing;
    ExposureWindow expected;
};

constexpr FrameTiming kModel21Full{3728, true, 3, {3724, 3728}};
constexpr FrameTiming kModel21Bin3{3744, true, 7, {3736, 3744}};
constexpr FrameTiming kModel22Crop{2240};

TEST(SonyExposureWindow, ShortFixedAndStretchedFrames) {
    const WindowCase cases[] = {
        {"shortest lines use the fixed pair", 3, kModel21Full, {3724, 3728}},
        {"four lines move the shutter", 4, kModel21Full, {3724, 3728}},
        {"77 ms at period 1000", 3695, kModel21Full, {33, 3728}},
        {"last line inside the frame", 3712, kModel21Full, {16, 3728}},
        {"threshold stretches the frame", 3713, kModel21Full, {15, 3728}},
        {"beyond the frame", 100000, kModel21Full, {15, 100015}},
        {"bin 3 up to 7 lines fixed", 7, kModel21Bin3, {3736, 3744}},
        {"bin 3 from 8 lines", 8, kModel21Bin3, {3736, 3744}},
        {"no fixed pair: one line", 1, kModel22Crop, {2239, 2240}},
        {"no fixed pair: zero lines", 0, kModel22Crop, {2240, 2240}},
        {"largest stretch", 0xFFFFFFF0u, kModel22Crop, {15, 0xFFFFFFFFu}},
        {"longer still", 0xFFFFFFFFu, kModel22Crop, {15, 0xFFFFFFFFu}},
        {"just below the largest", 0xFFFFFFEFu, kModel22Crop, {15, 0xFFFFFFFEu}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ExposureWindow w = sony::ExposureWindowOf(c.lines, c.timing);
        EXPECT_EQ(w.shs, c.expected.shs);
        EXPECT_EQ(w.vmax, c.expected.vmax);
    }
}

TEST(SonyExposureWindow, LinesFromMicroseconds) {
    // Model21: (48 t - offset) / P, never wrapping below the offset.
    EXPECT_EQ(sony::Model21Lines(100, 209, 1000), 4u);
    EXPECT_EQ(sony::Model21Lines(77000, 209, 1000), 3695u);
    EXPECT_EQ(sony::Model21Lines(4, 209, 1000), 0u) << "48 t below the offset";
    EXPECT_EQ(sony::Model21Lines(15000000, 135, 740), (720000000u - 135) / 740);
    EXPECT_EQ(sony::Model21Lines(100, 209, 0), 0u);
    // Model22: to the nearest line, at least 4, in 64 bits.
    EXPECT_EQ(sony::Model22Lines(10000, 2592), 185u);
    EXPECT_EQ(sony::Model22Lines(10000, 0), 4u) << "no line period";
    EXPECT_EQ(sony::Model22Lines(100, 7200), 4u) << "below 4 lines";
    EXPECT_EQ(sony::Model22Lines(3600000000u, 720), 240000000u) << "an hour";
    EXPECT_EQ(sony::Model22Lines(3600000000u, 1), 4u) << "more lines than 32 bits hold";
    EXPECT_EQ(sony::Model22Lines(11, 96), 6u) << "5.5 lines round up";
    EXPECT_EQ(sony::Model22Lines(10, 96), 5u);
}

TEST(SonyGainCode, ElevenBitsOfTheInverseGain) {
    struct Case {
        uint16_t percent;
        uint8_t low, high;
    };
    const Case cases[] = {
        {100, 0x00, 0x00},  {200, 0x00, 0x04}, {150, 0xAB, 0x02},
        {5000, 0xD8, 0x07}, {0, 0x00, 0x00},  // zero is unity, not a division by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        const sony::GainCode code = sony::GainCodeOf(c.percent);
        EXPECT_EQ(code.low, c.low);
        EXPECT_EQ(code.high, c.high);
    }
}

}  // namespace
}  // namespace vandrel::test

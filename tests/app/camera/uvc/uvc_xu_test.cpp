// Extension-unit controls on a simulated UVC camera through libusb: the
// common ids of unit 3 and every model's gain, exposure and flip formulas
// through unit 4's register tunnel, byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "camera/uvc/uvc_camera_control.h"
#include "camera/uvc/zxscmos_xu_models.h"
#include "tests/app/camera/uvc/uvc_sim_support.h"

namespace {

using namespace uvctest;

// The same pair plugs the camera and forms the device id 0xAA47210A that SetUp hands to the
// control, so both uses must stay in step.
constexpr uint16_t kVendor = 0xAA47, kProduct = 0x210A;

// Gives a test one simulated camera and a control opened on it by id. A model writes through the
// control, the requests reach the simulator, and the test checks them either in the request
// journal or in the settings and registers they leave behind.
class UvcXuTest : public testing::Test {
  protected:
    void SetUp() override {
        sim = &plugged.add(plugUvc(kVendor, kProduct));
        // The id is widened to 32 bits before the shift; a plain uint16_t would be promoted to
        // int, and 0xAA47 shifted by 16 does not fit a signed int.
        control = UVCCameraControl::initWithDeviceID(uint32_t{kVendor} << 16 | kProduct,
                                                     makeUvcLibusbTransport());
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // control without checking it again.
        ASSERT_TRUE(control->found());
    }
    template <class Model>
    std::unique_ptr<Model> make() {
        auto m = std::make_unique<Model>();
        // The model is given a plain pointer and does not own the control, which therefore has to
        // outlive it. Models here are locals of the test body and the control is a fixture member,
        // so that order holds.
        m->setControl(control.get());
        // Preview size, then full sensor size. Region edges are scaled by their ratio: 2592/1280 =
        // 2.025 across and 1944/720 = 2.7 down.
        m->setSizes(1280, 720, 2592, 1944);
        return m;
    }
    std::vector<uint8_t> settings(uint8_t selector) {
        std::vector<uint8_t> out;
        // The value is copied out inside the callback, so no reference into the profile is kept
        // after with() returns.
        sim->with([&](usbsim::UvcProfile& p) { out = p.Settings(selector); });
        return out;
    }
    uint16_t sensor(uint16_t address) {
        uint16_t v = 0;
        sim->with([&](usbsim::UvcProfile& p) { v = p.SensorRegister(address); });
        return v;
    }
    uint8_t controller(uint16_t address) {
        uint8_t v = 0;
        sim->with([&](usbsim::UvcProfile& p) { v = p.ControllerRegister(address); });
        return v;
    }

    PluggedCameras plugged;
    SimUvc* sim = nullptr;
    // Declared after plugged, so it is destroyed first and the control goes away while the
    // simulated camera still exists.
    std::unique_ptr<UVCCameraControl> control;
};

// Left, top and right are only remembered; the bottom edge triggers one request carrying the whole
// rectangle. Scaling truncates: 512 * 2.025 = 1036.8 gives x 1036, and the width 256 * 2.025 =
// 518.4 gives 518.
TEST_F(UvcXuTest, TheExposureRegionGoesOutInSensorPixelsOnItsLastEdge) {
    auto xu = make<XuModelA>();
    const int64_t edges[] = {512, 288, 768, 432};
    // The edges are ordered left, top, right, bottom, and subtracting 9 turns a region id into an
    // index, so the ids must stay consecutive from 9.
    for (uint32_t id = xuid::kRoiLeft; id <= xuid::kRoiRight; ++id) xu->put(id, edges[id - 9]);
    EXPECT_TRUE(sim->classRequests().empty());  // nothing before the bottom edge
    xu->put(xuid::kRoiBottom, edges[3]);
    const auto requests = sim->classRequests();
    ASSERT_EQ(requests.size(), 1u);
    // A class request carries the selector in the high byte of value and the unit in the high byte
    // of index: selector 8 of unit 3 here.
    EXPECT_EQ(requests[0].value, 0x0800);
    EXPECT_EQ(requests[0].index, 0x0300);
    // x 1036, y 777, width 518, height 388.
    EXPECT_EQ(requests[0].data, bytes({0x0C, 0x04, 0x09, 0x03, 0x06, 0x02, 0x84, 0x01}));
    // Reading back truncates again, for position and size separately, before adding them. Right is
    // 1036 / 2.025 = 511 plus 518 / 2.025 = 255, giving 766 rather than the 768 that was put.
    const int64_t readBack[] = {511, 287, 766, 430};
    for (uint32_t id = xuid::kRoiLeft; id <= xuid::kRoiBottom; ++id) {
        int64_t v = -1;
        xu->get(id, &v);
        EXPECT_EQ(v, readBack[id - 9]) << id;
    }
    sim->device.ClearJournal();
    xu->put(xuid::kRoiLeft, 1281);  // beyond the preview: dropped
    xu->put(xuid::kRoiTop, -1);
    // The rejected edges leave the earlier left, top and right in place, so the bottom edge alone
    // sends the same eight bytes again.
    xu->put(xuid::kRoiBottom, 432);
    ASSERT_EQ(sim->classRequests().size(), 1u);
    EXPECT_EQ(sim->classRequests()[0].data, requests[0].data);
}

// Scaling needs both preview and sensor sizes. With a zero in one of them even the bottom edge
// sends nothing, and a read leaves the caller's variable as it was.
TEST_F(UvcXuTest, RegionIdsDoNothingWhileASizeIsUnknown) {
    const struct {
        int32_t pw, ph, mw, mh;
    } sizes[] = {{0, 0, 0, 0}, {1280, 720, 0, 1944}, {1280, 0, 2592, 1944}};
    for (const auto& s : sizes) {
        auto xu = make<XuModelA>();
        xu->setSizes(s.pw, s.ph, s.mw, s.mh);
        sim->device.ClearJournal();
        for (uint32_t id = xuid::kRoiLeft; id <= xuid::kRoiBottom; ++id) xu->put(id, 0);
        int64_t v = 42;
        xu->get(xuid::kRoiRight, &v);
        EXPECT_TRUE(sim->classRequests().empty());
        EXPECT_EQ(v, 42);
    }
}

// Values are cut to the width of their setting and sent low byte first: 0x101 becomes the single
// byte 0x01, and 0x12345 becomes 0x2345, sent as 45 23. White balance 3 sends three 16-bit gains,
// 128, 64 and 128, to the selector that otherwise takes one on/off byte.
TEST_F(UvcXuTest, CommonIdsReachTheirSettingsSelectors) {
    auto xu = make<XuModelB>();
    const struct {
        const char* name;
        uint32_t id;
        int64_t value;
        uint16_t selector;
        std::vector<uint8_t> sent;
    } puts[] = {
        {"automatic exposure", xuid::kAutoExposure, 0x101, 0x0600, bytes({0x01})},
        {"target", xuid::kTarget, 0x12345, 0x0700, bytes({0x45, 0x23})},
        {"white balance on", xuid::kAutoWhiteBalance, 1, 0x0900, bytes({0x01})},
        {"one push", xuid::kAutoWhiteBalance, 3, 0x0900, bytes({0x80, 0, 0x40, 0, 0x80, 0})},
    };
    for (const auto& p : puts) {
        SCOPED_TRACE(p.name);
        sim->device.ClearJournal();
        xu->put(p.id, p.value);
        const auto requests = sim->classRequests();
        ASSERT_EQ(requests.size(), 1u);
        // 0x21 marks a class request to an interface, host to device; reads show up below by their
        // request code 0x81, GET_CUR.
        EXPECT_EQ(requests[0].requestType, 0x21);
        EXPECT_EQ(requests[0].value, p.selector);
        EXPECT_EQ(requests[0].index, 0x0300);
        EXPECT_EQ(requests[0].data, p.sent);
    }
    // Chosen to show signedness: the last gain, F0 FF, must read as -16, while the target, 10 80,
    // must read as 0x8010 and not as a negative number.
    sim->with([](usbsim::UvcProfile& p) {
        p.Settings(10) = {0x11, 0x00, 0x22, 0x00, 0xF0, 0xFF};
        p.Settings(9) = {2};
        p.Settings(7) = {0x10, 0x80};
    });
    sim->device.ClearJournal();
    // The three gains share one six-byte setting, so changing one means reading the block first.
    // Red 0x11 and blue 0xFFF0 must come back unchanged in the write.
    xu->put(xuid::kWbGreen, 100);  // read, replace green, write back
    const auto requests = sim->classRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].request, 0x81);
    EXPECT_EQ(requests[1].data, bytes({0x11, 0x00, 100, 0x00, 0xF0, 0xFF}));
    int64_t blue = 0, awb = 7, target = 0;
    xu->get(xuid::kWbBlue, &blue);
    xu->get(xuid::kAutoWhiteBalance, &awb);  // 2 is neither off nor on
    xu->get(xuid::kTarget, &target);
    EXPECT_EQ(blue, -16);
    EXPECT_EQ(awb, 7);
    EXPECT_EQ(target, 0x8010);
}

// Common ids fill their outputs only when all three pointers are given, whereas gain and exposure,
// answered by the model, fill whichever are non-null. An id without a range, such as a region
// edge, leaves the -1 presets standing.
TEST_F(UvcXuTest, RangesAnswerOnlyWithAllOutputs) {
    auto xu = make<XuModelD>();
    const struct {
        uint32_t id;
        int64_t min, max, def;
    } cases[] = {{xuid::kTarget, 16, 208, 48},  {xuid::kWbRed, 0, 255, 128},
                 {xuid::kWbGreen, 0, 255, 64},  {xuid::kWbBlue, 0, 255, 128},
                 {xuid::kGain, 100, 3000, 100}, {xuid::kExposure, 100, 2000000, 10000},
                 {xuid::kRoiLeft, -1, -1, -1}};
    for (const auto& c : cases) {
        int64_t min = -1, max = -1, def = -1;
        xu->range(c.id, &min, &max, &def);
        EXPECT_EQ(min, c.min) << c.id;
        EXPECT_EQ(max, c.max) << c.id;
        EXPECT_EQ(def, c.def) << c.id;
    }
    int64_t min = -1, def = -1;
    xu->range(xuid::kTarget, &min, nullptr, &def);
    EXPECT_EQ(min, -1);
    xu->range(xuid::kGain, &min, nullptr, &def);  // a model's id writes what is there
    EXPECT_EQ(min, 100);
    EXPECT_EQ(def, 100);
}

// Red is changed by read, replace and write. When the read stalls the write must not follow, or
// green and blue would be sent without having been read; the setting keeps 128, 64, 128.
TEST_F(UvcXuTest, AFailedGainReadWritesNothingBack) {
    auto xu = make<XuModelB>();
    usbsim::ControlFault stall;
    stall.kind = usbsim::ControlFault::kStall;
    stall.request = 0x81;
    sim->device.Inject(stall);
    xu->put(xuid::kWbRed, 5);
    const auto requests = sim->classRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request, 0x81);
    EXPECT_EQ(settings(10), bytes({128, 0, 64, 0, 128, 0}));
}

// ---- the model formulas ----------------------------------------------------

using MakeModel = std::function<std::unique_ptr<XuModel>()>;
// Hides the model type behind one signature so a table can mix models, and builds the model only
// when called, giving each case a fresh one. It sets neither control nor sizes; the loops call
// setControl themselves.
template <class M>
MakeModel model() {
    return [] { return std::make_unique<M>(); };
}

// The registers map holds the sensor values expected after the put. readBack may differ from gain
// because the registers hold coarse steps.
struct GainCase {
    const char* name;
    MakeModel make;
    int64_t gain;
    std::map<uint16_t, uint16_t> registers;
    int64_t readBack;
};

// Gains are in hundredths, so 100 is unity, and 0 or a negative value counts as 100. The B and D
// numbers fit steps of 0.3 dB: 20 steps are 6 dB, a factor of 1.995, read back as 199; the cap of
// 113 steps is 33.9 dB, read back as 4954.
TEST_F(UvcXuTest, EveryModelWritesItsGainRegistersAndReadsThemBack) {
    const GainCase cases[] = {
        {"A 250", model<XuModelA>(), 250, {{0x305E, 0x2018}}, 250},
        {"C 250", model<XuModelC>(), 250, {{0x305E, 0x2018}}, 250},
        {"A 0 counts as 100", model<XuModelA>(), 0, {{0x305E, 0x2000}}, 100},
        {"B 200", model<XuModelB>(), 200, {{0x30E8, 20}, {0x30E9, 0}}, 199},
        {"B beyond its range", model<XuModelB>(), 90000, {{0x30E8, 113}, {0x30E9, 0}}, 4954},
        {"D 200", model<XuModelD>(), 200, {{0x3014, 20}}, 199},
        {"E 150", model<XuModelE>(), 150, {{0x3E08, 3}, {0x3E09, 48}}, 149},
        {"E 450", model<XuModelE>(), 450, {{0x3E08, 15}, {0x3E09, 35}}, 439},
        {"I 150", model<XuModelI>(), 150, {{0x3E08, 3}, {0x3E09, 48}}, 149},
        {"F 200", model<XuModelF>(), 200, {{0x300A, 0}, {0x300B, 4}}, 200},
        {"F 0 counts as 100", model<XuModelF>(), 0, {{0x300A, 0}, {0x300B, 0}}, 100},
        {"G 150", model<XuModelG>(), 150, {{0x350B, 0x18}}, 150},
        {"H 400", model<XuModelH>(), 400, {{0x0205, 0}, {0x0204, 3}}, 400},
        {"H -5 counts as 100", model<XuModelH>(), -5, {{0x0205, 0}, {0x0204, 0}}, 100},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto xu = c.make();
        xu->setControl(control.get());
        xu->put(xuid::kGain, c.gain);
        for (const auto& [address, value] : c.registers)
            EXPECT_EQ(sensor(address), value) << address;
        // Preset to a value no case expects, so a get that writes nothing fails the comparison.
        int64_t g = -1;
        xu->get(xuid::kGain, &g);
        EXPECT_EQ(g, c.readBack);
    }
}

// The coarse register holds a code, such as the 3 and 15 in the gain table, not a plain number.
// For a code the model does not know, such as 5, get leaves the output alone.
TEST_F(UvcXuTest, AnUnknownCoarseGainLeavesTheOutput) {
    auto xu = make<XuModelE>();
    sim->with([](usbsim::UvcProfile& p) { p.SensorRegister(0x3E08) = 5; });
    int64_t g = 777;
    xu->get(xuid::kGain, &g);
    EXPECT_EQ(g, 777);
}

// timingLength is the size in bytes of the timing setting the simulated camera offers, which
// differs between models: 3, 4, 5 or 6.
struct ExposureCase {
    const char* name;
    MakeModel make;
    uint16_t timingLength;
    int64_t microseconds;
    std::vector<uint8_t> timing;
    int64_t readBack;
};

// B's six bytes are two 24-bit numbers, low byte first, whose difference is the exposure: 4500 -
// 3300 = 1200 counts for 10000 us and 120009 - 9 = 120000 for a second. G counts lines of about
// 41.06 us in its last two bytes: 243 lines read back as 9976, and the cap 0xFFFB, 65531 lines, as
// 2690411.
TEST_F(UvcXuTest, EveryModelSendsItsExposureTimingAndReadsItBack) {
    const ExposureCase cases[] = {
        {"B 10000", model<XuModelB>(), 6, 10000, bytes({0xE4, 0x0C, 0x00, 0x94, 0x11, 0x00}),
         10000},
        {"B long", model<XuModelB>(), 6, 1000000, bytes({0x09, 0, 0, 0xC9, 0xD4, 0x01}), 1000000},
        {"D 10000", model<XuModelD>(), 6, 10000, bytes({0xB0, 0x02, 0x00, 0x65, 0x04, 0x00}), 9981},
        {"E 10000", model<XuModelE>(), 3, 10000, bytes({0x00, 0x2A, 0x30}), 10000},
        {"I 10000", model<XuModelI>(), 3, 10000, bytes({0x00, 0x2A, 0x30}), 10000},
        {"F 10000", model<XuModelF>(), 5, 10000, bytes({0x73, 0x0C, 0xC6, 0x11, 0x00}), 9995},
        {"G 10000", model<XuModelG>(), 4, 10000, bytes({0x22, 0x03, 0xF3, 0x00}), 9976},
        {"G capped", model<XuModelG>(), 4, 3000000, bytes({0xFF, 0xFF, 0xFB, 0xFF}), 2690411},
        {"H 10000", model<XuModelH>(), 4, 10000, bytes({0x1C, 0x0C, 0x6E, 0x02}), 9996},
    };
    for (const ExposureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The length has to suit the model before the put, since the same camera serves all the
        // cases in turn.
        sim->with([&](usbsim::UvcProfile& p) { p.SetTimingLength(c.timingLength); });
        auto xu = c.make();
        xu->setControl(control.get());
        xu->put(xuid::kExposure, c.microseconds);
        EXPECT_EQ(settings(13), c.timing);
        int64_t t = -1;
        xu->get(xuid::kExposure, &t);
        EXPECT_EQ(t, c.readBack);
    }
}

// This model counts exposure in lines and takes the line time from register 0x300C, halved. At
// 2000 a line lasts about 5.23 us, so 10000 us becomes 1913 whole lines, and the dropped fraction
// makes the read-back 9998.
TEST_F(UvcXuTest, TheLineLengthModelNeedsALineLength) {
    auto xu = make<XuModelA>();
    sim->with([](usbsim::UvcProfile& p) { p.SensorRegister(0x300C) = 2000; });
    xu->put(xuid::kExposure, 10000);
    EXPECT_EQ(sensor(0x3012), 1913);
    int64_t t = 0;
    xu->get(xuid::kExposure, &t);
    EXPECT_EQ(t, 9998);
    sim->with([](usbsim::UvcProfile& p) {
        p.SensorRegister(0x300C) = 1;  // half a line of 0
        p.SensorRegister(0x3012) = 77;
    });
    xu->put(xuid::kExposure, 10000);
    // Halving 1 in whole numbers gives 0, which leaves no line time to divide by, so the put
    // writes nothing and the 77 stays.
    EXPECT_EQ(sensor(0x3012), 77);
}

// The before maps are loaded into the camera, then one flip is put, and the after maps name the
// registers to compare. A readBack of -1 means get left its output alone.
struct FlipCase {
    const char* name;
    MakeModel make;
    uint32_t id;
    bool on;
    std::map<uint16_t, uint16_t> sensorBefore;
    std::map<uint16_t, uint8_t> controllerBefore;
    std::map<uint16_t, uint16_t> sensorAfter;
    std::map<uint16_t, uint8_t> controllerAfter;
    int64_t readBack;
};

// Flips change their own bits and keep the other direction's: E takes 0x06 to 0x66, D horizontal
// off takes 3 to 1. G is the exception, where one direction clears the other: 0x0B becomes 0x07,
// bit 3 off and bit 2 on. B's vertical flip also sets two companion registers to 0xFE, -2 as a
// byte, or to 2 when off.
TEST_F(UvcXuTest, EveryModelFlipsThroughItsRegisters) {
    const uint32_t V = xuid::kVFlip, H = xuid::kHFlip;
    const FlipCase cases[] = {
        {"A vertical on",
         model<XuModelA>(),
         V,
         true,
         {{0x301D, 0x0100}},
         {},
         {{0x301D, 0x0300}},
         {{0x2106, 3}},
         1},
        {"A horizontal off",
         model<XuModelA>(),
         H,
         false,
         {{0x301D, 0x0300}},
         {},
         {{0x301D, 0x0200}},
         {{0x2106, 2}},
         0},
        {"B vertical on",
         model<XuModelB>(),
         V,
         true,
         {},
         {},
         {{0x304F, 1}, {0x3081, 0xFE}, {0x3083, 0xFE}},
         {},
         1},
        {"B vertical off",
         model<XuModelB>(),
         V,
         false,
         {{0x304F, 1}},
         {},
         {{0x304F, 0}, {0x3081, 0x02}, {0x3083, 0x02}},
         {},
         0},
        {"B horizontal on", model<XuModelB>(), H, true, {}, {}, {{0x304E, 1}}, {}, 1},
        {"D vertical on", model<XuModelD>(), V, true, {{0x3007, 2}}, {}, {{0x3007, 3}}, {}, 1},
        {"D horizontal off", model<XuModelD>(), H, false, {{0x3007, 3}}, {}, {{0x3007, 1}}, {}, 0},
        {"E vertical on",
         model<XuModelE>(),
         V,
         true,
         {{0x3221, 0x06}},
         {},
         {{0x3221, 0x66}},
         {},
         1},
        {"I horizontal on",
         model<XuModelI>(),
         H,
         true,
         {{0x3221, 0x60}},
         {},
         {{0x3221, 0x66}},
         {},
         1},
        {"F vertical on", model<XuModelF>(), V, true, {{0x301A, 2}}, {}, {{0x301A, 3}}, {}, 1},
        {"F horizontal: nothing",
         model<XuModelF>(),
         H,
         true,
         {{0x301A, 0}},
         {},
         {{0x301A, 0}},
         {},
         -1},
        {"G vertical clears horizontal",
         model<XuModelG>(),
         V,
         true,
         {{0x3820, 0x0B}},
         {},
         {{0x3820, 0x07}},
         {},
         1},
        {"G horizontal on",
         model<XuModelG>(),
         H,
         true,
         {{0x3820, 0x04}},
         {},
         {{0x3820, 0x08}},
         {},
         1},
        {"H vertical on",
         model<XuModelH>(),
         V,
         true,
         {{0x0101, 0x0300}},
         {{0x2106, 0}},
         {{0x0101, 0x0002}},
         {{0x2106, 2}},
         0},
        {"H horizontal on",
         model<XuModelH>(),
         H,
         true,
         {{0x0101, 2}},
         {{0x2106, 3}},
         {{0x0101, 3}},
         {{0x2106, 2}},
         0},
        {"H horizontal off",
         model<XuModelH>(),
         H,
         false,
         {{0x0101, 0x0103}},
         {{0x2106, 0}},
         {{0x0101, 2}},
         {{0x2106, 1}},
         0},
    };
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Registers keep their values from case to case, so a case has to load the ones its result
        // depends on.
        sim->with([&](usbsim::UvcProfile& p) {
            for (const auto& [a, v] : c.sensorBefore) p.SensorRegister(a) = v;
            for (const auto& [a, v] : c.controllerBefore) p.ControllerRegister(a) = v;
        });
        auto xu = c.make();
        xu->setControl(control.get());
        // 5 stands for a true that is not 1: the models must treat it as on, not write it through,
        // as B's 0x304E ending at 1 shows.
        xu->put(c.id, c.on ? 5 : 0);
        for (const auto& [a, v] : c.sensorAfter) EXPECT_EQ(sensor(a), v) << a;
        for (const auto& [a, v] : c.controllerAfter) EXPECT_EQ(controller(a), v) << a;
        int64_t on = -1;
        xu->get(c.id, &on);
        EXPECT_EQ(on, c.readBack);
    }
}

// A tunnel access sends the address first and moves the data second, so three calls make six
// requests. Sensor registers use selectors 4 and 5, controller registers 2 and 3. The address is
// cut to 16 bits, 0x12345 to 0x2345, and a controller value to one byte, 0x1FF to 0xFF.
TEST_F(UvcXuTest, ASensorReadIsTwoRequestsAndAControllerWriteOneByte) {
    auto xu = make<XuModelA>();
    uint16_t v = 0;
    xu->readSensorReg(0x1234, &v);
    uint32_t c = 0xABCDEF00;
    xu->writeReg(0x12345, 0x1FF);
    xu->readReg(0x12345, &c);
    const auto r = sim->classRequests();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].value, 0x0400);
    EXPECT_EQ(r[0].data, bytes({0x34, 0x12}));
    EXPECT_EQ(r[1].value, 0x0500);
    EXPECT_EQ(r[1].request, 0x81);
    EXPECT_EQ(r[2].value, 0x0200);
    EXPECT_EQ(r[2].data, bytes({0x45, 0x23}));
    EXPECT_EQ(r[3].value, 0x0300);
    EXPECT_EQ(r[3].data, bytes({0xFF}));
    EXPECT_EQ(c, 0xABCDEFFFu);  // only the lowest byte is read
    for (const auto& e : r) EXPECT_EQ(e.index, 0x0400);
}

}  // namespace

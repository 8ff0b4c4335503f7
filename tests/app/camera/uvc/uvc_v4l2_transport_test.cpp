// The UVC control requests over V4L2 on the simulated V4L2 device: the
// standard controls as the kernel's controls with their values converted,
// controls V4L2 has no form of failing as missing ones, raw requests through
// UVCIOC_CTRL_QUERY, and the camera found by its ids.
#include <linux/videodev2.h>

#include "camera/uvc/uvc_camera_control.h"
#include "camera/uvc/uvc_v4l2_controls.h"
#include "tests/app/camera/uvc/uvc_v4l2_support.h"

namespace v4l2test {
namespace {

using usbsim::UvcEntity;
constexpr auto PU = UvcEntity::kProcessingUnit;
constexpr auto CT = UvcEntity::kCameraTerminal;

TEST(UvcV4l2Values, WireValuesBecomeTheKernelsValuesAndBack) {
    const struct {
        UvcV4l2Value kind;
        int64_t wire;
        int length;
        std::optional<int64_t> v4l2;
    } cases[] = {
        {UvcV4l2Value::Signed, 0xFFF6, 2, -10},
        {UvcV4l2Value::Plain, 0xFFF6, 2, 65526},
        {UvcV4l2Value::Plain, 0x1FFF6, 2, 65526},  // bytes past the length do not count
        {UvcV4l2Value::Signed, 0x7FFF, 2, 32767},
        {UvcV4l2Value::Plain, 0xFFFFFFFF, 4, 0xFFFFFFFF},
        {UvcV4l2Value::ExposureMode, 1, 1, V4L2_EXPOSURE_MANUAL},
        {UvcV4l2Value::ExposureMode, 2, 1, V4L2_EXPOSURE_AUTO},
        {UvcV4l2Value::ExposureMode, 4, 1, V4L2_EXPOSURE_SHUTTER_PRIORITY},
        {UvcV4l2Value::ExposureMode, 8, 1, V4L2_EXPOSURE_APERTURE_PRIORITY},
        {UvcV4l2Value::ExposureMode, 3, 1, std::nullopt},  // no single mode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        EXPECT_EQ(uvcWireToV4l2(c.kind, c.wire, c.length), c.v4l2);
        if (c.v4l2 && c.kind == UvcV4l2Value::ExposureMode) {
            EXPECT_EQ(uvcV4l2ToWire(c.kind, *c.v4l2), c.wire);
        }
    }
    EXPECT_EQ(uvcV4l2ToWire(UvcV4l2Value::ExposureMode, 9), std::nullopt);
    EXPECT_FALSE(uvcV4l2Control(UvcControl::Roll));
    EXPECT_FALSE(uvcV4l2Control(UvcControl::DigitalMultiplier));
}

class UvcV4l2ControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        v4l2sim::Reset();
        sim = plugged.add(specOf(kPlain));
        control = UVCCameraControl::initWithDeviceID(0xAA472111, makeUvcV4l2Transport());
        sim.ClearJournal();
    }
    void TearDown() override { v4l2sim::Reset(); }
    void setCurrent(UvcEntity entity, uint8_t selector, int64_t value) {
        sim.With([&](usbsim::UvcProfile& p) { p.Control(entity, selector).cur = value; });
    }
    int64_t current(UvcEntity entity, uint8_t selector) {
        int64_t v = 0;
        sim.With([&](usbsim::UvcProfile& p) { v = p.Control(entity, selector).cur; });
        return v;
    }
    std::vector<std::pair<uint32_t, int32_t>> writes() const {
        std::vector<std::pair<uint32_t, int32_t>> out;
        for (const v4l2sim::ControlWrite& w : sim.ControlWrites()) out.emplace_back(w.id, w.value);
        return out;
    }

    PluggedV4l2 plugged;
    v4l2sim::Camera sim;
    std::unique_ptr<UVCCameraControl> control;
};

TEST_F(UvcV4l2ControlTest, TheCameraIsFoundWithItsUnits) {
    EXPECT_TRUE(control->found());
    EXPECT_EQ(control->interfaceNumber(), 0);
    EXPECT_EQ(control->unitID(1), 1u);
    EXPECT_EQ(control->unitID(2), 2u);
    // A camera V4L2 does not show: every request fails.
    auto missing = UVCCameraControl::initWithDeviceID(0x12345678, makeUvcV4l2Transport());
    EXPECT_FALSE(missing->found());
    EXPECT_FALSE(missing->setGain(5));
    int64_t v = 7;
    missing->getGain(&v);
    EXPECT_EQ(v, 0);
}

TEST_F(UvcV4l2ControlTest, StandardControlsGoAsTheKernelsControls) {
    // Automatic exposure: 8 on the wire is the aperture-priority mode.
    EXPECT_TRUE(control->setAutoExposure(true));
    EXPECT_TRUE(control->getAutoExposure());
    EXPECT_TRUE(control->setAutoExposure(false));
    EXPECT_EQ(current(CT, 0x02), 1);
    setCurrent(CT, 0x02, 2);  // automatic, but not the mode that counts as on
    EXPECT_FALSE(control->getAutoExposure());
    // Exposure: code 3 is 8 units of 100 us; 100 units read as code 6.
    EXPECT_TRUE(control->setExposure(3));
    setCurrent(CT, 0x04, 100);
    int64_t v = 0;
    control->getExposure(&v);
    EXPECT_EQ(v, 6);
    // Signed and unsigned readings of the same bytes.
    setCurrent(PU, 0x06, 0xFFF6);
    control->getHue(&v);
    EXPECT_EQ(v, -10);
    EXPECT_TRUE(control->setBrightness(-10));
    EXPECT_EQ(current(PU, 0x02), 0xFFF6);
    // The white-balance component is two kernel controls.
    EXPECT_TRUE(control->setWBComponent(0x00200010));
    control->getWBComponent(&v);
    EXPECT_EQ(v, 0x00200010);
    EXPECT_EQ(current(PU, 0x0C), 0x00200010);
    EXPECT_EQ(writes(), (std::vector<std::pair<uint32_t, int32_t>>{
                            {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY},
                            {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL},
                            {V4L2_CID_EXPOSURE_ABSOLUTE, 8},
                            {V4L2_CID_BRIGHTNESS, -10},
                            {V4L2_CID_BLUE_BALANCE, 0x10},
                            {V4L2_CID_RED_BALANCE, 0x20}}));
    // Ranges from the kernel's minimum, maximum and default (the sim's gain
    // is in hundredths: 1x to 16x).
    int64_t def = 0, min = 0, max = 0;
    control->rangeGain(&def, &min, &max);
    EXPECT_EQ(std::vector<int64_t>({def, min, max}), std::vector<int64_t>({100, 100, 1600}));
    EXPECT_TRUE(sim.RawQueries().empty());
}

TEST_F(UvcV4l2ControlTest, ControlsWithoutAV4l2FormFailAsMissingOnes) {
    EXPECT_FALSE(control->setRoll(3));
    int64_t v = 9;
    control->getDigitalMultiplier(&v);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(sim.ControlWrites().empty());
    EXPECT_TRUE(sim.RawQueries().empty());
    EXPECT_EQ(current(CT, 0x0F), 0);
}

TEST_F(UvcV4l2ControlTest, RawRequestsReachTheCameraAsTheyAre) {
    {
        UVCCameraControl::RawScope raw(control.get());
        EXPECT_TRUE(control->setRoll(5));  // the roll selector itself, no kernel control
        int64_t v = 0;
        control->getZoom(&v);
        EXPECT_EQ(v, 100);
    }
    EXPECT_EQ(current(CT, 0x0F), 5);
    const uint8_t target[2] = {60, 0};
    EXPECT_TRUE(control->setXuData(target, 2, 7, 3));
    uint8_t back[2] = {};
    EXPECT_TRUE(control->getXuData(back, 2, 7, 3));
    EXPECT_EQ(back[0], 60);
    // A unit the camera lacks, and a length its selector does not have.
    EXPECT_FALSE(control->getXuData(back, 2, 7, 9));
    EXPECT_FALSE(control->getXuData(back, 1, 7, 3));
    const std::vector<v4l2sim::RawQuery> queries = sim.RawQueries();
    ASSERT_EQ(queries.size(), 6u);
    EXPECT_EQ(queries[0].unit, 1);
    EXPECT_EQ(queries[0].selector, 0x0F);
    EXPECT_EQ(queries[0].query, 0x01);
    EXPECT_EQ(queries[2].unit, 3);
    EXPECT_TRUE(queries[3].answered);
    EXPECT_FALSE(queries[4].answered);
    EXPECT_TRUE(sim.ControlWrites().empty());
}

}  // namespace
}  // namespace v4l2test

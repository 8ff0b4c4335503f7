// The pipeline adapter and construction of the directly attached family B
// models and Model25, Model26: construction values, frame reads, the open
// (and Model26's variant question), the register requests, region
// alignment, Model20's set-up table, and the values a camera object of each
// starts with.
#include "camera_road.h"
#include "direct_sensor_expected.h"
#include "models/driver/linear_tables.h"
#include "models/familyB/family_b.h"
#include "models/familyC/family_c.h"

namespace vandrel::test {
namespace {

using modelids::Model;

TEST(DirectSensorConstants, PerModelValues) {
    struct Case {
        Model model;
        // raw is the size of the buffer for a whole frame, transfer the largest size of one USB
        // transfer; the frame read sizes tested below stay within the latter.
        uint32_t raw, transfer;
        uint32_t modes, minUs, maxUs, defaultUs;
        uint8_t cfa;
        // Compared by address, not by content: Model10, Model11 and Model12 have to share one
        // table, and an equal copy would fail. nullptr means that the model has none.
        const uint8_t* table;
        bool legacyOpen;
    };
    const Case cases[] = {
        {Model::kModel10, 7994048, 0x19800, 5, 400, 2000000, 6400, 0, kLinearModel02, true},
        {Model::kModel11, 9128608, 0x1B400, 5, 400, 2000000, 6400, 0, kLinearModel02, true},
        {Model::kModel12, 9852928, 0x1C000, 5, 400, 2000000, 300000, 0, kLinearModel02, true},
        {Model::kModel15, 5041952, 0x14400, 5, 294, 2000000, 70000, 0, kLinearModel06, true},
        {Model::kModel17, 3148288, 0x20000, 3, 244, 2000000, 94000, 0, kLinearModel08, true},
        {Model::kModel18, 1922112, 0x19000, 2, 128, 2000000, 1280, 0, kLinearModel08, true},
        {Model::kModel19, 1312512, 0x14000, 3, 140, 2000000, 44000, 0, kLinearModel19, true},
        {Model::kModel20, 1230592, 0x10000, 2, 100, 2000000, 10000, 1, nullptr, false},
        {Model::kModel25, 1312512, 81920, 1, 96, 500000, 6400, 4, nullptr, true},
        {Model::kModel26, 13472256, 0x20000, 5, 400, 2000000, 85000, 0, kLinearModel01, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(modelids::Identity(c.model).designation);
        // A family's lookup gives nullptr for a model that is not its own, so the second family is
        // asked when the first does not know the model. The two checks after the loop pin this
        // down in both directions.
        const ModelConstants* k = FamilyBConstantsOf(c.model);
        if (!k) k = FamilyCConstantsOf(c.model);
        ASSERT_TRUE(k);
        EXPECT_EQ(k->rawBufferBytes, c.raw);
        EXPECT_EQ(k->transferBytes, c.transfer);
        EXPECT_EQ(k->endpoint, 2);
        EXPECT_EQ(k->transfers, 4u);
        EXPECT_EQ(k->bridge, 0);
        EXPECT_EQ(k->readoutModes, c.modes);
        EXPECT_EQ(k->minExposureUs, c.minUs);
        EXPECT_EQ(k->maxExposureUs, c.maxUs);
        EXPECT_EQ(k->defaultExposureUs, c.defaultUs);
        // Video mode starts from the default exposure and trigger mode from the longest, so the
        // table needs no columns of its own for them.
        EXPECT_EQ(k->videoModeExposureUs, c.defaultUs);
        EXPECT_EQ(k->triggerModeExposureUs, c.maxUs);
        EXPECT_EQ(k->colorFilterOrder, c.cfa);
        EXPECT_EQ(k->linearTable, c.table);
        EXPECT_EQ(k->legacyOpen, c.legacyOpen);
        EXPECT_FALSE(k->pauseAfterOpen);
        // The raw buffer holds the largest frame and a line and 512 bytes more.
        const OrvixcamResolution largest = Row(c.model, true).info.res[0];
        // For Model10 this is 3264 x 2448 + 3264 + 512 = 7994048. A new largest resolution in the
        // model row therefore needs a new raw buffer size too.
        EXPECT_EQ(c.raw, largest.width * largest.height + largest.width + 512);
    }
    EXPECT_EQ(FamilyBConstantsOf(Model::kModel25), nullptr);
    EXPECT_EQ(FamilyCConstantsOf(Model::kModel10), nullptr);
}

TEST(DirectSensorTables, Model20SetUpTellingPairs) {
    // Pairs the flat list into register (a) and value (b), so that ten numbers give the five steps
    // compared first.
    const SensorSteps table = WriteSteps(kModel20SensorTable);
    ASSERT_EQ(table.size(), kModel20SensorTablePairs);
    // Order counts as well as content: 0x0100 gets 0 in the second step and 1 in the very last,
    // and a reordered table fails at one of the two ends.
    EXPECT_EQ(SensorSteps(table.begin(), table.begin() + 5),
              WriteSteps({0x0103, 0x01, 0x0100, 0x00, 0x3621, 0x28, 0x3622, 0x02, 0x3633, 0xB5}));
    EXPECT_EQ(SensorSteps(table.end() - 4, table.end()),
              WriteSteps({0x3630, 0x28, 0x3313, 0x05, 0x3639, 0x09, 0x0100, 0x01}));
    // Starting from the opposite extremes lets the first step replace both. The exact bounds below
    // then expose a mistyped register that falls outside 0x0100 to 0x5785.
    uint16_t lowest = 0xFFFF, highest = 0;
    for (const SensorStep& s : table) {
        lowest = std::min(lowest, s.a);
        highest = std::max(highest, s.a);
        EXPECT_LE(s.b, 0xFF) << "8-bit values";
    }
    EXPECT_EQ(lowest, 0x0100);
    EXPECT_EQ(highest, 0x5785);
}

// Bytes per transfer and per frame by the size and region asked for.
TEST_F(DirectSensorTest, FrameReadSizes) {
    struct Case {
        Model model;
        int32_t w, h;
        // Right and bottom are exclusive: {6, 2, 96, 62} is 90 x 60 pixels.
        DeviceRect region;  // all zero: none
        // The transfer follows the width asked for and not the region's: Model10 at 800 keeps 800
        // x 64 bytes for a region 400 wide. At the largest sizes it holds fewer lines, as 0xCC00 =
        // 3264 x 16 for Model10 and 0x14400 = 2592 x 32 for Model15. Model20 and Model25 do not
        // follow this rule; Model25 reads 1280 x 1024 = 1310720 bytes even when asked for 640 x
        // 480.
        uint32_t transfer, frame;
    };
    const Case cases[] = {
        {Model::kModel10, 3264, 2448, {}, 0xCC00, 3264u * 2448},
        {Model::kModel10, 800, 600, {0, 0, 400, 300}, 800 * 64, 400 * 300},
        {Model::kModel11, 3488, 2616, {}, 0xDA00, 3488u * 2616},
        {Model::kModel11, 1744, 1308, {}, 1744 * 64, 1744u * 1308},
        {Model::kModel12, 3584, 2748, {}, 0xE000, 3584u * 2748},
        {Model::kModel15, 2592, 1944, {}, 0x14400, 2592u * 1944},
        {Model::kModel15, 640, 480, {8, 8, 72, 40}, 640 * 64, 64 * 32},
        {Model::kModel17, 680, 510, {6, 2, 96, 62}, 680 * 64, 90 * 60},
        // Whole frames whatever the region.
        {Model::kModel18, 800, 600, {0, 0, 400, 300}, 800 * 64, 800 * 600},
        {Model::kModel19, 320, 256, {0, 0, 100, 100}, 320 * 64, 320 * 256},
        {Model::kModel20, 1280, 720, {0, 0, 100, 100}, 0x10000, 1280 * 720},
        {Model::kModel25, 640, 480, {0, 0, 100, 100}, 81920, 1310720},
        {Model::kModel26, 4096, 3288, {}, 0x10000, 4096u * 3288},
        {Model::kModel26, 1024, 822, {0, 0, 100, 100}, 1024 * 64, 1024 * 822},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(modelids::Identity(c.model).designation) + " " +
                     std::to_string(c.w));
        SensorDriver& d = OpenSensor(c.model);
        // A whole frame is asked for with a null region, so the all-zero rectangle of the table is
        // turned into nullptr here.
        const FrameReadShape shape = d.Shape(c.w, c.h, c.region.IsZero() ? nullptr : &c.region);
        EXPECT_EQ(shape.transferBytes, c.transfer);
        EXPECT_EQ(shape.frameBytes, c.frame);
        // A read larger than the device's own transfer size would not fit its buffers, so this has
        // to hold for any new row.
        EXPECT_LE(shape.transferBytes, d.Device().TransferSize());
        Unplug();
    }
}

// Region alignment by model and resolution.
TEST_F(DirectSensorTest, RegionAlignment) {
    struct Case {
        Model model;
        uint8_t res;
        // The start moves down and the end up, so the result encloses the region asked for. The
        // step depends on model and resolution: for Model17 columns stay as they are at 0, become
        // even at 1 (11 to 10, 101 to 102) and go to multiples of 6 at 2 (10 to 6, 100 to 102).
        DeviceRect in, out;
    };
    const Case cases[] = {
        {Model::kModel10, 2, {11, 13, 101, 51}, {10, 12, 102, 52}},
        {Model::kModel15, 0, {11, 13, 101, 51}, {10, 12, 102, 52}},
        {Model::kModel15, 1, {10, 13, 101, 51}, {8, 12, 104, 52}},
        {Model::kModel15, 2, {10, 13, 101, 51}, {8, 12, 104, 52}},
        {Model::kModel15, 2, {17, 1, 23, 3}, {16, 0, 24, 4}},
        {Model::kModel17, 0, {11, 13, 101, 51}, {11, 12, 101, 52}},
        {Model::kModel17, 1, {11, 13, 101, 51}, {10, 12, 102, 52}},
        {Model::kModel17, 2, {10, 13, 100, 51}, {6, 12, 102, 52}},
        // Without a sensor window there is nothing to align.
        {Model::kModel18, 0, {10, 10, 100, 100}, {}},
        {Model::kModel26, 0, {10, 10, 100, 100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(modelids::Identity(c.model).designation) + " at " +
                     std::to_string(c.res));
        SensorDriver& d = OpenSensor(c.model);
        // AlignRoi takes the resolution from the pipeline and not as an argument, so it has to be
        // set before the call.
        pipeline.resolution = c.res;
        EXPECT_EQ(d.Device().AlignRoi(c.in), c.out);
        Unplug();
    }
}

// Model19 and Model25 reach their sensor registers with requests 0x12 and
// 0x13; the others with 0x0A and 0x0B.
TEST_F(DirectSensorTest, RegisterRequests) {
    for (Model m : {Model::kModel19, Model::kModel25, Model::kModel18}) {
        SCOPED_TRACE(modelids::Identity(m).designation);
        SensorDriver& d = OpenSensor(m);
        const bool alternative = m != Model::kModel18;
        // Setting a gain is just a way to make the driver write sensor registers; the writes are
        // looked at below for their request code, not their values.
        ASSERT_EQ(d.Device().SetExpoAGainInternal(100), S_OK);
        uint16_t value = 0;
        // The cast is unchecked and holds only for models whose device derives from CCmos. What is
        // read does not matter here, only that the read succeeds and which request carries it.
        ASSERT_EQ(static_cast<CCmos&>(d.Device()).ReadReg(0x09, &value), S_OK);
        const std::vector<usbsim::RegisterWrite> writes = cam.RegisterWrites();
        // Without this the loop below would pass on an empty list and prove nothing.
        ASSERT_FALSE(writes.empty());
        for (const usbsim::RegisterWrite& w : writes)
            EXPECT_EQ(w.request, alternative ? usbproto::kReqWriteRegAlt : usbproto::kReqWriteReg);
        // One ReadReg makes one request of the model's read code; a model using the wrong pair of
        // codes would show none here.
        EXPECT_EQ(
            cam.Requests(alternative ? usbproto::kReqReadRegAlt : usbproto::kReqReadReg).size(),
            1u);
        Unplug();
    }
}

// The open: the legacy start where the model asks for it, once; Model26
// then asks its variant, and a camera that does not answer is the first
// variant, opened.
TEST_F(DirectSensorTest, OpenOnceAndModel26sVariant) {
    struct Case {
        Model model;
        // The variant the simulated camera has, while variant below is the one the driver has to
        // report. They part when the question is refused: a second-variant camera then counts as
        // variant 0.
        bool second;
        bool refuseVariant;
        uint8_t variant;
    };
    const Case cases[] = {
        {Model::kModel26, false, false, 0},
        {Model::kModel26, true, false, 1},
        {Model::kModel26, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.second ? "second" : "first") +
                     (c.refuseVariant ? ", refused" : ""));
        // Plugged and built step by step because the fault has to be in place before the first
        // Open, which asks for the variant.
        row = &Row(c.model, true);
        spec = usbsim::PlugSpec{};
        spec.address = 41;
        spec.productId = modelids::Identity(c.model).usb2[0];
        sensor = std::make_shared<usbsim::DirectSensorProfile>(c.model, c.second);
        spec.profile = sensor;
        cam = usbsim::Plug(spec);
        if (c.refuseVariant) {
            usbsim::ControlFault fault;
            // The stall makes the control request fail as on a camera that does not know it. The
            // open has to succeed all the same.
            fault.kind = usbsim::ControlFault::kStall;
            fault.request = CModel26::kReqVariant;
            cam.Inject(fault);
        }
        id = IdOf(spec);
        driver = MakeSensorDriver(c.model, id.c_str(), &row->info, pipeline);
        EXPECT_EQ(driver->Open(), S_OK);
        // The second Open returns the kept result. Together with QueryVariant it must cause no
        // further request, which the count of one below shows; a refused question is not repeated
        // either.
        EXPECT_EQ(driver->Open(), S_OK);
        EXPECT_EQ(driver->Device().QueryVariant(), c.variant);
        EXPECT_EQ(cam.Requests(CModel26::kReqVariant).size(), 1u) << "asked once";
        Unplug();
    }
}

TEST_F(DirectSensorTest, AFailedOpenIsKeptAndNotRetried) {
    row = &Row(Model::kModel15, true);
    spec = usbsim::PlugSpec{};
    spec.address = 42;
    spec.productId = modelids::Identity(Model::kModel15).usb2[0];
    spec.profile = std::make_shared<usbsim::DirectSensorProfile>(Model::kModel15);
    cam = usbsim::Plug(spec);
    // Has to come before Open: the driver meets the access error on its first try.
    cam.FailOpen(LIBUSB_ERROR_ACCESS);
    id = IdOf(spec);
    driver = MakeSensorDriver(Model::kModel15, id.c_str(), &row->info, pipeline);
    const HRESULT first = driver->Open();
    // Failure HRESULTs are negative. The exact code is left open, as the test is about keeping it.
    EXPECT_LT(first, 0);
    // The camera could be opened from here on, so a driver that tried again would return S_OK and
    // the comparison below would fail.
    cam.FailOpen(0);
    EXPECT_EQ(driver->Open(), first);
}

// The camera object of each model's factory starts with the model's limits:
// the default exposure in video mode, the longest in trigger mode.
class DirectSensorCameraValues : public CameraRoad {};

TEST_F(DirectSensorCameraValues, EachModelStartsWithItsExposures) {
    for (Model m :
         {Model::kModel10, Model::kModel11, Model::kModel12, Model::kModel15, Model::kModel17,
          Model::kModel18, Model::kModel19, Model::kModel20, Model::kModel25, Model::kModel26}) {
        SCOPED_TRACE(modelids::Identity(m).designation);
        const ModelConstants* k = FamilyBConstantsOf(m);
        // The expected values come from the same constants the first test checks against literal
        // numbers, so this test covers their way into the camera object and not the numbers
        // themselves.
        if (!k) k = FamilyCConstantsOf(m);
        ASSERT_TRUE(k);
        usbsim::PlugSpec spec;
        spec.address = 43;
        spec.productId = modelids::Identity(m).usb2[0];
        spec.profile = std::make_shared<usbsim::DirectSensorProfile>(m);
        cam = usbsim::Plug(spec);
        handle = Vandrelcam_Open(IdOf(spec).c_str());
        ASSERT_NE(handle, nullptr);
        camera = static_cast<BaseImpl*>(CameraOf(handle));
        EXPECT_EQ(camera->Device()->OpenResult(), S_OK);
        // Read straight from the pipeline after the open, before anything sets an exposure. For
        // Model17 this means 94000 in video mode, 2000000 in trigger mode and limits of 244 and
        // 2000000.
        EXPECT_EQ(Base().videoExpoTime, k->defaultExposureUs);
        EXPECT_EQ(Base().triggerExpoTime, k->maxExposureUs);
        EXPECT_EQ(Base().expoMin, k->minExposureUs);
        EXPECT_EQ(Base().expoMax, k->maxExposureUs);
        // Closed before the simulated bus is reset, so that the camera object does not outlive its
        // device. Close also clears the handle, which keeps TearDown from closing it a second
        // time.
        Close();
        usbsim::Reset();
    }
}

}  // namespace
}  // namespace vandrel::test

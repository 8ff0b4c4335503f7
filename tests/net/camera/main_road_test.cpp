// The main road over the network through the C interface: enumerate, open,
// stream, pull and close against the simulated network camera.
#include <gtest/gtest.h>

#include <vector>

#include "tests/net/camera/network_camera_fixture.h"

namespace nettest {
namespace {

// Pulls one raw 8-bit frame of `width` x `height` pixels from a streaming
// camera; the pixels that match the simulator's pattern of that frame.
size_t PullPattern(HVandrelcam h, uint32_t width, uint32_t height, OrvixcamFrameInfoV3& info) {
    // One byte per pixel with no row padding, so a 640 x 480 frame needs 307200 bytes. Widening
    // `width` first keeps the product in size_t.
    std::vector<uint8_t> frame(size_t{width} * height);
    // A failed or timed-out pull counts as zero matching pixels. The callers expect width *
    // height, so they fail on it without a separate status check.
    if (Vandrelcam_WaitImageV3(h, 3000, frame.data(), 0, 8, 0, &info) != S_OK) return 0;
    size_t same = 0;
    // The index counts from the first byte delivered, not from a sensor position, so the same
    // comparison serves a full frame and a region. The frame number selects the pattern, which
    // means `info` must have been filled by this very pull.
    for (size_t i = 0; i < frame.size(); ++i) same += frame[i] == netsim::PatternByte(info.seq, i);
    return same;
}

// Follows one camera through its whole life. Both enumerations are compared before the open, and
// the raw option is set before the stream starts so that the first frame already has the byte
// layout PullPattern compares.
TEST_F(NetworkCameraTest, EnumerateOpenStreamPullClose) {
    Discover(TrailerDescription());
    // A fatal failure or a skip inside Discover ends only Discover. The test has to return by
    // itself, or it would go on without a discovered camera.
    if (HasFatalFailure() || IsSkipped()) return;
    OrvixcamDeviceV2 records[VANDRELCAM_MAX] = {};
    ASSERT_EQ(Vandrelcam_EnumV2(records), 1u);
    EXPECT_STREQ(records[0].id, kId);
    // The camera's model-table row is what both enumerations report.
    ASSERT_NE(records[0].model, nullptr);
    EXPECT_EQ(records[0].model->preview, 2u);
    OrvixcamDeviceLegacy legacy[VANDRELCAM_MAX] = {};
    ASSERT_EQ(Vandrelcam_Enum(legacy), 1u);
    ASSERT_NE(legacy[0].model, nullptr);
    EXPECT_STREQ(legacy[0].model->name, records[0].model->name);
    // The older structure has only 32 flag bits, so it must equal the low half of the newer one.
    // Flags above bit 31 do not appear in it.
    EXPECT_EQ(legacy[0].model->flag, static_cast<uint32_t>(records[0].model->flag));
    HVandrelcam h = Open();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_RAW, 1), S_OK);
    // Without a callback no frame is announced, and the test fetches each one by waiting for it in
    // PullPattern.
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, nullptr, nullptr), S_OK);
    OrvixcamFrameInfoV3 info{};
    EXPECT_EQ(PullPattern(h, 640, 480, info), 640u * 480) << "seq " << info.seq;
    EXPECT_EQ(info.width, 640u);
    EXPECT_EQ(info.height, 480u);
    // The trailer's frame number, time stamp and exposure time.
    const uint32_t trailer = VANDRELCAM_FRAMEINFO_FLAG_SEQ | VANDRELCAM_FRAMEINFO_FLAG_TIMESTAMP |
                             VANDRELCAM_FRAMEINFO_FLAG_EXPOTIME;
    // Comparing the masked value with the whole mask demands all three bits. A plain non-zero test
    // would pass with one of them.
    EXPECT_EQ(info.flag & trailer, trailer);
    // The description sets one tick to one unit, so the stamp arrives unscaled: frame 5 must show
    // 5000. The product is taken in 64 bits so that a large frame number cannot wrap.
    EXPECT_EQ(info.timestamp, uint64_t{info.seq} * 1000);
    EXPECT_EQ(info.expotime, camera->Param(11));
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
    Vandrelcam_Close(h);
    // The journal is read directly after the close, without polling, so the close request must
    // have reached the camera before Vandrelcam_Close returned.
    EXPECT_EQ(Count('C'), 1u);
}

TEST_F(NetworkCameraTest, ARegionStreamsOnlyItsPixels) {
    Discover(TrailerDescription());
    if (HasFatalFailure() || IsSkipped()) return;
    HVandrelcam h = Open();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_RAW, 1), S_OK);
    // The region lies inside the 640 x 480 sensor: it ends at column 64 + 320 = 384 and row 32 +
    // 240 = 272. It is set before the start, so the first frame already has the region's size.
    ASSERT_EQ(Vandrelcam_put_Roi(h, 64, 32, 320, 240), S_OK);
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, nullptr, nullptr), S_OK);
    OrvixcamFrameInfoV3 info{};
    EXPECT_EQ(PullPattern(h, 320, 240, info), 320u * 240);
    EXPECT_EQ(info.width, 320u);
    EXPECT_EQ(info.height, 240u);
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
    Vandrelcam_Close(h);
}

TEST_F(NetworkCameraTest, TriggeredFramesComeOnlyWhenAsked) {
    vandrel::GDesc d = TrailerDescription();
    // Table rows are shared by model name and reused unchanged. Under the default name the trigger
    // flag could be lost to a row built by an earlier test in the same process.
    d.model = "NetTriggered";
    d.flags |= MF_TRIGGER_SOFT;
    Discover(d);
    if (HasFatalFailure() || IsSkipped()) return;
    HVandrelcam h = Open();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_RAW, 1), S_OK);
    ASSERT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_TRIGGER, 1), S_OK);
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, nullptr, nullptr), S_OK);
    // The option travels to the camera asynchronously. Without this wait a free-running frame
    // could still arrive and spoil the check that nothing comes untriggered.
    EXPECT_TRUE(WaitUntil([&] { return camera->Param(0x2028) == 1; }, 2000))
        << "the trigger mode reached the camera";
    std::vector<uint8_t> frame(640 * 480);
    OrvixcamFrameInfoV3 info{};
    // At the fixture's default of 100 frames a second, a free-running camera would send about 30
    // frames in these 300 ms.
    EXPECT_NE(Vandrelcam_WaitImageV3(h, 300, frame.data(), 0, 8, 0, &info), S_OK)
        << "no frame without a trigger";
    // One call asks for two frames, and the two pulls below collect them.
    ASSERT_EQ(Vandrelcam_Trigger(h, 2), S_OK);
    EXPECT_EQ(PullPattern(h, 640, 480, info), 640u * 480);
    EXPECT_EQ(PullPattern(h, 640, 480, info), 640u * 480);
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
    Vandrelcam_Close(h);
}

TEST_F(NetworkCameraTest, TheDescriptionSeedsTheCamera) {
    vandrel::GDesc d = TrailerDescription();
    // Set to a value of the test's own, so the serial number read back can only have come from
    // this description.
    d.sn = "SN-0042";
    Discover(d);
    if (HasFatalFailure() || IsSkipped()) return;
    HVandrelcam h = Open();
    ASSERT_NE(h, nullptr);
    unsigned min = 0, max = 0, def = 0;
    ASSERT_EQ(Vandrelcam_get_ExpTimeRange(h, &min, &max, &def), S_OK);
    EXPECT_EQ(min, 10u);
    EXPECT_EQ(max, 1000000u);
    EXPECT_EQ(def, 20000u);
    unsigned short gmin = 0, gmax = 0, gdef = 0;
    ASSERT_EQ(Vandrelcam_get_ExpoAGainRange(h, &gmin, &gmax, &gdef), S_OK);
    EXPECT_EQ(gmin, 100);
    EXPECT_EQ(gmax, 500);
    char sn[32] = {};
    ASSERT_EQ(Vandrelcam_get_SerialNumber(h, sn), S_OK);
    EXPECT_STREQ(sn, "SN-0042");
    char fw[17] = {};
    ASSERT_EQ(Vandrelcam_get_FwVersion(h, fw), S_OK);
    EXPECT_STREQ(fw, "1.2.3");
    // The eight digits and their terminator take 9 of the 10 bytes.
    char date[10] = {};
    ASSERT_EQ(Vandrelcam_get_ProductionDate(h, date), S_OK);
    EXPECT_STREQ(date, "20261221");
    Vandrelcam_Close(h);
}

}  // namespace
}  // namespace nettest

// Each bridge model opened by its identifier through the C interface, on
// its simulated camera: the camera object of the model's factory with a real
// pipeline streams frames of its resolution, of a region set while it
// streams, a still of the full resolution and back, and keeps streaming
// through exposure, gain, speed and bin/skip changes. A region write that
// fails reaches the host, at put_Roi and on the stream threads.
#include "bridge_expected.h"
#include "camera_road.h"

namespace vandrel::test {
namespace {

using modelids::Model;

struct CameraCase {
    Model model;
    bool usb2;
    unsigned video;  // the video resolution; stills are taken at 0
    Region region;   // set while streaming; need not be aligned
};

class BridgeCamera : public CameraRoad {
  protected:
    // Opens the model's simulated camera by its identifier and streams it in
    // pull mode at `video`.
    void OpenAndStream(Model model, bool usb2, unsigned video,
                       uint16_t revision = kBridgeRevision) {
        const modelids::ModelIdentity& identity = modelids::Identity(model);
        usbsim::PlugSpec spec;
        spec.address = 30;
        spec.productId = identity.twinName && !usb2 ? identity.usb3[0] : identity.usb2[0];
        spec.revision = revision;
        bridge = std::make_shared<usbsim::BridgeProfile>(model);
        spec.profile = bridge;
        CameraRoad::OpenAndStream(spec, video);
    }

    std::shared_ptr<usbsim::BridgeProfile> bridge;
};

class BridgeCameraRoad : public BridgeCamera, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(BridgeCameraRoad, StreamsRegionsStillsAndSettingChanges) {
    const CameraCase& c = GetParam();
    OpenAndStream(c.model, c.usb2, c.video);
    ASSERT_EQ(camera->Device()->OpenResult(), S_OK);
    const OrvixcamResolution video = info->res[c.video];
    EXPECT_EQ(NextFrame(), std::make_pair(video.width, video.height));

    // A region while streaming: the stream restarts in place, the camera is
    // reprogrammed for the aligned region and the host gets the region.
    const Region& r = c.region;
    const size_t rewrites = events.Count(kEventRoiRewritten);
    ASSERT_EQ(Vandrelcam_put_Roi(handle, r.x, r.y, r.width, r.height), S_OK);
    EXPECT_TRUE(FramesBecome(r.width, r.height));
    EXPECT_GT(events.Count(kEventRoiRewritten), rewrites);

    // A still of the full resolution, and back to the region.
    ASSERT_EQ(Vandrelcam_Snap(handle, 0), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return events.Count(VANDRELCAM_EVENT_STILLIMAGE) >= 1; }));
    OrvixcamFrameInfoV3 still{};
    ASSERT_EQ(Vandrelcam_PullImageV3(handle, image.data(), 1, 24, 0, &still), S_OK);
    EXPECT_EQ(still.width, info->res[0].width);
    EXPECT_EQ(still.height, info->res[0].height);
    EXPECT_TRUE(FramesBecome(r.width, r.height)) << "the region again after the still";

    // Exposure, gain and speed while streaming reach the sensor; frames go on.
    cam.ClearJournal();
    ASSERT_EQ(Vandrelcam_put_AutoExpoEnable(handle, 0), S_OK);
    ASSERT_EQ(Vandrelcam_put_ExpoTime(handle, 40000), S_OK);
    ASSERT_EQ(Vandrelcam_put_ExpoAGain(handle, 200), S_OK);
    ASSERT_EQ(Vandrelcam_put_Speed(handle, 0), S_OK);
    EXPECT_TRUE(WroteSensor(IsWordSensor(c.model) ? 0x3012 : 0x0202)) << "exposure";
    if (IsWordSensor(c.model)) {
        EXPECT_TRUE(WroteSensor(0x305E, 0x2010)) << "gain";
        EXPECT_TRUE(
            WroteSensor(0x300C, static_cast<WordSensorDevice*>(camera->Device())->LineLength()))
            << "speed";
    } else {
        EXPECT_TRUE(WroteSensor(0x0204, 2)) << "gain";
        const uint16_t L = static_cast<ByteSensorDevice*>(camera->Device())->LineLength();
        EXPECT_TRUE(WroteSensor(0x0342, Hi(L)) && WroteSensor(0x0343, Lo(L))) << "speed";
    }
    EXPECT_TRUE(FramesBecome(r.width, r.height));

    // Bin/skip, where the model has it (skipping from the start), reaches the
    // sensor with the next region write on the stream.
    if (info->flag & MF_BINSKIP) {
        cam.ClearJournal();
        ASSERT_EQ(Vandrelcam_put_Mode(handle, 0), S_OK);
        const uint16_t binned = c.video == 1 ? 0x48C3 : 0x49C7;
        EXPECT_TRUE(WaitUntil([&] { return WroteSensor(0x3040, binned); })) << "the read mode";
        EXPECT_TRUE(FramesBecome(r.width, r.height));
    }

    EXPECT_EQ(Vandrelcam_Stop(handle), S_OK);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_ERROR), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Models, BridgeCameraRoad,
    ::testing::Values(CameraCase{Model::kModel03, false, 2, {100, 50, 400, 300}},
                      CameraCase{Model::kModel05, true, 1, {0, 0, 200, 20}},
                      CameraCase{Model::kModel07, false, 1, {640, 480, 320, 240}},
                      CameraCase{Model::kModel13, true, 2, {402, 200, 400, 400}},
                      CameraCase{Model::kModel14, true, 1, {8, 8, 1000, 600}},
                      CameraCase{Model::kModel16, true, 2, {320, 0, 328, 486}},
                      CameraCase{Model::kModel24, true, 2, {96, 96, 512, 256}}),
    [](const ::testing::TestParamInfo<CameraCase>& info) {
        return std::string(modelids::Identity(info.param.model).designation);
    });

// The bridge firmware's generations: the oldest settle with pauses, later
// ones answer the bulk-stop poll, new firmware opens and streams with its own
// requests. Each streams, stops and streams again.
TEST_F(BridgeCamera, EachFirmwareGenerationStreamsAgainAfterAStop) {
    for (uint16_t revision : {uint16_t{1}, kBridgeRevision, uint16_t{0x0100}}) {
        SCOPED_TRACE(revision);
        OpenAndStream(Model::kModel24, true, 2, revision);
        EXPECT_EQ(NextFrame(), std::make_pair(896u, 684u));
        EXPECT_EQ(Vandrelcam_Stop(handle), S_OK);
        ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(handle, &HostEvents::Callback, &events),
                  S_OK);
        EXPECT_EQ(NextFrame(), std::make_pair(896u, 684u)) << "after a stop";
        EXPECT_EQ(Vandrelcam_Stop(handle), S_OK);
        EXPECT_EQ(cam.Requests(usbproto::kReqNewOpen).size(), revision >= 0x0100 ? 1u : 0u);
        EXPECT_EQ(cam.Requests(usbproto::kReqStreamStart).size(), revision >= 0x0100 ? 2u : 0u);
        Vandrelcam_Close(handle);
        handle = nullptr;
        usbsim::Reset();
    }
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_ERROR), 0u);
}

// The family B bridge models and Model24 start with the default exposure in
// video mode and the longest in trigger mode.
TEST_F(BridgeCamera, FamilyBAndModel24StartWithTheirModeExposures) {
    for (Model m : {Model::kModel13, Model::kModel14, Model::kModel16, Model::kModel24}) {
        SCOPED_TRACE(modelids::Identity(m).designation);
        usbsim::PlugSpec spec;
        spec.address = 31;
        spec.productId = modelids::Identity(m).usb2[0];
        spec.revision = kBridgeRevision;
        spec.profile = std::make_shared<usbsim::BridgeProfile>(m);
        cam = usbsim::Plug(spec);
        handle = Vandrelcam_Open(IdOf(spec).c_str());
        ASSERT_NE(handle, nullptr);
        camera = static_cast<BaseImpl*>(CameraOf(handle));
        EXPECT_EQ(Base().videoExpoTime, 70000u);
        EXPECT_EQ(Base().triggerExpoTime, 2000000u);
        EXPECT_EQ(Base().expoMin, m == Model::kModel16 ? 50u : 200u);
        Vandrelcam_Close(handle);
        handle = nullptr;
        usbsim::Reset();
    }
}

// put_Roi on a streaming camera whose sensor no longer answers: the region
// write's failure is put_Roi's result, and the host hears of the stream error.
TEST_F(BridgeCamera, AFailedRegionWriteIsPutRoisResult) {
    OpenAndStream(Model::kModel13, true, 2);
    EXPECT_EQ(NextFrame(), std::make_pair(872u, 654u));
    cam.Access([&](usbsim::CameraCore&) { bridge->SetIdentity(0); });
    EXPECT_EQ(Vandrelcam_put_Roi(handle, 0, 0, 320, 32), VANDRELCAM_E_GEN_FAILURE);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_ERROR), 1u);
    EXPECT_EQ(Vandrelcam_Stop(handle), S_OK);
}

// A bin/skip change writes the region on the grab thread: its failure there
// comes to the host as a stream error.
TEST_F(BridgeCamera, AFailedRegionWriteOnTheStreamPostsAStreamError) {
    OpenAndStream(Model::kModel16, true, 1);
    EXPECT_EQ(NextFrame(), std::make_pair(1296u, 972u));
    cam.Access([&](usbsim::CameraCore&) { bridge->SetIdentity(0); });
    ASSERT_EQ(Vandrelcam_put_Mode(handle, 0), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return events.Count(VANDRELCAM_EVENT_ERROR) >= 1; }, 8000));
    EXPECT_EQ(Vandrelcam_Stop(handle), S_OK);
}

}  // namespace
}  // namespace vandrel::test

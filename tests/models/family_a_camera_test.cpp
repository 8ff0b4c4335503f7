// Each family A direct model opened by its identifier through the model
// table's factory: one camera object whose pipeline object is a real PlBase
// on the model's device, streaming through the pipeline's frame read.
#include <vector>

#include "api/camera/base_impl.h"
#include "api/camera/pl_base_owner.h"
#include "api/camera/stream_callbacks.h"
#include "api/models/model_catalog.h"
#include "api/open/open_road.h"
#include "model_fixture.h"
#include "pipeline/pl_intake.h"
#include "settings/settings_fixtures.h"
#include "usb/cusb.h"
#include "usb/frame_read.h"

namespace vandrel::test {
namespace {

using modelids::Model;

struct CameraCase {
    Model model;
    bool usb2;
    bool variantB;
};

// Serves TEST_P and TEST_F tests alike. The TEST_F ones have no parameter, so they must not call
// GetParam.
class FamilyACamera : public ModelTest, public ::testing::WithParamInterface<CameraCase> {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        // An earlier test in the same process may have filled the table already; registering again
        // would repeat the rows.
        if (Models().Count() == 0) RegisterModelRows(Models());
        InstallModelCatalog(nullptr);
    }
    void TearDown() override {
        // Closed before the base fixture is torn down. A test that closes the camera itself must
        // set the pointer to null, or it would be closed a second time here.
        if (camera) camera->Close();
        ModelTest::TearDown();
    }
    // Returns a reference, so it cannot report a missing PlBase by null; it throws instead, which
    // GoogleTest records as a failure. The camera must be open, since the pointer is used
    // unchecked.
    PlBase& Base() {
        auto* owner = dynamic_cast<PlBaseOwner*>(camera->Pipeline());
        if (!owner) throw std::runtime_error("no PlBase");
        return owner->Base();
    }
    // A plain pointer that the fixture never deletes; Close is what ends its use.
    BaseImpl* camera = nullptr;
};

TEST_P(FamilyACamera, OpensStartsAndStreamsThroughPlBase) {
    const CameraCase& c = GetParam();
    const usbsim::PlugSpec spec = PlugModel(c.model, c.usb2, c.variantB);
    camera = OpenCamera(IdOf(spec).c_str());
    ASSERT_NE(camera, nullptr);
    PlBase& base = Base();
    ASSERT_NE(camera->Device(), nullptr);
    // Both objects must refer to one device, or the pipeline would program and read a different
    // one from the camera.
    EXPECT_EQ(base.Device(), camera->Device());
    EXPECT_EQ(camera->Device()->OpenResult(), S_OK);
    EXPECT_NE(base.Live(), nullptr) << "first open made the pipeline";
    EXPECT_EQ(base.expoMax, 2000000u);
    EXPECT_EQ(base.formatSupported[kFormatRaw8], 1);

    ASSERT_EQ(camera->StartCamera(0), S_OK);
    EXPECT_EQ(base.started, 1);
    EXPECT_EQ(base.resIndex, 0);
    // This test takes the steps itself instead of using camera->start: start the camera, run the
    // second pipeline step, start the stream, then grab one frame.
    base.InitPipeLineStep2();
    ASSERT_NE(base.Live(), nullptr);

    ASSERT_EQ(camera->UsbDevice()->bStartStream(), S_OK);
    const PlResolution size = base.CurrentFrame();
    std::vector<uint8_t> data(base.maxFrameBytes + 4096);
    FrontBuffer frame;
    // The frame only points into `data`, so the vector must stay alive and keep its size until the
    // grab is done.
    frame.data = data.data();
    FillFrameInfo(base, frame);
    EXPECT_EQ(frame.pixelFormat, base.pixelFormat);
    RunFlag running{1};
    ASSERT_EQ(PlbGrabFrame(base, frame, size.width, size.height, nullptr, &running),
              kFrameComplete);
    std::shared_ptr<usbsim::FrameStream> stream;
    // The shared pointer is copied out of the lambda, which keeps the stream alive for the checks
    // after Access returns.
    cam.Access([&](usbsim::CameraCore&) { stream = profile->CurrentStream(); });
    ASSERT_TRUE(stream);
    // Only the stream's own frame length is compared; `data` is larger, and its tail plays no
    // part. A negative answer means that no frame of the pattern matches.
    EXPECT_GE(stream->Pattern().Identify(data.data(), stream->FrameLength()), 0)
        << "an exact frame";

    // A still at the second resolution and back, through the camera object's hooks.
    camera->StillCapture(1, 1, 0);
    EXPECT_EQ(base.resIndex, 1);
    camera->StillCapture(0, 0, 0);
    EXPECT_EQ(base.resIndex, 0);

    camera->StopCamera();
    EXPECT_EQ(base.started, 0);
}

// Model01 runs once for each variant. No name generator is given, so the tests end in their index,
// /0 to /6.
INSTANTIATE_TEST_SUITE_P(Models, FamilyACamera,
                         ::testing::Values(CameraCase{Model::kModel01, false, false},
                                           CameraCase{Model::kModel01, false, true},
                                           CameraCase{Model::kModel02, true, false},
                                           CameraCase{Model::kModel04, false, false},
                                           CameraCase{Model::kModel06, false, false},
                                           CameraCase{Model::kModel08, false, false},
                                           CameraCase{Model::kModel09, true, false}));

TEST_F(FamilyACamera, AFailedOpenStillGivesACameraObject) {
    const usbsim::PlugSpec spec = PlugModel(Model::kModel06, false);
    // Set before OpenCamera, because the device is opened inside that call.
    cam.FailOpen(LIBUSB_ERROR_ACCESS);
    camera = OpenCamera(IdOf(spec).c_str());
    ASSERT_NE(camera, nullptr);
    EXPECT_LT(camera->Device()->OpenResult(), 0);
    EXPECT_EQ(Base().Live(), nullptr) << "first open stops at the failed open";
}

// Before a start SetSpeed answers S_FALSE, which is still a success code, so a caller testing only
// for failure cannot tell that nothing was written.
TEST_F(FamilyACamera, SpeedAndExposureReachTheSensorOnlyWhileStreaming) {
    const usbsim::PlugSpec spec = PlugModel(Model::kModel09, true);
    camera = OpenCamera(IdOf(spec).c_str());
    ASSERT_NE(camera, nullptr);
    PlBase& base = Base();
    cam.ClearJournal();
    EXPECT_EQ(base.SetSpeed(1, false), S_FALSE);
    EXPECT_TRUE(WritesOf(cam).empty());
    ASSERT_EQ(camera->StartCamera(0), S_OK);
    // The start writes to the sensor on its own; clearing again leaves only what SetSpeed adds.
    cam.ClearJournal();
    EXPECT_EQ(base.SetSpeed(2, false), S_OK);
    EXPECT_FALSE(WritesOf(cam).empty());
}

// Checks the destruction order through the log lines of the two destructors, since the objects are
// gone once Close returns.
TEST_F(FamilyACamera, ClosingDestroysThePipelineObjectBeforeTheDevice) {
    const usbsim::PlugSpec spec = PlugModel(Model::kModel08, false);
    camera = OpenCamera(IdOf(spec).c_str());
    ASSERT_NE(camera, nullptr);
    std::string text;
    {
        LogCapture log;
        camera->Close();
        // Keeps TearDown from closing the camera again.
        camera = nullptr;
        text = log.Text();
    }
    const size_t pipeline = text.find("~PlBase"), device = text.find("~CUsb");
    // Both texts must be found first: npos is the largest size_t, so a missing "~CUsb" would
    // satisfy the comparison below.
    ASSERT_NE(pipeline, std::string::npos) << text;
    ASSERT_NE(device, std::string::npos) << text;
    EXPECT_LT(pipeline, device);
}

// Lets the camera object run its own stream, where the test above grabs a frame by hand.
TEST_F(FamilyACamera, TheCameraObjectsStreamRunsThroughPlBase) {
    const usbsim::PlugSpec spec = PlugModel(Model::kModel06, false);
    camera = OpenCamera(IdOf(spec).c_str());
    ASSERT_NE(camera, nullptr);
    PlBase& base = Base();
    StreamCallbacks callbacks;
    callbacks.event = [](unsigned, void*) {};
    ASSERT_EQ(camera->start(callbacks), S_OK);
    EXPECT_EQ(base.started, 1);
    EXPECT_EQ(base.ispActive, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls until three frames have arrived or ten seconds have passed. Either ends the loop, and
    // the check after it decides which one happened. The counter is read with load() because the
    // frames are counted while this thread waits.
    while (camera->Counters().grabOk.load() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(camera->Counters().grabOk.load(), 3u) << "frames read through the pipeline object";
    EXPECT_EQ(camera->stop(), S_OK);
    EXPECT_EQ(base.started, 0);
}

}  // namespace
}  // namespace vandrel::test

// The event thread beside the grab thread: both pump the same USB context, so
// frames must keep flowing at the camera's pace while the event thread waits
// on the event pipe, whether the pipe stays silent or its source is polled.
#include "api/stream_fixture.h"
#include "sim/usb/profiles/lens_adapter_profile.h"

namespace vandrel::test {
namespace {

// A frame read that sleeps out an event slice behind the event thread's wait
// now and then drops the camera to some 35 to 80 frames a second. Without
// that stall it streams thousands a second beside the event thread (some
// 7000 here, 2400 in the sanitizer tree), and still 270 in the sanitizer tree
// beside two whole suites on 15 cores; this asks 50 a second, a fifth of that.
constexpr uint32_t kFrames = 1000;
constexpr uint32_t kWithinMs = 20000;

class StreamEventThread : public StreamTest,
                          public ::testing::WithParamInterface<bool /* lens adapter */> {
  protected:
    void BuildWithEventThread() {
        info.flag |= MF_EVENT_HARDWARE;
        usbsim::PlugSpec spec;
        spec.bus = 1;
        spec.address = 22;
        spec.productId = modelids::Identity(modelids::kModel06).usb2[0];
        auto camera06 = std::make_shared<usbsim::DirectCmosProfile>(modelids::kModel06);
        if (GetParam())
            spec.profile = std::make_shared<usbsim::LensAdapterProfile>(camera06);
        else
            spec.profile = camera06;
        cam = usbsim::Plug(spec);
        cam.SetJournalling(false);
        char id[64];
        std::snprintf(id, sizeof id, "zx-%u-%u-%u-%u", spec.bus, spec.address, spec.vendorId,
                      spec.productId);
        camera = new StreamCamera(id, &info, "");
        camera->PutEventHardwareOption(true);
    }
};

TEST_P(StreamEventThread, FramesKeepTheirPaceWhileTheEventThreadWaitsOnItsPipe) {
    BuildWithEventThread();
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    ASSERT_TRUE(camera->StreamThreadRuns(StreamThread::kEvent));
    EXPECT_TRUE(GrabbedAtLeast(kFrames, kWithinMs))
        << "only " << camera->Counters().grabOk.load() << " frames in " << kWithinMs << " ms";
    EXPECT_EQ(camera->stop(), S_OK);
    EXPECT_TRUE(NoThreadRuns());
}

INSTANTIATE_TEST_SUITE_P(EventPipe, StreamEventThread, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "PolledLensAdapter" : "SilentPipe";
                         });

}  // namespace
}  // namespace vandrel::test

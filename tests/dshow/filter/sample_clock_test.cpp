// Preview sample stamps and the camera's start count.
#include "dshow/filter/sample_clock.h"

#include <gtest/gtest.h>

#include "dshow/filter/camera_starter.h"
#include "fakes/fake_camera.h"

namespace vandrel::dshow {
namespace {

// Sample times are in units of 100 ns, so a camera time in microseconds is multiplied by 10 and a
// tick in milliseconds by 10000. Each sample starts where the one before it ended, whichever
// source supplies the time.
TEST(SampleStamps, CameraTimeFromTheFrameAndTickTimeWithACappedGap) {
    SampleClock clock{0, 1000};
    SampleTimes t = StampPreviewSample(clock, true, 5000000, 1040);
    EXPECT_EQ(t.start, 50000000);  // the first: start = end = frame time × 10
    EXPECT_EQ(t.end, 50000000);
    t = StampPreviewSample(clock, true, 5033333, 1070);
    // The second sample takes the first one's end as its start, and its own frame time, 5033333 ×
    // 10, becomes the end.
    EXPECT_EQ(t.start, 50000000);
    EXPECT_EQ(t.end, 50333330);
    // A frame without a time is stamped by ticks, going on from the stream
    // time.
    clock.lastTick = 1070;
    // With frame time 0 the flag alone does not select camera time: the end grows by 1103 - 1070 =
    // 33 ms, or 330000 units. The tick was set by hand just before, so the expected gap is exact.
    t = StampPreviewSample(clock, true, 0, 1103);
    EXPECT_EQ(t.start, 50333330);
    EXPECT_EQ(t.end, 50333330 + 33 * 10000);

    SampleClock ticks{0, 500};
    // The false flag makes the frame time 777 irrelevant; only the 40 ms since tick 500 count.
    t = StampPreviewSample(ticks, false, 777, 540);
    EXPECT_EQ(t.start, 0);
    EXPECT_EQ(t.end, 400000);
    t = StampPreviewSample(ticks, false, 777, 540 + 20000);  // a 20 s gap
    EXPECT_EQ(t.start, 400000);
    // The gap of 20000 ms is cut to 15000 ms, hence 150000000 units.
    EXPECT_EQ(t.end, 400000 + 150000000);
    // The cap applies to the stream time only. The clock still keeps the real tick, 540 + 20000,
    // so the next gap is not measured from a shortened one.
    EXPECT_EQ(ticks.lastTick, 20540u);
    // Across the tick count's wrap.
    SampleClock wrap{0, 0xFFFFFFF0u};
    // Unsigned subtraction gives 0x10 - 0xFFFFFFF0 = 0x20, so a wrapped count still yields 32 ms.
    t = StampPreviewSample(wrap, false, 0, 0x10);
    EXPECT_EQ(t.end, 32 * 10000);
}

class StartingCamera : public test::FakeCamera {
  public:
    HRESULT start(const StreamCallbacks& callbacks) override {
        ++starts;
        // Pull mode is recognised by what is absent: neither a callback nor a window was handed
        // over.
        pullMode = !callbacks.AnyCallback() && !callbacks.window;
        // The call is counted before the result is returned, so a refused start shows up in
        // `starts` as well.
        return startResult;
    }
    HRESULT stop() override {
        ++stops;
        return S_OK;
    }
    int starts = 0, stops = 0;
    bool pullMode = false;
    HRESULT startResult = S_OK;
};

TEST(CameraStarter, TheFirstPinStartsTheCameraAndTheLastStopsIt) {
    StartingCamera camera;
    CameraStarter starter;
    // Both fields begin with values that differ from the expected ones, so the reset to 0 and 777
    // can be seen.
    SampleClock clock{123456, 1};
    EXPECT_TRUE(starter.StartStreaming(&camera, clock, 777));
    EXPECT_TRUE(camera.pullMode);
    EXPECT_EQ(clock.streamTime, 0);
    EXPECT_EQ(clock.lastTick, 777u);
    clock.streamTime = 99;
    EXPECT_TRUE(starter.StartStreaming(&camera, clock, 888));
    EXPECT_EQ(clock.streamTime, 99) << "the second pin resets nothing";
    EXPECT_EQ(camera.starts, 1);
    EXPECT_EQ(starter.StartCount(), 2);
    starter.StopStreaming(&camera);
    EXPECT_EQ(camera.stops, 0);
    starter.StopStreaming(&camera);
    EXPECT_EQ(camera.stops, 1);
    EXPECT_EQ(starter.StartCount(), 0);
}

// A failed first start still leaves the count at 1, so the caller must pair it with a stop. That
// stop reaches the camera and brings the count to 0, which lets the next start count as a first
// one again.
TEST(CameraStarter, AFailedStartKeepsTheCountForTheCleanUp) {
    StartingCamera camera;
    camera.startResult = E_FAIL;
    CameraStarter starter;
    SampleClock clock;
    EXPECT_FALSE(starter.StartStreaming(&camera, clock, 0));
    EXPECT_EQ(starter.StartCount(), 1);
    starter.StopStreaming(&camera);  // the thread's clean-up
    EXPECT_EQ(starter.StartCount(), 0);
    EXPECT_EQ(camera.stops, 1);
    camera.startResult = S_OK;
    EXPECT_TRUE(starter.StartStreaming(&camera, clock, 0));
    EXPECT_EQ(camera.starts, 2);
    // Without a camera nothing is counted.
    EXPECT_TRUE(starter.StartStreaming(nullptr, clock, 0));
    starter.StopStreaming(nullptr);
    // The 1 left here belongs to the successful start above; neither null call moved it.
    EXPECT_EQ(starter.StartCount(), 1);
}

}  // namespace
}  // namespace vandrel::dshow

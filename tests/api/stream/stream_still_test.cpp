// Still capture on the simulated Model06: Snap's refusals, the full still at
// another resolution (grab thread parked, the camera switched and switched
// back), and stills in pull mode kept to their spare buffers.
#include <algorithm>

#include "api/stream_fixture.h"

namespace vandrel::test {
namespace {

// These two are no indices: Snap reads them as "the current resolution" and "the still size", as
// the last two cases of the table show.
constexpr uint32_t kCurrent = 0xFFFFFFFFu;
constexpr uint32_t kStillSize = 0xEEEEEEEEu;

class StillTest : public StreamTest {};

TEST_F(StillTest, SnapRefusals) {
    struct Case {
        const char* what;
        uint32_t stillCount;
        bool started;
        bool triggerMode;
        uint32_t resolution;
        uint32_t count;
        HRESULT result;
    };
    // With three still resolutions the indices 0 to 2 are valid, so 3 is the first one beyond.
    // Without still resolutions index 1 is refused, but index 2 passes because it is
    // StreamCamera::kResolution, the one already streaming, and needs no switch.
    const Case cases[] = {
        {"count 0", 3, true, false, 1, 0, E_INVALIDARG},
        {"not started", 3, false, false, 1, 1, E_UNEXPECTED},
        {"trigger mode", 3, true, true, 1, 1, E_UNEXPECTED},
        {"index beyond the still resolutions", 3, true, false, 3, 1, E_INVALIDARG},
        {"no still resolutions, another index", 0, true, false, 1, 1, E_NOTIMPL},
        {"no still resolutions, the current index", 0, true, false, 2, 1, S_OK},
        {"the current resolution", 3, true, false, kCurrent, 1, S_OK},
        {"the still size equal to the current", 3, true, false, kStillSize, 1, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        info.still = c.stillCount;
        Build();
        // Makes the still size equal to the streaming resolution, which the kStillSize case relies
        // on.
        camera->SetStillResolution(StreamCamera::kResolution);
        if (c.triggerMode) camera->model.SetTriggerMode(1);
        if (c.started) {
            ASSERT_EQ(camera->start(StreamCallbacks{}), S_OK);
        }
        EXPECT_EQ(camera->Snap(c.resolution, c.count, nullptr, 0), c.result);
        // Each case has its own camera, so this one is closed and the pointer cleared before the
        // next Build().
        camera->Close();
        camera = nullptr;
    }
}

TEST_F(StillTest, ASnapOfAnotherResolutionSwitchesTheCameraAndBack) {
    Build();
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    ASSERT_TRUE(GrabbedAtLeast(2));
    ASSERT_EQ(camera->Snap(1, 2, nullptr, 0), S_OK);
    ASSERT_TRUE(WaitFor([&] { return frames.stills.load() >= 2; }, 5000));
    // The width of resolution 1 shows that the still was read after the switch and is not a video
    // frame of resolution 2.
    EXPECT_EQ(frames.stillWidth.load(), info.res[1].width);
    {
        // StillCapture() appends to the list under this mutex from a stream thread. The block ends
        // the lock before the wait below, so a further call is not held up.
        std::lock_guard<std::mutex> lock(camera->stillMutex);
        ASSERT_EQ(camera->stillCalls.size(), 2u) << "one bracket for the two stills";
        EXPECT_EQ(camera->stillCalls[0].resolution, 1);
        EXPECT_EQ(camera->stillCalls[0].on, 1);
        EXPECT_EQ(camera->stillCalls[1].resolution,
                  static_cast<int32_t>(StreamCamera::kResolution));
        EXPECT_EQ(camera->stillCalls[1].on, 0);
    }
    EXPECT_TRUE(WaitFor([&] { return camera->GrabState() == kStateRunning; }))
        << "the grab thread runs again";
    // Taken once the grab thread runs again, so the three frames that follow are video grabbed
    // after the still.
    const uint32_t ok = camera->Counters().grabOk.load();
    EXPECT_TRUE(GrabbedAtLeast(ok + 3)) << "video frames again";
}

TEST_F(StillTest, AFullStillInPullModeIsQueuedInItsSpareBuffer) {
    Build();
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    const size_t back = camera->Queues().BackCount();
    ASSERT_EQ(camera->Snap(1, 1, nullptr, 0), S_OK);
    ASSERT_TRUE(WaitFor([&] { return events.Count(VANDRELCAM_EVENT_STILLIMAGE) == 1; }, 5000));
    EXPECT_EQ(camera->Queues().QueuedCount(FrameQueues::Queue::kStill), 1u);
    // A restart empties the still queue; what becomes of the still's buffer is what the rest of
    // the test looks at.
    camera->RestartInPlace([] { return S_OK; });
    // The stream runs on, so a buffer can be in the pipeline at any moment:
    // the back buffers are counted where they rest, in the back or pull queue.
    size_t most = 0;
    EXPECT_TRUE(WaitFor([&] {
        const size_t resting =
            camera->Queues().BackCount() + camera->Queues().QueuedCount(FrameQueues::Queue::kPull);
        // Keeps the highest sum seen. The wait ends as soon as the sum equals the count from
        // before the still, but a surplus buffer that showed up in an earlier poll stays in this
        // value and fails the check after it.
        most = std::max(most, resting);
        return resting == back;
    })) << "the back buffers come to rest again";
    EXPECT_EQ(most, back) << "the still's spare buffer does not join the back buffers";
    EXPECT_EQ(camera->Queues().QueuedCount(FrameQueues::Queue::kStill), 0u);
}

TEST_F(StillTest, RawStillsFromTheStreamDoNotGrowTheBackQueue) {
    Build();
    ASSERT_EQ(camera->PutBackendDequeLength(4), S_OK);
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    ASSERT_EQ(camera->Queues().BackCount(), 4u);
    // One byte per pixel for 640 x 480, 307200 bytes; the value 7 is only filler.
    std::vector<uint8_t> raw(640 * 480, 7);
    OrvixcamFrameInfo frameInfo{};
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(camera->QueueRawStill(raw.data(), raw.size(), frameInfo, 0));
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_STILLIMAGE), 10u);
    EXPECT_EQ(camera->Queues().QueuedCount(FrameQueues::Queue::kStill), 10u);
    // Ten stills wait in their queue when the first restart comes. Were their buffers added to the
    // back queue, it would hold 4 + 10 = 14 instead of 4. The further restarts would show a growth
    // that comes with every round.
    for (int i = 0; i < 3; ++i) camera->RestartInPlace([] { return S_OK; });
    EXPECT_EQ(camera->Queues().BackCount(), 4u) << "bounded by BACKEND_DEQUE_LENGTH";
    EXPECT_EQ(camera->Queues().QueuedCount(FrameQueues::Queue::kStill), 0u);
}

}  // namespace
}  // namespace vandrel::test

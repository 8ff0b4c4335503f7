// Stream start and stop on the simulated Model06: frames flow into the ring,
// stop joins every thread and frees every buffer, restarts in place keep
// streaming, and the start and stop rules hold.
#include "api/stream/cpu_latency.h"
#include "api/stream_fixture.h"
#include "support/heap_in_use.h"

namespace vandrel::test {
namespace {

TEST_F(StreamTest, StartStreamsFramesIntoTheRingAndStopJoinsEveryThreadAndFreesEveryBuffer) {
    Build();
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    EXPECT_TRUE(camera->Started());
    EXPECT_TRUE(camera->StreamThreadRuns(StreamThread::kGrab));
    EXPECT_TRUE(camera->StreamThreadRuns(StreamThread::kPipeline));
    // The second step of the pipeline's setup belongs to the start and runs once for it, however
    // many frames follow.
    EXPECT_EQ(camera->pipeline.step2Calls.load(), 1);
    ASSERT_TRUE(GrabbedAtLeast(5)) << "frames flow from the camera into the ring";
    EXPECT_GT(camera->RingSize(), 1u);
    // Counts the calls of AutoExposure(), which the stream makes for its frames even though
    // autoExposureOn is false by default in this pipeline.
    EXPECT_GE(camera->pipeline.autoExposureSteps.load(), 5u);
    uint32_t total = 0;
    ASSERT_EQ(camera->get_FrameRate(nullptr, nullptr, &total), S_OK);
    EXPECT_GE(total, 5u);

    // stop() returns only after the threads are joined, so the checks after it need no waiting: no
    // ring, no back buffers, and no transfer left open at the simulated host.
    ASSERT_EQ(camera->stop(), S_OK);
    EXPECT_FALSE(camera->Started());
    EXPECT_TRUE(NoThreadRuns());
    EXPECT_EQ(camera->RingSize(), 0u);
    EXPECT_EQ(camera->Queues().BackCount(), 0u);
    EXPECT_EQ(camera->stopCameraCalls.load(), 1);
    EXPECT_EQ(cam.Host().transfersInFlight, 0u);
}

TEST_F(StreamTest, PullModeStartHoldsTheBackBuffersUntilStop) {
    Build();
    // Set before the start, which allocates this many back buffers at once and not as frames
    // arrive.
    ASSERT_EQ(camera->PutBackendDequeLength(5), S_OK);
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    EXPECT_TRUE(camera->PullMode());
    EXPECT_EQ(camera->Queues().BackCount(), 5u);
    ASSERT_TRUE(GrabbedAtLeast(3));
    camera->stop();
    EXPECT_EQ(camera->Queues().BackCount(), 0u);
}

TEST_F(StreamTest, WithoutAnyCallbackOnlyTheGrabThreadRuns) {
    Build();
    ASSERT_EQ(camera->start(StreamCallbacks{}), S_OK);
    EXPECT_TRUE(camera->StreamThreadRuns(StreamThread::kGrab));
    EXPECT_FALSE(camera->StreamThreadRuns(StreamThread::kPipeline));
    // Nobody returns the buffers: the ring fills and the grab thread waits.
    ASSERT_TRUE(WaitFor([&] { return camera->Counters().frontWaits.load() > 0; }));
    // The grab thread is blocked on a full ring at this point. stop() has to wake it, or the join
    // would never return.
    EXPECT_EQ(camera->stop(), S_OK);
    EXPECT_TRUE(NoThreadRuns());
}

TEST_F(StreamTest, RestartInPlaceKeepsStreamingAndTheStatistics) {
    Build();
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    ASSERT_TRUE(GrabbedAtLeast(3));
    uint32_t before = 0;
    // The total before the restart; it is compared with a later one to show that the counters were
    // carried over.
    camera->get_FrameRate(nullptr, nullptr, &before);
    // Proves that the change really ran; without it the check inside the lambda could be skipped
    // unnoticed.
    bool changed = false;
    EXPECT_EQ(camera->RestartInPlace([&] {
        changed = true;
        EXPECT_TRUE(NoThreadRuns()) << "the change runs with the threads joined";
        return S_OK;
    }),
              S_OK);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(camera->Started());
    // Only the threads and the ring are renewed. StartCamera() was called by start() and is not
    // called again.
    EXPECT_EQ(camera->startCameraCalls.load(), 1) << "the camera keeps running";
    const uint32_t okAfterRestart = camera->Counters().grabOk.load();
    ASSERT_TRUE(GrabbedAtLeast(okAfterRestart + 3)) << "frames keep coming";
    uint32_t after = 0;
    camera->get_FrameRate(nullptr, nullptr, &after);
    EXPECT_GT(after, before) << "only start resets the statistics";
}

TEST_F(StreamTest, ARestartThatFailsReportsItAndStopStillWorks) {
    Build();
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    // The restart's ring cannot be allocated.
    camera->SetAllocator([](size_t) { return AlignedBuffer(); });
    // The empty buffer from the allocator fails the new ring after the old threads have been
    // joined. The caller learns of it twice, through the return value and through one error event,
    // and nothing streams until the next start.
    EXPECT_EQ(camera->RestartInPlace([] { return S_OK; }), E_OUTOFMEMORY);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_ERROR), 1u);
    EXPECT_TRUE(NoThreadRuns());
    // Restored before the camera is used further, so that a later allocation does not meet the
    // failing one.
    camera->SetAllocator(&AllocateAligned);
    EXPECT_EQ(camera->stop(), S_OK);
    EXPECT_FALSE(camera->Started());
}

TEST_F(StreamTest, StartAndStopRules) {
    Build();
    EXPECT_EQ(camera->stop(), S_OK) << "stop of an idle camera only logs";
    EXPECT_EQ(camera->stopCameraCalls.load(), 0);
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    // The refused second start must leave the first stream as it is; the stop below still finds a
    // running camera and ends it.
    EXPECT_EQ(camera->start(PushCallbacks()), E_UNEXPECTED) << "start twice";
    EXPECT_EQ(camera->stop(), S_OK);
    EXPECT_EQ(camera->stop(), S_OK) << "the second stop only logs";
    // Three stops so far, and only the one that met a running stream reached the camera.
    EXPECT_EQ(camera->stopCameraCalls.load(), 1);
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK) << "a stopped camera starts again";
    EXPECT_TRUE(GrabbedAtLeast(2));
}

TEST_F(StreamTest, AnAccessoryStartsNothing) {
    info.flag |= MF_FILTERWHEEL;
    Build();
    // S_FALSE passes a SUCCEEDED() test, so a caller has to compare the value or ask Started() to
    // learn that nothing streams.
    EXPECT_EQ(camera->start(PushCallbacks()), S_FALSE);
    EXPECT_FALSE(camera->Started());
    EXPECT_EQ(camera->stop(), S_OK);
}

TEST_F(StreamTest, AFailedOpenIsReturnedAndLeavesTheCameraStopped) {
    Build();
    // Set after Build() and still in time, because the device is opened by start() and not when
    // the object is made.
    camera->model.SetOpenResult(E_ACCESSDENIED);
    EXPECT_EQ(camera->start(PushCallbacks()), E_ACCESSDENIED);
    EXPECT_FALSE(camera->Started());
    // The open comes before the camera's start, so its failure keeps StartCamera() from being
    // called at all.
    EXPECT_EQ(camera->startCameraCalls.load(), 0);
}

TEST_F(StreamTest, AFailingCameraStartFailsTheStartWithNothingRunning) {
    Build();
    // StreamCamera::StartCamera() returns this value without reaching the driver. The ring already
    // exists at that moment, as the start allocates it first, so the failing start has to free it
    // again.
    camera->startResult = E_FAIL;
    EXPECT_EQ(camera->start(PushCallbacks()), E_FAIL);
    EXPECT_FALSE(camera->Started());
    EXPECT_TRUE(NoThreadRuns());
    EXPECT_EQ(camera->RingSize(), 0u);
}

// The ring allocates one buffer and then no more.
int g_ringBuffersLeft = 0;
// Hands out real buffers while the global count lasts and an empty AlignedBuffer from then on,
// which the ring takes as a failed allocation. Set the count before each use.
AlignedBuffer RingAllocatorRunningOut(size_t bytes) {
    if (g_ringBuffersLeft <= 0) return AlignedBuffer();
    --g_ringBuffersLeft;
    return AllocateAligned(bytes);
}

TEST_F(StreamTest, ARingOfFewerThanTwoBuffersFailsTheStart) {
    Build();
    camera->SetAllocator(&RingAllocatorRunningOut);
    // The first buffer succeeds and the second does not. A ring of one is not enough, so the start
    // gives up and must free that one as well.
    g_ringBuffersLeft = 1;
    EXPECT_EQ(camera->start(PushCallbacks()), E_OUTOFMEMORY);
    EXPECT_FALSE(camera->Started());
    EXPECT_TRUE(NoThreadRuns());
    // The ring is checked before the camera is started, so no started camera has to be stopped on
    // this path.
    EXPECT_EQ(camera->startCameraCalls.load(), 0) << "the camera is not started for it";
    camera->SetAllocator(&AllocateAligned);
    EXPECT_EQ(camera->start(PushCallbacks()), S_OK) << "the next start has memory again";
    EXPECT_EQ(camera->stop(), S_OK);
}

// Thread creation fails for the n-th thread of a start.
std::atomic<int> g_spawnsLeft{0};
bool FailingSpawner(std::thread& slot, std::function<void()> body) {
    // fetch_sub returns the value from before the subtraction. With 1 left, the first call sees 1
    // and creates its thread, the second sees 0 and fails, and later calls see negative numbers
    // and fail too.
    if (g_spawnsLeft.fetch_sub(1) <= 0) return false;
    return SpawnStdThread(slot, std::move(body));
}

TEST_F(StreamTest, AThreadThatCannotBeCreatedFailsTheStartAndLeavesNothingRunning) {
    struct Case {
        int threadsMade;
        bool callbackThread;
    };
    // The number is how many threads succeed before one fails. A push start makes two threads, so
    // failing at the third needs the callback thread switched on. In the last two cases the
    // threads already running must be ended and joined by the failing start.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.threadsMade);
        Build();
        camera->PutCallbackThreadOption(c.callbackThread);
        // Set anew for each case, because the calls of the case before have used the count up.
        g_spawnsLeft = c.threadsMade;
        camera->SetThreadSpawner(&FailingSpawner);
        EXPECT_EQ(camera->start(PushCallbacks()), E_OUTOFMEMORY);
        EXPECT_FALSE(camera->Started());
        EXPECT_TRUE(NoThreadRuns());
        EXPECT_EQ(camera->RingSize(), 0u);
        EXPECT_EQ(camera->Queues().BackCount(), 0u);
        // The real spawner comes back on the same camera object, so the start after it shows that
        // the failure left no state behind.
        camera->SetThreadSpawner(&SpawnStdThread);
        ASSERT_EQ(camera->start(PushCallbacks()), S_OK) << "the next start works";
        EXPECT_TRUE(GrabbedAtLeast(2));
        camera->Close();
        camera = nullptr;
    }
}

TEST_F(StreamTest, EveryStartReplacesTheEventCallback) {
    Build();
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    EXPECT_TRUE(camera->PullMode());
    camera->stop();
    // A push start without an event callback: the old one is gone, and a
    // start with neither callback is not pull mode.
    StreamCallbacks push;
    // Only the data callback is set; the event callback stays empty and has to replace the one
    // from the pull start.
    push.v2 = &FrameLog::Callback;
    push.dataContext = &frames;
    ASSERT_EQ(camera->start(push), S_OK);
    // Raised by hand. If the callback of the first start were still stored, the log would count
    // this code.
    camera->EvtCallback(VANDRELCAM_EVENT_NOFRAMETIMEOUT);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_NOFRAMETIMEOUT), 0u);
    camera->stop();
    // Pull mode needs an event callback. With none given the camera must not take the mode over
    // from the earlier start, nor allocate back buffers for it.
    ASSERT_EQ(camera->start(StreamCallbacks{}), S_OK);
    EXPECT_FALSE(camera->PullMode());
    EXPECT_EQ(camera->Queues().BackCount(), 0u);
}

TEST_F(StreamTest, CodesLeftInTheCallbackQueueAtStopAreNotDeliveredAfterTheNextStart) {
    Build();
    // With its own callback thread the camera only queues a code in EvtCallback(). Without it the
    // handler below could run on the test's thread and block there.
    camera->PutCallbackThreadOption(true);
    std::atomic<bool> release{false};
    events.onEvent = [&](unsigned) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    ASSERT_TRUE(camera->StreamThreadRuns(StreamThread::kCallback));
    // Five codes are queued, but the handler does not return from the first one before release is
    // set.
    for (int i = 0; i < 5; ++i) camera->EvtCallback(VANDRELCAM_EVENT_TRIGGER_IN);
    // The first code holds the callback thread; stop ends it with codes queued.
    ASSERT_TRUE(WaitFor([&] { return !events.Codes().empty(); }));
    // stop() waits for the callback thread, which waits for release, so another thread has to set
    // it. The 20 ms give stop() time to ask the thread to end first; released earlier, the thread
    // could deliver all five codes.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    camera->stop();
    releaser.join();
    const size_t delivered = events.Count(VANDRELCAM_EVENT_TRIGGER_IN);
    EXPECT_LT(delivered, 5u);
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    // The codes left over were dropped and not kept for the new callbacks.
    EXPECT_EQ(camera->EventQueueLength(), 0u);
    // Leaves time for a late delivery. The flag is still set, so the handler would return at once
    // and the count would rise.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_TRIGGER_IN), delivered);
}

TEST_F(StreamTest, ThousandInPlaceRestartsAndFullCyclesKeepMemoryFlat) {
    Build();
    // Every thread's allocations count, in whatever arena they were made.
    auto inUse = [] { return HeapInUse(); };
    // While streaming, the push buffer comes with the first frame delivered.
    auto inUseOnceAFrameCame = [&] {
        // Waits for a frame newer than the call, so that the push buffer exists at both
        // measurements and does not look like growth between them.
        const int seen = frames.frames.load();
        EXPECT_TRUE(WaitFor([&] { return frames.frames.load() > seen; })) << "frames flow";
        return inUse();
    };
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    // Warm-up: caches and arenas reach their usual size before the first measurement.
    for (int i = 0; i < 20; ++i) camera->RestartInPlace([] { return S_OK; });
    const size_t before = inUseOnceAFrameCame();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(camera->RestartInPlace([] { return S_OK; }), S_OK);
    const size_t afterRestarts = inUseOnceAFrameCame();
    camera->stop();
    // The stopped state gets its own warm-up and its own first value, since a streaming camera
    // holds a ring that a stopped one does not.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
        camera->stop();
    }
    const size_t beforeCycles = inUse();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
        ASSERT_EQ(camera->stop(), S_OK);
    }
    // Both limits are 256 KiB, 262144 bytes. Over 1000 restarts a leak of 263 bytes each would
    // exceed it, over 100 full cycles one of 2622 bytes each.
    const size_t afterCycles = inUse();
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Allocator slack, not growth per cycle.
    EXPECT_LT(afterRestarts, before + 256 * 1024);
    EXPECT_LT(afterCycles, beforeCycles + 256 * 1024);
#else
    (void)before, (void)afterRestarts, (void)beforeCycles, (void)afterCycles;
#endif
}

}  // namespace
}  // namespace vandrel::test

namespace vandrel::test {
namespace {

TEST_F(StreamTest, TheFrameMemoryRealTimeSwitchFollowsModeDepthTriggerAndExposure) {
    Build();
    // Without MF_DDR there is no frame memory to switch, and the call says so.
    EXPECT_EQ(camera->SetDdrRealtime(), E_NOTIMPL) << "no frame memory";
    camera->Close();
    camera = nullptr;
    // The flag has to be in info before the next Build(), so the first camera is closed and a
    // second one made.
    info.flag |= MF_DDR;
    struct Case {
        int32_t mode;
        int32_t depth;
        uint8_t trigger;
        bool autoExposure;
        uint8_t realTime;
    };
    // In these cases the modes 1 and -1 switch real time on by themselves. With the other modes it
    // is on if the depth is not 0, or if the camera is in video mode (trigger 0) with auto
    // exposure on. So {0, 0, 0, true} gives 1, while {0, 0, 1, true} gives 0 because of the
    // trigger.
    const Case cases[] = {
        {1, 0, 1, false, 1}, {-1, 0, 1, false, 1}, {0, 1, 1, false, 1}, {0, 0, 0, true, 1},
        {0, 0, 0, false, 0}, {0, 0, 1, true, 0},   {2, 0, 0, false, 0}, {-2, 0, 0, true, 1},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << ", " << c.depth << ", " << int{c.trigger}
                                        << ", " << c.autoExposure);
        camera->SetRealTime(c.mode);
        camera->PutDdrDepth(c.depth);
        camera->model.SetTriggerMode(c.trigger);
        camera->pipeline.autoExposureOn = c.autoExposure;
        // Neither 0 nor 1, so the check fails if SetDdrRealtime() writes nothing.
        camera->model.SetRealTimeByte(7);
        camera->SetDdrRealtime();
        EXPECT_EQ(camera->model.RealTimeByte(), c.realTime);
    }
}

}  // namespace
}  // namespace vandrel::test

namespace vandrel::test {
namespace {

TEST_F(StreamTest, AStreamingCameraHoldsTheWakeLatencyRequestUntilStop) {
    Build();
    // The count covers the whole process, so the test compares with this value and not with zero.
    const int32_t before = CpuLatencyRequests();
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    EXPECT_EQ(CpuLatencyRequests(), before + 1);
    camera->RestartInPlace([] { return S_OK; });
    EXPECT_EQ(CpuLatencyRequests(), before + 1) << "a restart keeps the one request";
    camera->stop();
    EXPECT_EQ(CpuLatencyRequests(), before);
    // The start now fails late, in StartCamera(), and the request must not outlive the failed
    // start.
    camera->startResult = E_FAIL;
    EXPECT_EQ(camera->start(PushCallbacks()), E_FAIL);
    EXPECT_EQ(CpuLatencyRequests(), before) << "a failed start releases it";
    camera->Close();
    camera = nullptr;
    info.flag |= MF_DDR;  // frame memory: no request
    Build();
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    EXPECT_EQ(CpuLatencyRequests(), before);
}

}  // namespace
}  // namespace vandrel::test

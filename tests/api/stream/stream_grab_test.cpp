// The grab thread on the simulated Model06: the no-frame time-out, grab
// errors and their events, pause, the sequence gap, and the wrong-thread rule
// for callbacks that run on the stream threads.
#include "api/stream_fixture.h"

namespace vandrel::test {
namespace {

// Option 0 gives no limit and 700 is taken as milliseconds, while 1 derives the limit from the
// longest time: 2000 ms plus twice that time. For an hour, 3600000 ms doubled plus 2000 makes
// 7202000. Doubling 3600000000 us in 32 bits would wrap to about 2905 s, the 48 minutes named
// below. The result is capped one below the largest 32-bit value.
TEST(NoFrameLimit, IsComputedInSixtyFourBits) {
    struct Case {
        uint32_t option;
        uint64_t longestUs;
        uint32_t limit;
    };
    const Case cases[] = {
        {0, 2000000, 0},               // never
        {700, 2000000, 700},           // as set
        {1, 2000000, 6000},            // 2000 + 2 x 2 s
        {1, 3600000000ull, 7202000},   // an hour's exposure: two hours and 2 s, not 48 min
        {1, 1ull << 62, 0xFFFFFFFEu},  // capped
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseImpl::NoFrameLimit(c.option, c.longestUs), c.limit)
            << c.option << ", " << c.longestUs;
}

// The tests steer the grab thread by queuing read results in the pipeline's script: 0 is an empty
// read and a negative number a failed one. When the script is used up, frames come again.
class GrabTest : public StreamTest {
  protected:
    // Starts streaming with the event log and waits for the first frames.
    void StartStreaming() {
        Build();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
        // checks must still notice a stream that did not start.
        ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
        ASSERT_TRUE(GrabbedAtLeast(2));
    }
    // `ms` worth of empty reads (5 ms each).
    void EmptyReadsFor(uint32_t ms) {
        // The grab thread takes results from the script while the test adds to it, hence the lock.
        // 1200 ms make 240 empty reads.
        std::lock_guard<std::mutex> lock(camera->pipeline.scriptMutex);
        camera->pipeline.script.insert(camera->pipeline.script.end(), ms / 5, 0);
    }
};

TEST_F(GrabTest, NoFrameTimeOutPostsItsEventOnEachEmptyReadPastTheLimit) {
    StartStreaming();
    camera->PutNoFrameTimeout(700);
    const auto begin = std::chrono::steady_clock::now();
    // 1200 ms of empty reads outlast the 700 ms limit by some 500 ms, or about 100 reads, which
    // leaves room for the event to repeat.
    EmptyReadsFor(1200);
    ASSERT_TRUE(WaitFor([&] { return events.Count(VANDRELCAM_EVENT_NOFRAMETIMEOUT) > 0; }));
    // 10 ms of slack are allowed below the limit of 700.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(690));
    ASSERT_TRUE(WaitFor([&] { return camera->pipeline.ScriptDone(); }));
    EXPECT_GT(events.Count(VANDRELCAM_EVENT_NOFRAMETIMEOUT), 1u) << "repeats until a frame comes";
    const uint32_t ok = camera->Counters().grabOk.load();
    // One more frame is awaited before the events are counted, so that an event from the last
    // empty read is already in the count. The three frames after it must add none.
    ASSERT_TRUE(GrabbedAtLeast(ok + 1));
    const size_t posted = events.Count(VANDRELCAM_EVENT_NOFRAMETIMEOUT);
    ASSERT_TRUE(GrabbedAtLeast(ok + 4));
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_NOFRAMETIMEOUT), posted) << "frames end it";
}

TEST_F(GrabTest, NoFrameTimeOutZeroNeverPosts) {
    StartStreaming();
    camera->PutNoFrameTimeout(0);
    // 200 empty reads; the count is taken only after the script has run out.
    EmptyReadsFor(1000);
    ASSERT_TRUE(WaitFor([&] { return camera->pipeline.ScriptDone(); }));
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_NOFRAMETIMEOUT), 0u);
}

TEST_F(GrabTest, PauseStopsGrabbingAndTheNoFrameTimeOut) {
    Build();
    EXPECT_EQ(camera->Pause(1), E_UNEXPECTED) << "idle";
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    ASSERT_TRUE(GrabbedAtLeast(2));
    camera->PutNoFrameTimeout(300);
    EXPECT_EQ(camera->Pause(1), S_OK);
    EXPECT_EQ(camera->Pause(1), S_FALSE) << "already paused";
    EXPECT_TRUE(camera->Paused());
    // The counter is read once Pause has returned, so Pause may return only when the grab thread
    // is parked; a frame still under way would raise the count. The sleep of 600 ms is twice the
    // time-out, enough for a running timer to post.
    const uint32_t ok = camera->Counters().grabOk.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(camera->Counters().grabOk.load(), ok) << "no frame while paused";
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_NOFRAMETIMEOUT), 0u) << "no time-out while paused";
    EXPECT_EQ(camera->Pause(0), S_OK);
    EXPECT_TRUE(GrabbedAtLeast(ok + 2)) << "frames again";
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_NOFRAMETIMEOUT), 0u) << "the timer started again";
}

TEST_F(GrabTest, GrabErrorsEndTheStreamWithTheirEvent) {
    struct Case {
        int32_t result;
        unsigned event;
    };
    // -2 has an event of its own, while -7 shares the general error event with -1. Each round
    // builds a new camera, so the recorded events are cleared first.
    for (const Case c : {Case{-1, VANDRELCAM_EVENT_ERROR}, Case{-2, VANDRELCAM_EVENT_DISCONNECTED},
                         Case{-7, VANDRELCAM_EVENT_ERROR}}) {
        SCOPED_TRACE(c.result);
        events.codes.clear();
        StartStreaming();
        camera->pipeline.Script({c.result});
        ASSERT_TRUE(WaitFor([&] { return events.Count(c.event) == 1; }));
        // The event and the stopped state are awaited separately, as seeing one does not mean the
        // other has been reached.
        ASSERT_TRUE(WaitFor([&] { return camera->GrabState() == kStateStopped; }));
        EXPECT_EQ(camera->GrabStatus(), c.result);
        EXPECT_EQ(camera->Counters().grabError.load(), 1u);
        EXPECT_TRUE(camera->Started()) << "started until the host stops";
        EXPECT_EQ(camera->stop(), S_OK);
        EXPECT_TRUE(NoThreadRuns());
        // Close ends the camera object, so the pointer is cleared before the next round builds
        // another.
        camera->Close();
        camera = nullptr;
    }
}

TEST_F(GrabTest, ACameraThatLeavesTheBusEndsInDisconnected) {
    StartStreaming();
    // Nothing is scripted here: the loss of the device itself has to lead to the same status -2 as
    // the scripted result.
    cam.Unplug();
    ASSERT_TRUE(WaitFor([&] { return events.Count(VANDRELCAM_EVENT_DISCONNECTED) == 1; }));
    EXPECT_EQ(camera->GrabStatus(), -2);
    EXPECT_EQ(camera->stop(), S_OK);
}

TEST_F(GrabTest, NoPacketPostsItsEventAndTheGrabGoesOn) {
    StartStreaming();
    // Retries may have happened already, so the test compares with this earlier count and not with
    // zero.
    const uint32_t retries = camera->Counters().grabRetry.load();
    camera->pipeline.Script({-3});
    ASSERT_TRUE(WaitFor([&] { return events.Count(VANDRELCAM_EVENT_NOPACKETTIMEOUT) == 1; }));
    const uint32_t ok = camera->Counters().grabOk.load();
    EXPECT_TRUE(GrabbedAtLeast(ok + 2)) << "retried";
    EXPECT_GT(camera->Counters().grabRetry.load(), retries);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_ERROR), 0u);
}

TEST_F(GrabTest, ASkippedSequenceNumberIsCountedAsTheLastGap) {
    StartStreaming();
    // If 10 was the last number, 16 follows where 11 was due, and 11 to 15 make the gap of 5.
    // Frames that follow in order must not reset it, as the test waits for two.
    camera->pipeline.sequence += 5;
    const uint32_t ok = camera->Counters().grabOk.load();
    ASSERT_TRUE(GrabbedAtLeast(ok + 2));
    EXPECT_EQ(camera->Counters().lastSequenceGap.load(), 5u);
    EXPECT_EQ(camera->get_GrabStats().lastSequenceGap, 5u);
}

TEST_F(GrabTest, IdleControlsDoNothing) {
    Build();
    EXPECT_FALSE(camera->interrupt_grab(true)) << "no grab thread";
    EXPECT_EQ(camera->flush(3), S_OK);
    EXPECT_EQ(camera->CheckWrongThread(), S_OK);
}

TEST_F(GrabTest, FlushReturnsTheFramesWaitingInTheRing) {
    Build();
    // With empty callbacks nobody takes frames out of the ring, so the grab thread ends up waiting
    // for a free buffer, which frontWaits shows.
    ASSERT_EQ(camera->start(StreamCallbacks{}), S_OK);
    // Nobody takes the frames: the ring fills up.
    ASSERT_TRUE(WaitFor([&] { return camera->Counters().frontWaits.load() > 0; }));
    const HRESULT dropped = camera->flush(2);
    // The result is a count of dropped frames, not a plain S_OK, so callers must not compare it
    // with S_OK to detect success.
    EXPECT_GE(dropped, 2);
    EXPECT_TRUE(GrabbedAtLeast(camera->Counters().grabOk.load() + 1)) << "room again";
}

// A stream thread that stopped its own stream would wait for its own end, so these calls must be
// refused at once. The -3 result suits the test because its event comes from the grab thread and
// the stream goes on afterwards.
TEST_F(GrabTest, StreamThreadsCannotStopCloseOrRestartTheirOwnStream) {
    StartStreaming();
    std::atomic<bool> checked{false};
    // These results are plain variables written on the grab thread. Setting the atomic flag last
    // publishes them, so they may be read only after the flag has been seen.
    HRESULT stopResult = 0, wrongThread = 0, restart = 0;
    events.onEvent = [&](unsigned code) {
        if (code != VANDRELCAM_EVENT_NOPACKETTIMEOUT) return;
        stopResult = camera->stop();
        wrongThread = camera->CheckWrongThread();
        restart = camera->RestartInPlace([] { return S_OK; });
        camera->Close();  // refused: the object must still be there
        checked = true;
    };
    camera->pipeline.Script({-3});  // posted on the grab thread
    ASSERT_TRUE(WaitFor([&] { return checked.load(); }));
    EXPECT_EQ(stopResult, RPC_E_WRONG_THREAD);
    EXPECT_EQ(wrongThread, RPC_E_WRONG_THREAD);
    EXPECT_EQ(restart, RPC_E_WRONG_THREAD);
    EXPECT_EQ(StreamCamera::Live(), 1) << "Close from a callback leaves the handle valid";
    EXPECT_TRUE(camera->Started());
    // The handler refers to locals of this test, so it is removed before they go out of scope.
    events.onEvent = nullptr;
    EXPECT_EQ(camera->CheckWrongThread(), S_OK) << "the host's own thread";
}

TEST_F(GrabTest, ThePipelineThreadCannotStopItsOwnStreamEither) {
    StartStreaming();
    // 0 means "not called yet", so this value needs no separate flag. A stop that wrongly returned
    // S_OK, which is also 0, would let the wait run out and fail the test.
    std::atomic<HRESULT> stopResult{0};
    events.onEvent = [&](unsigned code) {
        if (code == VANDRELCAM_EVENT_ERROR) stopResult = camera->stop();
    };
    camera->pipeline.Script({-1});  // the pipeline thread reports it when it ends
    ASSERT_TRUE(WaitFor([&] { return stopResult.load() != 0; }));
    EXPECT_EQ(stopResult.load(), RPC_E_WRONG_THREAD);
    events.onEvent = nullptr;
    // The refused call must leave the stream in a state that the host's thread can still stop.
    EXPECT_EQ(camera->stop(), S_OK);
}

}  // namespace
}  // namespace vandrel::test

namespace vandrel::test {
namespace {

TEST_F(GrabTest, TheEventThreadTurnsHardwareEventsIntoCodesAndStopWakesIt) {
    // The capability is set before the camera is built and the option before the start; the event
    // thread is expected as soon as start returns.
    info.flag |= MF_EVENT_HARDWARE;
    Build();
    camera->PutEventHardwareOption(true);
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    ASSERT_TRUE(camera->StreamThreadRuns(StreamThread::kEvent));
    cam.PostEvent(1, 1234);
    cam.PostEvent(4, 0);
    // Only the trigger code is awaited; the check of the exposure code right after it holds only
    // if that event has been handled by then.
    ASSERT_TRUE(WaitFor([&] { return events.Count(VANDRELCAM_EVENT_TRIGGER_IN) == 1; }));
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_EXPO_START), 1u);
    // Both events have been read by now, so the event thread is back in a wait on a silent pipe,
    // and stop has to end that wait instead of sitting it out.
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(camera->stop(), S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300) + kStopPause)
        << "the blocked pipe read is woken";
    EXPECT_TRUE(NoThreadRuns());
}

}  // namespace
}  // namespace vandrel::test

namespace vandrel::test {
namespace {

// The grab thread may be waiting for a free buffer or a trigger credit when
// it is asked to park; it must still park, or Pause would wait for ever.
TEST_F(GrabTest, PauseParksAGrabThreadThatWaitsForABufferOrACredit) {
    Build();
    ASSERT_EQ(camera->start(StreamCallbacks{}), S_OK);  // nobody frees the ring
    ASSERT_TRUE(WaitFor([&] { return camera->Counters().frontWaits.load() > 0; }));
    std::atomic<bool> done{false};
    // Pause runs on a thread of its own, so that a call which never returns shows up as a time-out
    // of 2000 ms and does not hang the whole test.
    std::thread pauser([&] {
        EXPECT_EQ(camera->Pause(1), S_OK);
        EXPECT_EQ(camera->Pause(0), S_OK);
        done = true;
    });
    const bool parked = WaitFor([&] { return done.load(); }, 2000);
    // Ending the stream threads frees a Pause that is stuck; without this the join below would
    // block for ever.
    if (!parked) camera->stopThread();  // let the pauser go
    pauser.join();
    EXPECT_TRUE(parked) << "waiting for a free buffer";
    camera->stop();

    // The flag can be reset here because the first pauser has been joined and nothing else writes
    // it.
    done = false;
    camera->model.SetTriggerMode(1);
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);  // no credit yet
    // Nothing is polled here to tell that the grab thread has begun to wait for a credit, so the
    // test gives it 50 ms to get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::thread pauser2([&] {
        EXPECT_EQ(camera->Pause(1), S_OK);
        done = true;
    });
    const bool parked2 = WaitFor([&] { return done.load(); }, 2000);
    if (!parked2) camera->stopThread();
    pauser2.join();
    EXPECT_TRUE(parked2) << "waiting for a trigger credit";
}

}  // namespace
}  // namespace vandrel::test

// The pins' streaming loops on a scripted camera: frames delivered with
// their stamps, a pause that parks the thread, a stop that ends the loop,
// pull errors that abort the stream, and one still per trigger.
#include "dshow/filter/pin_loops.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "fakes/fake_camera.h"
#include "sim/win/fake_events.h"

namespace vandrel::dshow {
namespace {

using namespace std::chrono_literals;

// Pulls give the scripted results in turn, then "no frame yet".
class PullingCamera : public test::FakeCamera {
  public:
    // Called on the loop's thread while the test thread may add to the script, hence the lock. An
    // empty script gives 1, so the loop keeps polling until a command or an error ends it.
    HRESULT pullax(void*, uint32_t length, void*, uint64_t* timestamp) override {
        lastLength = length;
        ++pulls;
        std::lock_guard<std::mutex> hold(lock);
        if (script.empty()) return 1;
        const HRESULT hr = script.front();
        script.pop_front();
        // Only a successful pull moves the time on, so frames are stamped 1000, 2000 and so on,
        // however many empty pulls lie between them.
        if (hr == 0 && timestamp) *timestamp = ++frameTime * 1000;
        return hr;
    }
    // Not scripted: every pull gives the same result, so the number of pulls shows how many
    // triggers were served.
    HRESULT pullaxstill(void*, uint32_t, void*) override {
        ++stillPulls;
        return stillResult;
    }
    void Script(std::initializer_list<HRESULT> results) {
        std::lock_guard<std::mutex> hold(lock);
        script.insert(script.end(), results);
    }

    std::mutex lock;
    std::deque<HRESULT> script;
    std::atomic<int> pulls{0}, stillPulls{0};
    std::atomic<uint32_t> lastLength{0};
    uint64_t frameTime = 0;
    HRESULT stillResult = S_OK;
};

// Lends out one fixed buffer and records what the loop does with it. The counters are atomic
// because tests poll them during the run; the stamps are a plain vector, which tests read only
// after joining the loop's thread.
class RecordingSamples : public PinSamples {
  public:
    bool GetBuffer(void** data, uint32_t* length) override {
        *data = buffer;
        *length = sizeof buffer;
        // Set until the sample is delivered or released, so a test can see whether the loop gave
        // its buffer back.
        held = true;
        return true;
    }
    HRESULT DeliverSample(const SampleTimes* times) override {
        std::unique_lock<std::mutex> hold(lock);
        // Counted before the wait below, so a test can see that a delivery has begun while it is
        // still blocked.
        ++delivered;
        // Null times mean a sample without stamps, as stills are delivered.
        if (times) stamps.push_back(*times);
        held = false;
        // The wait gives up the lock, which lets HoldDelivery change the flag while the loop is
        // stuck here.
        deliveryHeld.wait(hold, [&] { return !holdDelivery; });
        return deliveryResult;
    }
    void ReleaseSample() override { held = false; }
    void EndStream() override { ++endOfStream; }
    void NotifyAbort(HRESULT hr) override { abort = hr; }
    uint32_t TickCount() override { return 0; }
    void Sleep1ms() override { std::this_thread::sleep_for(1ms); }

    void HoldDelivery(bool on) {
        {
            // The flag changes under the lock the waiter uses, so the wake-up cannot slip in
            // between its test and its sleep.
            std::lock_guard<std::mutex> hold(lock);
            holdDelivery = on;
        }
        deliveryHeld.notify_all();
    }

    uint8_t buffer[64];
    std::mutex lock;
    std::condition_variable deliveryHeld;
    bool holdDelivery = false;
    std::atomic<bool> held{false};
    std::atomic<int> delivered{0}, endOfStream{0};
    std::atomic<HRESULT> abort{S_OK};
    std::vector<SampleTimes> stamps;
    HRESULT deliveryResult = S_OK;
};

// Polls every millisecond and gives up after 20 seconds, so a condition that never comes true
// fails the test instead of hanging it.
template <typename Condition>
bool WaitFor(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class LoopTest : public ::testing::Test {
  protected:
    // The loop on its thread, as the stream worker runs it after a pause.
    void RunPreview(ICam* cam) {
        thread = std::thread([this, cam] {
            result = PreviewLoop({channel, samples, cam}, clock, cameraTimestamp);
        });
    }
    void RunStill() {
        thread = std::thread([this] {
            result = StillLoop({channel, samples, &camera}, events, trigger.get());
        });
    }
    // Ends the loop with a stop and joins all threads. CallWorker blocks until someone replies,
    // and the loop returns on a stop without replying, so the call needs a thread of its own and
    // the reply comes from another one.
    void StopAndJoin() {
        // The stop stays pending for the thread procedure: answer it here.
        std::thread answer([this] {
            ASSERT_TRUE(WaitFor([this] { return done.load(); }));
            channel.Reply(S_OK);
        });
        std::thread stopper([this] { channel.CallWorker(WorkerCommand::kStop); });
        thread.join();
        // Set only once the loop has returned. A reply sent earlier could answer the command
        // before the loop had seen it.
        done = true;
        answer.join();
        stopper.join();
    }

    // The order of these members matters: the events use the journal, and the channel and the
    // trigger use the events, so each is built after what it refers to and destroyed before it.
    winsim::FakeJournal journal;
    winsim::FakeEvents events{journal};
    WorkerChannel channel{events};
    win::EventHolder trigger{events, false, false};
    PullingCamera camera;
    RecordingSamples samples;
    SampleClock clock;
    int32_t cameraTimestamp = 1;
    std::thread thread;
    // Starts as E_PENDING so that a loop which never stored its result cannot pass for one that
    // succeeded.
    std::atomic<HRESULT> result{E_PENDING};
    std::atomic<bool> done{false};
};

TEST_F(LoopTest, FramesAreDeliveredStampedUntilAStop) {
    // A frame, an empty pull and another frame: the empty pull must neither end the loop nor
    // produce a sample.
    camera.Script({0, 1, 0});
    RunPreview(&camera);
    ASSERT_TRUE(WaitFor([&] { return samples.delivered.load() == 2; }));
    StopAndJoin();
    EXPECT_EQ(result.load(), S_FALSE);
    EXPECT_EQ(camera.lastLength.load(), sizeof samples.buffer);
    ASSERT_EQ(samples.stamps.size(), 2u);
    EXPECT_EQ(samples.stamps[0].start, 10000);  // 1000 µs, start = end
    EXPECT_EQ(samples.stamps[0].end, 10000);
    // The second sample starts where the first one ended, and its 2000 µs become 20000 units of
    // 100 ns.
    EXPECT_EQ(samples.stamps[1].start, 10000);
    EXPECT_EQ(samples.stamps[1].end, 20000);
    EXPECT_EQ(samples.abort.load(), S_OK);
}

TEST_F(LoopTest, APauseParksTheThreadUntilTheNextCommand) {
    RunPreview(&camera);
    ASSERT_TRUE(WaitFor([&] { return camera.pulls.load() > 0; }));
    EXPECT_EQ(channel.CallWorker(WorkerCommand::kPause), S_OK);
    // The pause has been answered by now, so the loop is parked and this count must stay as it is.
    const int parkedAt = camera.pulls.load();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(camera.pulls.load(), parkedAt) << "no pull while paused";
    EXPECT_EQ(channel.CallWorker(WorkerCommand::kRun), S_OK);
    ASSERT_TRUE(WaitFor([&] { return camera.pulls.load() > parkedAt; }));
    // A command the running loop does not accept is answered with an error, and the loop goes on:
    // the stop below still finds it.
    EXPECT_EQ(channel.CallWorker(WorkerCommand::kInit), E_UNEXPECTED);
    StopAndJoin();
}

TEST_F(LoopTest, APauseNotAnsweredInTimeIsWithdrawnAndParksNothing) {
    camera.Script({0});
    // Set before the thread starts, so the very first delivery blocks.
    samples.HoldDelivery(true);  // a renderer holding the sample
    RunPreview(&camera);
    ASSERT_TRUE(WaitFor([&] { return samples.delivered.load() == 1; }));
    int32_t reply = 0;
    // The loop is stuck in DeliverSample and cannot answer within 20 ms, so the call gives up.
    EXPECT_FALSE(channel.CallWorkerFor(WorkerCommand::kPause, 20, &reply));
    samples.HoldDelivery(false);
    const int after = camera.pulls.load();
    // Had the pause stayed pending, the freed loop would have parked on it; more than two further
    // pulls show that it did not.
    ASSERT_TRUE(WaitFor([&] { return camera.pulls.load() > after + 2; })) << "still pulling";
    StopAndJoin();
    EXPECT_EQ(result.load(), S_FALSE);
}

TEST_F(LoopTest, PullErrorsAndAMissingCameraAbortTheStream) {
    const HRESULT grabError = static_cast<HRESULT>(0x8007001Fu);
    camera.Script({0, grabError});
    RunPreview(&camera);
    // No stop is sent: the error alone has to end the loop, or this join would hang.
    thread.join();
    EXPECT_EQ(result.load(), grabError);
    EXPECT_EQ(samples.delivered.load(), 1);
    EXPECT_EQ(samples.endOfStream.load(), 1);
    EXPECT_EQ(samples.abort.load(), grabError);
    // The buffer taken for the failed pull was handed back.
    EXPECT_FALSE(samples.held.load());

    // The thread was joined above, which allows a new one to be assigned; assigning over a running
    // one would end the program.
    RunPreview(nullptr);
    thread.join();
    EXPECT_EQ(result.load(), E_FAIL);
    EXPECT_EQ(samples.abort.load(), E_FAIL);
}

// A delivery answered with S_FALSE ends the loop with S_OK and no end of stream. The second
// scripted frame is never delivered.
TEST_F(LoopTest, ARefusedDeliveryEndsTheLoopQuietly) {
    samples.deliveryResult = S_FALSE;
    camera.Script({0, 0});
    RunPreview(&camera);
    thread.join();
    EXPECT_EQ(result.load(), S_OK);
    EXPECT_EQ(samples.delivered.load(), 1);
    EXPECT_EQ(samples.endOfStream.load(), 0);
}

TEST_F(LoopTest, TwoTriggersBeforeTheStillPinRunsGiveOneStill) {
    // Both sets come before the thread starts. The event holds only one signal, and the first wait
    // uses it up.
    events.Set(trigger.get());
    events.Set(trigger.get());
    RunStill();
    ASSERT_TRUE(WaitFor([&] { return samples.delivered.load() == 1; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(camera.stillPulls.load(), 1);
    events.Set(trigger.get());
    ASSERT_TRUE(WaitFor([&] { return samples.delivered.load() == 2; }));
    StopAndJoin();  // the command event wakes the trigger wait
    EXPECT_EQ(result.load(), S_FALSE);
    EXPECT_TRUE(samples.stamps.empty()) << "stills carry no times";
}

TEST_F(LoopTest, AStillErrorAbortsTheStream) {
    camera.stillResult = E_FAIL;
    // Set in advance so that the loop goes straight to the failing pull.
    events.Set(trigger.get());
    RunStill();
    thread.join();
    EXPECT_EQ(result.load(), E_FAIL);
    EXPECT_EQ(samples.abort.load(), E_FAIL);
    EXPECT_EQ(samples.endOfStream.load(), 1);
}

}  // namespace
}  // namespace vandrel::dshow

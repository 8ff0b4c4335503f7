// The streaming thread's command channel and protocol on the fakes: a
// command sent while the thread waits on the command event elsewhere is
// never lost, a pending command is seen without being taken, and the
// thread's life follows init, pause, stop and exit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "dshow/base/stream_worker.h"
#include "sim/win/fake_events.h"
#include "sim/win/fake_threads.h"

namespace vandrel::dshow {
namespace {

constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kUnexpected = static_cast<int32_t>(0x8000FFFFu);

class WorkerTest : public ::testing::Test {
  protected:
    winsim::FakeJournal journal;
    winsim::FakeEvents events{journal};
    winsim::FakeThreads threads{journal};
};

TEST_F(WorkerTest, ACommandSentWhileTheThreadWaitsOnTheEventIsNeverLost) {
    WorkerChannel channel(events);
    ASSERT_TRUE(channel.Ready());
    std::atomic<int> waitsEnded{0};
    std::atomic<WorkerCommand> seen{WorkerCommand::kNone};
    std::thread worker([&] {
        // As a frame wait given the command event does: twice, the second
        // after the first has ended, before the thread looks for commands.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(events.Wait(channel.CommandEvent(), 5000), win::kWaitObject0);
            ++waitsEnded;
        }
        WorkerCommand command = WorkerCommand::kNone;
        EXPECT_TRUE(channel.CheckRequest(&command));
        EXPECT_TRUE(channel.CheckRequest(&command)) << "looking takes nothing";
        seen = channel.GetRequest();
        channel.Reply(7);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(waitsEnded.load(), 0);
    EXPECT_EQ(channel.CallWorker(WorkerCommand::kPause), 7);
    worker.join();
    EXPECT_EQ(waitsEnded.load(), 2);
    EXPECT_EQ(seen.load(), WorkerCommand::kPause);
    EXPECT_FALSE(channel.CheckRequest(nullptr)) << "the reply ends the command";
    EXPECT_FALSE(events.IsSet(channel.CommandEvent()));
}

TEST_F(WorkerTest, ACommandSentWhileTheThreadIsBusyWaitsForIt) {
    WorkerChannel channel(events);
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // busy
        EXPECT_EQ(channel.GetRequest(), WorkerCommand::kRun);
        channel.Reply(0);
        // The next command finds the flag down and waits for the thread.
        EXPECT_EQ(channel.GetRequest(), WorkerCommand::kStop);
        channel.Reply(1);
    });
    EXPECT_EQ(channel.CallWorker(WorkerCommand::kRun), 0);
    EXPECT_EQ(channel.CallWorker(WorkerCommand::kStop), 1);
    worker.join();
}

TEST_F(WorkerTest, ACommandNotAnsweredInTimeIsWithdrawn) {
    WorkerChannel channel(events);
    int32_t result = 0;
    EXPECT_FALSE(channel.CallWorkerFor(WorkerCommand::kPause, 10, &result));
    EXPECT_FALSE(channel.CheckRequest(nullptr));
    EXPECT_FALSE(events.IsSet(channel.CommandEvent()));
    EXPECT_FALSE(channel.Reply(0)) << "a late reply answers nothing";
    // The next command goes through as usual, answered in time.
    std::thread worker([&] {
        EXPECT_EQ(channel.GetRequest(), WorkerCommand::kRun);
        EXPECT_TRUE(channel.Reply(5));
    });
    EXPECT_TRUE(channel.CallWorkerFor(WorkerCommand::kRun, 20000, &result));
    EXPECT_EQ(result, 5);
    worker.join();
}

TEST_F(WorkerTest, WithoutEventsNothingIsSent) {
    events.FailCreate(true);
    WorkerChannel channel(events);
    EXPECT_FALSE(channel.Ready());
    EXPECT_EQ(channel.CallWorker(WorkerCommand::kRun), kFail);
    EXPECT_EQ(channel.GetRequest(), WorkerCommand::kExit);
}

// A pin's thread as a capture pin runs it: the loop answers run, parks on a
// pause until the next command, and leaves a stop to the thread procedure.
class RecordingPin : public StreamThreadHooks {
  public:
    explicit RecordingPin(StreamWorker& worker, win::Events& events)
        : worker_(worker), events_(events) {}

    int32_t OnThreadCreate() override {
        ++creates;
        return createResult;
    }
    int32_t OnThreadDestroy() override {
        ++destroys;
        return 0;
    }
    int32_t DoBufferProcessingLoop() override {
        WorkerChannel& channel = worker_.Channel();
        for (;;) {
            WorkerCommand command = WorkerCommand::kNone;
            if (channel.CheckRequest(&command)) {
                if (command == WorkerCommand::kStop) return 1;
                channel.Reply(command == WorkerCommand::kRun || command == WorkerCommand::kPause
                                  ? 0
                                  : kUnexpected);
                if (command == WorkerCommand::kPause) {
                    ++parks;
                    events_.Wait(channel.CommandEvent(), win::kInfinite);
                }
                continue;
            }
            ++passes;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int32_t createResult = 0;
    std::atomic<int> creates{0}, destroys{0}, passes{0}, parks{0};

  private:
    StreamWorker& worker_;
    win::Events& events_;
};

TEST_F(WorkerTest, TheThreadLivesFromActivationToDeactivation) {
    StreamWorker worker(events, threads);
    RecordingPin pin(worker, events);
    ASSERT_EQ(worker.Activate(pin), 0);
    EXPECT_TRUE(worker.ThreadExists());
    EXPECT_EQ(pin.creates.load(), 1);
    EXPECT_EQ(worker.Activate(pin), 0) << "a second activation finds the thread";
    while (pin.passes.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    EXPECT_EQ(worker.Channel().CallWorker(WorkerCommand::kPause), 0);
    const int parked = pin.passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(pin.passes.load(), parked) << "a paused thread does nothing";
    EXPECT_EQ(worker.Channel().CallWorker(WorkerCommand::kRun), 0);
    while (pin.passes.load() < parked + 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(worker.Channel().CallWorker(WorkerCommand::kInit), kUnexpected);

    worker.Deactivate();
    EXPECT_FALSE(worker.ThreadExists());
    EXPECT_EQ(pin.destroys.load(), 1);
    EXPECT_EQ(threads.Started(), 1u);
}

TEST_F(WorkerTest, AFailedSetUpEndsTheThreadAndAllowsANewStart) {
    StreamWorker worker(events, threads);
    RecordingPin pin(worker, events);
    pin.createResult = kFail;
    EXPECT_EQ(worker.Activate(pin), kFail);
    EXPECT_FALSE(worker.ThreadExists());
    EXPECT_EQ(pin.destroys.load(), 1) << "the clean-up follows a failed set-up";
    pin.createResult = 0;
    EXPECT_EQ(worker.Activate(pin), 0);
    worker.Deactivate();
    EXPECT_EQ(pin.creates.load(), 2);
    EXPECT_EQ(pin.destroys.load(), 2);
}

TEST_F(WorkerTest, NoThreadNoActivation) {
    threads.FailStart(true);
    StreamWorker worker(events, threads);
    RecordingPin pin(worker, events);
    EXPECT_EQ(worker.Activate(pin), kFail);
    EXPECT_EQ(pin.creates.load(), 0);
    worker.Deactivate();  // nothing to end
}

}  // namespace
}  // namespace vandrel::dshow

// The fakes' reading of the system's rules that the Windows layer builds on:
// waits on events, overlapped reads and their results, cancellation.
#include <gtest/gtest.h>

#include <thread>

#include "sim/win/fake_device_io.h"
#include "sim/win/fake_events.h"

namespace vandrel::winsim {
namespace {

using win::Overlapped;

// Create takes the manual-reset choice first and the starting state second, so of the three events
// only later begins set. The test walks through one sequence of states: each wait depends on what
// the waits before it consumed, so calls can't be reordered or dropped alone.
TEST(FakeEvents, WaitAnyGivesTheLowestSetIndexAndConsumesAutoReset) {
    FakeJournal journal;
    FakeEvents events(journal);
    const Handle autoReset = events.Create(false, false);
    const Handle manual = events.Create(true, false);
    const Handle later = events.Create(false, true);
    const Handle all[] = {autoReset, manual, later};

    // Index 2 is the only set event. The successful wait clears it, which is why the identical
    // call after it times out.
    EXPECT_EQ(events.WaitAny(all, 3, 0), win::kWaitObject0 + 2);
    EXPECT_EQ(events.WaitAny(all, 3, 0), win::kWaitTimeout) << "the auto-reset event was consumed";
    events.Set(later);
    events.Set(manual);
    events.Set(autoReset);
    // The events were set in the order later, manual, autoReset, yet the answers come by array
    // position: 0 first, then 1. The manual event then hides index 2 until it is reset.
    EXPECT_EQ(events.WaitAny(all, 3, 0), win::kWaitObject0);
    EXPECT_EQ(events.WaitAny(all, 3, 0), win::kWaitObject0 + 1);
    EXPECT_EQ(events.WaitAny(all, 3, 0), win::kWaitObject0 + 1) << "manual reset stays set";
    events.Reset(manual);
    // later stayed set while lower indexes were reported, so a wait consumes just the one event
    // whose index it returns.
    EXPECT_EQ(events.WaitAny(all, 3, 0), win::kWaitObject0 + 2);
    EXPECT_EQ(events.Wait(later, 5), win::kWaitTimeout);

    // Wait-all takes every event at once, or none.
    events.Set(autoReset);
    // Only autoReset is set here: manual was reset and later was consumed above.
    EXPECT_EQ(events.WaitAll(all, 3, 0), win::kWaitTimeout);
    EXPECT_TRUE(events.IsSet(autoReset)) << "a failed wait-all consumes nothing";
    events.Set(manual);
    events.Set(later);
    // Success clears the two auto-reset events and leaves the manual one set, which the next two
    // checks tell apart.
    EXPECT_EQ(events.WaitAll(all, 3, 0), win::kWaitObject0);
    EXPECT_FALSE(events.IsSet(autoReset));
    EXPECT_TRUE(events.IsSet(manual));

    // The value 0x77 did not come from Create. One unknown handle fails the whole wait, even
    // behind a good one.
    const Handle bad[] = {autoReset, reinterpret_cast<Handle>(0x77)};
    EXPECT_EQ(events.WaitAny(bad, 2, 0), win::kWaitFailed);
    EXPECT_EQ(events.WaitAny(all, 0, 0), win::kWaitFailed);
    // The array holds three handles, so this call relies on the count being refused before any
    // handle past the third is read.
    EXPECT_EQ(events.WaitAny(all, win::kMaximumWaitObjects + 1, 0), win::kWaitFailed);
    for (Handle h : all) events.Close(h);
    EXPECT_EQ(events.OpenEvents(), 0u);
}

TEST(FakeEvents, AWaiterWakesWhenAnotherThreadSets) {
    FakeJournal journal;
    FakeEvents events(journal);
    const Handle event = events.Create(false, false);
    // The set may land before or after the wait begins. The event keeps its state, so the infinite
    // wait returns either way.
    std::thread setter([&] { events.Set(event); });
    EXPECT_EQ(events.Wait(event, win::kInfinite), win::kWaitObject0);
    // Joined before Close, so the setter can't touch a closed handle, and because destroying a
    // joinable std::thread ends the process.
    setter.join();
    events.Close(event);
}

// Gives each test one open device and one overlapped record with its own event. Members are built
// in declaration order, so journal must stay above events, and both above devices, which takes
// references to them.
class FakeDeviceIoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        devices.AddDevice(kPath);
        device = devices.Open(kPath.c_str(), &openError);
        // A fatal failure in SetUp keeps the test body from running with an unusable handle.
        ASSERT_NE(device, win::InvalidHandle());
        // Manual reset, so that a zero-length wait can look at the event without consuming the
        // completion.
        overlapped.event = events.Create(true, false);
    }
    void TearDown() override {
        devices.Close(device);
        events.Close(overlapped.event);
    }
    const WideString kPath = VWTEXT("\\\\.\\orvixcam-0-011b");
    FakeJournal journal;
    FakeEvents events{journal};
    FakeDeviceIo devices{journal, events};
    Handle device = nullptr;
    DWORD openError = 0;
    Overlapped overlapped;
    BYTE buffer[64] = {};
};

// Seven answers are queued and taken in order: one finished at once, two left pending, four
// failing straight away. Adding a read in the middle shifts the answers of those after it.
TEST_F(FakeDeviceIoTest, EachReadTakesTheNextScriptedAnswer) {
    devices.ScriptRead(kPath, ReadStep::Done(16, 0xAB));
    // The arguments are the byte count, the final error and the fill byte, as the checks on 32
    // bytes and 0xCD below show.
    devices.ScriptRead(kPath, ReadStep::Pending(32, 0, 0xCD));
    devices.ScriptRead(kPath, ReadStep::Pending(8, win::kErrorGenFailure));
    for (DWORD error : {win::kErrorOperationAborted, win::kErrorGenFailure, win::kErrorSemTimeout,
                        win::kErrorNoAccess})
        devices.ScriptRead(kPath, ReadStep::Fail(error));

    DWORD read = 0, bytes = 0;
    // A read that finishes at once still sets its event and leaves a result to collect, so a
    // caller can handle both kinds of read on one path.
    EXPECT_EQ(devices.Read(device, buffer, 64, &read, &overlapped), 0u);
    EXPECT_EQ(read, 16u);
    EXPECT_EQ(buffer[15], 0xAB);
    EXPECT_EQ(events.Wait(overlapped.event, 0), win::kWaitObject0);
    EXPECT_EQ(devices.OverlappedResult(device, &overlapped, &bytes, false), 0u);
    EXPECT_EQ(bytes, 16u);

    EXPECT_EQ(devices.Read(device, buffer, 64, &read, &overlapped), win::kErrorIoPending);
    // The event was still set from the first read, so this time-out can only come from the second
    // read clearing it.
    EXPECT_EQ(events.Wait(overlapped.event, 0), win::kWaitTimeout) << "the read resets its event";
    EXPECT_EQ(devices.OverlappedResult(device, &overlapped, &bytes, false),
              win::kErrorIoIncomplete);
    // Pending reads finish when the test says so, which makes the incomplete answer above certain
    // rather than a matter of timing.
    ASSERT_TRUE(devices.CompleteNext(kPath));
    EXPECT_EQ(events.Wait(overlapped.event, 0), win::kWaitObject0);
    EXPECT_EQ(devices.OverlappedResult(device, &overlapped, &bytes, false), 0u);
    EXPECT_EQ(bytes, 32u);
    EXPECT_EQ(buffer[31], 0xCD);

    EXPECT_EQ(devices.Read(device, buffer, 64, &read, &overlapped), win::kErrorIoPending);
    ASSERT_TRUE(devices.CompleteNext(kPath));
    // The last argument now asks to wait, so the read has to be completed beforehand.
    EXPECT_EQ(devices.OverlappedResult(device, &overlapped, &bytes, true), win::kErrorGenFailure);
    // The script named 8 bytes and the variable still held 32; a failed read overwrites it with 0.
    EXPECT_EQ(bytes, 0u);

    for (DWORD error : {win::kErrorOperationAborted, win::kErrorGenFailure, win::kErrorSemTimeout,
                        win::kErrorNoAccess})
        EXPECT_EQ(devices.Read(device, buffer, 64, &read, &overlapped), error);
}

TEST_F(FakeDeviceIoTest, CancelEndsRunningReadsWithAborted) {
    Overlapped second;
    second.event = events.Create(true, false);
    // Starts at 7 so that the later check for 0 proves the value was written.
    DWORD read = 0, bytes = 7;
    // Past the script a read runs until it is cancelled.
    EXPECT_EQ(devices.Read(device, buffer, 64, &read, &overlapped), win::kErrorIoPending);
    // Two reads run on one handle at once, so each needs its own record and event.
    EXPECT_EQ(devices.Read(device, buffer, 64, &read, &second), win::kErrorIoPending);
    EXPECT_FALSE(devices.CompleteNext(kPath)) << "an unscripted read only ends by a cancel";
    EXPECT_EQ(devices.PendingReads(kPath), 2u);
    EXPECT_EQ(devices.Cancel(device), 0u);
    const Handle both[] = {overlapped.event, second.event};
    EXPECT_EQ(events.WaitAll(both, 2, 0), win::kWaitObject0);
    // Results are collected in the opposite order to the reads, as each belongs to its record and
    // not to a queue.
    EXPECT_EQ(devices.OverlappedResult(device, &second, &bytes, false),
              win::kErrorOperationAborted);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(devices.OverlappedResult(device, &overlapped, &bytes, false),
              win::kErrorOperationAborted);
    EXPECT_EQ(devices.PendingReads(kPath), 0u);
    events.Close(second.event);
}

TEST_F(FakeDeviceIoTest, OpenAndControlAnswers) {
    DWORD error = 0;
    EXPECT_EQ(devices.Open(VWTEXT("\\\\.\\missing"), &error), win::InvalidHandle());
    EXPECT_EQ(error, win::kErrorFileNotFound);
    // This path was never added as a device; the scripted error still replaces the not-found
    // answer.
    devices.FailOpen(VWTEXT("\\\\.\\held"), win::kErrorAccessDenied);
    EXPECT_EQ(devices.Open(VWTEXT("\\\\.\\held"), &error), win::InvalidHandle());
    EXPECT_EQ(error, win::kErrorAccessDenied);

    devices.AnswerControl(kPath, 0x222004, ControlAnswer{0, std::vector<BYTE>(18, 0x12)});
    BYTE descriptor[18] = {};
    DWORD returned = 0;
    const uint32_t pipe = 0;
    // The scripted answer has 18 bytes and the caller offers 10, so 10 are returned and the call
    // still succeeds.
    EXPECT_EQ(devices.Control(device, 0x222004, &pipe, 4, descriptor, 10, &returned), 0u);
    EXPECT_EQ(returned, 10u) << "cut to the caller's size";
    EXPECT_EQ(devices.Control(device, 0x2220AC, nullptr, 0, descriptor, 1, &returned),
              win::kErrorInvalidFunction);
    const auto controls = devices.Controls(kPath);
    // The refused request is recorded as well, hence two entries. Each pairs the control code with
    // the input bytes, four for the pipe number.
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0].first, 0x222004u);
    EXPECT_EQ(controls[0].second.size(), 4u);
}

}  // namespace
}  // namespace vandrel::winsim

// The Windows frame read over scripted overlapped transfers: block counts,
// placement in submission order, restarts and give-up, time-outs with and
// without the no-packet rule, transfer errors within the retry budget, and
// a stop from another thread. Every case ends with no read in flight.
#include "win/usb_grab_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/win/assembling_blocks.h"
#include "tests/win/usb_link_fixture.h"

namespace vandrel::win {
namespace {

using test::kDriverDevice;
using test::kDriverId;
using winsim::ReadStep;

// Plays a script of read results through a simulated driver device and checks what the frame read
// returns, counts and leaves pending. A test describes a case as a GrabCase, and Grab turns it
// into a fresh fixture, link and block assembler, runs UsbGrabFrame on the calling thread and
// copies the counters, frame and device record into a GrabOutcome. Tables cover cases whose reads
// finish by themselves. Cases that need timing pass a callback, which Grab runs on a second thread
// and joins before it collects the results.
constexpr DWORD kNotRemoved = 0;

struct GrabCase {
    uint32_t slots = 4;
    uint32_t blockLength = 100;
    uint32_t frameBytes = 300;
    bool bridge = false;
    std::vector<ReadStep> script;
    GrabSettings settings;
    int32_t budget = 5;
    std::optional<BYTE> removedByte;
};

struct GrabOutcome {
    int32_t result = 0;
    uint32_t packets = 0, failed = 0, retries = 0;
    int32_t budget = 0;
    size_t pendingAfter = 0;
    std::vector<uint8_t> frame;
    bool aborted = false;
};

// Runs one grab of `c` on a driver device; `during` runs on a thread of its
// own while the grab runs.
GrabOutcome Grab(
    const GrabCase& c,
    const std::function<void(test::UsbLinkFixture&, std::atomic<uint8_t>&)>& during = {}) {
    // A new fixture for each grab keeps scripted reads and recorded controls of one case out of
    // the next.
    test::UsbLinkFixture f;
    if (c.removedByte)
        f.fakes.devices.AnswerControl(kDriverDevice, kIoctlQueryRemoved, {0, {*c.removedByte}});
    // The script is queued before the grab, which takes its first results as soon as it starts
    // reading.
    for (const ReadStep& step : c.script) f.fakes.devices.ScriptRead(kDriverDevice, step);
    auto link = f.Link(kDriverId);
    // EXPECT rather than ASSERT here, because ASSERT returns without a value and does not compile
    // in a function that returns GrabOutcome.
    EXPECT_EQ(link->NewHandle(), 0);
    EXPECT_EQ(link->AllocateTransfers(c.slots, c.blockLength, false), 0);
    test::AssemblingBlocks blocks(*link, c.bridge);
    GrabOutcome out;
    // The filler differs from the small fill values Blocks hands out, so a part of the frame that
    // was never written shows up.
    out.frame.assign(c.frameBytes, 0xEE);
    FrameReadContext ctx;
    ctx.data = out.frame.data();
    ctx.transferLength = c.blockLength;
    ctx.frameLength = c.frameBytes;
    GrabCounters counters;
    counters.retryBudget = c.budget;
    std::atomic<uint8_t> running{1};
    std::thread helper;
    // An empty function tests false, so table cases start no thread. The lambda holds references
    // to f and running, which is why the join below must come before this function returns.
    if (during) helper = std::thread([&] { during(f, running); });
    out.result = UsbGrabFrame(*link, f.fakes.events, f.fakes.clock, blocks, ctx, running,
                              c.settings, counters);
    running = 0;
    // The join also comes before the results are read, since destroying a joinable std::thread
    // ends the process.
    if (helper.joinable()) helper.join();
    out.packets = counters.packets;
    out.failed = counters.failedPackets;
    out.retries = counters.frameRetries;
    out.budget = counters.retryBudget;
    // Counted while the link is still alive, so reads that its destructor might collect cannot
    // hide one that the grab left behind.
    out.pendingAfter = f.fakes.devices.PendingReads(kDriverDevice);
    // Looks through the whole control record of the device, so one abort at any point of the case
    // sets the flag.
    for (const auto& [code, in] : f.fakes.devices.Controls(kDriverDevice))
        out.aborted = out.aborted || code == kIoctlAbortPipe;
    return out;
}

// Gives each block its own fill byte, counting from 1 in script order. Lengths 100, 100, 50 carry
// the bytes 1, 2, 3, so a test can tell from the frame which read landed where.
std::vector<ReadStep> Blocks(std::initializer_list<DWORD> lengths) {
    std::vector<ReadStep> steps;
    BYTE fill = 1;
    for (DWORD n : lengths) steps.push_back(ReadStep::Done(n, fill++));
    return steps;
}

GrabSettings Wait(uint32_t ms, bool noPacket = false, uint32_t retryLimit = 1) {
    GrabSettings s;
    s.waitMs = ms;
    s.noPacketRule = noPacket;
    s.retryLimit = retryLimit;
    return s;
}

// The order of the parameters lets a table row stop after the script: it then gets a 2000 ms wait,
// no no-packet rule, one retry, a budget of 5 and no scripted answer to the removal query.
GrabCase Case(uint32_t slots, uint32_t blockLength, uint32_t frameBytes, bool bridge,
              std::vector<ReadStep> script, GrabSettings settings = Wait(2000), int32_t budget = 5,
              std::optional<BYTE> removedByte = std::nullopt) {
    GrabCase c;
    c.slots = slots;
    c.blockLength = blockLength;
    c.frameBytes = frameBytes;
    c.bridge = bridge;
    c.script = std::move(script);
    c.settings = settings;
    c.budget = budget;
    c.removedByte = removedByte;
    return c;
}

// The counts show that a rejected block is still a packet while the closing zero-length block is
// not. For 50, 100, 0 with a 100-byte frame, the 50 is rejected and the frame restarts on the 100
// already in flight, which gives 2 packets, 1 failed, 1 retry. For 50, 50, 50 the second rejection
// passes the limit of 1, so the result is 0.
TEST(UsbGrabFrame, ScriptedFrames) {
    struct Row {
        const char* what;
        GrabCase c;
        int32_t result;
        uint32_t packets, failed, retries;
    } rows[] = {
        {"exact multiple ends with a zero-length block",
         Case(4, 100, 300, false, Blocks({100, 100, 100, 0})), 1, 3, 0, 0},
        {"remainder as the last block", Case(4, 100, 250, false, Blocks({100, 100, 50})), 1, 3, 0,
         0},
        {"more blocks than slots", Case(2, 100, 500, false, Blocks({100, 100, 100, 100, 100, 0})),
         1, 5, 0, 0},
        {"a rejected block restarts the frame at the reads in flight",
         Case(2, 100, 100, false, Blocks({50, 100, 0})), 1, 2, 1, 1},
        {"a second rejection beyond the limit gives the frame up",
         Case(2, 100, 100, false, Blocks({50, 50, 50})), 0, 2, 2, 1},
        {"the bridge's unit tail",
         Case(4, 32768, 65536 + 16384, true, Blocks({32768, 32768, 16384})), 1, 3, 0, 0},
        {"the bridge's short tail and its zero-length block",
         Case(4, 32768, 65536 + 100, true, Blocks({32768, 32768, 100, 0})), 1, 3, 0, 0},
        {"the bridge's zero tail", Case(4, 32768, 65536, true, Blocks({32768, 32768, 0})), 1, 2, 0,
         0},
    };
    for (const Row& row : rows) {
        GrabCase c = row.c;
        c.settings = Wait(2000);
        const GrabOutcome out = Grab(c);
        EXPECT_EQ(out.result, row.result) << row.what;
        EXPECT_EQ(out.packets, row.packets) << row.what;
        EXPECT_EQ(out.failed, row.failed) << row.what;
        EXPECT_EQ(out.retries, row.retries) << row.what;
        EXPECT_EQ(out.pendingAfter, 0u) << row.what;
    }
}

TEST(UsbGrabFrame, BlocksArePlacedInSubmissionOrder) {
    // Five blocks on two slots force each slot to be used again, so placement has to follow the
    // order of submission and not the slot number. Block 2 must start at byte 200 with fill 3.
    const GrabOutcome out = Grab(Case(2, 100, 450, false, Blocks({100, 100, 100, 100, 50})));
    ASSERT_EQ(out.result, 1);
    for (uint32_t block = 0; block < 5; ++block)
        EXPECT_EQ(out.frame[block * 100], block + 1) << block;
    // The last block has 50 bytes, so byte 449 is its end and carries fill 5.
    EXPECT_EQ(out.frame.back(), 5);
}

TEST(UsbGrabFrame, FailuresAndTimeOuts) {
    struct Row {
        const char* what;
        std::vector<ReadStep> script;
        GrabSettings settings;
        int32_t budget;
        std::optional<BYTE> removedByte;
        int32_t result;
        int32_t budgetAfter;
        // The last row sets one slot, so its error read can be submitted only after the good
        // transfer completes. With four slots it would already be in the first batch.
        uint32_t slots = 4;
    } rows[] = {
        // A silent pipe: reads past the script stay pending.
        {"silence with the no-packet rule", {}, Wait(60, true), 5, std::nullopt, -3, 5},
        {"silence without it (trigger mode)", {}, Wait(60, false), 5, std::nullopt, 0, 5},
        {"operation aborted",
         {ReadStep::Fail(kErrorOperationAborted)},
         Wait(2000),
         5,
         std::nullopt,
         0,
         5},
        {"device removed", {ReadStep::Fail(kErrorGenFailure)}, Wait(2000), 5, BYTE{1}, -2, 5},
        {"not functioning, still present",
         {ReadStep::Fail(kErrorGenFailure)},
         Wait(2000),
         5,
         BYTE{kNotRemoved},
         0,
         4},
        {"time-out with budget left",
         {ReadStep::Fail(kErrorSemTimeout)},
         Wait(2000),
         1,
         std::nullopt,
         0,
         0},
        {"time-out with the budget spent",
         {ReadStep::Fail(kErrorSemTimeout)},
         Wait(2000),
         0,
         std::nullopt,
         -1,
         0},
        // A good transfer gives the budget back, N + 1, before the refill fails.
        {"good transfer, then an error",
         {ReadStep::Done(100), ReadStep::Fail(kErrorSemTimeout)},
         Wait(2000),
         0,
         std::nullopt,
         0,
         1,
         1},
    };
    for (const Row& row : rows) {
        // Two rows fail with the same error and differ in the removal answer: a device reported as
        // removed gives -2 and keeps the budget at 5, one still present gives 0 and costs one,
        // leaving 4.
        const GrabCase c =
            Case(row.slots, 100, 300, false, row.script, row.settings, row.budget, row.removedByte);
        const GrabOutcome out = Grab(c);
        EXPECT_EQ(out.result, row.result) << row.what;
        EXPECT_EQ(out.budget, row.budgetAfter) << row.what;
        EXPECT_EQ(out.pendingAfter, 0u) << row.what;
    }
}

// Waits up to 10 s for `ready`.
bool Eventually(const std::function<bool()>& ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(UsbGrabFrame, CompletedSlotIsRefilledBeforeTheNextWait) {
    // 300 bytes in blocks of 100 need three full reads and a zero-length one. The infinite wait
    // leaves the completions below as the only thing that moves the grab on.
    GrabCase c = Case(2, 100, 300, false, {}, Wait(kInfinite));
    for (DWORD n : {100u, 100u, 100u, 0u}) c.script.push_back(ReadStep::Pending(n));
    // Written on the helper thread and read after Grab has joined it, so it needs no atomic.
    bool refilled = true;
    const GrabOutcome out = Grab(c, [&](test::UsbLinkFixture& f, std::atomic<uint8_t>&) {
        // Two in flight before each completion but the last, which has no block to follow it.
        for (size_t inFlight : {2u, 2u, 2u, 1u}) {
            refilled = refilled && Eventually([&] {
                           return f.fakes.devices.PendingReads(kDriverDevice) == inFlight;
                       });
            // Runs even after a failed wait, so the grab still gets its four completions and the
            // test fails instead of hanging.
            f.fakes.devices.CompleteNext(kDriverDevice);
        }
    });
    EXPECT_TRUE(refilled);
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.packets, 3u);
}

TEST(UsbGrabFrame, StopFromAnotherThreadAbortsAndCollectsEveryRead) {
    // Under the infinite wait no time-out can end the read, so clearing the flag has to.
    for (uint32_t waitMs : {kInfinite, 2000u}) {
        const GrabCase c = Case(4, 100, 1000, false, {}, Wait(waitMs));
        const GrabOutcome out = Grab(c, [](test::UsbLinkFixture& f, std::atomic<uint8_t>& running) {
            // Stopping once all four slots are pending makes sure there are four reads to collect.
            Eventually([&] { return f.fakes.devices.PendingReads(kDriverDevice) == 4; });
            running = 0;
        });
        EXPECT_EQ(out.result, 0) << waitMs;
        // The fixture cancels pending reads when the abort control arrives, which is how these
        // reads come to an end.
        EXPECT_TRUE(out.aborted) << waitMs;
        EXPECT_EQ(out.pendingAfter, 0u) << waitMs;
    }
}

}  // namespace
}  // namespace vandrel::win

// CUsb::ReadFrame against the simulated camera's image stream: layouts,
// re-synchronisation, stalls, unplugging, stopping and the time-outs.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/log.h"
#include "sim/usb/streaming_profile.h"
#include "support/temp_dir.h"
#include "usb/c2630.h"
#include "usb/ccmos.h"
#include "usb/frame_read.h"
#include "usb/usb_protocol.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

using usbsim::FrameStream;
using usbsim::FrameStreamSpec;
using usbsim::JournalKind;
using usbsim::Packetisation;
using usbsim::StreamFault;

// Bit 7 of a USB endpoint address marks the IN direction, so this is endpoint 1 towards the host.
constexpr uint8_t kImageIn = 0x81;
constexpr uint32_t kPlainTransfer = 0x20000;
constexpr uint32_t kBridgeTransfer = 0x80000;

// Fixture for reads from a simulated image stream. Start plugs a camera, gives it a stream and
// opens the device; Read then fills frame, and Number tells which streamed frame arrived.
class FrameRead : public test::UsbTest {
  protected:
    // Plugs a camera that streams `spec` and opens a plain (CCmos) or bridge
    // (C2630) device on it.
    void Start(const FrameStreamSpec& spec, bool bridge = false) {
        frameLength = spec.frameLength;
        transferLength = bridge ? kBridgeTransfer : kPlainTransfer;
        cam = usbsim::Plug(test::Spec(1, 7, 0x1001));
        // Journalling stays off through opening; tests that look at the journal switch it on after
        // Start.
        cam.SetJournalling(false);
        if (bridge)  // the bridge firmware answers the challenge with 4 bytes
            cam.Access([](usbsim::CameraCore& core) { core.Config().selfCheckLength = 4; });
        stream = std::make_shared<FrameStream>(spec);
        cam.SetBulkSource(kImageIn, stream);
        test::DeviceShape shape;
        shape.transferSize = transferLength;
        shape.transferCount = bridge ? 14 : 4;
        shape.bridge = bridge;
        if (bridge)
            device = test::OpenDevice<C2630>(test::Spec(1, 7, 0x1001), shape);
        else
            device = test::OpenDevice<CCmos>(test::Spec(1, 7, 0x1001), shape);
        ASSERT_TRUE(device);
        // Zeroed so that a frame from an earlier Start cannot pass for one read now.
        frame.assign(frameLength, 0);
    }

    int32_t Read(uint32_t timeoutMs = 5000) {
        // The flag is passed by address, so another thread can end the read while this call is
        // waiting.
        return device->ReadFrame(frame.data(), &running, transferLength, frameLength, timeoutMs);
    }
    // Frame number (mod 256) of the frame read, -1 when it is no exact frame.
    int Number() const { return stream->Pattern().Identify(frame.data(), frame.size()); }

    usbsim::Device cam;
    std::shared_ptr<FrameStream> stream;
    std::unique_ptr<CUsb> device;
    // A test that clears it has to set it to 1 again before the next read; Start leaves it alone.
    RunFlag running{1};
    std::vector<uint8_t> frame;
    uint32_t frameLength = 0;
    uint32_t transferLength = 0;
};

FrameStreamSpec Stream(uint32_t frameLength, bool bridge = false) {
    FrameStreamSpec spec;
    spec.frameLength = frameLength;
    spec.packetisation = bridge ? Packetisation::kBridge : Packetisation::kPlain;
    return spec;
}

// Works on its own copy of the spec, so the calls can be nested around Stream without changing a
// shared one.
FrameStreamSpec WithFault(FrameStreamSpec spec, const StreamFault& fault) {
    spec.faults.push_back(fault);
    return spec;
}

// Clears `flag` (or runs `action`) after a short while, from another thread.
class Later {
  public:
    template <class Action>
    explicit Later(Action action)
        : thread_([action]() mutable {
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              action();
          }) {}
    // Joining here is why the tests put the object in an inner block: the action has finished
    // before the results are checked.
    ~Later() { thread_.join(); }

  private:
    std::thread thread_;
};

TEST_F(FrameRead, EveryLayoutAssemblesByteExactly) {
    struct Row {
        const char* name;
        bool bridge;
        uint32_t frameLength;
    };
    const Row rows[] = {
        {"plain, remainder", false, 5 * kPlainTransfer + 4321},
        {"plain, exact multiple (zero-length block)", false, 5 * kPlainTransfer},
        {"plain, under one transfer", false, 1000},
        {"bridge kind 1 (zero-length block)", true, 3 * kBridgeTransfer},
        {"bridge kind 2 (16 KiB units)", true, 3 * kBridgeTransfer + 5 * 16384},
        {"bridge kind 4 (remainder and zero-length block)", true, 3 * kBridgeTransfer + 777},
        {"bridge, under one transfer", true, 777},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The same camera spec is plugged for each row, so the simulator is cleared first.
        usbsim::Reset();
        Start(Stream(row.frameLength, row.bridge), row.bridge);
        // Three reads in a row show that each one consumes exactly its own blocks. A zero-length
        // block left unread would put the next frame out of step.
        for (int n = 0; n < 3; ++n) {
            ASSERT_EQ(Read(), kFrameComplete);
            EXPECT_EQ(Number(), n);
        }
        EXPECT_EQ(device->ResyncCount(), 0u);
        EXPECT_EQ(device->BadPacketCount(), 0u);
        EXPECT_EQ(cam.Host().transfersInFlight, 0u);
    }
}

TEST_F(FrameRead, LargestFamilyAFrameAssemblesByteExactly) {
    // 4096 x 3286 pixels in transfers of 32 rows, as the largest model reads them.
    frameLength = 4096 * 3286;
    cam = usbsim::Plug(test::Spec(2, 3, 0x1001));
    cam.SetJournalling(false);
    stream = std::make_shared<FrameStream>(Stream(frameLength));
    cam.SetBulkSource(kImageIn, stream);
    test::DeviceShape shape;
    // 32 * 4096 is 131072 bytes. The 3286 rows make 102 transfers of 32 rows and a remainder of 22
    // rows, which is where the 103 packets below come from.
    shape.transferSize = transferLength = 32 * 4096;
    device = test::OpenDevice<CCmos>(test::Spec(2, 3, 0x1001), shape);
    ASSERT_TRUE(device);
    frame.assign(frameLength, 0);
    ASSERT_EQ(Read(), kFrameComplete);
    EXPECT_EQ(Number(), 0);
    EXPECT_EQ(device->PacketCount(), 103u) << "102 full transfers and the remainder";
}

TEST_F(FrameRead, PersistentWrongLengthsGiveUpAfterTheRetryLimit) {
    struct Row {
        bool bridge;
        // Restarts allowed before the read gives up. Each one follows a bad block, and one more
        // bad block ends the read: 2 bad blocks for the plain layout, 4 for the bridge.
        uint32_t resyncs;
    };
    for (const Row& row : {Row{false, 1}, Row{true, 3}}) {
        SCOPED_TRACE(row.bridge ? "bridge" : "plain");
        usbsim::Reset();
        const uint32_t length = row.bridge ? 20 * kBridgeTransfer + 100 : 20 * kPlainTransfer + 100;
        Start(WithFault(Stream(length, row.bridge), {StreamFault::kWrongLength, 0, 2, 1000, -512}),
              row.bridge);
        EXPECT_EQ(Read(), kFrameStopped);
        EXPECT_EQ(device->ResyncCount(), row.resyncs);
        EXPECT_EQ(device->BadPacketCount(), row.resyncs + 1);
        EXPECT_EQ(cam.Host().transfersInFlight, 0u);
    }
}

TEST_F(FrameRead, OneWrongBlockEndsAPlainReadButTheNextReadIsExact) {
    // The wrong block uses up the single restart of the plain layout. Counting then begins in the
    // middle of the frame, so its 100-byte remainder arrives where a full block is expected, and
    // that second error ends the read.
    Start(WithFault(Stream(6 * kPlainTransfer + 100), {StreamFault::kWrongLength, 0, 2}));
    EXPECT_EQ(Read(), kFrameStopped) << "the frame's remainder misses its place after the restart";
    EXPECT_EQ(device->ResyncCount(), 1u);
    EXPECT_EQ(Read(), kFrameComplete);
    // How many frames pass during the restart is left open; what matters is that a whole later
    // frame came out and not a mix, which would give -1.
    EXPECT_GE(Number(), 1);
}

TEST_F(FrameRead, TheBridgeLayoutResynchronisesOntoTheNextFrame) {
    Start(WithFault(Stream(6 * kBridgeTransfer + 100, true), {StreamFault::kWrongLength, 0, 2}),
          true);
    // Unlike the plain layout, the bridge has restarts left when the remainder of the damaged
    // frame turns up at the wrong place, so the same call goes on to frame 1.
    EXPECT_EQ(Read(), kFrameComplete);
    EXPECT_EQ(Number(), 1);
    EXPECT_GE(device->ResyncCount(), 1u);
}

TEST_F(FrameRead, BridgeLastBlock32BytesShortIsAcceptedAnd33IsNot) {
    for (int32_t missing : {32, 33}) {
        SCOPED_TRACE(missing);
        usbsim::Reset();
        Start(WithFault(Stream(4 * kBridgeTransfer + 1000, true),
                        {StreamFault::kShortLast, 0, 0, 1, missing}),
              true);
        // Both cases complete, so the result alone does not separate them; the frame number does.
        // At 32 missing bytes frame 0 itself is completed, at 33 it is dropped and frame 1 is read
        // instead.
        ASSERT_EQ(Read(), kFrameComplete);
        if (missing == 32) {
            EXPECT_EQ(Number(), 0) << "the short frame itself";
            EXPECT_EQ(device->ResyncCount(), 0u);
        } else {
            EXPECT_EQ(Number(), 1) << "the short frame is dropped";
            EXPECT_GE(device->ResyncCount(), 1u);
        }
    }
}

TEST_F(FrameRead, OutOfOrderCompletionsArePlacedByBlocksRead) {
    test::TempDir dir;
    const std::string path = dir.File("grab.log");
    ASSERT_TRUE(InstallLogFile(fopen(path.c_str(), "wt"), ClockGetTime()));
    // Error logging has to be on, or the message looked for at the end would not be written.
    g_privateFlags = kFlagLogError;
    Start(Stream(3 * kPlainTransfer + 10));
    cam.ReorderNext(kImageIn, 1);
    // The result is kept and checked after the log is closed, so a failed read does not leave the
    // log file open, and the file is complete when it is read back.
    const int32_t result = Read();
    CloseLogFile();
    ASSERT_EQ(result, kFrameComplete);
    EXPECT_EQ(Number(), 0);
    EXPECT_EQ(device->ResyncCount(), 0u);
    EXPECT_NE(test::ReadWholeFile(path).find("GrabCallback: bad order, 0, 1"), std::string::npos);
}

TEST_F(FrameRead, AStallEndsTheReadAndTheHaltIsClearedAfterIt) {
    Start(WithFault(Stream(4 * kPlainTransfer + 10), {StreamFault::kStall, 0, 1}));
    // Switched on after Start, so the journal begins with the read and the count of cleared halts
    // covers nothing from opening.
    cam.SetJournalling(true);
    EXPECT_EQ(Read(), kFrameStopped);
    EXPECT_FALSE(cam.EndpointHalted(kImageIn));
    EXPECT_EQ(test::CountKind(cam, JournalKind::kClearHalt), 1u);
    // Being the last entry, the clear-halt comes after the other traffic of the read. Together
    // with no transfers in flight, this shows that the endpoint is cleared once and at the end.
    EXPECT_EQ(cam.Journal().back().kind, JournalKind::kClearHalt);
    EXPECT_EQ(cam.Journal().back().endpoint, kImageIn);
    EXPECT_EQ(cam.Host().transfersInFlight, 0u);
    EXPECT_EQ(Read(), kFrameComplete) << "the stream flows again";
    EXPECT_GE(Number(), 0);
}

TEST_F(FrameRead, AHaltedEndpointIsClearedToo) {
    Start(Stream(2 * kPlainTransfer));
    cam.SetJournalling(true);
    cam.StallEndpoint(kImageIn);
    EXPECT_EQ(Read(), kFrameStopped);
    EXPECT_EQ(test::CountKind(cam, JournalKind::kClearHalt), 1u);
    EXPECT_EQ(Read(), kFrameComplete);
    // The halted endpoint delivered nothing to the first read, so frame 0 is still the next one.
    // After a stall within the stream, as in the test above, the number is not fixed.
    EXPECT_EQ(Number(), 0);
}

TEST_F(FrameRead, UnplugGivesDeviceGoneEvenAfterPartialData) {
    Start(WithFault(Stream(8 * kPlainTransfer), {StreamFault::kDisconnect, 0, 3}));
    EXPECT_EQ(Read(), kFrameDeviceGone);
    // Some data had already arrived, so the result shows that a vanished device takes precedence
    // over a partly filled frame.
    EXPECT_GE(device->PacketCount(), 1u);
    EXPECT_EQ(Read(), kFrameDeviceGone) << "and stays gone";
}

TEST_F(FrameRead, UnplugDuringSilenceGivesDeviceGone) {
    Start(WithFault(Stream(8 * kPlainTransfer), {StreamFault::kSilence, 0, 2}));
    int32_t result;
    {
        // The thread gets its own handle to the camera. The inner block joins the thread before
        // result is checked.
        usbsim::Device plugged = cam;
        Later unplug([plugged]() mutable { plugged.Unplug(); });
        result = Read();
    }
    EXPECT_EQ(result, kFrameDeviceGone);
}

TEST_F(FrameRead, ClearingTheRunningFlagCancelsAndDrainsEveryTransfer) {
    Start(WithFault(Stream(8 * kPlainTransfer), {StreamFault::kSilence, 0, 1}));
    int32_t result;
    {
        Later stop([this] { running = 0; });
        result = Read();
    }
    EXPECT_EQ(result, kFrameStopped);
    EXPECT_EQ(cam.Host().transfersInFlight, 0u);

    // The flag is still 0 from the first read, so this call must return without leaving transfers
    // behind.
    EXPECT_EQ(Read(), kFrameStopped) << "a cleared flag reads nothing";
    EXPECT_EQ(cam.Host().transfersInFlight, 0u);
}

TEST_F(FrameRead, SilenceEndsWithTheNoPacketTimeOutOrThePlainOne) {
    struct Row {
        const char* name;
        uint32_t noPacketMs;
        uint8_t triggerMode;
        uint32_t timeoutMs;
        uint32_t silentFrom;  // block
        int32_t result;
    };
    // The time-outs lie far apart so that the result shows which one fired. With 60000 ms for the
    // read, only the 100 ms rule can end it in reasonable time; with the rule off, the 100 or 200
    // ms of the read itself do.
    const Row rows[] = {
        {"no-packet time-out", 100, 0, 60000, 0, kFrameNoPacket},
        {"no-packet time-out after partial data", 100, 0, 60000, 2, kFrameNoPacket},
        {"read time-out without the rule", 0, 0, 100, 0, kFrameStopped},
        {"the rule is off in trigger mode", 100, 1, 200, 0, kFrameStopped},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        usbsim::Reset();
        Start(WithFault(Stream(8 * kPlainTransfer), {StreamFault::kSilence, 0, row.silentFrom}));
        // Both settings belong to the device, and Start opens a new one for each row, so they must
        // follow it.
        device->SetNoPacketTimeout(row.noPacketMs);
        device->SetTriggerMode(row.triggerMode);
        EXPECT_EQ(Read(row.timeoutMs), row.result);
        EXPECT_EQ(cam.Host().transfersInFlight, 0u);
    }
}

TEST_F(FrameRead, WithoutATimeOutOnlyTheRunningFlagEndsTheWait) {
    Start(WithFault(Stream(8 * kPlainTransfer), {StreamFault::kSilence, 0, 0}));
    int32_t result;
    {
        Later stop([this] { running = 0; });
        // With kNoTimeout and no data coming, clearing the flag is what ends this read; without it
        // the test would hang.
        result = Read(FrameReadContext::kNoTimeout);
    }
    EXPECT_EQ(result, kFrameStopped);
}

TEST_F(FrameRead, CallsThatCannotReadAreRefused) {
    Start(Stream(1000));
    EXPECT_EQ(device->ReadFrame(frame.data(), &running, kPlainTransfer + 1, 1000, 100),
              kFrameBadCall)
        << "longer than the transfer buffers";
    EXPECT_EQ(device->ReadFrame(frame.data(), &running, 0, 1000, 100), kFrameBadCall);
    EXPECT_EQ(device->ReadFrame(nullptr, &running, 512, 1000, 100), kFrameBadCall);
    // Constructed but not opened, so it has no device to read from. The other arguments would be
    // valid, which leaves the missing device as the reason for the refusal.
    CUsb closed(nullptr, 0x10000, 1, nullptr, nullptr, "zx-9-9-1351-4097", 4, 0);
    EXPECT_EQ(closed.ReadFrame(frame.data(), &running, 512, 1000, 100), kFrameBadCall);
}

TEST_F(FrameRead, RowFramesUse64RowTransfersOr64KiBForWideRows) {
    struct Row {
        uint32_t rowBytes, rows;
        uint64_t blocks;
    };
    // 64 rows of 4096 bytes would exceed 64 KiB, so transfers are 65536 bytes: 409600 bytes take
    // 7. Rows of 1000 bytes give 64000 per transfer, and 200000 bytes take 4. Both end in a
    // remainder, so no zero-length block is added.
    for (const Row& row : {Row{4096, 100, 7}, Row{1000, 200, 4}}) {
        SCOPED_TRACE(row.rowBytes);
        usbsim::Reset();
        Start(Stream(row.rowBytes * row.rows));
        EXPECT_EQ(device->ReadFrameRows(frame.data(), row.rowBytes, row.rows, &running, 5000),
                  kFrameComplete);
        EXPECT_EQ(Number(), 0);
        EXPECT_EQ(stream->Stats().blocks, row.blocks);
    }
}

TEST_F(FrameRead, DeviceMemoryBuffersReadTheSame) {
    const auto spec = test::Spec(1, 8, 0x1001);
    cam = usbsim::Plug(spec);
    cam.AllowDeviceMemory(true);
    frameLength = 3 * kPlainTransfer + 99;
    transferLength = kPlainTransfer;
    stream = std::make_shared<FrameStream>(Stream(frameLength));
    cam.SetBulkSource(kImageIn, stream);
    auto zeroCopy = std::make_unique<CCmos>(nullptr, kPlainTransfer, 1, nullptr, nullptr,
                                            test::IdOf(spec).c_str(), 4, 0);
    // Must be set before opening, where the transfer buffers are allocated.
    zeroCopy->SetKernelZeroCopy(true);
    ASSERT_EQ(zeroCopy->bOpenUSB(false), S_OK);
    // All four transfers have to use device memory. Without this check a fall-back to ordinary
    // buffers would go unnoticed, as the frame reads the same.
    ASSERT_EQ(cam.Host().deviceMemoryBuffers, 4u);
    device = std::move(zeroCopy);
    frame.assign(frameLength, 0);
    ASSERT_EQ(Read(), kFrameComplete);
    EXPECT_EQ(Number(), 0);
}

TEST_F(FrameRead, RequestsOnAnotherThreadMayCompleteTheFrameTransfers) {
    // A register read pumps the same context; frame callbacks may run there.
    Start(Stream(3 * kPlainTransfer + 10));
    std::atomic<bool> reading{true};
    std::thread registers([&] {
        uint16_t value = 0;
        while (reading) device->ReadCtrlReg(0x1234, &value);
    });
    int exact = 0;
    // Counted instead of asserted: leaving the test early would destroy a thread that is still
    // joinable, which terminates the program. The modulo matches Number, which repeats after 256
    // frames.
    for (int n = 0; n < 40; ++n) exact += Read() == kFrameComplete && Number() == n % 256;
    reading = false;
    registers.join();
    EXPECT_EQ(exact, 40);
    EXPECT_EQ(cam.Host().transfersInFlight, 0u);
}

// Holds a stream's data back until opened (or forever).
class GatedSource : public usbsim::BulkSource {
  public:
    explicit GatedSource(std::shared_ptr<FrameStream> stream) : stream_(std::move(stream)) {}
    usbsim::BulkFill Fill(uint8_t* buffer, size_t capacity) override {
        // While closed it returns an empty fill, so the transfer stays pending. The flag is atomic
        // because the source may be opened and asked for data on different threads.
        return open_ ? stream_->Fill(buffer, capacity) : usbsim::BulkFill{};
    }
    void Open() { open_ = true; }

  private:
    std::shared_ptr<FrameStream> stream_;
    std::atomic<bool> open_{false};
};

// Another thread that holds the context's event role in long slices, as the
// event thread does while its pipe is silent; it counts its rounds.
class LongSlicePump {
  public:
    // thread_ is declared last and so initialised last; the device reference, the stop flag and
    // the counter are ready before the loop uses them.
    explicit LongSlicePump(CUsb& device)
        : device_(device), thread_([this] {
              while (!stop_) {
                  // A slice of 5 seconds, far longer than the read needs, so a reader that relied
                  // on this thread coming round again would visibly sleep.
                  timeval tv{5, 0};
                  libusb_handle_events_timeout(device_.Context(), &tv);
                  // Counted after the event call returns, so a changed value means that a round
                  // has ended, not merely begun.
                  ++rounds_;
              }
          }) {}
    ~LongSlicePump() {
        // The flag is set before the register read. The completion of that read ends the current
        // round, and the loop then sees the flag; otherwise the join could wait for the rest of
        // the slice.
        stop_ = true;
        uint16_t value = 0;
        device_.ReadCtrlReg(0x1234, &value);  // a completion ends its round
        thread_.join();
    }
    uint32_t Rounds() const { return rounds_; }

  private:
    CUsb& device_;
    std::atomic<bool> stop_{false};
    std::atomic<uint32_t> rounds_{0};
    std::thread thread_;
};

bool WaitUntil(const std::function<bool()>& done) {
    // The deadline of 10 seconds turns a condition that does not come true into a failed
    // expectation instead of a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

TEST_F(FrameRead, ACallbackThatRanOnAnotherThreadJustBeforeTheReadWaitsEndsTheWait) {
    // The reader looks at its read, then waits for events. When the other
    // thread's round runs the read's last callback and ends in between, no
    // round of that thread ends again for a whole slice: the callback's mark
    // must end the reader's wait instead.
    struct Case {
        const char* what;
        bool frameArrives;  // else the read is stopped and its transfer cancelled
        int32_t result;
    };
    const Case cases[] = {
        {"the frame's last block", true, kFrameComplete},
        {"the cancelled transfer of a stopped read", false, kFrameStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(Stream(100));  // one block a frame, one transfer in flight
        // Replaces the source set by Start with a closed gate in front of the same stream, so the
        // test decides when the block arrives.
        auto gate = std::make_shared<GatedSource>(stream);
        cam.SetBulkSource(kImageIn, gate);
        // The stopped case clears the flag, and Start does not set it again.
        running = 1;
        {
            LongSlicePump pump(*device);
            // The pump must already hold the event role, or the reader would handle its events
            // itself and the situation under test would not arise.
            ASSERT_TRUE(WaitUntil([&] { return usbsim::HandlingEvents(device->Context()); }));
            const std::thread::id reader = std::this_thread::get_id();
            std::atomic<bool> arranged{false};
            uint64_t timedOutBefore = 0;
            usbsim::SetEventEntryHook([&] {
                // The hook is also entered by the pump's thread, so it acts for the reader alone,
                // and just once.
                if (std::this_thread::get_id() != reader || arranged) return;
                // The drain's wait is the one: the read is stopped and its
                // transfer cancelled.
                if (!c.frameArrives && (running || cam.Host().transfersInFlight != 0)) return;
                arranged = true;
                timedOutBefore = usbsim::Stats().waitsTimedOut;
                // Read before the gate opens, so the round that carries the last callback is sure
                // to change the count.
                const uint32_t rounds = pump.Rounds();
                if (c.frameArrives) gate->Open();
                // Holds the reader between its look at the read and its wait until the callback's
                // round is over and the pump is in the next one. From then on nothing but the
                // callback's mark can wake the reader early.
                EXPECT_TRUE(WaitUntil([&] {
                    return pump.Rounds() != rounds && usbsim::HandlingEvents(device->Context());
                })) << "the pump's round ended and it handles events again";
            });
            std::unique_ptr<Later> stopper;
            if (!c.frameArrives) stopper = std::make_unique<Later>([this] { running = 0; });
            EXPECT_EQ(Read(), c.result);
            // Removed before the locals that the hook refers to go out of scope.
            usbsim::SetEventEntryHook(nullptr);
            // Guards against a pass without the situation: if the hook did not get to act, the
            // time-out comparison below would prove nothing.
            EXPECT_TRUE(arranged);
            EXPECT_EQ(usbsim::Stats().waitsTimedOut, timedOutBefore)
                << "the reader slept out an event slice after its last callback";
        }
        EXPECT_EQ(cam.Host().transfersInFlight, 0u);
        // The device is closed before its camera is unplugged, and after the pump that uses its
        // context has been joined, so the next case can plug the same spec.
        device.reset();
        cam.Unplug();
    }
}

// Streams frames of the window the host wrote to registers 0x034C/0x034E.
class WindowProfile : public usbsim::StreamingProfile {
  protected:
    FrameStreamSpec StreamSpec(const usbsim::CameraCore& core) const override {
        FrameStreamSpec spec;
        // One factor is widened before multiplying: 640 * 480 is 307200, more than a 16-bit
        // register holds.
        spec.frameLength = uint32_t{core.ControlRegister(0x034C)} * core.ControlRegister(0x034E);
        return spec;
    }
};

TEST_F(FrameRead, AStreamingProfileStreamsWhatTheRegistersSay) {
    auto profile = std::make_shared<WindowProfile>();
    auto spec = test::Spec(1, 9, 0x1001);
    // The test keeps its own pointer to the profile, through which it later looks up the running
    // stream and injects a fault.
    spec.profile = profile;
    cam = usbsim::Plug(spec);
    auto cmos = test::OpenDevice<CCmos>(spec);
    ASSERT_TRUE(cmos);
    const uint16_t window[] = {0x034C, 640, 0x034E, 480};
    // The 4 counts array elements, that is two pairs of register and value. The registers are
    // written before the stream starts, because the frame length is computed from them.
    ASSERT_EQ(cmos->WriteRegList(window, 4), S_OK);
    auto startStream = [&](bool on) {
        return cmos->VenReq(
            {kDirOut, on ? usbproto::kReqStreamStart : usbproto::kReqStreamStop, 0, 0}, nullptr, 0,
            nullptr);
    };
    auto current = [&] {
        std::shared_ptr<FrameStream> s;
        cam.Access([&](usbsim::CameraCore&) { s = profile->CurrentStream(); });
        return s;
    };
    ASSERT_EQ(startStream(true), S_OK);
    std::shared_ptr<FrameStream> first = current();
    ASSERT_TRUE(first);
    std::vector<uint8_t> image(640 * 480);
    // Transfers of 32 rows are 20480 bytes, so the frame is exactly 15 of them and ends with a
    // zero-length block.
    ASSERT_EQ(cmos->ReadFrame(image.data(), &running, 32 * 640, 640 * 480, 2000), kFrameComplete);
    EXPECT_EQ(first->Pattern().Identify(image.data(), image.size()), 0);

    ASSERT_EQ(startStream(false), S_OK);
    EXPECT_FALSE(current()) << "no stream while stopped";
    // Injected while no stream exists, so the profile has to keep the fault and hand it to the
    // next stream it creates.
    cam.Access([&](usbsim::CameraCore&) {
        profile->InjectStreamFault({StreamFault::kWrongLength, 0, 1, 1000, -1});
    });
    ASSERT_EQ(startStream(true), S_OK);
    ASSERT_TRUE(current());
    // The old stream is still held by first, so the patterns of both can be compared: a restart
    // makes a new stream with the same pattern.
    EXPECT_EQ(current()->SharedPattern(), first->SharedPattern()) << "the pattern is kept";
    EXPECT_EQ(cmos->ReadFrame(image.data(), &running, 32 * 640, 640 * 480, 2000), kFrameStopped)
        << "the fault reached the new stream";
}

}  // namespace
}  // namespace vandrel

// The Windows device link on the cameras' own driver, natively: sim/usb's
// camera model behind the device-I/O seam answers the driver's names, its
// descriptor, vendor requests, pipe reads and overlapped slot reads, their
// cancellation and the camera's removal; the frame read takes whole frames
// of the model's stream.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/usb/camera_core.h"
#include "sim/usb/frame_stream.h"
#include "sim/win/fake_clock.h"
#include "sim/win/fake_events.h"
#include "sim/win/fake_journal.h"
#include "sim/win/fake_modules.h"
#include "sim/win/usbcam/driver_camera_bus.h"
#include "tests/win/assembling_blocks.h"
#include "usb/usb_protocol.h"
#include "win/usb_device_link.h"
#include "win/usb_grab_loop.h"
#include "win/utf16.h"

namespace vandrel::winsim {
namespace {

using win::DWORD;

// Plugs simulated cameras into a bus that serves as the link's device I/O, then compares what the
// link reports with what the camera model holds. Tests drive the link from the host side and use
// the bus's Access to reach the model behind it, to push endpoint data, queue faults or attach a
// frame stream. Each link is local to its test and is destroyed before the fixture's bus. The
// simulated services depend on each other, so their order of declaration matters.
class DriverCameraLink : public ::testing::Test {
  protected:
    std::unique_ptr<win::UsbDeviceLink> Link(const std::string& id) {
        // The handle table is null and the WinUSB entries are left out, which leaves them null
        // too; these cameras are opened through their own driver. The final 1 below is the image
        // endpoint, so slot reads take what is pushed to 0x81.
        const win::UsbLinkServices services{bus_, events_, clock_, modules_, nullptr};
        return std::make_unique<win::UsbDeviceLink>(services, win::WidenUtf8(id), false, 1);
    }
    void Push(const std::string& id, uint8_t endpoint, size_t length, uint8_t fill) {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(bus_.Access(id, [&](usbsim::CameraCore& core) {
            core.PushBulk(endpoint, usbsim::BulkChunk{std::vector<uint8_t>(length, fill)});
        }));
    }

    // Members are built from top to bottom and destroyed in reverse: the journal must exist before
    // the events that write to it, and the events before the bus.
    FakeJournal journal_;
    FakeEvents events_{journal_};
    FakeClock clock_{journal_};
    FakeModuleLoader modules_{journal_};
    DriverCameraBus bus_{events_};
};

TEST_F(DriverCameraLink, OpensByTheDriverNameForOneHolder) {
    // The id is the instance number, a dash and the product id in hex, so a second camera of the
    // same product becomes 1-1234.
    const std::string id = bus_.Plug(0x1234, 0x0105, nullptr);
    EXPECT_EQ(id, "0-1234");
    EXPECT_EQ(bus_.Plug(0x1234, 0x0100, nullptr), "1-1234") << "the next instance";
    EXPECT_TRUE(bus_.DosNameResolves(win::WidenUtf8("orvixcam-0-1234").c_str()));
    // Two cameras hold instances 0 and 1, so the name for instance 2 must not resolve.
    EXPECT_FALSE(bus_.DosNameResolves(win::WidenUtf8("orvixcam-2-1234").c_str()));

    auto link = Link(id);
    ASSERT_EQ(link->NewHandle(), win::kSOk);
    EXPECT_TRUE(link->DriverMode());
    EXPECT_EQ(link->VendorId(), usbproto::kVendorId);
    EXPECT_EQ(link->ProductId(), 0x1234);
    EXPECT_EQ(link->Revision(), 0x0105);
    // The temporary link dies at the end of the statement. Its failed open must leave the first
    // holder's device alone.
    EXPECT_EQ(Link(id)->NewHandle(), win::kEBusy);
    link->DelHandle();
    EXPECT_EQ(Link(id)->NewHandle(), win::kSOk) << "the close gave the device back";
}

TEST_F(DriverCameraLink, VendorRequestsReachTheModel) {
    const std::string id = bus_.Plug(0x1234, 0x0100, nullptr);
    auto link = Link(id);
    ASSERT_EQ(link->NewHandle(), win::kSOk);
    // The request's value and index fields carry the tag and the version, and the model is
    // expected to store them as two separate fields.
    const win::ControlOutcome sent = link->VendorRequest(
        false, usbproto::kReqHostOs, usbproto::kOsTagWindows, 0x0A00, nullptr, 0);
    EXPECT_EQ(sent.hr, win::kSOk);
    uint16_t tag = 0, version = 0;
    bus_.Access(id, [&](usbsim::CameraCore& core) {
        tag = core.Io().hostOsTag;
        version = core.Io().hostOsVersion;
    });
    EXPECT_EQ(tag, usbproto::kOsTagWindows);
    EXPECT_EQ(version, 0x0A00);

    // The model's time-out reaches the link as a device that stopped answering.
    bus_.Access(id, [](usbsim::CameraCore& core) {
        // The fault waits in the model's queue until the next control request, which is the
        // self-check below.
        core.Faults().push_back({usbsim::ControlFault::kTimeout});
    });
    uint8_t byte = 0;
    const win::ControlOutcome lost =
        link->VendorRequest(true, usbproto::kReqSelfCheck, 0, 0, &byte, 1);
    EXPECT_EQ(lost.hr, win::kEDeviceNotFunctioning);
    EXPECT_TRUE(lost.deviceLost);
}

TEST_F(DriverCameraLink, SlotReadsTakeTheImageEndpointsDataAndCancelEndsThem) {
    const std::string id = bus_.Plug(0x1234, 0x0100, nullptr);
    auto link = Link(id);
    ASSERT_EQ(link->NewHandle(), win::kSOk);
    ASSERT_EQ(link->AllocateTransfers(2, 64, false), win::kSOk);
    Push(id, 0x81, 48, 0xAB);
    // The data is already there, yet the start still reports pending; the caller gets the outcome
    // from SlotResult in both cases.
    ASSERT_EQ(link->StartSlotRead(0, 64), win::kErrorIoPending);
    DWORD moved = 0;
    EXPECT_EQ(link->SlotResult(0, &moved, true), 0u);
    // A short transfer completes the read: 48 bytes arrive for the 64 asked, and byte 47 is the
    // last valid one.
    EXPECT_EQ(moved, 48u);
    EXPECT_EQ(link->SlotData(0)[47], 0xAB);
    // Taking the result does not clear the event. It stays set until the slot is started again, as
    // the next read checks.
    EXPECT_TRUE(events_.IsSet(link->SlotEvent(0)));

    ASSERT_EQ(link->StartSlotRead(1, 64), win::kErrorIoPending);
    EXPECT_FALSE(events_.IsSet(link->SlotEvent(1))) << "a started read clears its event";
    // Without waiting, an unfinished read reports incomplete and stays in flight, so there is
    // something for the release to cancel.
    EXPECT_EQ(link->SlotResult(1, &moved, false), win::kErrorIoIncomplete);
    link->ReleaseInFlight();
    EXPECT_FALSE(link->SlotInFlight(1));
    // Data that comes later goes to the next read.
    ASSERT_EQ(link->StartSlotRead(1, 64), win::kErrorIoPending);
    Push(id, 0x81, 8, 0x5C);
    EXPECT_EQ(link->SlotResult(1, &moved, true), 0u);
    // All 8 bytes arrive, so the cancelled read took none of them and the slot can be used again
    // after a cancel.
    EXPECT_EQ(moved, 8u);
}

TEST_F(DriverCameraLink, APipeReadTakesTheEndpointAfterItsIndex) {
    const std::string id = bus_.Plug(0x1234, 0x0100, nullptr);
    auto link = Link(id);
    ASSERT_EQ(link->NewHandle(), win::kSOk);
    Push(id, 0x82, 16, 0x11);
    std::vector<uint8_t> buffer(64);
    // Pipe index 2 reads endpoint 0x82 although the link's image endpoint is 1. The return value
    // is the byte count, 16 here, and not the buffer size.
    EXPECT_EQ(link->ReadPipe(2, buffer.data(), 64, nullptr), 16);
    EXPECT_EQ(buffer[15], 0x11);
}

TEST_F(DriverCameraLink, ARemovedCameraEndsItsReadsAndIsGone) {
    const std::string id = bus_.Plug(0x1234, 0x0100, nullptr);
    auto link = Link(id);
    ASSERT_EQ(link->NewHandle(), win::kSOk);
    ASSERT_EQ(link->AllocateTransfers(1, 64, false), win::kSOk);
    // The read is pending before the camera goes, so the removal itself has to end it. Otherwise
    // the waiting SlotResult below would not return.
    ASSERT_EQ(link->StartSlotRead(0, 64), win::kErrorIoPending);
    bus_.Unplug(id);
    DWORD moved = 0;
    const DWORD error = link->SlotResult(0, &moved, true);
    EXPECT_EQ(error, win::kErrorGenFailure);
    // The link is asked about the very error its read returned, since a general failure alone does
    // not prove a removal.
    EXPECT_TRUE(link->IsDeviceGone(error));
    EXPECT_FALSE(bus_.DosNameResolves(win::WidenUtf8("orvixcam-0-1234").c_str()));
}

TEST_F(DriverCameraLink, TheFrameReadTakesWholeFramesOfTheModelsStream) {
    // With 4096-byte blocks the rows are 12388 bytes, three blocks and a tail of 100, and 8192
    // bytes, exactly two blocks with no tail.
    constexpr uint32_t kBlock = 4096;
    struct Row {
        usbsim::Packetisation packetisation;
        uint32_t frameLength;
    } rows[] = {
        {usbsim::Packetisation::kPlain, 3 * kBlock + 100},
        {usbsim::Packetisation::kPlain, 2 * kBlock},  // the zero-length block ends it
        {usbsim::Packetisation::kBridge, 3 * kBlock + 100},
        {usbsim::Packetisation::kBridge, 2 * kBlock},
    };
    uint16_t productId = 0x1301;
    for (const Row& row : rows) {
        const bool bridge = row.packetisation == usbsim::Packetisation::kBridge;
        SCOPED_TRACE(testing::Message() << (bridge ? "bridge " : "plain ") << row.frameLength);
        // Cameras of earlier rows stay plugged in, so each row takes a new product id to get a
        // camera of its own.
        const std::string id = bus_.Plug(productId++, 0x0100, nullptr);
        auto link = Link(id);
        ASSERT_EQ(link->NewHandle(), win::kSOk);
        ASSERT_EQ(link->AllocateTransfers(4, kBlock, false), win::kSOk);
        usbsim::FrameStreamSpec spec;
        spec.frameLength = row.frameLength;
        spec.packetisation = row.packetisation;
        // Shared with the model, because the test later asks the same stream to identify the
        // frames it received.
        auto stream = std::make_shared<usbsim::FrameStream>(spec);
        bus_.Access(id, [&](usbsim::CameraCore& core) { core.AttachSource(0x81, stream); });
        win::test::AssemblingBlocks blocks(*link, bridge);
        int last = -1;
        // Three frames in a row on one link and one assembler show that a read ends at the frame's
        // boundary: a block too many or too few would spoil the next frame.
        for (int i = 0; i < 3; ++i) {
            // A fresh zeroed buffer each time keeps an earlier frame's bytes from being recognised
            // again.
            std::vector<uint8_t> frame(row.frameLength);
            FrameReadContext ctx;
            ctx.data = frame.data();
            ctx.transferLength = kBlock;
            ctx.frameLength = row.frameLength;
            win::GrabCounters counters;
            counters.retryBudget = 5;
            win::GrabSettings settings;
            settings.waitMs = 10000;
            std::atomic<uint8_t> running{1};
            ASSERT_EQ(
                win::UsbGrabFrame(*link, events_, clock_, blocks, ctx, running, settings, counters),
                kFrameComplete)
                << "frame " << i;
            const int number = stream->Pattern().Identify(frame.data(), frame.size());
            ASSERT_GE(number, 0) << "frame " << i << " is not one of the stream's";
            // Numbers must rise but may skip, so a repeated or older frame fails while a dropped
            // one does not. Starting from -1 lets frame 0 pass.
            EXPECT_GT(number, last);
            last = number;
        }
        link->ReleaseTransfers();
    }
}

}  // namespace
}  // namespace vandrel::winsim

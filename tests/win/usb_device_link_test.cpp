// The Windows USB transport of one device on the fakes: opening by path form
// and sharing through the handle table, the bytes of vendor requests on both
// transports, pipes, the removed-device test and the transfer slots.
#include "win/usb_device_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/win/log_capture.h"
#include "tests/win/usb_link_fixture.h"

namespace vandrel::win {
namespace {

using test::kDriverDevice;
using test::kDriverId;
using test::kWinUsbDevice;
using test::kWinUsbId;
using winsim::ControlAnswer;
using winsim::ReadStep;

// Drives UsbDeviceLink through an open, transfers and a release over fake devices, once by driver
// id and once by WinUSB path, since the form of the path decides the transport. The fakes record
// the control requests they receive and count open devices, events and pending reads, and the
// tests read those records to see the exact bytes sent and to prove that nothing stays open.
// Answers and failures have to be set on the fakes before the call that meets them. A fresh
// fixture per row keeps one row's counts out of the next.
TEST(UsbDeviceLink, OpensByPathFormAndReadsTheRevision) {
    test::UsbLinkFixture f;
    auto driver = f.Link(kDriverId);
    ASSERT_EQ(driver->NewHandle(), 0);
    EXPECT_TRUE(driver->DriverMode());
    EXPECT_EQ(driver->ProductId(), 0x1234);
    EXPECT_EQ(driver->VendorId(), 0x0547);
    EXPECT_EQ(driver->Revision(), 0x0200);

    auto winusb = f.Link(kWinUsbId);
    ASSERT_EQ(winusb->NewHandle(), 0);
    EXPECT_FALSE(winusb->DriverMode());
    EXPECT_EQ(winusb->Revision(), 0x0110);
    // Control pipe time-out of 2000 ms, raw I/O on the frame pipe.
    const auto controls = f.fakes.devices.Controls(kWinUsbDevice);
    // Opening may send other control requests as well, so only the policy calls are picked out. A
    // record holds the pipe, four bytes of policy number with the low byte first, then the value:
    // 0xD0 0x07 reads as 0x07D0, which is 2000.
    std::vector<std::vector<BYTE>> policies;
    for (const auto& [code, in] : controls)
        if (code == winsim::kFakeWinUsbPolicy) policies.push_back(in);
    ASSERT_EQ(policies.size(), 2u);
    EXPECT_EQ(policies[0], (std::vector<BYTE>{0, 3, 0, 0, 0, 0xD0, 0x07, 0, 0}));
    EXPECT_EQ(policies[1], (std::vector<BYTE>{0x82, 7, 0, 0, 0, 1}));
}

// The whole path has to match its form, not just the beginning: a right start followed by a tail,
// a fifth digit or a further separator is refused. Parsing comes before any open, so the device
// count stays at zero. Empty text has a result of its own, kEFail.
TEST(UsbDeviceLink, PathsThatDoNotParseOpenNothing) {
    struct Row {
        const char* what;
        WideString path;
        HRESULT expected;
    } rows[] = {
        {"empty", VWTEXT(""), kEFail},
        {"driver id with a tail", VWTEXT("2-1234\\..\\x"), kEPathNotParsed},
        {"driver id of five digits", VWTEXT("2-12345"), kEPathNotParsed},
        {"driver id of product 0", VWTEXT("2-0000"), kEPathNotParsed},
        {"driver id with an instance too long", VWTEXT("1234567890-1234"), kEPathNotParsed},
        {"WinUSB path with a separator", kWinUsbId + VWTEXT("\\..\\x"), kEPathNotParsed},
        {"WinUSB path of another vendor", VWTEXT("\\\\?\\usb#vid_1234&pid_1234#x"),
         kEPathNotParsed},
    };
    for (const Row& row : rows) {
        test::UsbLinkFixture f;
        auto link = f.Link(row.path);
        EXPECT_EQ(link->NewHandle(), row.expected) << row.what;
        EXPECT_FALSE(link->IsOpen()) << row.what;
        EXPECT_EQ(f.fakes.devices.OpenDevices(), 0u) << row.what;
    }
}

// Access denied is reported as busy on both transports. A missing driver device keeps its Win32
// code 2 inside the HRESULT, giving 0x80070002.
TEST(UsbDeviceLink, OpenFailuresMapToTheirResults) {
    struct Row {
        const char* what;
        bool winusb;
        DWORD openError;
        DWORD initializeError;
        HRESULT expected;
    } rows[] = {
        {"driver access denied", false, kErrorAccessDenied, 0, kEBusy},
        {"driver missing", false, kErrorFileNotFound, 0, static_cast<HRESULT>(0x80070002)},
        {"WinUSB access denied", true, kErrorAccessDenied, 0, kEBusy},
        {"WinUSB initialise fails", true, 0, kErrorGenFailure, kEDeviceNotFunctioning},
    };
    for (const Row& row : rows) {
        test::UsbLinkFixture f;
        if (row.openError)
            f.fakes.devices.FailOpen(row.winusb ? kWinUsbDevice : kDriverDevice, row.openError);
        // The rows that fail earlier pass 0 here, which means no failure. In the last row the
        // device itself does open before WinUSB refuses it, so the zero count below shows that the
        // device handle is closed again.
        f.winusb.FailInitialize(row.initializeError);
        auto link = f.Link(row.winusb ? kWinUsbId : kDriverId);
        EXPECT_EQ(link->NewHandle(), row.expected) << row.what;
        EXPECT_EQ(f.fakes.devices.OpenDevices(), 0u) << row.what;
    }
}

TEST(UsbDeviceLink, WinUsbMissingFailsTheOpen) {
    test::UsbLinkFixture f;
    f.winusb.RemoveEntry("WinUsb_ReadPipe");
    // Bound after the removal, so this set lacks the read entry. The link uses it through a
    // pointer, and it is declared before the link so that it outlives it.
    const WinUsbEntries partial = BindWinUsbEntries(f.fakes.modules);
    UsbLinkServices services = f.Services();
    services.winusb = &partial;
    UsbDeviceLink link(services, kWinUsbId, false, 2);
    EXPECT_LT(link.NewHandle(), 0);
    EXPECT_EQ(f.fakes.devices.OpenDevices(), 0u);
}

// A link made without a model is a temporary holder. One device takes a single camera and may
// share it with temporary holders, in whichever order they come.
TEST(UsbDeviceLink, HandleTableSharesWithTemporaryHoldersOnly) {
    struct Row {
        const char* what;
        bool firstWithoutModel, secondWithoutModel;
        HRESULT second;
    } rows[] = {
        {"camera then camera", false, false, kEBusy},
        {"camera then temporary", false, true, 0},
        {"temporary then camera", true, false, 0},
        {"temporary then temporary", true, true, 0},
    };
    for (const Row& row : rows) {
        test::UsbLinkFixture f;
        auto first = f.Link(kWinUsbId, row.firstWithoutModel);
        auto second = f.Link(kWinUsbId, row.secondWithoutModel);
        ASSERT_EQ(first->NewHandle(), 0) << row.what;
        EXPECT_EQ(second->NewHandle(), row.second) << row.what;
        // Two holders share one open device, and a refused second holder opens none of its own.
        EXPECT_EQ(f.fakes.devices.OpenDevices(), 1u) << row.what;
        first->DelHandle();
        // If the second link joined, the device has to stay open for it after the first one
        // leaves. If it was refused, the first was the last holder and the device closes.
        EXPECT_EQ(f.fakes.devices.OpenDevices(), row.second == 0 ? 1u : 0u) << row.what;
        // This also runs in the row where the second open was refused. Releasing a link that holds
        // nothing must leave the counts at zero.
        second->DelHandle();
        EXPECT_EQ(f.fakes.devices.OpenDevices(), 0u) << row.what;
        EXPECT_EQ(f.table.Holders(kWinUsbDevice), 0u) << row.what;
    }
}

TEST(UsbDeviceLink, CameraLeavingTheTableLetsAnotherCameraJoin) {
    test::UsbLinkFixture f;
    auto camera = f.Link(kWinUsbId);
    auto temporary = f.Link(kWinUsbId, true);
    auto next = f.Link(kWinUsbId);
    ASSERT_EQ(camera->NewHandle(), 0);
    ASSERT_EQ(temporary->NewHandle(), 0);
    // The temporary holder keeps the device open, so the camera's place is freed by its leaving
    // and not by the device closing. The two holders at the end are the temporary one and the new
    // camera.
    camera->DelHandle();
    EXPECT_EQ(next->NewHandle(), 0);
    EXPECT_EQ(f.table.Holders(kWinUsbDevice), 2u);
}

// The record sent to the driver starts with 1 for a read or 0 for a write. The request, the value
// and the index follow in two bytes each, low byte first, so 0x1234 is sent as 0x34 0x12.
TEST(UsbDeviceLink, DriverVendorRequestRecordBytes) {
    test::UsbLinkFixture f;
    f.fakes.devices.AnswerControl(kDriverDevice, kIoctlVendorRequest, {0, {0xAA, 0xBB}});
    auto link = f.Link(kDriverId);
    ASSERT_EQ(link->NewHandle(), 0);
    BYTE in[2] = {};
    const ControlOutcome read = link->VendorRequest(true, 0x17, 0x1234, 0xABCD, in, 2);
    EXPECT_EQ(read.hr, 0);
    EXPECT_EQ(read.transferred, 2u);
    EXPECT_EQ(in[1], 0xBB);
    EXPECT_EQ(link->VendorRequest(false, 0x88, 0, 7, nullptr, 0).hr, 0);
    const auto controls = f.fakes.devices.Controls(kDriverDevice);
    ASSERT_GE(controls.size(), 2u);
    // Counted from the end, because opening the link may have sent control requests before these
    // two.
    const auto& inRecord = controls[controls.size() - 2];
    // Compared with a literal and not with the constant, so that a change to the constant is
    // noticed.
    EXPECT_EQ(inRecord.first, 0x222059u);
    EXPECT_EQ(inRecord.second, (std::vector<BYTE>{1, 2, 0, 0, 0x17, 0, 0x34, 0x12, 0xCD, 0xAB}));
    EXPECT_EQ(controls.back().second, (std::vector<BYTE>{0, 2, 0, 0, 0x88, 0, 0, 0, 7, 0}));
}

// A time-out and a general failure both mark the device as lost and share one result. A stall is
// only a failed request: error 1 becomes 0x80070001 and the link stays usable. In the failing rows
// the caller's byte keeps its 0.
TEST(UsbDeviceLink, WinUsbVendorRequestOutcomes) {
    struct Row {
        const char* what;
        std::vector<ControlAnswer> answers;
        HRESULT hr;
        bool lost;
        BYTE received;
    } rows[] = {
        {"answered", {{0, {0x42}}}, 0, false, 0x42},
        // The retry through the private copy hands its bytes back.
        {"memory refused once", {{kErrorNoAccess, {}}, {0, {0x43}}}, 0, false, 0x43},
        {"time-out", {{kErrorSemTimeout, {}}}, kEDeviceNotFunctioning, true, 0},
        {"not functioning", {{kErrorGenFailure, {}}}, kEDeviceNotFunctioning, true, 0},
        {"stalled", {{kErrorInvalidFunction, {}}}, static_cast<HRESULT>(0x80070001), false, 0},
    };
    for (const Row& row : rows) {
        test::UsbLinkFixture f;
        // Queued answers are used up one per attempt, so the row with two answers passes only if
        // the request is sent a second time.
        for (const ControlAnswer& answer : row.answers)
            f.fakes.devices.QueueControlAnswer(kWinUsbDevice, winsim::kFakeWinUsbControl, answer);
        auto link = f.Link(kWinUsbId);
        ASSERT_EQ(link->NewHandle(), 0);
        BYTE byte = 0;
        const ControlOutcome outcome = link->VendorRequest(true, 0x81, 0x0102, 0x0304, &byte, 1);
        EXPECT_EQ(outcome.hr, row.hr) << row.what;
        EXPECT_EQ(outcome.deviceLost, row.lost) << row.what;
        EXPECT_EQ(byte, row.received) << row.what;
    }
    test::UsbLinkFixture f;
    f.fakes.devices.AnswerControl(kWinUsbDevice, winsim::kFakeWinUsbControl, {});
    auto link = f.Link(kWinUsbId);
    ASSERT_EQ(link->NewHandle(), 0);
    BYTE out[2] = {9, 8};
    EXPECT_EQ(link->VendorRequest(false, 0x23, 0x5749, 0x0A00, out, 2).hr, 0);
    // This is the eight-byte USB setup packet followed by the data: 0x40 for a vendor request to
    // the device, the request, then value, index and length with the low byte first. 0x5749
    // becomes 0x49 0x57, and the length 2 becomes 2, 0.
    EXPECT_EQ(f.fakes.devices.Controls(kWinUsbDevice).back().second,
              (std::vector<BYTE>{0x40, 0x23, 0x49, 0x57, 0x00, 0x0A, 2, 0, 9, 8}));
}

TEST(UsbDeviceLink, DriverPipesSendTheirPipeNumbers) {
    test::UsbLinkFixture f;
    f.fakes.devices.AnswerControl(kDriverDevice, kIoctlReadPipe, {0, {1, 2, 3}});
    f.fakes.devices.AnswerControl(kDriverDevice, kIoctlWritePipe, {});
    auto link = f.Link(kDriverId);
    ASSERT_EQ(link->NewHandle(), 0);
    BYTE buffer[8] = {};
    // Both calls name pipe 3, yet the driver is sent 2 for the read and 3 for the write. The
    // result is the number of bytes read.
    EXPECT_EQ(link->ReadPipe(3, buffer, sizeof buffer, nullptr), 3);
    // A write of no bytes still reaches the driver, as its record below shows.
    EXPECT_EQ(link->WritePipe(3, buffer, 0), 0);
    const auto controls = f.fakes.devices.Controls(kDriverDevice);
    ASSERT_GE(controls.size(), 2u);
    EXPECT_EQ(controls[controls.size() - 2].second, (std::vector<BYTE>{2, 0, 0, 0}));
    EXPECT_EQ(controls.back().second, (std::vector<BYTE>{3, 0, 0, 0}));
}

TEST(UsbDeviceLink, WinUsbPipeReadWaitsAndIsCollectedWhenStopped) {
    test::UsbLinkFixture f;
    auto link = f.Link(kWinUsbId);
    ASSERT_EQ(link->NewHandle(), 0);  // no pipe-read event: the read makes its own
    f.fakes.devices.ScriptRead(kWinUsbDevice, ReadStep::Pending(5, 0, 0x11));
    // The read blocks this thread, so another one has to complete it. It waits until the read is
    // pending, because before that there is nothing to complete.
    std::thread completer([&] {
        while (f.fakes.devices.PendingReads(kWinUsbDevice) == 0) std::this_thread::yield();
        f.fakes.devices.CompleteNext(kWinUsbDevice);
    });
    BYTE buffer[8] = {};
    EXPECT_EQ(link->ReadPipe(3, buffer, sizeof buffer, nullptr), 5);
    completer.join();
    // The last of the five bytes, so the whole transfer arrived in the caller's buffer.
    EXPECT_EQ(buffer[4], 0x11);

    std::atomic<uint8_t> running{1};
    // The flag is cleared only once the read is pending, which makes sure the stop is noticed
    // during the wait and not before it.
    std::thread stopper([&] {
        while (f.fakes.devices.PendingReads(kWinUsbDevice) == 0) std::this_thread::yield();
        running = 0;
    });
    EXPECT_EQ(link->ReadPipe(3, buffer, sizeof buffer, &running), kEUnexpected);
    stopper.join();
    // The buffer lies on this stack, so the read must be over before ReadPipe returns or it could
    // write there later. The event made for the read has to be gone too.
    EXPECT_EQ(f.fakes.devices.PendingReads(kWinUsbDevice), 0u);
    EXPECT_EQ(f.fakes.events.OpenEvents(), 0u);
}

// On the driver a general failure is not enough: the driver is asked, and only an answer of 1
// means removed. A failed query counts as still present, and after another error even an answer of
// 1 changes nothing. WinUSB has no such query, so there the general failure decides alone.
TEST(UsbDeviceLink, DeviceGoneByTransport) {
    struct Row {
        const char* what;
        bool driver;
        DWORD error;
        std::optional<BYTE> removedByte;  // the driver's answer; none: the query fails
        bool gone;
    } rows[] = {
        {"driver, not functioning, removed", true, kErrorGenFailure, BYTE{1}, true},
        {"driver, not functioning, present", true, kErrorGenFailure, BYTE{0}, false},
        {"driver, query fails", true, kErrorGenFailure, std::nullopt, false},
        {"driver, other error", true, kErrorSemTimeout, BYTE{1}, false},
        {"WinUSB, not functioning", false, kErrorGenFailure, std::nullopt, true},
        {"WinUSB, other error", false, kErrorOperationAborted, std::nullopt, false},
    };
    for (const Row& row : rows) {
        test::UsbLinkFixture f;
        if (row.removedByte)
            f.fakes.devices.AnswerControl(kDriverDevice, kIoctlQueryRemoved,
                                          {0, {*row.removedByte}});
        auto link = f.Link(row.driver ? kDriverId : kWinUsbId);
        ASSERT_EQ(link->NewHandle(), 0);
        EXPECT_EQ(link->IsDeviceGone(row.error), row.gone) << row.what;
        // Once gone, any error says so until the next open.
        EXPECT_EQ(link->IsDeviceGone(0), row.gone) << row.what;
    }
}

TEST(UsbDeviceLink, TransferSlotsAreClampedAlignedAndReleased) {
    test::UsbLinkFixture f;
    auto link = f.Link(kDriverId);
    ASSERT_EQ(link->NewHandle(), 0);
    test::LogCapture log;
    // Forty slots are asked for and 26 are given. The call still succeeds, so callers must go by
    // SlotCount and not by the number they asked for.
    EXPECT_EQ(link->AllocateTransfers(40, 1000, true), 0);
    EXPECT_EQ(link->SlotCount(), 26u);
    EXPECT_TRUE(log.Has("transfer count 40 above 26"));
    for (uint32_t i = 0; i < link->SlotCount(); ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(link->SlotData(i)) % 256, 0u);
    // One event more than the 26 slots.
    EXPECT_EQ(f.fakes.events.OpenEvents(), 27u);
    // A read left in flight is cancelled and collected before its buffer goes.
    EXPECT_EQ(link->StartSlotRead(0, 1000), kErrorIoPending);
    link->ReleaseTransfers();
    EXPECT_EQ(f.fakes.devices.PendingReads(kDriverDevice), 0u);
    EXPECT_EQ(f.fakes.events.OpenEvents(), 0u);

    // If an event cannot be made the allocation fails as a whole, and no part of the slots is left
    // to be used.
    f.fakes.events.FailCreate(true);
    EXPECT_EQ(link->AllocateTransfers(4, 1000, false), kEOutOfMemory);
    EXPECT_EQ(link->SlotCount(), 0u);
}

// The state is a signed number. At 0 the interface is set up, at 1 that was already done and is
// skipped, and a negative state or a failed query ends with kEFail before anything is set.
TEST(UsbDeviceLink, DriverInterfaceSetUpByConfigurationState) {
    struct Row {
        const char* what;
        std::optional<int32_t> state;  // none: the query fails
        HRESULT expected;
        bool setUp;
    } rows[] = {
        {"not set up", 0, 0, true},
        {"set up", 1, 0, false},
        {"negative", -1, kEFail, false},
        {"query fails", std::nullopt, kEFail, false},
    };
    for (const Row& row : rows) {
        test::UsbLinkFixture f;
        if (row.state) {
            std::vector<BYTE> bytes(4);
            // Low byte first: 1 becomes 1, 0, 0, 0 and -1 becomes four bytes of 0xFF.
            for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(*row.state >> (8 * i));
            f.fakes.devices.AnswerControl(kDriverDevice, kIoctlGetConfigState, {0, bytes});
        }
        auto link = f.Link(kDriverId);
        ASSERT_EQ(link->NewHandle(), 0);
        EXPECT_EQ(link->SetUpDriverInterface(), row.expected) << row.what;
        std::vector<DWORD> codes;
        for (const auto& [code, in] : f.fakes.devices.Controls(kDriverDevice))
            codes.push_back(code);
        const bool setInterface =
            std::find(codes.begin(), codes.end(), kIoctlSetInterface) != codes.end();
        EXPECT_EQ(setInterface, row.setUp) << row.what;
        // The state is stored last. Were it stored before the interface was set, a failure in
        // between would leave a device that claims to be set up and is skipped next time.
        if (row.setUp) EXPECT_EQ(codes.back(), kIoctlSetConfigState) << row.what;
    }
}

}  // namespace
}  // namespace vandrel::win

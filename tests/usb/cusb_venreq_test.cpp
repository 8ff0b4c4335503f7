// VenReq, the one vendor request of the protocol, and the device mutex.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "usb/cusb.h"
#include "usb/usb_protocol.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

namespace proto = usbproto;
using usbsim::ControlFault;

// Fixture for the tests that need an open camera. The members are destroyed in reverse order, so
// device_ goes before the simulated camera and the spec it was opened from.
class VenReqTest : public test::UsbTest {
  protected:
    // Plugs in a camera, opens it by the id made from the same spec, then empties the journal, so
    // that the request counts in the tests start after the opening traffic. Tests that call it in
    // a loop call usbsim::Reset() first, as the same spec is plugged in each time.
    void Open(uint16_t revision = 0x0100) {
        spec_ = test::Spec(1, 7, 0x1001, revision);
        cam_ = usbsim::Plug(spec_);
        device_ = std::make_unique<CUsb>(nullptr, 0x10000, 1, nullptr, nullptr,
                                         test::IdOf(spec_).c_str(), 4, 0);
        // A failed ASSERT here returns from Open, not from the test that called it, so the
        // caller's next lines still run.
        ASSERT_EQ(device_->bOpenUSB(false), S_OK);
        cam_.ClearJournal();
    }
    usbsim::PlugSpec spec_;
    usbsim::Device cam_;
    std::unique_ptr<CUsb> device_;
};

// The statuses are libusb's own negative codes, for example -7 for a timeout and -4 for a device
// that is gone. 0 is success in libusb and so has no error to map; it falls to E_FAIL like an
// unlisted number. The status is streamed out so that a failure names its row.
TEST(UsbErrorToHr, MapsEveryLibusbStatus) {
    struct Row {
        int status;
        HRESULT hr;
    };
    const Row rows[] = {
        {-12, E_NOTIMPL},
        {-11, E_OUTOFMEMORY},
        {-10, E_FAIL},
        {-9, E_FAIL},
        {-8, E_FAIL},
        {-7, VANDRELCAM_E_GEN_FAILURE},
        {-6, VANDRELCAM_E_BUSY},
        {-5, VANDRELCAM_E_GEN_FAILURE},
        {-4, VANDRELCAM_E_GEN_FAILURE},
        {-3, E_ACCESSDENIED},
        {-2, E_INVALIDARG},
        {-1, VANDRELCAM_E_GEN_FAILURE},
        // Outside the table: 0 and everything below -12.
        {0, E_FAIL},
        {-13, E_FAIL},
        {-99, E_FAIL},
    };
    for (const Row& row : rows) EXPECT_EQ(CUsb::UsbErrorToHr(row.status), row.hr) << row.status;
}

TEST_F(VenReqTest, WithoutAHandleNothingIsSent) {
    // The id given to the closed object fits this camera (4097 is 0x1001), so a request sent
    // despite the missing handle would have a camera to reach and would show in its journal.
    usbsim::Device cam = usbsim::Plug(test::Spec(1, 7, 0x1001));
    CUsb closed(nullptr, 0x10000, 1, nullptr, nullptr, "zx-1-7-1351-4097", 4, 0);
    uint8_t reply[2];
    EXPECT_EQ(closed.VenReq({kDirIn, proto::kReqDeviceValue, 0, 0}, reply, 2, nullptr),
              E_UNEXPECTED);
    EXPECT_TRUE(cam.Journal().empty());
}

TEST_F(VenReqTest, InCopiesTheReplyAndReportsItsLength) {
    Open();
    cam_.Access([](usbsim::CameraCore& core) { core.Config().deviceValue = 0xA1B2; });
    uint8_t reply[4] = {};
    // 99 is neither expected length, so a length that was never stored would show.
    uint32_t got = 99;
    ASSERT_EQ(device_->VenReq({kDirIn, proto::kReqDeviceValue, 0, 0}, reply, 4, &got), S_OK);
    // The buffer holds 4 bytes and the camera answers with 2: a reply shorter than the buffer is
    // still S_OK, and the length tells how much of it is valid. The value comes high byte first.
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(reply[0], 0xA1);
    EXPECT_EQ(reply[1], 0xB2);
    const uint8_t data[3] = {7, 8, 9};
    // The same buffer parameter serves both directions and is not const, hence the cast for data
    // that is sent.
    ASSERT_EQ(device_->VenReq({kDirOut, proto::kReqEepromWrite, 0x20, 0},
                              const_cast<uint8_t*>(data), 3, &got),
              S_OK);
    EXPECT_EQ(got, 3u);
    const auto writes = cam_.Requests(proto::kReqEepromWrite);
    ASSERT_EQ(writes.size(), 1u);
    // 0x40 is a vendor request to the device, host to camera; the direction bit 0x80 makes it 0xC0
    // for the IN request checked below.
    EXPECT_EQ(writes[0].requestType, 0x40);
    EXPECT_EQ(writes[0].value, 0x20);
    EXPECT_EQ(writes[0].data, (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(cam_.Requests(proto::kReqDeviceValue).at(0).requestType, 0xC0);
}

// A failed request returns the mapped error and leaves the caller's length alone. The second row
// aims its fault at kReqReset, which this test never sends, so the failure there has to come from
// the camera refusing 0x7F.
TEST_F(VenReqTest, TransferOutcomesMapToResults) {
    struct Row {
        const char* name;
        ControlFault fault;
        uint8_t request;
        HRESULT want;
    };
    const Row rows[] = {
        {"stall", {ControlFault::kStall}, proto::kReqDeviceValue, E_FAIL},
        {"unknown request",
         {ControlFault::kStall, proto::kReqReset},
         0x7F,
         E_FAIL},  // stalls by itself
        {"transfer error",
         {ControlFault::kIoError},
         proto::kReqDeviceValue,
         VANDRELCAM_E_GEN_FAILURE},
        {"unplugged meanwhile",
         {ControlFault::kDisconnect},
         proto::kReqDeviceValue,
         VANDRELCAM_E_GEN_FAILURE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row needs a camera of its own, since the disconnect row leaves one that can't be
        // used again.
        usbsim::Reset();
        Open();
        cam_.Inject(row.fault);
        uint8_t reply[2];
        uint32_t got = 77;
        EXPECT_EQ(device_->VenReq({kDirIn, row.request, 0, 0}, reply, 2, &got), row.want);
        EXPECT_EQ(got, 77u) << "untouched on failure";
    }
    // Once gone, every request fails the same way without waiting.
    uint8_t reply[2];
    // This relies on the disconnect row being the last in the table: device_ and cam_ are still
    // the ones that row left behind. A row added after it would break this check.
    EXPECT_EQ(device_->VenReq({kDirIn, proto::kReqDeviceValue, 0, 0}, reply, 2, nullptr),
              VANDRELCAM_E_GEN_FAILURE);
}

TEST_F(VenReqTest, AShortReplyIsReported) {
    Open();
    cam_.Inject({ControlFault::kShortReply, proto::kReqEepromRead, 0, 1, 5});
    uint8_t reply[16] = {};
    uint32_t got = 0;
    // Five of 16 bytes count as success, so callers that need the full length must compare it
    // themselves.
    ASSERT_EQ(device_->VenReq({kDirIn, proto::kReqEepromRead, 0, 0}, reply, 16, &got), S_OK);
    EXPECT_EQ(got, 5u);
}

// A synchronous request has to wait for events, and a callback already runs inside event handling,
// so waiting there could not work. The refusal must come back at once as busy, with nothing sent.
TEST_F(VenReqTest, InsideATransferCallbackItIsRefusedAsBusy) {
    Open();
    // Lives on the stack and reaches the callback through user_data, because a lambda used as a C
    // function pointer can't capture. The transfer must therefore finish before the test returns.
    struct Probe {
        CUsb* device;
        HRESULT hr = S_OK;
        int calls = 0;
    } probe{device_.get()};
    libusb_transfer* t = device_->Transfer(0);
    libusb_fill_bulk_transfer(
        t, device_->Handle(), 0x81, device_->Buffer(0).data(), 512,
        [](libusb_transfer* x) {
            auto* p = static_cast<Probe*>(x->user_data);
            uint8_t reply[2];
            p->hr = p->device->VenReq({kDirIn, proto::kReqDeviceValue, 0, 0}, reply, 2, nullptr);
            ++p->calls;
        },
        &probe, 0);
    // Exactly the 512 bytes the transfer asks for, queued before the submit so that it can
    // complete.
    cam_.PushBulk(0x81, {std::vector<uint8_t>(512, 1)});
    ASSERT_EQ(libusb_submit_transfer(t), 0);
    // The callback runs on this thread inside HandleEvents, so a plain counter will do. The limit
    // of 100 rounds keeps a callback that never comes from hanging the test.
    for (int i = 0; i < 100 && !probe.calls; ++i) device_->HandleEvents(20);
    ASSERT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.hr, VANDRELCAM_E_BUSY);
    EXPECT_TRUE(cam_.Requests(proto::kReqDeviceValue).empty()) << "nothing went out";
}

TEST_F(VenReqTest, WriteRegReqTakesTheFormOfTheFirmware) {
    // The two revisions lie on either side of the limit: 0x0100 gets an OUT request without data,
    // 0x00FF an IN request that reads one byte. Register and value travel in index and value in
    // both forms.
    for (uint16_t revision : {0x0100, 0x00FF}) {
        SCOPED_TRACE(revision);
        usbsim::Reset();
        Open(revision);
        ASSERT_EQ(device_->WriteRegReq(proto::kReqWriteReg, 0x1234, 0x5678), S_OK);
        const auto sent = cam_.Requests(proto::kReqWriteReg);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].index, 0x1234);
        EXPECT_EQ(sent[0].value, 0x5678);
        EXPECT_EQ(sent[0].IsIn(), revision < 0x0100);
        EXPECT_EQ(sent[0].length, revision < 0x0100 ? 1 : 0);
    }
}

TEST_F(VenReqTest, ConcurrentThreadsShareTheDeviceSafely) {
    Open();
    // A frame-read-like thread pumps the context's events meanwhile.
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        while (!stop) device_->HandleEvents(100);
    });
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (uint16_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (uint16_t i = 0; i < 100; ++i) {
                // Thread t writes addresses t * 100 to t * 100 + 99, so no two threads share one.
                // Thread 3 at i = 99 writes 3 * 16 + 99 % 16 = 51 to address 399.
                uint8_t byte = static_cast<uint8_t>(t * 16 + i % 16);
                if (device_->VenReq(
                        {kDirOut, proto::kReqEepromWrite, static_cast<uint16_t>(t * 100 + i), 0},
                        &byte, 1, nullptr) < 0)
                    ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    // The pump runs until the writers are done, and is joined before the fixture can destroy the
    // device it uses.
    stop = true;
    pump.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(cam_.Requests(proto::kReqEepromWrite).size(), 400u);
    const auto eeprom = cam_.ReadEeprom(0, 400);
    for (uint16_t t = 0; t < 4; ++t)
        for (uint16_t i = 0; i < 100; ++i) ASSERT_EQ(eeprom[t * 100 + i], t * 16 + i % 16);
}

// The lock is held across several VenReq calls by the thread that makes them, so those calls must
// get through while the other thread's wait.
TEST_F(VenReqTest, ARequestGroupUnderTheDeviceLockIsNotInterleaved) {
    Open();
    std::atomic<bool> stop{false};
    std::thread other([&] {
        uint8_t reply[2];
        while (!stop) device_->VenReq({kDirIn, proto::kReqDeviceValue, 0, 0}, reply, 2, nullptr);
    });
    for (int round = 0; round < 20; ++round) {
        // Released at the end of each round, which gives the other thread its chance between
        // groups.
        auto lock = device_->LockDevice();
        for (uint16_t i = 0; i < 5; ++i)
            device_->VenReq({kDirOut, proto::kReqSetHeartbeat, i, 0}, nullptr, 0, nullptr);
    }
    stop = true;
    other.join();
    const std::vector<uint8_t> codes = cam_.RequestCodes();
    // Walks the codes in the order the camera got them. The first heartbeat found must start a run
    // of five; i += 4 and the loop's own step then move past it. Two rounds with nothing between
    // them give ten in a row and pass as two groups.
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] != proto::kReqSetHeartbeat) continue;
        ASSERT_LE(i + 5, codes.size());
        for (size_t k = 0; k < 5; ++k)
            ASSERT_EQ(codes[i + k], proto::kReqSetHeartbeat) << "at " << i + k;
        i += 4;
    }
    EXPECT_EQ(cam_.Requests(proto::kReqSetHeartbeat).size(), 100u);
}

}  // namespace
}  // namespace vandrel

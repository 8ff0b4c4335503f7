// The data pipes: event records read from pipe 2, the feed that wakes a
// blocked read, stopping a read, pipe stalls, bulk OUT writes and the
// bulk-stop question.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "usb/frame_read.h"
#include "usb/usb_protocol.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

namespace proto = usbproto;
using usbsim::JournalKind;

// The endpoint address of pipe 2: the number 2 with the IN bit 0x80. ReadPipe takes the bare pipe
// number, while the simulator's stall calls take this address.
constexpr uint8_t kEventIn = 0x82;

// The flag is what lets ReadPipe work at all; a device opened without it refuses the read.
OrvixcamModelInfo EventModel() {
    OrvixcamModelInfo model{};
    model.name = "events";
    model.flag = MF_EVENT_HARDWARE;
    return model;
}

// The shape points at the model member, which is declared before the device and so outlives it.
// Reads go on while running is 1.
class DataPipes : public test::UsbTest {
  protected:
    void SetUp() override {
        test::UsbTest::SetUp();
        cam = usbsim::Plug(test::Spec(1, 3, 0x1001));
        shape.model = &model;
        device = test::OpenDevice(test::Spec(1, 3, 0x1001), shape);
        ASSERT_TRUE(device);
    }

    // Bytes of one pipe-2 read, or the HRESULT as a one-element marker.
    HRESULT ReadEvent(std::vector<uint8_t>& record) {
        record.assign(256, 0);
        const HRESULT hr = device->ReadPipe(proto::kEventPipe, record.data(), 256, &running);
        // A positive result is the byte count, so 5 trims the record to five bytes. Failure codes
        // are negative and leave it empty, as zero does.
        record.resize(hr > 0 ? static_cast<size_t>(hr) : 0);
        return hr;
    }

    OrvixcamModelInfo model = EventModel();
    test::DeviceShape shape;
    usbsim::Device cam;
    std::unique_ptr<CUsb> device;
    RunFlag running{1};
};

// Starts the action on the given thread, late enough for the caller to be blocked in a read by
// then. The action is copied into the thread, so a temporary may be passed, but what it captures
// must live until the caller joins.
void After50ms(std::thread& thread, std::function<void()> action) {
    thread = std::thread([action] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        action();
    });
}

TEST_F(DataPipes, AnEventRecordComesThroughPipe2) {
    cam.PostEvent(proto::kEventExposureStart, 0x01020304);
    std::vector<uint8_t> record;
    EXPECT_EQ(ReadEvent(record), 5);
    // The event code comes first, then the 32-bit value with its low byte first: 0x01020304
    // arrives as 4, 3, 2, 1.
    EXPECT_EQ(record, (std::vector<uint8_t>{1, 4, 3, 2, 1}));
}

// FeedPipe sends an OUT request with the pipe number in value, and the camera answers with a wake
// record on that pipe. The blocked read thus ends as a normal five-byte read, and the caller has
// to look at the first byte to tell it from an event.
TEST_F(DataPipes, FeedingPipe2WakesABlockedRead) {
    std::thread feeder;
    After50ms(feeder, [this] { EXPECT_EQ(device->FeedPipe(proto::kEventPipe), S_OK); });
    std::vector<uint8_t> record;
    const HRESULT hr = ReadEvent(record);
    feeder.join();
    EXPECT_EQ(hr, 5);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record[0], proto::kEventWake);
    const auto feeds = cam.Requests(proto::kReqFeedPipe);
    ASSERT_EQ(feeds.size(), 1u);
    EXPECT_EQ(feeds[0].value, proto::kEventPipe);
    EXPECT_FALSE(feeds[0].IsIn());
}

// A host's read beside the event thread's: each has a transfer of its own,
// and each gets one whole record.
TEST_F(DataPipes, TwoReadsAtOnceEachGetARecord) {
    std::vector<uint8_t> first, second;
    HRESULT firstHr = 0;
    std::thread reader([&] { firstHr = ReadEvent(first); });
    // The first reader gets 50 ms to start waiting, and the poster waits another 50 ms so that the
    // second read is pending too before either event is posted.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cam.PostEvent(proto::kEventExposureStart, 0x11);
        cam.PostEvent(proto::kEventExposureStop, 0x22);
    });
    const HRESULT secondHr = ReadEvent(second);
    reader.join();
    poster.join();
    EXPECT_EQ(firstHr, 5);
    EXPECT_EQ(secondHr, 5);
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(second.size(), 5u);
    // Which read gets which event is left open. The low value bytes 0x11 and 0x22 only have to
    // differ, which rules out one record delivered twice.
    EXPECT_NE(first[1], second[1]) << "the two records, one each";
    EXPECT_EQ(cam.Host().transfersInFlight, 0u);
}

// Clearing the flag is the way to end a read without the camera's help. The transfer must be out
// of flight when ReadPipe returns, since the caller's record may go away next. The pipe is not at
// fault here, so no halt is cleared.
TEST_F(DataPipes, ClearingTheRunningFlagCancelsABlockedRead) {
    std::thread stopper;
    After50ms(stopper, [this] { running = 0; });
    std::vector<uint8_t> record;
    const HRESULT hr = ReadEvent(record);
    stopper.join();
    EXPECT_EQ(hr, E_UNEXPECTED);
    EXPECT_EQ(cam.Host().transfersInFlight, 0u);
    EXPECT_EQ(test::CountKind(cam, JournalKind::kClearHalt), 0u);
}

// The read doesn't retry after clearing the halt: the caller gets the same E_UNEXPECTED as for a
// stopped read, but finds the pipe usable again. The clear is the last thing the camera sees.
TEST_F(DataPipes, AStalledPipeIsClearedAndTheReadFails) {
    cam.StallEndpoint(kEventIn);
    std::vector<uint8_t> record;
    EXPECT_EQ(ReadEvent(record), E_UNEXPECTED);
    EXPECT_FALSE(cam.EndpointHalted(kEventIn));
    const auto journal = cam.Journal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().kind, JournalKind::kClearHalt);
    EXPECT_EQ(journal.back().endpoint, kEventIn);
}

// Two separate conditions are tried: a device that is open but whose model lacks the event flag,
// and one whose model has the flag but which was never opened. WritePipe is checked for the second
// case.
TEST_F(DataPipes, ModelsWithoutHardwareEventsHaveNoPipeRead) {
    usbsim::Device other = usbsim::Plug(test::Spec(1, 4, 0x1001));
    auto plain = test::OpenDevice(test::Spec(1, 4, 0x1001));
    ASSERT_TRUE(plain);
    uint8_t buffer[8];
    EXPECT_EQ(plain->ReadPipe(2, buffer, sizeof buffer, &running), E_UNEXPECTED);
    CUsb closed(nullptr, 0x10000, 1, &model, nullptr, "zx-7-7-1351-4097", 4, 0);
    EXPECT_EQ(closed.ReadPipe(2, buffer, sizeof buffer, &running), E_UNEXPECTED);
    EXPECT_EQ(closed.WritePipe(2, buffer, sizeof buffer), E_UNEXPECTED);
}

TEST_F(DataPipes, StreamingFramesPostTheSwitchedOnEvents) {
    // Events are switched on one by one, before the stream delivers a frame; the trigger event was
    // never set and reads back as 0.
    ASSERT_EQ(device->SetHwEvent(proto::kHwEventExposureStart, 1), S_OK);
    ASSERT_EQ(device->SetHwEvent(proto::kHwEventExposureStop, 1), S_OK);
    EXPECT_EQ(device->GetHwEvent(proto::kHwEventExposureStart), 1);
    EXPECT_EQ(device->GetHwEvent(proto::kHwEventTriggerIn), 0);
    usbsim::FrameStreamSpec spec;
    spec.frameLength = 3000;
    cam.SetBulkSource(0x81, std::make_shared<usbsim::FrameStream>(spec));
    std::vector<uint8_t> frame(3000);
    // The frame has to be read first, as it is the streaming that posts the two records. They are
    // then fetched in order, start before stop.
    ASSERT_EQ(device->ReadFrame(frame.data(), &running, 1024, 3000, 2000), kFrameComplete);
    std::vector<uint8_t> record;
    ASSERT_EQ(ReadEvent(record), 5);
    EXPECT_EQ(record, (std::vector<uint8_t>{proto::kEventExposureStart, 0, 0, 0, 0}));
    ASSERT_EQ(ReadEvent(record), 5);
    EXPECT_EQ(record, (std::vector<uint8_t>{proto::kEventExposureStop, 0, 0, 0, 0}));
}

TEST_F(DataPipes, WritePipeSendsOneBulkOutTransfer) {
    const std::vector<uint8_t> bytes = {9, 8, 7, 6, 5};
    // As with ReadPipe, the positive result is the number of bytes moved, so success must not be
    // tested by comparing with S_OK.
    EXPECT_EQ(device->WritePipe(0x02, bytes.data(), static_cast<uint32_t>(bytes.size())), 5);
    const auto journal = cam.Journal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().kind, JournalKind::kBulkOut);
    EXPECT_EQ(journal.back().endpoint, 0x02);
    EXPECT_EQ(journal.back().data, bytes);

    cam.StallEndpoint(0x02);
    EXPECT_EQ(device->WritePipe(0x02, bytes.data(), 5), E_FAIL) << "a stall maps to failure";
}

// 1 means stopped and 0 streaming, but 0 is also the answer when the request fails. Only 1 can be
// taken as a definite statement.
TEST_F(DataPipes, BulkStopTellsWhetherTheCameraStreams) {
    EXPECT_EQ(device->bIsBulkStop(), 1);
    ASSERT_EQ(device->VenReq({kDirOut, proto::kReqStreamStart, 0, 0}, nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(device->bIsBulkStop(), 0);
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqBulkStop});
    EXPECT_EQ(device->bIsBulkStop(), 0) << "a failed question answers 0";
}

}  // namespace
}  // namespace vandrel

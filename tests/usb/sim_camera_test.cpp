// The simulated camera's side of the protocol, spoken to with raw control
// transfers: the dispatcher, firmware revision rules, pairing and masking,
// memories, stream state, faults and the profile hooks.
#include <libusb.h>

#include <memory>
#include <string>
#include <vector>

#include "usb/libusb_handles.h"
#include "usb/usb_protocol.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

namespace proto = usbproto;
using usbsim::ControlFault;
using usbsim::RegisterSpace;
using usbsim::RegisterWrite;

// A raw line to one simulated camera.
class Line {
  public:
    // Plugs the camera first, through the member initialiser, so that the device list taken
    // afterwards contains it. The last entry is taken as the newest camera, which is how a test
    // can hold two lines at once. The list is released at the end of the constructor; the opened
    // handle keeps its own reference to the device.
    explicit Line(const usbsim::PlugSpec& spec) : device(usbsim::Plug(spec)) {
        libusb_context* c = nullptr;
        EXPECT_EQ(libusb_init(&c), 0);
        context_.reset(c);
        UsbDeviceList list(c);
        libusb_device_handle* h = nullptr;
        EXPECT_EQ(libusb_open(list[list.Count() - 1], &h), 0);
        handle_.reset(h);
    }
    // Bytes moved, or a libusb error.
    int In(uint8_t request, uint16_t value, uint16_t index, std::vector<uint8_t>& reply,
           uint16_t length) {
        // The filling makes bytes the camera did not write recognisable. After a transfer the
        // reply shrinks to what arrived; after an error it keeps its full length of 0xCC, so check
        // the result before reading it.
        reply.assign(length, 0xCC);
        const int n = libusb_control_transfer(handle_.get(), proto::kRequestTypeIn, request, value,
                                              index, reply.data(), length, 200);
        if (n >= 0) reply.resize(static_cast<size_t>(n));
        return n;
    }
    // The data length becomes the transfer length, so leaving the data out sends a request without
    // a data stage, and success is then 0.
    int Out(uint8_t request, uint16_t value, uint16_t index, std::vector<uint8_t> data = {}) {
        return libusb_control_transfer(handle_.get(), proto::kRequestTypeOut, request, value, index,
                                       data.data(), static_cast<uint16_t>(data.size()), 200);
    }
    // Leaves the request type to the caller, with value and index 0. Unlike In, it does not shrink
    // the reply to the bytes received.
    int Raw(uint8_t requestType, uint8_t request, std::vector<uint8_t>& reply, uint16_t length) {
        reply.assign(length, 0);
        return libusb_control_transfer(handle_.get(), requestType, request, 0, 0, reply.data(),
                                       length, 200);
    }
    // Pairs with `word` (the camera answers ready at once by default).
    void Pair(uint16_t word) {
        // The word travels in the value field. The ASSERTs leave only this helper, so after a
        // failure the calling test goes on unpaired.
        std::vector<uint8_t> reply;
        ASSERT_EQ(In(proto::kReqSelfCheck, word, 0, reply, 2), 2);
        ASSERT_EQ(reply[0], proto::kSelfCheckReady);
    }

    // Public so that tests can compare what went over the wire with the camera's own state.
    usbsim::Device device;

  private:
    // The order of these members matters: they are destroyed in reverse, so the handle is closed
    // before its context ends, as libusb requires, and the simulated device goes last.
    UsbContext context_;
    UsbHandle handle_;
};

// Puts each word low byte first, the order the register blocks use, while register replies come
// high byte first.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

using SimCamera = test::UsbTest;

TEST_F(SimCamera, RequestsOutsideTheProtocolStall) {
    Line line(test::Spec(1, 2, 0x1001));
    std::vector<uint8_t> reply;
    // Each code is tried in both directions, so a request known in just one of them would show up
    // here.
    for (uint8_t request : {0x00, 0x02, 0x27, 0x55, 0xFD}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(line.In(request, 0, 0, reply, 2), LIBUSB_ERROR_PIPE);
        EXPECT_EQ(line.Out(request, 0, 0), LIBUSB_ERROR_PIPE);
    }
    // A standard request with a camera request code is not the camera protocol either.
    EXPECT_EQ(line.Raw(0x80, proto::kReqEepromRead, reply, 2), LIBUSB_ERROR_PIPE);
}

TEST_F(SimCamera, FirmwareRevisionDecidesTheFormOfRequests) {
    struct Row {
        uint16_t revision;
        uint8_t request;
        bool in;
        uint16_t length;
        bool accepted;
    };
    // Two borders are tested. Register writes and flushes are IN requests at 0x00FF and OUT
    // requests at 0x0100; the new open is refused at 0x00FF and taken at 0x0100. The legacy finish
    // changes form between 0x0004 and 0x0005. Where a request has two forms, the wrong one must
    // stall.
    const Row rows[] = {
        {0x00FF, proto::kReqWriteReg, false, 0, false},
        {0x00FF, proto::kReqWriteReg, true, 1, true},
        {0x0100, proto::kReqWriteReg, false, 0, true},
        {0x0100, proto::kReqWriteReg, true, 1, false},
        {0x00FF, proto::kReqFlush, true, 1, true},
        {0x0100, proto::kReqFlush, false, 0, true},
        {0x00FF, proto::kReqNewOpen, false, 0, false},
        {0x0100, proto::kReqNewOpen, false, 0, true},
        {0x00FF, proto::kReqStreamStart, false, 0, false},
        {0x0200, proto::kReqStreamStop, false, 0, true},
        {0x0004, proto::kReqLegacyFini, true, 2, true},
        {0x0004, proto::kReqLegacyFini, false, 0, false},
        {0x0005, proto::kReqLegacyFini, false, 0, true},
        {0x0005, proto::kReqLegacyFini, true, 2, false},
    };
    // Each row gets an address of its own, 2 to 15 for the 14 rows. The previous line is gone by
    // the time the next is plugged.
    uint8_t address = 2;
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << row.revision << " request " << int(row.request));
        Line line(test::Spec(1, address++, 0x1001, row.revision));
        std::vector<uint8_t> reply;
        const int n =
            row.in ? line.In(row.request, 0, 0, reply, row.length) : line.Out(row.request, 0, 0);
        // Success is the number of bytes moved: the full length for an IN row, and 0 for an OUT
        // row, whose length is 0 in the table.
        if (row.accepted)
            EXPECT_EQ(n, row.length);
        else
            EXPECT_EQ(n, LIBUSB_ERROR_PIPE);
    }
}

TEST_F(SimCamera, MaskedRegisterTrafficIsDecodedWithThePairingWord) {
    Line line(test::Spec(1, 2, 0x1001));
    const uint16_t pairing = 0x1234;
    const uint16_t mask = proto::MaskingWord(pairing);
    // If the mask equalled the pairing word, the test could not tell which of the two the camera
    // decodes with.
    ASSERT_NE(mask, pairing) << "the mask is the rotated word";
    line.Pair(pairing);
    EXPECT_EQ(line.device.PairingWord(), pairing);
    EXPECT_EQ(line.device.MaskWord(), mask);

    // Both fields are masked by the host, and the camera must store the plain 0xBEEF under the
    // plain 0xF200.
    ASSERT_EQ(line.Out(proto::kReqWriteReg, 0xBEEF ^ mask, 0xF200 ^ mask), 0);
    EXPECT_EQ(line.device.ControlRegister(0xF200), 0xBEEF);
    const std::vector<RegisterWrite> want = {
        {0, proto::kReqWriteReg, RegisterSpace::kControl, 0xF200, 0xBEEF}};
    EXPECT_EQ(line.device.RegisterWrites(), want);

    std::vector<uint8_t> reply;
    ASSERT_EQ(line.In(proto::kReqReadReg, mask, 0xF200 ^ mask, reply, 2), 2);
    EXPECT_EQ(reply, (std::vector<uint8_t>{0xBE, 0xEF})) << "big-endian, not masked";
    // The form of the read decides: two bytes with a value of 0 are refused, while three bytes
    // with a value of 0 and a plain index are answered as a sensor read, with a 0 as third byte.
    EXPECT_EQ(line.In(proto::kReqReadReg, 0, 0xF200 ^ mask, reply, 2), LIBUSB_ERROR_PIPE)
        << "a control read must carry the masking word";
    ASSERT_EQ(line.In(proto::kReqReadReg, 0, 0xF200, reply, 3), 3) << "sensor reads are not masked";
    EXPECT_EQ(reply, (std::vector<uint8_t>{0xBE, 0xEF, 0x00}));

    line.device.ClearJournal();
    // Two pairs are 8 bytes, and the two triplets below are 12. They go out plain although the
    // line is paired, and the camera must not unmask them.
    ASSERT_EQ(line.Out(proto::kReqPairBlock, 0, 0, Words({0x3012, 100, 0x0100, 1})), 8);
    ASSERT_EQ(
        line.Out(proto::kReqTripletBlock, 0, 0, Words({0x02BA, 0xEC03, 5, 0xFFFF, 0xFFFF, 20})),
        12);
    ASSERT_EQ(line.Out(proto::kReqBridgeReg, 0x55, 0x0010), 0);
    // The second triplet, 0xFFFF 0xFFFF 20, is a pause and leaves no entry, so six block and
    // bridge items become these four writes... the pair block, the triplet and the bridge write,
    // in the order sent.
    const std::vector<RegisterWrite> blocks = {
        {0, proto::kReqPairBlock, RegisterSpace::kControl, 0x3012, 100},
        {0, proto::kReqPairBlock, RegisterSpace::kControl, 0x0100, 1},
        {0, proto::kReqTripletBlock, RegisterSpace::kControl, 0xEC03, 5},
        {0, proto::kReqBridgeReg, RegisterSpace::kBridge, 0x0010, 0x55},
    };
    EXPECT_EQ(line.device.RegisterWrites(), blocks);
    // A pair takes 4 bytes, so 3 bytes are refused as a whole.
    EXPECT_EQ(line.Out(proto::kReqPairBlock, 0, 0, {1, 2, 3}), LIBUSB_ERROR_PIPE)
        << "not whole pairs";
}

TEST_F(SimCamera, HardwareEventSwitchesAreMasked) {
    Line line(test::Spec(1, 2, 0x1001));
    line.Pair(0x0F0F);
    const uint16_t mask = line.device.MaskWord();
    // Setting masks both fields, here state 1 for event 7. Asking masks the index alone and sends
    // a value of 0, and the reply is plain.
    ASSERT_EQ(line.Out(proto::kReqSetHwEvent, 1 ^ mask, 7 ^ mask), 0);
    std::vector<uint8_t> reply;
    ASSERT_EQ(line.In(proto::kReqGetHwEvent, 0, 7 ^ mask, reply, 1), 1);
    EXPECT_EQ(reply[0], 1);
    // Event 8 was not switched, so its 0 shows that the setting went to event 7 and not to all of
    // them.
    ASSERT_EQ(line.In(proto::kReqGetHwEvent, 0, 8 ^ mask, reply, 1), 1);
    EXPECT_EQ(reply[0], 0);
}

TEST_F(SimCamera, SelfCheckAnswersReadyAfterTheConfiguredPolls) {
    Line line(test::Spec(1, 2, 0x1001));
    line.device.SetSelfCheckPolls(2);
    std::vector<uint8_t> reply;
    // A setting of 2 means two answers that are not ready, with the third one ready. Each is still
    // a complete reply of 2 bytes, so the host has to look at the first byte and not at the
    // length.
    for (int poll = 0; poll < 2; ++poll) {
        ASSERT_EQ(line.In(proto::kReqSelfCheck, 7, 0, reply, 2), 2);
        EXPECT_NE(reply[0], proto::kSelfCheckReady);
    }
    ASSERT_EQ(line.In(proto::kReqSelfCheck, 7, 0, reply, 2), 2);
    EXPECT_EQ(reply[0], proto::kSelfCheckReady);

    line.device.Access([](usbsim::CameraCore& core) { core.Config().selfCheckLength = 4; });
    EXPECT_EQ(line.In(proto::kReqSelfCheck, 7, 0x1234, reply, 4), 4)
        << "the bridge class answers 4 bytes";
    // A camera that is not ready answers 2 bytes even though 4 are configured and asked for. The
    // longer answer comes with readiness.
    line.device.SetSelfCheckPolls(usbsim::kNeverReady);
    EXPECT_EQ(line.In(proto::kReqSelfCheck, 7, 0x1234, reply, 4), 2);
}

TEST_F(SimCamera, StreamStateFollowsNewAndLegacyRequests) {
    Line fresh(test::Spec(1, 2, 0x1001, 0x0100));
    // The results of the stream requests are not checked here; the camera's state after each one
    // is.
    fresh.Out(proto::kReqNewOpen, 0, 0);
    EXPECT_TRUE(fresh.device.Stream().opened);
    fresh.Out(proto::kReqStreamStart, 0, 0);
    EXPECT_TRUE(fresh.device.Stream().streaming);
    fresh.Out(proto::kReqPause, 1, 1);
    EXPECT_TRUE(fresh.device.Stream().paused);
    std::vector<uint8_t> reply;
    // The reply tells whether the stream has stopped: 0 while it runs, and 1 below, after the stop
    // request.
    fresh.In(proto::kReqBulkStop, 0, 0, reply, 1);
    EXPECT_EQ(reply[0], 0);
    fresh.Out(proto::kReqStreamStop, 0, 0);
    EXPECT_FALSE(fresh.device.Stream().streaming);
    fresh.In(proto::kReqBulkStop, 0, 0, reply, 1);
    EXPECT_EQ(reply[0], 1);
    // Started again so that the close has a running stream to end; otherwise the next check would
    // pass without the close doing anything.
    fresh.Out(proto::kReqStreamStart, 0, 0);
    fresh.Out(proto::kReqNewClose, 0, 0);
    EXPECT_FALSE(fresh.device.Stream().streaming);
    EXPECT_EQ(fresh.device.Stream().closes, 1u);

    // The second camera is plugged while the first is still there, so it has another address, and
    // Line picks it as the last in the list.
    Line legacy(test::Spec(1, 3, 0x1001, 0x00FF));
    EXPECT_EQ(legacy.Out(proto::kReqLegacyStream, proto::kLegacyRun, 0), LIBUSB_ERROR_PIPE)
        << "index 0x000F";
    // Legacy firmware uses one request for both directions of the switch: the value says run or
    // stop, and the index must be the fixed one. The attempt above, with index 0, stalls.
    legacy.Out(proto::kReqLegacyStream, proto::kLegacyRun, proto::kLegacyStreamIndex);
    EXPECT_TRUE(legacy.device.Stream().streaming);
    legacy.Out(proto::kReqLegacyStream, proto::kLegacyStop, proto::kLegacyStreamIndex);
    EXPECT_FALSE(legacy.device.Stream().streaming);
    EXPECT_EQ(legacy.device.Stream().legacyMode, proto::kLegacyStop);
}

TEST_F(SimCamera, MemoriesKeepTheirBoundsAndContent) {
    Line line(test::Spec(1, 2, 0x1001));
    std::vector<uint8_t> reply;
    // The value field is the offset into the memory.
    ASSERT_EQ(line.Out(proto::kReqEepromWrite, 0x0100, 0, {1, 2, 3, 4}), 4);
    ASSERT_EQ(line.In(proto::kReqEepromRead, 0x0100, 0, reply, 4), 4);
    EXPECT_EQ(reply, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(line.device.ReadEeprom(0x0100, 4), reply);
    // 0xFFF0 + 32 = 0x10010 passes the end at 0x10000. The request is refused whole and not cut to
    // the 16 bytes that remain.
    EXPECT_EQ(line.In(proto::kReqEepromRead, 0xFFF0, 0, reply, 32), LIBUSB_ERROR_PIPE)
        << "beyond 64 KiB";

    // Defect memory: offset = value | index << 16, at most 4096 bytes a request.
    ASSERT_EQ(line.Out(proto::kReqDefectWrite, 0xFFF0, 1, {9, 8, 7, 6}), 4);
    ASSERT_EQ(line.In(proto::kReqDefectRead, 0xFFF0, 1, reply, 4), 4);
    EXPECT_EQ(reply, (std::vector<uint8_t>{9, 8, 7, 6}));
    // One byte over the limit for a request, at an offset where the memory itself would suffice.
    EXPECT_EQ(line.In(proto::kReqDefectRead, 0, 0, reply, 4097), LIBUSB_ERROR_PIPE);
    // 0x1F000 + 0x1000 = 0x20000 just fits. Starting one byte later would end at 0x20001 and
    // stalls.
    EXPECT_EQ(line.In(proto::kReqDefectRead, 0xF000, 1, reply, 4096), 4096)
        << "ends exactly at 0x20000";
    EXPECT_EQ(line.In(proto::kReqDefectRead, 0xF001, 1, reply, 4096), LIBUSB_ERROR_PIPE);

    ASSERT_EQ(line.In(proto::kReqFlashRead, 0, 3, reply, 8), 8);
    EXPECT_EQ(reply, std::vector<uint8_t>(8, 0xFF)) << "erased flash";
}

TEST_F(SimCamera, PeripheralsAnswerAsTheHostSetThem) {
    Line line(test::Spec(1, 2, 0x1001));
    std::vector<uint8_t> reply;
    ASSERT_EQ(line.Out(proto::kReqUartWrite, 0, 0, {'h', 'i'}), 2);
    // Asks for 16 bytes and gets the 2 that are waiting. Reading takes them out, so the next read
    // gives 0 bytes, which is not an error.
    ASSERT_EQ(line.In(proto::kReqUartRead, 0, 0, reply, 16), 2)
        << "loop-back; the result is the byte count";
    EXPECT_EQ(reply, (std::vector<uint8_t>{'h', 'i'}));
    EXPECT_EQ(line.In(proto::kReqUartRead, 0, 0, reply, 16), 0);

    // The value comes back high byte first, as register values do.
    ASSERT_EQ(line.Out(proto::kReqSetHeartbeat, 0x1234, 0), 0);
    ASSERT_EQ(line.In(proto::kReqGetHeartbeat, 0, 0, reply, 2), 2);
    EXPECT_EQ(reply, (std::vector<uint8_t>{0x12, 0x34}));

    // The direction is added to the request code. The duration is split into units of 30 ms and a
    // rest: 40 x 30 + 10 = 1210 ms.
    ASSERT_EQ(line.Out(proto::kReqGuidePulse + 2, 40, 10), 0);  // 40 x 30 + 10 ms
    ASSERT_EQ(line.In(proto::kReqGuideState, 0, 0, reply, 1), 1);
    EXPECT_EQ(reply[0], 1);
    line.device.Access([](usbsim::CameraCore& core) {
        EXPECT_EQ(core.Io().guideDirection, 2);
        EXPECT_EQ(core.Io().guideMs, 1210u);
    });

    // The high byte of the index picks the LED, here 2, and the low byte is stored beside the
    // value: the pair (1, 500).
    ASSERT_EQ(line.Out(proto::kReqLed, 500, 0x0201), 0);
    ASSERT_EQ(line.Out(proto::kReqHostOs, proto::kOsTagLinux, 0x0601), 0);
    line.device.Access([](usbsim::CameraCore& core) {
        EXPECT_EQ(core.Io().leds[2], (std::pair<uint8_t, uint16_t>{1, 500}));
        EXPECT_EQ(core.Io().hostOsTag, proto::kOsTagLinux);
        EXPECT_EQ(core.Io().hostOsVersion, 0x0601);
    });

    line.device.Access([](usbsim::CameraCore& core) {
        core.Config().firmwareText = "1.2.3";
        core.Config().hardwareText = "";
    });
    // The reply is the bare text, 5 bytes without a terminator, so the host must take the length
    // from the result.
    ASSERT_EQ(line.In(proto::kReqFwVersion, 0, 0, reply, 16), 5);
    EXPECT_EQ(std::string(reply.begin(), reply.end()), "1.2.3");
    EXPECT_EQ(line.In(proto::kReqHwVersion, 0, 0, reply, 16), 0);
}

TEST_F(SimCamera, ControlFaultsHitTheChosenRequests) {
    Line line(test::Spec(1, 2, 0x1001));
    std::vector<uint8_t> reply;
    // The fields are the kind, the request it applies to, how many matching requests to let
    // through first and how many to hit.
    line.device.Inject({ControlFault::kStall, proto::kReqDeviceValue, 1, 1});
    EXPECT_EQ(line.In(proto::kReqDeviceValue, 0, 0, reply, 2), 2) << "the first one is let through";
    EXPECT_EQ(line.In(proto::kReqDeviceValue, 0, 0, reply, 2), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(line.In(proto::kReqDeviceValue, 0, 0, reply, 2), 2) << "count 1: only once";

    // For a short reply the fifth field is the number of bytes delivered, 10 of the 72 asked for.
    // The transfer still counts as a success, so a host has to compare the lengths.
    line.device.Inject({ControlFault::kShortReply, proto::kReqEepromRead, 0, 1, 10});
    EXPECT_EQ(line.In(proto::kReqEepromRead, 0, 0, reply, 72), 10);
    // A request of -1 matches whatever comes next, here the reset.
    line.device.Inject({ControlFault::kIoError, -1, 0, 1});
    EXPECT_EQ(line.Out(proto::kReqReset, 0, 0), LIBUSB_ERROR_IO);
    line.device.Inject({ControlFault::kTimeout, proto::kReqIspVersion});
    EXPECT_EQ(line.In(proto::kReqIspVersion, 0, 0, reply, 1), LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(line.In(proto::kReqIspVersion, 0, 0, reply, 1), LIBUSB_ERROR_TIMEOUT)
        << "count -1: every time";
    // A fault without a count does not wear off, so it has to be removed before the camera answers
    // again.
    line.device.ClearFaults();
    EXPECT_EQ(line.In(proto::kReqIspVersion, 0, 0, reply, 1), 1);
}

TEST_F(SimCamera, TheJournalKeepsEveryRequestInOrder) {
    Line line(test::Spec(1, 2, 0x1001));
    std::vector<uint8_t> reply;
    line.Out(proto::kReqEepromWrite, 0x10, 0, {5, 6});
    line.In(proto::kReqEepromRead, 0x10, 0, reply, 2);
    // A code outside the protocol, which stalls; it must be recorded all the same.
    line.In(0x55, 1, 2, reply, 2);
    const auto journal = line.device.Journal();
    std::vector<usbsim::JournalEntry> control;
    // The journal can hold entries of other kinds, so the control requests are picked out before
    // they are counted.
    for (const auto& e : journal)
        if (e.kind == usbsim::JournalKind::kControl) control.push_back(e);
    ASSERT_EQ(control.size(), 3u);
    EXPECT_EQ(control[0].requestType, proto::kRequestTypeOut);
    EXPECT_EQ(control[0].data, (std::vector<uint8_t>{5, 6}));
    EXPECT_TRUE(control[1].IsIn());
    EXPECT_EQ(control[1].data, (std::vector<uint8_t>{5, 6})) << "IN entries carry the reply";
    EXPECT_EQ(control[2].answer, usbsim::Answer::kStall);
    // Sequence numbers are required to grow, not to be consecutive.
    EXPECT_LT(control[0].seq, control[1].seq);
    EXPECT_LT(control[1].seq, control[2].seq);
    EXPECT_EQ(line.device.RequestCodes(),
              (std::vector<uint8_t>{proto::kReqEepromWrite, proto::kReqEepromRead, 0x55}));
}

// A profile plugs in as data plus hooks.
class IdentityProfile : public usbsim::CameraProfile {
  public:
    std::string Name() const override { return "identity"; }
    // Sets values in the core's configuration, which the generic camera then answers from. No hook
    // for those requests is needed.
    void Configure(usbsim::CameraCore& core) override {
        core.Config().ispVersion = 56;
        core.Config().deviceValue = 0x0A0B;
    }
    // Returning false leaves the request to the generic camera. Returning true means the reply has
    // been filled in here.
    bool OnVendorRequest(usbsim::CameraCore&, const usbsim::Setup& s, uint8_t* data,
                         usbsim::ControlReply& reply) override {
        if (s.request != 0x0D) return false;  // a model-only request
        lineWidth = s.value;
        (void)data;
        // An answer of 0 bytes is a success, which the host sees as a result of 0 and not as a
        // stall.
        reply = usbsim::ControlReply::Data(0);
        return true;
    }
    // Keeps the register numbers in the order of the writes, so a test can compare the whole
    // sequence.
    void OnRegisterWrite(usbsim::CameraCore&, const RegisterWrite& w) override {
        writes.push_back(w.reg);
    }
    // Answers a single sensor register and returns false for the others, so they are not claimed
    // by this profile. The value is in host order; the wire shows it as 0x24, 0x02 and a 0.
    bool ReadRegister(const usbsim::CameraCore&, RegisterSpace space, uint16_t reg,
                      uint16_t& value) const override {
        if (space != RegisterSpace::kSensor || reg != 0x3000) return false;
        value = 0x2402;
        return true;
    }
    void OnStreamChange(usbsim::CameraCore&, bool on) override { streams.push_back(on); }

    // What the hooks recorded. The test reads these through Access, from inside the core's
    // callback.
    uint16_t lineWidth = 0;
    std::vector<uint16_t> writes;
    std::vector<bool> streams;
};

TEST_F(SimCamera, AProfileRefinesTheGenericCamera) {
    auto profile = std::make_shared<IdentityProfile>();
    usbsim::PlugSpec spec = test::Spec(1, 2, 0x1001);
    // The profile has to be in the spec before Line plugs the camera, since Configure sets what
    // the first requests are answered with.
    spec.profile = profile;
    Line line(spec);
    std::vector<uint8_t> reply;
    ASSERT_EQ(line.In(proto::kReqIspVersion, 0, 0, reply, 1), 1);
    EXPECT_EQ(reply[0], 56);
    ASSERT_EQ(line.In(proto::kReqDeviceValue, 0, 0, reply, 2), 2);
    EXPECT_EQ(reply, (std::vector<uint8_t>{0x0A, 0x0B}));
    ASSERT_EQ(line.In(proto::kReqReadReg, 0, 0x3000, reply, 3), 3);
    EXPECT_EQ(reply, (std::vector<uint8_t>{0x24, 0x02, 0x00}));
    EXPECT_EQ(line.Out(0x0D, 510, 0), 0);
    line.Out(proto::kReqWriteReg, 7, 0x301A);  // pairing word 0: plain
    line.Out(proto::kReqStreamStart, 0, 0);
    line.Out(proto::kReqStreamStop, 0, 0);
    line.device.Access([&](usbsim::CameraCore& core) {
        // The cast is valid because this test put an IdentityProfile into the spec. It also shows
        // that the core works with a profile of that type.
        auto& p = static_cast<IdentityProfile&>(core.Profile());
        // 510 does not fit into one byte, so the check also covers the high byte of the value
        // field.
        EXPECT_EQ(p.lineWidth, 510);
        EXPECT_EQ(p.writes, std::vector<uint16_t>{0x301A});
        EXPECT_EQ(p.streams, (std::vector<bool>{true, false}));
    });
}

}  // namespace
}  // namespace vandrel

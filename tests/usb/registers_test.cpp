// Register access: masked control registers in both firmware forms, lists
// with pauses, sensor registers, register blocks, the bridge chip and the
// FPGA read, as the camera's journal records them.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "usb/c2630.h"
#include "usb/ccmos.h"
#include "usb/usb_protocol.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

namespace proto = usbproto;
using test::RequestLine;
using usbsim::RegisterSpace;
using usbsim::RegisterWrite;

// Answers every control-register read with the number of reads so far, and
// sensor register 0x3000 with 0xABCD.
class CountingProfile : public usbsim::CameraProfile {
  public:
    // The sensor branch comes first and returns before the counter, so reads of 0x3000 do not
    // disturb the count that the control reads see.
    bool ReadRegister(const usbsim::CameraCore&, RegisterSpace space, uint16_t reg,
                      uint16_t& value) const override {
        if (space == RegisterSpace::kSensor && reg == 0x3000) {
            value = 0xABCD;
            return true;
        }
        if (space != RegisterSpace::kControl) return false;
        // The register number plays no part: the first control read answers 1, the next 2,
        // whichever registers they name. A test can therefore tell from the value which read it
        // was given.
        value = ++reads_;
        return true;
    }

  private:
    // Mutable because the interface makes ReadRegister const. The count is not reset, so a test
    // that expects an absolute answer needs a fresh profile, and opening the device must not use
    // up a count first.
    mutable uint16_t reads_ = 0;
};

// The sensor request codes of the two 1.3-megapixel models.
class AltRequestCmos : public CCmos {
  public:
    using CCmos::CCmos;
    uint8_t GetReadRegReq() const override { return proto::kReqReadRegAlt; }
    uint8_t GetWriteRegReq() const override { return proto::kReqWriteRegAlt; }
};

class Registers : public test::UsbTest {
  protected:
    // Plugs a camera, adjusts its firmware, opens it as D and hands back the device. The order
    // matters: the length of the challenge answer is set before OpenDevice so that it already
    // holds while the device opens, and `cam` has to be plugged before it can be configured.
    template <class D = CCmos>
    std::unique_ptr<D> Open(uint16_t revision = 0x0100, uint8_t bridge = 0,
                            std::shared_ptr<usbsim::CameraProfile> profile = nullptr) {
        auto spec = test::Spec(1, 6, 0x1001, revision);
        spec.profile = std::move(profile);
        cam = usbsim::Plug(spec);
        if (bridge)  // the bridge firmware answers the challenge with 4 bytes
            cam.Access([](usbsim::CameraCore& core) { core.Config().selfCheckLength = 4; });
        test::DeviceShape shape;
        shape.bridge = bridge;
        auto device = test::OpenDevice<D>(spec, shape);
        // Leaves the tests with their own requests alone. They count entries and read the first
        // one, which traffic from opening would shift.
        cam.ClearJournal();
        return device;
    }

    // Kept in the fixture because Open returns just the host's side; the tests use this handle to
    // read the journal, inject faults and reach the core. A second Open replaces it.
    usbsim::Device cam;
};

// Builds the expected register writes in the order given. One request code and one space apply to
// the whole list, so an expectation that mixes sources is joined from several calls, as the
// trigger mode test does.
std::vector<RegisterWrite> Writes(std::initializer_list<std::pair<uint16_t, uint16_t>> pairs,
                                  uint8_t request = proto::kReqWriteReg,
                                  RegisterSpace space = RegisterSpace::kControl) {
    std::vector<RegisterWrite> out;
    for (const auto& [reg, value] : pairs) out.push_back({0, request, space, reg, value});
    return out;
}

TEST_F(Registers, ControlWritesAreMaskedAndTakeTheFirmwaresForm) {
    struct Row {
        uint16_t revision;
        bool in;
        uint16_t length;
    };
    // Revision 0x0100 takes a register write as an OUT request without data; 0x00FF, just below
    // it, takes the same write as an IN request that fetches one byte.
    for (const Row& row : {Row{0x0100, false, 0}, Row{0x00FF, true, 1}}) {
        SCOPED_TRACE(row.revision);
        // Both rounds plug a camera at the same place (1, 6), so the simulator is cleared before
        // the next one.
        usbsim::Reset();
        auto device = Open(row.revision);
        ASSERT_TRUE(device);
        const uint16_t mask = device->MaskWord();
        ASSERT_EQ(device->WriteCtrlReg(0xF200, 0x0001), S_OK);
        const auto sent = cam.Requests(proto::kReqWriteReg);
        ASSERT_EQ(sent.size(), 1u);
        // On the wire both words are XORed with the mask. With a mask of 0x1234, for example,
        // register 0xF200 would travel as 0xE034 and value 1 as 0x1235. RegisterWrites below shows
        // the pair after the camera has decoded it.
        EXPECT_EQ(sent[0].index, 0xF200 ^ mask);
        EXPECT_EQ(sent[0].value, 0x0001 ^ mask);
        EXPECT_EQ(sent[0].IsIn(), row.in);
        EXPECT_EQ(sent[0].length, row.length);
        EXPECT_EQ(cam.RegisterWrites(), Writes({{0xF200, 1}}));
        EXPECT_EQ(cam.ControlRegister(0xF200), 1);
    }
}

TEST_F(Registers, ControlReadKeepsTheSecondOfTwoReadsAMillisecondApart) {
    auto device = Open(0x0100, 0, std::make_shared<CountingProfile>());
    ASSERT_TRUE(device);
    const uint16_t mask = device->MaskWord();
    uint16_t value = 0;
    ASSERT_EQ(device->ReadCtrlReg(0xEA50, &value), S_OK);
    EXPECT_EQ(value, 2) << "the second answer";
    const auto reads = cam.Requests(proto::kReqReadReg);
    ASSERT_EQ(reads.size(), 2u);
    for (const auto& r : reads) {
        EXPECT_TRUE(r.IsIn());
        // A read has no value to send, so the value field carries 0 ^ mask, which is the mask
        // itself.
        EXPECT_EQ(r.value, mask);
        EXPECT_EQ(r.index, 0xEA50 ^ mask);
        EXPECT_EQ(r.length, 2);
    }
    EXPECT_GE(reads[1].ms - reads[0].ms, 1u);

    // The last two fields let one matching request through and then fail one. The stall so hits
    // the second read, whose answer is the one that counts, and the answer of the successful first
    // read must not reach the caller either.
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqReadReg, 1, 1});
    // A marker the profile would not give at this point: its next answer is 3.
    value = 0x7777;
    EXPECT_EQ(device->ReadCtrlReg(0xEA50, &value), E_FAIL);
    EXPECT_EQ(value, 0x7777) << "a failed read leaves the value";
}

TEST_F(Registers, ListsWriteInOrderPauseAndStopAtTheFirstFailure) {
    auto device = Open();
    ASSERT_TRUE(device);
    // Register 0xFFFF marks a pause, and the word after it is the time in milliseconds.
    const uint16_t yieldOnly[] = {0xFFFF, 0};
    EXPECT_EQ(device->WriteCtrlRegList(yieldOnly, 2), S_OK);
    EXPECT_TRUE(cam.Journal().empty()) << "a pause of 0 writes nothing";

    // The count is in words, not pairs. Seven words make two writes, a pause of 20 ms and a single
    // 0x0030 without a value, which is dropped without an error.
    const uint16_t list[] = {0x0010, 1, 0xFFFF, 20, 0x0020, 2, 0x0030};  // lone last word
    EXPECT_EQ(device->WriteCtrlRegList(list, 7), S_OK);
    EXPECT_EQ(cam.RegisterWrites(), Writes({{0x0010, 1}, {0x0020, 2}}));
    const auto sent = cam.Requests(proto::kReqWriteReg);
    ASSERT_EQ(sent.size(), 2u);
    // A lower bound, because a sleep may last longer than asked.
    EXPECT_GE(sent[1].ms - sent[0].ms, 20u);

    cam.ClearJournal();
    // Lets the first write pass and stalls the second. The third pair would succeed if it were
    // sent, so its absence from the journal shows that the list was given up.
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqWriteReg, 1, 1});
    const uint16_t three[] = {1, 1, 2, 2, 3, 3};
    EXPECT_EQ(device->WriteCtrlRegList(three, 6), E_FAIL);
    EXPECT_EQ(cam.RegisterWrites(), Writes({{1, 1}})) << "nothing after the failing write";
}

// A host call and a stream thread write register lists at the same time: each
// list must reach the camera whole, never interleaved with the other's.
TEST_F(Registers, ConcurrentListsReachTheCameraWhole) {
    auto device = Open();
    ASSERT_TRUE(device);
    constexpr uint16_t kPairs = 24;
    constexpr int kRounds = 200;
    // Writes register base + i with value i. The high byte of the register names the list and the
    // low byte the position in it, which the check below relies on; kPairs must therefore stay at
    // 256 or less.
    auto listOf = [](uint16_t base) {
        std::vector<uint16_t> list;
        for (uint16_t i = 0; i < kPairs; ++i) {
            list.push_back(static_cast<uint16_t>(base + i));
            list.push_back(i);
        }
        return list;
    };
    const std::vector<uint16_t> first = listOf(0x0100), second = listOf(0x0200);
    std::atomic<int> ready{0};
    // A failed ASSERT leaves just this lambda, so the other writer still runs to its end and the
    // join below still returns.
    auto writer = [&](const std::vector<uint16_t>& list) {
        // A starting gate: each writer reports in and spins until both have. Without it one could
        // be through many of its rounds before the other began, and the lists would hardly
        // compete.
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
        for (int round = 0; round < kRounds; ++round)
            ASSERT_EQ(device->WriteCtrlRegList(list.data(), static_cast<uint32_t>(list.size())),
                      S_OK);
    };
    std::thread other(writer, std::cref(second));
    // The test's own thread is the second writer, so the gate opens once the new thread has
    // arrived too.
    writer(first);
    // The journal is complete only after both writers have finished: 2 x 200 x 24 = 9600 writes.
    other.join();

    const auto writes = cam.RegisterWrites();
    ASSERT_EQ(writes.size(), 2u * kRounds * kPairs);
    // Looks at the writes in runs of 24. The first register tells whose list it is and the rest
    // must follow in order. A run starting at 0x0105 would give base 0x0100 and fail at i = 0.
    // Which thread's list comes first is left open.
    for (size_t run = 0; run < writes.size(); run += kPairs) {
        const uint16_t base = writes[run].reg & 0xFF00;
        for (uint16_t i = 0; i < kPairs; ++i)
            ASSERT_EQ(writes[run + i].reg, base + i) << "list interleaved at write " << run + i;
    }
}

TEST_F(Registers, SensorRegistersUseTheModelsRequestCodes) {
    auto device = Open<AltRequestCmos>(0x0100, 0, std::make_shared<CountingProfile>());
    ASSERT_TRUE(device);
    const uint16_t mask = device->MaskWord();
    // The middle pair is a pause of 0, so three pairs make two writes.
    const uint16_t list[] = {0x3012, 0x0100, 0xFFFF, 0, 0x301A, 0x10DE};
    ASSERT_EQ(device->WriteRegList(list, 6), S_OK);
    EXPECT_EQ(cam.RegisterWrites(),
              Writes({{0x3012, 0x0100}, {0x301A, 0x10DE}}, proto::kReqWriteRegAlt));
    EXPECT_EQ(cam.Requests(proto::kReqWriteRegAlt).at(0).index, 0x3012 ^ mask);

    uint16_t value = 0;
    ASSERT_EQ(device->ReadReg(0x3000, &value), S_OK);
    EXPECT_EQ(value, 0xABCD);
    const auto read = cam.Requests(proto::kReqReadRegAlt).at(0);
    EXPECT_EQ(RequestLine({read.request, read.value, read.index}),
              RequestLine({proto::kReqReadRegAlt, 0, 0x3000}))
        << "sensor reads are not masked";
    // The length is 3 here, against 2 for a control register read.
    EXPECT_EQ(read.length, 3);

    // The clock select shares its request code with register reads; the OUT direction sets it
    // apart. An argument of 6 goes out as value 0 and index 2.
    ASSERT_EQ(device->SetClockSelect(6), S_OK);
    const auto select = cam.Journal().back();
    EXPECT_EQ(RequestLine({select.request, select.value, select.index}),
              RequestLine({proto::kReqReadReg, 0, 2}));
    EXPECT_FALSE(select.IsIn());
}

TEST_F(Registers, BlocksGoUnmaskedInOneRequest) {
    auto device = Open();
    ASSERT_TRUE(device);
    const uint16_t pairs[] = {0x1F0C, 0x0080, 0x1F0D, 0x1234};
    // The block methods take their size in bytes, unlike the list methods, which count words.
    // These four words are 8 bytes.
    ASSERT_EQ(device->bWriteRegBulk(pairs, sizeof pairs), S_OK);
    const auto block = cam.Requests(proto::kReqPairBlock);
    ASSERT_EQ(block.size(), 1u);
    // Each word goes low byte first: 0x1F0C becomes 0x0C, 0x1F.
    EXPECT_EQ(block[0].data,
              (std::vector<uint8_t>{0x0C, 0x1F, 0x80, 0x00, 0x0D, 0x1F, 0x34, 0x12}));
    EXPECT_EQ(cam.RegisterWrites(),
              Writes({{0x1F0C, 0x80}, {0x1F0D, 0x1234}}, proto::kReqPairBlock));

    cam.ClearJournal();
    // Three entries of three words, 18 bytes. In a write the second word is the register and the
    // third the value. The middle entry, marked by two 0xFFFF words, travels inside the same
    // request and shows up as no write.
    const uint16_t triplets[] = {0x02BA, 0x0010, 0x0005, 0xFFFF, 0xFFFF, 10, 0x02BA, 0x0011, 6};
    ASSERT_EQ(device->bWriteHwBulk(triplets, sizeof triplets), S_OK);
    EXPECT_EQ(cam.Requests(proto::kReqTripletBlock).at(0).length, 18);
    EXPECT_EQ(cam.RegisterWrites(), Writes({{0x0010, 5}, {0x0011, 6}}, proto::kReqTripletBlock));
}

TEST_F(Registers, BridgeRegistersAndFormat) {
    auto device = Open<C2630>(0x0100, 1);
    ASSERT_TRUE(device);
    // Bridge writes put the plain value and register into the request, without the mask. The pause
    // of 0 sends nothing.
    const uint16_t list[] = {0x3000, 0x12, 0xFFFF, 0, 0x3001, 0x34};
    ASSERT_EQ(device->bWrite2630(list, 6), S_OK);
    EXPECT_EQ(test::ControlLines(cam),
              (std::vector<RequestLine>{{proto::kReqBridgeReg, 0x12, 0x3000},
                                        {proto::kReqBridgeReg, 0x34, 0x3001}}));
    EXPECT_EQ(cam.RegisterWrites(), Writes({{0x3000, 0x12}, {0x3001, 0x34}}, proto::kReqBridgeReg,
                                           RegisterSpace::kBridge));
    cam.ClearJournal();
    ASSERT_EQ(device->Set2630Format(3, 7), S_OK);
    EXPECT_EQ(test::ControlLines(cam), (std::vector<RequestLine>{{proto::kReqBridgeFormat, 3, 7}}));
}

TEST_F(Registers, FpgaReadsNeedTheMarkerByteUnlessOnTheBridge) {
    for (uint8_t bridge : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(bridge));
        usbsim::Reset();
        // The two branches return pointers to different classes, so each is converted to the
        // common base before the conditional can choose between them.
        std::unique_ptr<CUsb> device =
            bridge ? std::unique_ptr<CUsb>(Open<C2630>(0x0100, 1)) : std::unique_ptr<CUsb>(Open());
        ASSERT_TRUE(device);
        cam.Access([](usbsim::CameraCore& core) { core.SetFpgaRegister(0x0042, 0xBEEF); });
        uint16_t value = 0;
        ASSERT_EQ(device->bReadFPGA(0x0042, &value), S_OK);
        EXPECT_EQ(value, 0xBEEF);
        const auto read = cam.Requests(proto::kReqReadFpga).at(0);
        EXPECT_EQ(read.index, 0x0042);
        EXPECT_EQ(read.length, 4);
        // Changes the marker after a good read, so that nothing else differs. The plain camera's
        // read must now fail, while the bridge device still accepts the same reply.
        cam.Access([](usbsim::CameraCore& core) { core.Config().fpgaMarker = 7; });
        // Cleared so that the 0 expected after the failure shows the output was left alone, not
        // that the earlier 0xBEEF lingered.
        value = 0;
        EXPECT_EQ(device->bReadFPGA(0x0042, &value), bridge ? S_OK : E_FAIL);
        EXPECT_EQ(value, bridge ? 0xBEEF : 0);
    }
}

TEST_F(Registers, SmallDeviceQuestions) {
    auto device = Open();
    ASSERT_TRUE(device);
    cam.Access([](usbsim::CameraCore& core) { core.Config().ispVersion = 57; });
    EXPECT_EQ(device->ReadIspVersion(), 57);
    // Without skip and count the fault hits from the first matching request on.
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqIspVersion});
    EXPECT_EQ(device->ReadIspVersion(), 0) << "a failed request answers 0";

    EXPECT_TRUE(device->IsUsb2()) << "no model record";
    OrvixcamModelInfo usb3{};
    usb3.flag = MF_USB3;
    // Built directly, without a camera, since the question is answered from the model record. The
    // record is passed by pointer and has to outlive the object, which its earlier declaration
    // ensures.
    CUsb onUsb3(nullptr, 0x10000, 1, &usb3, nullptr, nullptr, 4, 0);
    EXPECT_FALSE(onUsb3.IsUsb2());
}

TEST_F(Registers, TriggerModeSwitchFlushesTheFrameMemoryInTheRightOrder) {
    auto device = Open();
    ASSERT_TRUE(device);
    // The flush is framed by two register writes, 1 before the request and 0 after it. The flush
    // request is not a register write, so its place between them shows up only in the request
    // codes.
    const auto flushWrites = Writes({{0xB200, 1}, {0xB200, 0}});
    ASSERT_EQ(device->SwitchTriggerMode(1), S_OK);
    // Switching on clears 0x0100 before the flush and sets 0xEC00 after it.
    std::vector<RegisterWrite> want = Writes({{0x0100, 0}});
    want.insert(want.end(), flushWrites.begin(), flushWrites.end());
    want.push_back({0, proto::kReqWriteReg, RegisterSpace::kControl, 0xEC00, 1});
    EXPECT_EQ(cam.RegisterWrites(), want);
    EXPECT_EQ(cam.RequestCodes(), (std::vector<uint8_t>{0x0B, 0x0B, proto::kReqFlush, 0x0B, 0x0B}));

    cam.ClearJournal();
    ASSERT_EQ(device->SwitchTriggerMode(0), S_OK);
    // Switching off flushes first, then writes 0xFFFF to 0x0100 and 0 to 0xEC00.
    want = flushWrites;
    want.push_back({0, proto::kReqWriteReg, RegisterSpace::kControl, 0x0100, 0xFFFF});
    want.push_back({0, proto::kReqWriteReg, RegisterSpace::kControl, 0xEC00, 0});
    EXPECT_EQ(cam.RegisterWrites(), want);

    cam.ClearJournal();
    // The flush request itself fails, so neither the closing 0 to 0xB200 nor the write to 0xEC00
    // is sent.
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqFlush});
    EXPECT_EQ(device->SwitchTriggerMode(1), E_FAIL);
    EXPECT_EQ(cam.RegisterWrites(), Writes({{0x0100, 0}, {0xB200, 1}})) << "stops at the failure";
}

}  // namespace
}  // namespace vandrel

// The device operations that are one request or one register each, by what
// the camera receives.
#include <functional>
#include <memory>
#include <vector>

#include "usb/usb_protocol.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

namespace proto = usbproto;
using test::RequestLine;

// Checks single device operations on a simulated USB camera by the requests and register writes
// the camera receives. Open plugs the camera, opens a CUsb on the same spec and clears the
// journal, so it must come first in a test, and what is journalled afterwards belongs to the
// operations under test. The two table tests run one row after another on that one camera and
// clear the journal before each row, while the camera keeps its state between rows. The remaining
// tests cover refusals, faults, the serial line, register reads and reset.
class DeviceOps : public test::UsbTest {
  protected:
    void Open(uint16_t revision = 0x0100) {
        cam = usbsim::Plug(test::Spec(1, 2, 0x1001, revision));
        device = test::OpenDevice(test::Spec(1, 2, 0x1001, revision));
        // ASSERT_TRUE leaves only this helper on failure, which is also why Open has to return
        // void.
        ASSERT_TRUE(device);
        cam.ClearJournal();
    }
    // Order and repeats are kept, so a register written 1 and then 0 shows up as two pairs.
    std::vector<std::pair<uint16_t, uint16_t>> RegisterPairs() const {
        std::vector<std::pair<uint16_t, uint16_t>> out;
        for (const auto& w : cam.RegisterWrites()) out.push_back({w.reg, w.value});
        return out;
    }

    usbsim::Device cam;
    std::unique_ptr<CUsb> device;
};

TEST_F(DeviceOps, OneRequestEach) {
    Open();
    // The mask is known only once the device is open, so the table below has to be built after
    // Open.
    const uint16_t mask = device->MaskWord();
    struct Row {
        const char* name;
        std::function<HRESULT(CUsb&)> op;
        HRESULT result;
        RequestLine sent;
        bool in;
    };
    // Row order matters: the heartbeat read expects the 1500 set just above it. The LED index
    // packs the first two arguments as 0x0201. Guiding adds the direction to request 0x82 and
    // splits the time into units of 30 ms, so 95 becomes value 3 and index 5, and 60000 becomes
    // 2000 and 0. Switching an event on masks both words, while reading one masks only the index.
    const Row rows[] = {
        {"LED", [](CUsb& d) { return d.SetLedState(2, 1, 500); }, S_OK, {0xED, 500, 0x0201}, false},
        {"heartbeat", [](CUsb& d) { return d.SetHeartbeat(1500); }, S_OK, {0x92, 1500, 0}, false},
        {"heartbeat read",
         [](CUsb& d) {
             // The time is folded into the result: a failure stays negative, and a success becomes
             // the milliseconds, compared with 1500.
             uint16_t ms = 0;
             const HRESULT hr = d.GetHeartbeat(&ms);
             return hr < 0 ? hr : ms;
         },
         1500,
         {0x93, 0, 0},
         true},
        {"event on",
         [](CUsb& d) { return d.SetHwEvent(0x4001, 1); },
         S_OK,
         {0x94, static_cast<uint16_t>(1 ^ mask), static_cast<uint16_t>(0x4001 ^ mask)},
         false},
        {"event read",
         [](CUsb& d) { return d.GetHwEvent(0x4001); },
         1,
         {0x95, 0, static_cast<uint16_t>(0x4001 ^ mask)},
         true},
        {"guide south 95 ms",
         [](CUsb& d) { return d.ST4PlusGuide(3, 95); },
         S_OK,
         {0x85, 3, 5},
         false},
        {"guide west a minute",
         [](CUsb& d) { return d.ST4PlusGuide(0, 60000); },
         S_OK,
         {0x82, 2000, 0},
         false},
        {"guiding",
         [](CUsb& d) { return static_cast<HRESULT>(d.ST4PlusGuideState()); },
         1,
         {0x81, 0, 0},
         true},
        {"pause", [](CUsb& d) { return d.Pause(1); }, S_OK, {0x89, 1, 1}, false},
        {"feed", [](CUsb& d) { return d.FeedPipe(2); }, S_OK, {0x36, 2, 0}, false},
        {"device value", [](CUsb& d) { return d.GetDeviceValue(); }, 0x1234, {0x2B, 0, 0}, true},
    };
    cam.Access([](usbsim::CameraCore& core) { core.Config().deviceValue = 0x1234; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cam.ClearJournal();
        EXPECT_EQ(row.op(*device), row.result);
        const auto journal = cam.Journal();
        // Has to be an ASSERT, because the next checks index the first entry.
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(RequestLine({journal[0].request, journal[0].value, journal[0].index}), row.sent);
        EXPECT_EQ(journal[0].IsIn(), row.in);
    }
}

TEST_F(DeviceOps, RefusalsSendNothing) {
    Open();
    EXPECT_EQ(device->ST4PlusGuide(4, 10), E_INVALIDARG) << "0x86 would be another request";
    // 30 times 0x10000 ms makes 65536 units, one more than the 16-bit request value can hold.
    EXPECT_EQ(device->ST4PlusGuide(0, 30u * 0x10000), E_INVALIDARG);
    EXPECT_TRUE(cam.Journal().empty());
    // A stalled state request reads as not guiding, 0, instead of surfacing as an error code.
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqGuideState});
    EXPECT_EQ(device->ST4PlusGuideState(), 0);

    usbsim::Reset();
    // 0x00FF is one below the default revision, with which OneRequestEach gets its pause accepted.
    Open(0x00FF);
    EXPECT_EQ(device->Pause(1), S_FALSE) << "old firmware cannot pause";
    EXPECT_TRUE(cam.Journal().empty());
}

TEST_F(DeviceOps, SerialLineLoopsBack) {
    Open();
    const uint8_t out[] = {'A', 'T', '\r'};
    EXPECT_EQ(device->WriteUart(out, sizeof out), 3);
    uint8_t in[8] = {};
    EXPECT_EQ(device->ReadUart(in, sizeof in), 3);
    EXPECT_EQ(std::vector<uint8_t>(in, in + 3), std::vector<uint8_t>(out, out + 3));
    // The first read drained the line; an empty line gives a count of 0, not an error.
    EXPECT_EQ(device->ReadUart(in, sizeof in), 0);
}

TEST_F(DeviceOps, OneRegisterEach) {
    Open();
    using Writes = std::vector<std::pair<uint16_t, uint16_t>>;
    struct Row {
        const char* name;
        std::function<HRESULT(CUsb&)> op;
        Writes writes;
    };
    // Some values change on the way: a sequencer count of 4 is written as 3, and an HDR k of 100
    // as 128, while b stays 7. The reload row needs video mode, so trigger mode is switched on
    // only after the loop.
    const Row rows[] = {
        {"realtime", [](CUsb& d) { return d.bSetDdrRealtime(1); }, {{0xB000, 1}}},
        {"test pattern", [](CUsb& d) { return d.SetTestPattern(3); }, {{0x1C00, 3}}},
        {"sequencer count", [](CUsb& d) { return d.SetSequencerNumber(4); }, {{0xEC51, 3}}},
        {"HDR k and b",
         [](CUsb& d) { return d.SetHdrKbInternal(100, 7); },
         {{0x1F0C, 128}, {0x1F0D, 7}}},
        {"HDR threshold", [](CUsb& d) { return d.SetHdrThresholdInternal(9); }, {{0x1F0E, 9}}},
        {"reload in video mode", [](CUsb& d) { return d.Reload(); }, {{0xB400, 0}}},
        {"frame memory flush", [](CUsb& d) { return d.DdrFlush(); }, {{0xB200, 1}, {0xB200, 0}}},
        {"direct write", [](CUsb& d) { return d.PutCtrlReg(0x1234, 0x5678); }, {{0x1234, 0x5678}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cam.ClearJournal();
        EXPECT_EQ(row.op(*device), S_OK);
        EXPECT_EQ(RegisterPairs(), row.writes);
    }
    cam.ClearJournal();
    device->SetTriggerMode(1);
    ASSERT_EQ(device->Reload(), S_OK);
    // Only the two reload writes appear, so changing the mode wrote no register itself.
    EXPECT_EQ(RegisterPairs(), (Writes{{0xB400, 0}, {0xB400, 1}})) << "trigger mode";
    EXPECT_EQ(cam.Requests(proto::kReqFlush).size(), 0u);
    cam.ClearJournal();
    device->DdrFlush();
    // The flush request must fall between the two register writes that set 0xB200 to 1 and back to
    // 0; the register pairs alone would not show it.
    EXPECT_EQ(cam.RequestCodes(), (std::vector<uint8_t>{0x0B, proto::kReqFlush, 0x0B}));
}

TEST_F(DeviceOps, RegisterReadsOfTheSequencer) {
    Open();
    cam.SetControlRegister(0xEA50, 0x0003);
    uint8_t on = 0;
    ASSERT_EQ(device->GetSequencerOn(&on), S_OK);
    // The register holds 3, yet the switch reads as 1; the raw read below returns the full word.
    EXPECT_EQ(on, 1);
    uint16_t value = 0;
    ASSERT_EQ(device->GetCtrlReg(0xEA50, &value), S_OK);
    EXPECT_EQ(value, 3);
}

TEST_F(DeviceOps, ResetRestartsTheCamera) {
    Open();
    ASSERT_EQ(device->ResetDevice(), S_OK);
    EXPECT_EQ(test::ControlLines(cam), (std::vector<RequestLine>{{proto::kReqReset, 0, 0}}));
    EXPECT_EQ(cam.PairingWord(), 0) << "the camera forgot the pairing";
}

}  // namespace
}  // namespace vandrel

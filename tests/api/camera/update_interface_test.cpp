// The camera object's update interface and identity operations: the vendor
// requests of a USB camera on the simulated bus, and the flash access of a
// network camera.
#include <memory>

#include "api/camera/base_impl.h"
#include "api/open/open_road.h"
#include "support/update_files.h"
#include "tests/api/update_fixture.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

namespace proto = usbproto;

// A control request as (request, value, index).
struct Line {
    uint8_t request;
    uint16_t value;
    uint16_t index;
    // Lets whole lists of requests be compared in one EXPECT_EQ.
    bool operator==(const Line& o) const {
        return request == o.request && value == o.value && index == o.index;
    }
};
std::ostream& operator<<(std::ostream& out, const Line& l) {
    // Cast to int because a uint8_t would be printed as a character.
    return out << "{" << int(l.request) << ", " << l.value << ", " << l.index << "}";
}

class UpdateInterface : public test::CameraTest {
  protected:
    // The order matters: the base installs the catalog, the row and the plugged camera share
    // product id 0x1234 so that the open can match them, and the journal is cleared last so that
    // tests see only their own requests.
    void SetUp() override {
        test::CameraTest::SetUp();
        catalog.Add(
            test::MakeModel("Vandrel AB 12 (USB2.0)", test::kCameraFlags, 1, 1, {{640, 480}}),
            {0x1234});
        spec = Spec(1, 5, 0x1234);
        cam = usbsim::Plug(spec);
        camera = OpenCamera(IdOf(spec).c_str());
        ASSERT_NE(camera, nullptr);
        void* found = nullptr;
        ASSERT_EQ(camera->QueryInterface(kIidIUpdate, &found), S_OK);
        update = static_cast<IUpdate*>(found);
        cam.ClearJournal();
    }
    void TearDown() override {
        // Must come before the base's tear-down, which checks that no camera object is left alive.
        if (camera) camera->Close();
        test::CameraTest::TearDown();
    }
    // Keeps the requests with this code in the order they were sent and drops their data and
    // length.
    std::vector<Line> Lines(uint8_t request) const {
        std::vector<Line> lines;
        for (const auto& e : cam.Requests(request)) lines.push_back({e.request, e.value, e.index});
        return lines;
    }

    usbsim::PlugSpec spec;
    usbsim::Device cam;
    BaseImpl* camera = nullptr;
    IUpdate* update = nullptr;
};

TEST_F(UpdateInterface, I2cFirmwareMovesInChunksOfSixtyFourBytes) {
    const std::vector<uint8_t> data = test::PatternBytes(100, 3);
    // 100 bytes go out as 64 and 36, with the offset of each chunk in the request's value: 0, then
    // 64. The return value is the number of bytes, not S_OK.
    ASSERT_EQ(update->bFWWrite(100, data.data()), 100);
    EXPECT_EQ(Lines(proto::kReqFwWrite),
              (std::vector<Line>{{proto::kReqFwWrite, 0, 0}, {proto::kReqFwWrite, 64, 0}}));
    std::vector<uint8_t> back(100, 0);
    ASSERT_EQ(update->bFWRead(100, back.data()), 100);
    EXPECT_EQ(back, data);
    const auto reads = cam.Requests(proto::kReqFwRead);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].length, 64);
    EXPECT_EQ(reads[1].length, 36);
    EXPECT_EQ(reads[1].value, 64);

    // Offsets of the read carry their high half in the index.
    std::vector<uint8_t> big(70000);
    cam.ClearJournal();
    ASSERT_EQ(update->bFWRead(70000, big.data()), 70000);
    // The last chunk starts at 1093 x 64 = 69952, which is 65536 + 4416, so the index carries 1.
    EXPECT_EQ(cam.Requests(proto::kReqFwRead).back().index, 1);

    cam.ClearJournal();
    EXPECT_EQ(update->bFWWrite(0, nullptr), 0);
    // 65536 bytes is the most that can be written, its last chunk starting at 65472. One byte more
    // would need a chunk at 65536, which is 0 in 16 bits.
    EXPECT_EQ(update->bFWWrite(65537, big.data()), E_INVALIDARG)
        << "the write's 16-bit offsets would start again at 0";
    EXPECT_TRUE(cam.Journal().empty());
    cam.Inject({usbsim::ControlFault::kShortReply, proto::kReqFwRead, 1, 1, 10});
    // The answer is 0, neither an error code nor the count of the bytes that did arrive.
    EXPECT_EQ(update->bFWRead(100, back.data()), 0) << "a short chunk ends the read";
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqFwWrite, 0, 1});
    EXPECT_LT(update->bFWWrite(100, data.data()), 0);
}

TEST_F(UpdateInterface, FlashStatusBlocksAndErase) {
    EXPECT_EQ(update->QueryFlashStatus(), S_OK);
    cam.Access([](usbsim::CameraCore& core) { core.Update().busyPolls = -1; });
    EXPECT_EQ(update->QueryFlashStatus(), E_PENDING);
    // The flash is made idle before the stall is injected, so the E_PENDING that follows can only
    // come from the failed status request.
    cam.Access([](usbsim::CameraCore& core) { core.Update().busyPolls = 0; });
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqSpiStatus, 0, 1});
    EXPECT_EQ(update->QueryFlashStatus(), E_PENDING) << "an unread status counts as busy";

    const std::vector<uint8_t> block = test::PatternBytes(4096, 4);
    cam.ClearJournal();
    // The address travels in the index of the command. Writing answers S_OK, while reading a block
    // answers with its length.
    ASSERT_EQ(update->WriteFlashBlock(block.data(), 4096, 0x0120), S_OK);
    EXPECT_EQ(Lines(proto::kReqSpiCommand),
              (std::vector<Line>{{proto::kReqSpiCommand, 0, 0x0120}}));
    std::vector<uint8_t> back(4096);
    EXPECT_EQ(update->ReadFlashBlock(back.data(), 4096, 0x0120), 4096);
    EXPECT_EQ(back, block);
    // Cut to 16 bits, 0x10000 would be address 0 and the write would land on the wrong block.
    EXPECT_EQ(update->WriteFlashBlock(block.data(), 4096, 0x10000), E_INVALIDARG)
        << "no address is cut to 16 bits";
    EXPECT_EQ(update->ReadFlashBlock(back.data(), 4096, 0x10000), E_INVALIDARG);
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqFlashRead, 0, 1});
    EXPECT_LT(update->ReadFlashBlock(back.data(), 4096, 0), 0) << "a failed read is an error";

    cam.ClearJournal();
    // This call does more than poll: it sends an erase with the given number as its index, then
    // waits until the flash is idle.
    ASSERT_EQ(update->PollFlashStatus(3), S_OK);
    EXPECT_EQ(Lines(proto::kReqFlashErase), (std::vector<Line>{{proto::kReqFlashErase, 0, 3}}));
    cam.Access(
        [&](usbsim::CameraCore& core) { EXPECT_EQ(core.Update().FirmwareFlash().Erases(), 1u); });
}

TEST_F(UpdateInterface, ModesResetAndRestart) {
    char text[32] = {};
    EXPECT_EQ(update->get_DeviceBuildVersion(nullptr, 32), E_POINTER);
    cam.SetControlRegister(0xFD00, 0x0201);
    EXPECT_EQ(update->get_DeviceBuildVersion(text, sizeof text), S_OK);
    // The register's low byte comes first: 0x0201 reads as 1, then 2. The rest of the text is not
    // compared.
    EXPECT_EQ(std::string(text).substr(0, 4), "1.2.");

    cam.ClearJournal();
    ASSERT_EQ(update->SetProgramMode(1), S_OK);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(update->SendUpdateRequestFE(), S_OK);
    // The restart request holds its caller for at least 30 ms, measured on a clock that is never
    // set back.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    ASSERT_EQ(update->SendUpdateRequest30(), S_OK);
    // The whole list of codes is compared, so any extra request between the three calls would fail
    // the test.
    EXPECT_EQ(cam.RequestCodes(),
              (std::vector<uint8_t>{proto::kReqProgramMode, proto::kReqRestart, proto::kReqReset}));
    cam.Access([](usbsim::CameraCore& core) { EXPECT_EQ(core.Update().Restarts(), 1u); });
}

TEST_F(UpdateInterface, IdentityAndLed) {
    void* found = nullptr;
    ASSERT_EQ(camera->QueryInterface(kIidISerialNumber, &found), S_OK);
    char name[64];
    ASSERT_EQ(static_cast<ISerialNumber*>(found)->get_ModelName(name), S_OK);
    EXPECT_STREQ(name, "Vandrel AB 12 (USB2.0)");
    EXPECT_EQ(static_cast<ISerialNumber*>(found)->get_ModelName(nullptr), E_POINTER);

    ASSERT_EQ(camera->QueryInterface(kIidIVersion, &found), S_OK);
    auto* version = static_cast<IVersion*>(found);
    char text[17] = {};
    ASSERT_EQ(version->get_HwVersion(text), S_OK);
    EXPECT_STREQ(text, "sim-hw");
    ASSERT_EQ(version->get_FwVersion(text), S_OK);
    EXPECT_STREQ(text, "sim-fw");
    EXPECT_EQ(version->get_FpgaVersion(text), E_NOTIMPL) << "the plain device reports none";
    // The null check comes first, even on a device that has no such version to report.
    EXPECT_EQ(version->get_FpgaVersion(nullptr), E_POINTER);

    cam.ClearJournal();
    ASSERT_EQ(camera->put_LEDState(0, 2, 500), S_OK);
    // The third argument is sent as the request's value and the second, with a first of 0, as its
    // index.
    EXPECT_EQ(Lines(proto::kReqLed), (std::vector<Line>{{proto::kReqLed, 500, 2}}));
}

TEST_F(UpdateInterface, NetworkCameraUsesItsFlashAccess) {
    test::FlashNetEngine engine;
    engine.Add("n1", "192.168.1.9", MF_NETWORK & 0x0000200000000000ULL);
    // The engine must be running before the open, which finds the camera by "~" and its key.
    SetRunningNetworkEngine(&engine);
    BaseImpl* net = OpenCamera("~n1");
    ASSERT_NE(net, nullptr);
    void* found = nullptr;
    ASSERT_EQ(net->QueryInterface(kIidIUpdate, &found), S_OK);
    auto* port = static_cast<IUpdate*>(found);
    const std::vector<uint8_t> page = test::PatternBytes(1024, 5);
    ASSERT_EQ(port->WriteFlashBlock(page.data(), 1024, 2048), S_OK);
    std::vector<uint8_t> back(1024);
    EXPECT_EQ(port->ReadFlashBlock(back.data(), 1024, 2048), 1024);
    EXPECT_EQ(back, page);
    engine.state->busyAnswers = 2;
    // This query uses up one of the two busy answers; PollFlashStatus then has to wait through
    // what is left.
    EXPECT_EQ(port->QueryFlashStatus(), E_PENDING);
    EXPECT_EQ(port->PollFlashStatus(0), S_OK) << "erased, then idle after the busy answers";
    EXPECT_EQ(engine.state->erases, 1);
    EXPECT_EQ(port->SendUpdateRequest30(), S_OK);
    EXPECT_EQ(engine.state->resets, 1);
    // What a network camera has no request for.
    EXPECT_EQ(port->SetProgramMode(0), E_NOTIMPL);
    EXPECT_EQ(port->SendUpdateRequestFE(), E_NOTIMPL);
    EXPECT_EQ(port->bFWWrite(10, page.data()), E_NOTIMPL);
    EXPECT_EQ(port->bFWRead(10, back.data()), E_NOTIMPL);
    // Noted beforehand, so that the refusal of ProgramFpga can be shown to come before any command
    // goes out.
    const size_t commands = engine.state->commands.size();
    EXPECT_EQ(port->ProgramFpga(4, page.data(), 1024, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(engine.state->commands.size(), commands) << "nothing sent";

    ASSERT_EQ(net->QueryInterface(kIidIVersion, &found), S_OK);
    char text[16] = {};
    EXPECT_EQ(static_cast<IVersion*>(found)->get_FpgaVersion(text), S_OK);
    EXPECT_STREQ(text, "net-fpga");
    // Closed here while the local engine still exists. The fixture's tear-down closes only its own
    // USB camera.
    net->Close();
}

}  // namespace
}  // namespace vandrel

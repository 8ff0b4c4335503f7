// The camera's memories as the camera object offers them: the host's EEPROM
// window from byte 192, the raw window of bytes 72 to 191, the unchanged
// addresses of a network camera, and the flash actions.
#include <numeric>
#include <vector>

#include "tests/api/device_ops/device_ops_fixture.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

using test::DeviceOpsTest;

// Checks which bytes of the camera the four memory calls touch, and that refused calls touch none.
// The fixture fills the simulated memory with a known pattern; a table of cases then goes through
// RunOp(), and each result is compared with the memory read back directly from the simulator.
// Further tests cover the order of the checks and the plain addressing of network cameras. The
// flash test stands apart from the fixture and builds a scripted camera for each row, to see which
// action words reach the device.
class CameraMemory : public DeviceOpsTest {
  protected:
    void SetUp() override {
        DeviceOpsTest::SetUp();
        Model();
        // Every byte of the camera's memory tells its own address.
        std::vector<uint8_t> pattern(usbproto::kEepromSize);
        // Since 7 is odd, any 256 neighbouring bytes all differ, and the pattern repeats after
        // that. Address 72 holds 251 (507 mod 256) and address 192 holds 67 (1347 mod 256), so a
        // mix-up of the two windows shows at once.
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 3);
        cam.WriteEeprom(0, pattern);
        pattern_ = pattern;
    }
    uint8_t At(size_t address) const { return pattern_[address]; }

    std::vector<uint8_t> pattern_;
};

enum class Op { kRead, kWrite, kRawRead, kRawWrite };

// The default branch stands for kRawWrite, so a value added to Op without its own case would run
// as a raw write. The camera's result, a byte count or an error, is passed back as it is.
HRESULT RunOp(BaseImpl& camera, Op op, uint32_t address, uint8_t* buffer, uint32_t length) {
    switch (op) {
        case Op::kRead:
            return camera.read_EEPROM(address, buffer, length);
        case Op::kWrite:
            return camera.write_EEPROM(address, buffer, length);
        case Op::kRawRead:
            return camera.RdEEPROM(address, buffer, length);
        default:
            return camera.WrEEPROM(address, buffer, length);
    }
}

// Where each window puts a host address, and what lies beyond it.
TEST_F(CameraMemory, UsbWindowsMapToTheirBytesAndStayInside) {
    // The raw calls add 72 and allow address + length up to 120: 100 + 20 fits, 100 + 21 does not.
    // The others add 192 and must end by 0x10000: 0xFF3F lands on 0xFFFF, the last byte, and
    // 0xFF40 is one too far. The rows at 0xFFFFFFFF and 0xFFFFFFF0 guard the check itself, since
    // their address plus length wraps in 32 bits to 1 and 0x10 and would look small.
    struct Case {
        Op op;
        uint32_t address, length;
        HRESULT result;
        uint32_t device;  // where the bytes lie in the camera
    } cases[] = {
        {Op::kRawRead, 100, 20, 20, 172},  // the window's last 20 bytes: 172 to 191
        {Op::kRawRead, 0, 120, 120, 72},
        {Op::kRawRead, 100, 21, E_INVALIDARG, 0},
        {Op::kRawRead, 120, 1, E_INVALIDARG, 0},
        {Op::kRawRead, 0xFFFFFFFFu, 2, E_INVALIDARG, 0},
        {Op::kRawWrite, 5, 10, 10, 77},
        {Op::kRawWrite, 110, 11, E_INVALIDARG, 0},
        {Op::kRead, 0, 16, 16, 192},
        {Op::kRead, 0xFF3F, 1, 1, 0xFFFF},
        // Past the memory the 16-bit device address would wrap onto the
        // camera's own records (its name block at 0).
        {Op::kRead, 0xFF40, 1, E_INVALIDARG, 0},
        {Op::kRead, 0xFF30, 32, E_INVALIDARG, 0},
        {Op::kWrite, 0xFF40, 8, E_INVALIDARG, 0},
        {Op::kWrite, 0xFFFFFFF0u, 0x20, E_INVALIDARG, 0},
        {Op::kWrite, 0x100, 8, 8, 0x1C0},
        {Op::kRead, 0, 0, E_INVALIDARG, 0},
        {Op::kRawWrite, 0, 0, E_INVALIDARG, 0},
    };
    BaseImpl& camera = BuildUsb();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.op) << " " << c.address << " " << c.length);
        const std::vector<uint8_t> before = cam.ReadEeprom(0, usbproto::kEepromSize);
        // At least one byte is allocated so that the rows of length 0 pass a real pointer and are
        // refused for their length, not for a null buffer.
        std::vector<uint8_t> buffer(std::max<uint32_t>(c.length, 1), 0xEE);
        std::iota(buffer.begin(), buffer.end(), uint8_t{40});
        // Only requests made by this row may remain in the journal, or the checks for no request
        // would see those of earlier rows.
        cam.ClearJournal();
        const HRESULT hr = RunOp(camera, c.op, c.address, buffer.data(), c.length);
        EXPECT_EQ(hr, c.result);
        const bool write = c.op == Op::kWrite || c.op == Op::kRawWrite;
        // A refusal has to be complete: neither kind of request sent and the whole memory
        // unchanged. The row's device address means nothing here, so the loop goes on before using
        // it.
        if (c.result < 0) {
            EXPECT_TRUE(cam.Requests(usbproto::kReqEepromRead).empty());
            EXPECT_TRUE(cam.Requests(usbproto::kReqEepromWrite).empty());
            EXPECT_EQ(cam.ReadEeprom(0, usbproto::kEepromSize), before);
            continue;
        }
        const std::vector<uint8_t> now = cam.ReadEeprom(c.device, c.length);
        if (write) {
            EXPECT_EQ(now, std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.length));
            // The old bytes are put back so that later rows find the pattern intact and do not
            // depend on the order of the table.
            cam.WriteEeprom(c.device, std::vector<uint8_t>(before.begin() + c.device,
                                                           before.begin() + c.device + c.length));
        } else {
            EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.length), now);
        }
    }
}

TEST_F(CameraMemory, RefusalsComeBeforeTheDeviceOpen) {
    test::UsbOpsCamera& camera = BuildUsb();
    uint8_t buffer[4] = {};
    EXPECT_EQ(camera.read_EEPROM(0, buffer, 0), E_INVALIDARG);
    EXPECT_EQ(camera.RdEEPROM(100, buffer, 21), E_INVALIDARG);
    EXPECT_EQ(camera.read_EEPROM(0, nullptr, 4), E_POINTER);
    EXPECT_EQ(camera.WrEEPROM(0, nullptr, 4), E_POINTER);
    // The camera is built but not opened, so a check placed after the open would show up here as
    // an open call or in the journal.
    EXPECT_EQ(camera.pipeline.openCalls, 0);
    EXPECT_TRUE(cam.Journal().empty());
}

TEST_F(CameraMemory, NetworkCamerasUseTheHostAddressUnchanged) {
    Model(MF_NETWORK);
    test::ScriptedOpsCamera& camera = BuildScripted();
    auto& memory = camera.device.memory;
    // Each byte holds the low byte of its address, so the first byte read names the address that
    // was used.
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i);
    uint8_t buffer[40] = {};
    // 100 + 40 runs past the 120 bytes a USB camera allows for this call.
    EXPECT_EQ(camera.RdEEPROM(100, buffer, 40), 40) << "no raw window on a network camera";
    EXPECT_EQ(buffer[0], 100);
    EXPECT_EQ(camera.read_EEPROM(3, buffer, 2), 2);
    EXPECT_EQ(buffer[0], 3);
    // 0xFFF0 + 0x11 is 0x10001, one byte past the 64 KiB limit, while the two-byte write at 0xFFFE
    // below ends exactly on it.
    EXPECT_EQ(camera.RdEEPROM(0xFFF0, buffer, 0x11), E_INVALIDARG);
    EXPECT_EQ(camera.read_EEPROM(0xFFF0, buffer, 0x11), E_INVALIDARG);
    const uint8_t data[2] = {0xAB, 0xCD};
    EXPECT_EQ(camera.WrEEPROM(0xFFFE, data, 2), 2);
    EXPECT_EQ(memory[0xFFFF], 0xCD);
}

// The low 24 bits choose the action; the whole word reaches the device.
TEST(Flash, ActionsAreCheckedThenHandedOnWhole) {
    // The cameras are given the address of this model, so it is declared outside the loop and
    // outlives them.
    const OrvixcamModelInfo model = test::MakeModel("Flash T", MF_NETWORK, 1, 0, {{640, 480}});
    struct Case {
        // Masked to 24 bits, 0x2000007 is 7 and is refused, 0x2000003 is 3 and passes, and
        // 0x2FFFFFF is 0xFFFFFF and is refused. The rows show action 6 needing a length but no
        // buffer, 4 needing a length, 5 needing a buffer, and 0 and 3 passing with neither.
        uint32_t action, length;
        bool buffer;
        HRESULT result;
    } cases[] = {
        {7, 1, true, E_INVALIDARG},
        {0x2000007, 1, true, E_INVALIDARG},
        {6, 0, false, E_INVALIDARG},
        {6, 16, false, 7},
        {4, 0, true, E_INVALIDARG},
        {5, 8, false, E_POINTER},
        {4, 8, true, 7},
        {0, 0, false, 7},
        {0x2000003, 0, false, 7},
        {0x2FFFFFF, 0, false, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.action << " " << c.length);
        auto* camera =
            new test::ScriptedOpsCamera(std::make_unique<Implcfg>(model.name, ""), &model);
        uint8_t data[16] = {};
        EXPECT_EQ(camera->rwc_Flash(c.action, 0x40, c.length, c.buffer ? data : nullptr), c.result);
        const auto calls = camera->device.CallsOf("FlashOp");
        // 7 is the scripted device's own answer. It differs from S_OK, so it also shows that the
        // result is handed back unchanged.
        if (c.result == 7) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].a, c.action);
            EXPECT_EQ(calls[0].b, 0x40);
            EXPECT_EQ(calls[0].c, c.length);
        } else {
            EXPECT_TRUE(calls.empty());
        }
        camera->Close();
    }
}

}  // namespace
}  // namespace vandrel

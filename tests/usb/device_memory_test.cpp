// The camera's memories through CUsb: the defect table, version texts and
// the version date, flash blocks and the programming mode.
#include <cstring>
#include <memory>
#include <vector>

#include "usb/usb_protocol.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

namespace proto = usbproto;
using test::RequestLine;

// The byte order of the count at the start of the defect memory: 0x1FFF0 becomes F0 FF 01 00.
std::vector<uint8_t> LittleU32(uint32_t n) {
    return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 24)};
}

// Fixture with an open camera whose defect memory holds a known pattern. The journal is emptied
// after opening, so that tests can pick requests by position.
class DeviceMemory : public test::UsbTest {
  protected:
    void SetUp() override {
        test::UsbTest::SetUp();
        cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
        device = test::OpenDevice(test::Spec(1, 2, 0x1001));
        ASSERT_TRUE(device);
        cam.ClearJournal();
        // A recognisable defect memory: byte i = i * 7 + (i >> 12).
        std::vector<uint8_t> memory(proto::kDefectMemorySize);
        // i * 7 alone repeats every 256 bytes, so 4096-byte chunks would all look alike. Adding
        // the chunk number tells them apart: byte 0 is 0, while byte 4096 is 1, so a chunk read
        // from the wrong place shows up.
        for (size_t i = 0; i < memory.size(); ++i)
            memory[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
        cam.WriteDefectMemory(0, memory);
    }
    // Replaces the first four bytes only; the pattern after them stays.
    void SetCount(uint32_t n) { cam.WriteDefectMemory(0, LittleU32(n)); }

    usbsim::Device cam;
    std::unique_ptr<CUsb> device;
};

// The count is limited before the 32 bytes are added and the sum after it. 1000 gives 1032;
// 0x1FFF0 would give 0x20010 and is cut to 0x20000; a count of 0x20000 is still accepted, but
// 0x20001 is refused and, like 0, gives no bytes.
TEST_F(DeviceMemory, TheWholeDefectTableIsItsCountPlus32BytesAtMost128KiB) {
    struct Row {
        uint32_t count;
        uint32_t bytes;
    };
    const Row rows[] = {
        {1000, 1032},       {0x1FFF0, 0x20000},  // not 0x20010
        {0x20000, 0x20000}, {0, 0},
        {0x20001, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        SetCount(row.count);
        std::vector<uint8_t> buffer(proto::kDefectMemorySize, 0);
        EXPECT_EQ(device->ReadDefect(buffer.data()), row.bytes);
        if (row.bytes) {
            EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + row.bytes),
                      cam.ReadDefectMemory(0, row.bytes));
        }
    }
    cam.ClearJournal();
    // The sum is cut to 0x20000 bytes, which is 32 chunks of 4096. One more request comes first to
    // fetch the count.
    SetCount(0x1FFF0);
    std::vector<uint8_t> buffer(proto::kDefectMemorySize);
    device->ReadDefect(buffer.data());
    const auto reads = cam.Requests(proto::kReqDefectRead);
    ASSERT_EQ(reads.size(), 1u + 32u) << "the count, then 32 chunks of 4096";
    EXPECT_EQ(RequestLine({reads[1].request, reads[1].value, reads[1].index}),
              RequestLine({proto::kReqDefectRead, 0, 0}));
    // Entry 0 is the count, so entry 17 is chunk 16, at 16 * 4096 = 0x10000. That offset no longer
    // fits in 16 bits: the low half goes in value, the high half in index.
    EXPECT_EQ(RequestLine({reads[17].request, reads[17].value, reads[17].index}),
              RequestLine({proto::kReqDefectRead, 0, 1}))
        << "offset 0x10000 goes as value 0, index 1";
}

TEST_F(DeviceMemory, AShortChunkFailsTheWholeRead) {
    SetCount(10000);
    // Two requests pass, the count and the first chunk; the second chunk then brings 100 bytes.
    // The result is 0 although 4096 good bytes had arrived, so a caller never takes a partial
    // table for a whole one.
    cam.Inject({usbsim::ControlFault::kShortReply, proto::kReqDefectRead, 2, 1, 100});
    std::vector<uint8_t> buffer(proto::kDefectMemorySize);
    EXPECT_EQ(device->ReadDefect(buffer.data()), 0u);
    // With the length given there is no count request, so letting one request pass again puts the
    // fault on the second chunk. The fault is used up by this call, and the same read then
    // succeeds.
    cam.Inject({usbsim::ControlFault::kShortReply, proto::kReqDefectRead, 1, 1, 100});
    EXPECT_EQ(device->ReadDefect(9000, buffer.data()), 0u);
    EXPECT_EQ(device->ReadDefect(9000, buffer.data()), 9000u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 9000),
              cam.ReadDefectMemory(0, 9000));
    EXPECT_EQ(device->ReadDefect(0, buffer.data()), 0u);
}

// 10000 bytes go out as 4096, 4096 and 1808, the last at offset 8192. Unlike a read, a failed
// write reports what was stored before the failure.
TEST_F(DeviceMemory, WriteDefectGoesInChunksAndStopsAtAFailure) {
    std::vector<uint8_t> table(10000);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i ^ 0x5A);
    EXPECT_EQ(device->WriteDefect(static_cast<uint32_t>(table.size()), table.data()), 10000u);
    EXPECT_EQ(cam.ReadDefectMemory(0, table.size()), table);
    const auto writes = cam.Requests(proto::kReqDefectWrite);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[2].value, 8192);
    EXPECT_EQ(writes[2].length, 10000 - 8192);

    // The first chunk passes and the second stalls, which leaves 4096 bytes written.
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqDefectWrite, 1, 1});
    EXPECT_EQ(device->WriteDefect(static_cast<uint32_t>(table.size()), table.data()), 4096u);
    EXPECT_EQ(device->WriteDefect(0, table.data()), 0u);
}

TEST_F(DeviceMemory, VersionTexts) {
    struct Row {
        const char* text;
        HRESULT result;
        const char* read;  // what the caller's buffer then starts with
    };
    const Row rows[] = {
        {"FW-1.2.3", S_OK, "FW-1.2.3"},
        {"0123456789ABCDEF", S_OK, "0123456789ABCDEF"},  // 16 bytes, no room for the NUL
        {"", E_FAIL, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        cam.Access([&](usbsim::CameraCore& core) {
            core.Config().firmwareText = row.text;
            core.Config().hardwareText = row.text;
        });
        char fw[17] = {};
        char hw[17] = {};
        // Fills 16 bytes and leaves the seventeenth 0. An 8-character text must therefore bring
        // its own NUL, or the x's after it would spoil the comparison, while a 16-character one
        // ends at the spare byte.
        std::memset(fw, 'x', 16);
        std::memset(hw, 'x', 16);
        EXPECT_EQ(device->GetFwVersion(fw), row.result);
        EXPECT_EQ(device->GetHwVersion(hw), row.result);
        if (row.result == S_OK) {
            EXPECT_STREQ(fw, row.read);
            EXPECT_STREQ(hw, row.read);
        }
    }
    EXPECT_EQ(device->GetFwVersion(nullptr), E_POINTER);
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqHwVersion});
    char hw[16];
    EXPECT_EQ(device->GetHwVersion(hw), E_FAIL);
}

// Each register carries two values, low byte first. 0x0302 gives 2 and 3, 0x1A07 gives 7 and the
// year 0x1A = 26, and 0x1F0C gives month 12 and day 31.
TEST_F(DeviceMemory, VersionDateFromThreeRegisters) {
    cam.SetControlRegister(0xFD00, 0x0302);  // 2.3.
    cam.SetControlRegister(0xFB00, 0x1A07);  // .7, 2026
    cam.SetControlRegister(0xF900, 0x1F0C);  // 12-31
    char text[32] = {};
    ASSERT_EQ(device->GetVersionDate(text, sizeof text), S_OK);
    EXPECT_STREQ(text, "2.3.7.20261231");
    EXPECT_EQ(cam.RegisterWrites().at(0).reg, 0x4F00);
    EXPECT_EQ(cam.RegisterWrites().at(0).value, 1);

    // 0x9999 stands for a register without a usable date. Two of them are tolerated; E_NOTIMPL
    // comes when all three read so.
    cam.SetControlRegister(0xFD00, 0x9999);
    cam.SetControlRegister(0xFB00, 0x9999);
    EXPECT_EQ(device->GetVersionDate(text, sizeof text), S_OK)
        << "one register still carries a date";
    cam.SetControlRegister(0xF900, 0x9999);
    EXPECT_EQ(device->GetVersionDate(text, sizeof text), E_NOTIMPL);
    EXPECT_EQ(device->GetVersionDate(nullptr, 0), E_POINTER);
}

TEST_F(DeviceMemory, FlashBlocksAndProgrammingMode) {
    cam.SetFlashBlock(5, {1, 2, 3, 4});
    uint8_t block[4] = {};
    EXPECT_EQ(device->ReadFlashBlock(block, sizeof block, 5), 4u);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    const auto read = cam.Requests(proto::kReqFlashRead).at(0);
    // The block number travels in index and value stays 0.
    EXPECT_EQ(RequestLine({read.request, read.value, read.index}),
              RequestLine({proto::kReqFlashRead, 0, 5}));
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqFlashRead});
    // The result is a byte count, not an HRESULT, so a failed request shows as 0.
    EXPECT_EQ(device->ReadFlashBlock(block, sizeof block, 5), 0u);

    ASSERT_EQ(device->SetProgramMode(2), S_OK);
    uint8_t mode = 0;
    // Asks the simulated camera for its state, which proves that the mode arrived and not just
    // that the call returned S_OK.
    cam.Access([&](usbsim::CameraCore& core) { mode = core.Update().ProgramMode(); });
    EXPECT_EQ(mode, 2);
}

}  // namespace
}  // namespace vandrel

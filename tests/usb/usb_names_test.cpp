// The camera name in the EEPROM's name block, by identifier.
#include <cstring>
#include <string>
#include <vector>

#include "usb/cusb.h"
#include "usb/usb_names.h"
#include "usb/usb_protocol.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

namespace proto = usbproto;
using usbsim::ControlFault;

// Lays out the expected EEPROM image: the magic, then the name's bytes, then the zeros the block
// started with. No terminator is copied, so the zero fill supplies it. The name must fit in what
// the magic leaves: with 72 bytes and a magic of 8, 63 characters leave one zero at the end.
std::vector<uint8_t> NameBlock(const std::string& name) {
    std::vector<uint8_t> block(proto::kNameBlockLength, 0);
    std::memcpy(block.data(), proto::kNameMagic, proto::kNameMagicLength);
    std::memcpy(block.data() + proto::kNameMagicLength, name.data(), name.size());
    return block;
}

using UsbNames = test::UsbTest;

TEST_F(UsbNames, ASixtyThreeCharacterNameRoundTrips) {
    const auto spec = test::Spec(2, 3, 0x1001);
    usbsim::Device cam = usbsim::Plug(spec);
    const std::string id = test::IdOf(spec);
    const std::string name(63, 'n');
    ASSERT_EQ(PutNameById(id.c_str(), name.c_str()), S_OK);
    EXPECT_EQ(cam.ReadEeprom(0, proto::kNameBlockLength), NameBlock(name));
    char read[64];
    // A buffer full of 'x' holds no stray zero, so the string below ends where it should only if
    // GetNameById wrote the terminator itself.
    std::memset(read, 'x', sizeof read);
    ASSERT_EQ(GetNameById(id.c_str(), read), S_OK);
    EXPECT_EQ(std::string(read), name);
    // Written, verified and read back; the camera is never opened as a camera.
    EXPECT_EQ(cam.RequestCodes(),
              (std::vector<uint8_t>{proto::kReqEepromWrite, proto::kReqEepromRead,
                                    proto::kReqEepromRead}));
    // Both the verifying read and the later read back fetch the whole 72-byte block from offset 0.
    for (const auto& e : cam.Requests(proto::kReqEepromRead)) {
        EXPECT_EQ(e.value, 0);
        EXPECT_EQ(e.length, 72);
    }
    EXPECT_EQ(cam.Host().openHandles, 0);
}

TEST_F(UsbNames, ASixtyFourCharacterNameIsRefusedBeforeAnyUsbTraffic) {
    const auto spec = test::Spec(2, 3, 0x1001);
    usbsim::Device cam = usbsim::Plug(spec);
    // The baseline is taken after plugging, so the comparison below covers nothing but the two
    // refused calls.
    const uint64_t before = usbsim::Stats().initCalls;
    EXPECT_EQ(PutNameById(test::IdOf(spec).c_str(), std::string(64, 'n').c_str()), E_INVALIDARG);
    EXPECT_EQ(PutNameById(test::IdOf(spec).c_str(), nullptr), E_INVALIDARG);
    EXPECT_EQ(usbsim::Stats().initCalls, before);
    // The device object refuses it as well.
    CUsb device(nullptr, 0, 0, nullptr, nullptr, test::IdOf(spec).c_str(), 4, 0);
    // With a handle in place, the refusal that follows comes from the name's length and not from a
    // missing handle.
    ASSERT_EQ(device.NewHandle(), S_OK);
    EXPECT_EQ(device.WriteName(std::string(64, 'n').c_str()), E_INVALIDARG);
    EXPECT_TRUE(cam.RequestCodes().empty());
}

TEST_F(UsbNames, ReadingTellsWhatTheBlockHolds) {
    struct Row {
        const char* name;
        std::vector<uint8_t> block;
        ControlFault fault;
        bool inject;
        HRESULT want;
        std::string text;
    };
    // The 8 magic bytes stay and 64 'z' fill the rest of the 72, leaving no zero anywhere after
    // the magic. The reader has to cut the text at 63 characters so that its own NUL still fits
    // the 64-byte buffer.
    std::vector<uint8_t> unterminated = NameBlock("");
    std::memset(unterminated.data() + 8, 'z', 64);
    const Row rows[] = {
        {"a name", NameBlock("Bench 2"), {}, false, S_OK, "Bench 2"},
        {"empty name", NameBlock(""), {}, false, S_FALSE, ""},
        {"never written", std::vector<uint8_t>(72, 0), {}, false, E_UNEXPECTED, ""},
        {"short answer",
         NameBlock("x"),
         {ControlFault::kShortReply, proto::kReqEepromRead, 0, 1, 71},
         true,
         E_NOTIMPL,
         ""},
        {"request fails",
         NameBlock("x"),
         {ControlFault::kStall, proto::kReqEepromRead},
         true,
         E_FAIL,
         ""},
        {"no terminator", unterminated, {}, false, S_OK, std::string(63, 'z')},
    };
    // Each row starts from a reset bus, otherwise the block or the injected fault of one row would
    // carry over into the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        usbsim::Reset();
        const auto spec = test::Spec(2, 3, 0x1001);
        usbsim::Device cam = usbsim::Plug(spec);
        cam.WriteEeprom(0, row.block);
        if (row.inject) cam.Inject(row.fault);
        char read[64];
        std::memset(read, 'x', sizeof read);
        EXPECT_EQ(GetNameById(test::IdOf(spec).c_str(), read), row.want);
        // S_FALSE is not negative, so the empty name has its text compared too; after a failure
        // the buffer's content is left unchecked.
        if (row.want >= 0) {
            EXPECT_EQ(std::string(read), row.text);
        }
    }
}

// The write protection keeps the new name out of the EEPROM, and the read that follows every write
// in PutNameById finds the difference.
TEST_F(UsbNames, AWriteThatDoesNotStickIsReported) {
    const auto spec = test::Spec(2, 3, 0x1001);
    usbsim::Device cam = usbsim::Plug(spec);
    cam.Access([](usbsim::CameraCore& core) { core.Config().eepromWriteProtected = true; });
    EXPECT_EQ(PutNameById(test::IdOf(spec).c_str(), "Lab"), VANDRELCAM_E_CRC);
}

TEST_F(UsbNames, NoCameraAtTheIdentifier) {
    usbsim::Plug(test::Spec(2, 3, 0x1001));
    char read[64];
    // Address 4 is well formed but unoccupied, while the next identifier lacks its vendor and
    // product fields and fails as an argument. In the third, product 4098 is asked for where 4097
    // (0x1001) is plugged.
    EXPECT_EQ(GetNameById("zx-2-4-1351-4097", read), E_FAIL);
    EXPECT_EQ(GetNameById("zx-2-3", read), E_INVALIDARG);
    EXPECT_EQ(PutNameById("zx-2-3-1351-4098", "x"), VANDRELCAM_E_GEN_FAILURE)
        << "another product there";
}

}  // namespace
}  // namespace vandrel

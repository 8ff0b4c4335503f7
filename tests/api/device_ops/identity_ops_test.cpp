// The camera's identity: serial number, production date, revision, the name
// kept in the camera, the model record and the USB ids; and the requests
// passed through to the device.
#include <cstring>

#include "tests/api/device_ops/device_ops_fixture.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

using test::DeviceOpsTest;

using IdentityOps = DeviceOpsTest;

// Asks once with no identity block and once with a scripted one, the second time through the
// interface found by QueryInterface, which must lead to the same pipeline.
TEST_F(IdentityOps, SerialNumberIsTheIdentityBlockWhenThereIsOne) {
    Model();
    test::UsbOpsCamera& camera = BuildUsb();
    char serial[32] = {};
    EXPECT_EQ(camera.get_SerialNumber(serial), E_NOTIMPL);
    camera.pipeline.identity.assign(32, 'S');
    // The block is copied as it is, so the terminator has to be part of it: 31 letters and a zero
    // fill the 32 bytes.
    camera.pipeline.identity[31] = '\0';
    void* found = nullptr;
    ASSERT_EQ(camera.QueryInterface(kIidISerialNumber, &found), S_OK);
    EXPECT_EQ(static_cast<ISerialNumber*>(found)->get_SerialNumber(serial), S_OK);
    EXPECT_EQ(std::string(serial), std::string(31, 'S'));
    EXPECT_EQ(camera.get_SerialNumber(nullptr), E_POINTER);
}

// Asks a camera over the simulated bus and one without a USB device the same questions; the second
// must refuse both.
TEST_F(IdentityOps, RevisionAndUsbIdsAreTheOpenedDevicesOnUsbCamerasOnly) {
    Model();
    BaseImpl& camera = BuildUsb();
    uint16_t revision = 0, vendor = 0, product = 0;
    EXPECT_EQ(camera.get_UsbIds(&vendor, &product), S_OK);
    EXPECT_EQ(vendor, usbproto::kVendorId);
    EXPECT_EQ(product, kProductId);
    EXPECT_EQ(camera.get_Revision(&revision), S_OK);
    EXPECT_EQ(revision, usbproto::kNewFirmwareRevision);
    EXPECT_EQ(camera.get_Revision(nullptr), E_POINTER);
    EXPECT_EQ(camera.query_Model(), &model);
    // Closed before the next Model call, which rewrites the model object this camera points at.
    usbCamera.release()->Close();

    Model(MF_NETWORK);
    BaseImpl& net = BuildScripted();
    EXPECT_EQ(net.get_Revision(&revision), E_NOTIMPL);
    EXPECT_EQ(net.get_UsbIds(&vendor, &product), E_NOTIMPL);
}

TEST_F(IdentityOps, TheNameGoesIntoTheCamerasNameBlockAndComesBack) {
    Model();
    BaseImpl& camera = BuildUsb();
    char name[64] = {};
    // The simulated EEPROM holds no name block at this point, and that is a different answer from
    // an empty name.
    EXPECT_EQ(camera.query_Name(name), E_UNEXPECTED) << "no name block yet";
    EXPECT_EQ(camera.set_Name("bench left"), S_OK);
    // Reads the simulated EEPROM directly, so the test proves that the name was stored in the
    // camera and not just remembered by the object.
    const auto block = cam.ReadEeprom(0, usbproto::kNameBlockLength);
    EXPECT_EQ(std::memcmp(block.data(), usbproto::kNameMagic, usbproto::kNameMagicLength), 0);
    EXPECT_EQ(camera.query_Name(name), S_OK);
    EXPECT_STREQ(name, "bench left");
    // 64 characters and a terminator need 65 bytes, one more than a 64-byte name buffer such as
    // the one above can hold.
    EXPECT_EQ(camera.set_Name(std::string(64, 'x').c_str()), E_INVALIDARG);
    EXPECT_EQ(camera.set_Name(nullptr), E_POINTER);
    EXPECT_EQ(camera.query_Name(nullptr), E_POINTER);
}

// Sends the same request twice, plain and masked, and compares what reached the simulated camera.
// The first argument chooses the masking, which XORs both index and value with the camera's mask
// word.
TEST_F(IdentityOps, TheRawVendorRequestMasksOnRequest) {
    Model();
    BaseImpl& camera = BuildUsb();
    // The mask word is read after the open, and a zero mask would make the plain and the masked
    // request look the same, hence the check below.
    ASSERT_EQ(camera.EnsureOpen(), S_OK);
    const uint16_t mask = cam.MaskWord();
    ASSERT_NE(mask, 0);
    uint32_t moved = 99;
    // Drops the requests sent during the open, so that the journal holds just the two made here.
    cam.ClearJournal();
    EXPECT_EQ(camera.VenReq(0, usbproto::kReqLed, 0x40, 0x0102, 500, nullptr, 0, &moved), S_OK);
    EXPECT_EQ(camera.VenReq(1, usbproto::kReqLed, 0x40, 0x0102, 500, nullptr, 0, &moved), S_OK);
    const auto sent = cam.Requests(usbproto::kReqLed);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].index, 0x0102);
    EXPECT_EQ(sent[0].value, 500);
    EXPECT_EQ(sent[1].index, 0x0102 ^ mask);
    EXPECT_EQ(sent[1].value, 500 ^ mask);
    uint8_t text[16] = {};
    // In USB request types, 0x40 is a vendor request to the device and 0xC0 one that reads from
    // it. Here 16 bytes are offered and 6 arrive, and moved reports the 6.
    EXPECT_EQ(camera.VenReq(0, usbproto::kReqFwVersion, 0xC0, 0, 0, text, 16, &moved), S_OK);
    EXPECT_EQ(moved, 6u);
    EXPECT_EQ(std::memcmp(text, "sim-fw", 6), 0);
    EXPECT_EQ(camera.VenReq(0, usbproto::kReqFwVersion, 0xC0, 0, 0, nullptr, 16, &moved),
              E_INVALIDARG);
    usbCamera.release()->Close();

    Model(MF_NETWORK);
    // The request is refused without a USB device, and a null count pointer is accepted on that
    // path.
    EXPECT_EQ(BuildScripted().VenReq(0, 1, 0x40, 0, 0, nullptr, 0, nullptr), E_NOTIMPL);
}

// Runs one camera through several sets of device answers, so each answer has to come from the
// device at the time of the call and not from a value kept earlier.
TEST_F(IdentityOps, DeviceQuestionsAreAnsweredTheCamerasWay) {
    Model(MF_NETWORK);
    test::ScriptedOpsCamera& camera = BuildScripted();
    test::RecordingDevice& d = camera.device;
    struct Case {
        uint32_t deviceA, deviceFlag;
        bool denoise, sharpening;
        size_t infoWords;
        HRESULT a, b, state, flag, info;
    } cases[] = {
        {0, 0, false, false, 0, 0, 0, 1, 1, 0},
        {5, 1, true, true, 3, 5, 1, 0, 0, 1},
        {0, 0x100, false, true, 0, 0, 0, 0, 1, 0},  // the flag's answer is its low byte
    };
    for (const Case& c : cases) {
        d.deviceA = c.deviceA;
        d.deviceFlag = c.deviceFlag;
        d.denoise = c.denoise;
        d.sharpening = c.sharpening;
        d.extraInfo.assign(c.infoWords, 1);
        EXPECT_EQ(camera.query_DeviceA(), c.a);
        EXPECT_EQ(camera.query_DeviceB(), c.b);
        // This one is inverted too: a device with hardware sharpening gives 0.
        EXPECT_EQ(camera.query_DeviceState(), c.state) << "1: sharpened in software";
        EXPECT_EQ(camera.query_DeviceFlag(), c.flag);
        EXPECT_EQ(camera.query_DeviceInfo(), c.info);
    }
    uint32_t first = 0, third = 0;
    // The null second output must be skipped while the other two are still filled, from the fixed
    // limits of ScriptedPipeline.
    EXPECT_EQ(camera.get_PipelineParam(&first, nullptr, &third), S_OK);
    EXPECT_EQ(first, 102u);
    EXPECT_EQ(third, 8000u);
}

// Makes one call of each kind and compares the device's list with the table in order. AfWrite and
// AfRead arrive as control register accesses.
TEST_F(IdentityOps, PassThroughsReachTheDeviceUnchanged) {
    Model(MF_NETWORK);
    test::ScriptedOpsCamera& camera = BuildScripted();
    uint8_t data[8] = {};
    EXPECT_EQ(camera.put_XY(-3, 7), S_OK);
    EXPECT_EQ(camera.GigeRead('R', 8, data), S_OK);
    EXPECT_EQ(camera.GigeWrite('W', 4, data), S_OK);
    EXPECT_EQ(camera.GigeVendor(OrvixcamVendorCommand{{9, 0, 0, 0}}, 11), S_OK);
    EXPECT_EQ(camera.SetHwEvent(0x4000, 5, nullptr, 1, 2), S_OK);
    uint16_t reg = 0;
    EXPECT_EQ(camera.AfWrite(0x3031, 8), S_OK);
    EXPECT_EQ(camera.AfRead(0x3031, &reg), S_OK);
    EXPECT_EQ(reg, 0x1234);
    struct Expect {
        const char* what;
        int64_t a, b;
    } expected[] = {{"SetXY", -3, 7},         {"GigeRead", 'R', 8},      {"GigeWrite", 'W', 4},
                    {"GigeVendor", 9, 11},    {"SetHwEvent", 0x4000, 1}, {"PutCtrlReg", 0x3031, 8},
                    {"GetCtrlReg", 0x3031, 0}};
    const auto& calls = camera.device.calls;
    // Must stop the test on a mismatch, because the loop below indexes the table by the length of
    // the call list. It also proves that no further device call was made.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].what, expected[i].what);
        EXPECT_EQ(calls[i].a, expected[i].a) << expected[i].what;
        EXPECT_EQ(calls[i].b, expected[i].b) << expected[i].what;
    }
}

}  // namespace
}  // namespace vandrel

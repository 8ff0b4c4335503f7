// The Windows transport's open and close sequences on the cameras' own
// driver, against sim/usb's camera model behind the device-I/O seam: the
// descriptor read, the pairing word, the host's system version for the
// bridge form, the driver's interface set-up while unconfigured, then the
// new-firmware open or the legacy modes; the driver's one holder; the close.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/win/usbcam/process_driver_cameras.h"
#include "usb/cusb.h"
#include "usb/self_check.h"
#include "usb/usb_protocol.h"
#include "win/usb_driver_protocol.h"
#include "win/usb_handle_table.h"

namespace vandrel {
namespace {

namespace proto = usbproto;
using winsim::ProcessDriverCameras;

// One control request from the camera model's journal. Equality covers all three fields, so a
// request with the right code but a wrong value or index still breaks a sequence check.
struct Request {
    uint8_t code;
    uint16_t value;
    uint16_t index;
    bool operator==(const Request& o) const {
        return code == o.code && value == o.value && index == o.index;
    }
};

// The test framework prints the vectors through this when a comparison fails. The code is widened
// to int because a uint8_t would stream as a character, and std::dec undoes std::hex, which
// otherwise stays set on the stream.
std::ostream& operator<<(std::ostream& out, const Request& r) {
    return out << "{0x" << std::hex << int{r.code} << ", 0x" << r.value << ", 0x" << r.index
               << std::dec << "}";
}

// Copies the control entries out in journal order and skips entries of other kinds. The copy is
// made inside the Access callback, so the tests compare a snapshot.
std::vector<Request> Requests(const std::string& id) {
    std::vector<Request> requests;
    ProcessDriverCameras().Access(id, [&](usbsim::CameraCore& core) {
        for (const usbsim::JournalEntry& e : core.Journal())
            if (e.kind == usbsim::JournalKind::kControl)
                requests.push_back({e.request, e.value, e.index});
    });
    return requests;
}

// The bridge class hands over the word with a challenge and a 4-byte answer.
class BridgeDevice : public CUsb {
  public:
    using CUsb::CUsb;
    HRESULT bCheckSelf() override { return CheckSelfWithChallenge(*this); }
};

// The process-wide handle table exists before a test body starts and goes away after it ends. The
// CUsb objects are locals of the bodies, so they are destroyed before the table is.
class DriverOpenSequence : public ::testing::Test {
  protected:
    void SetUp() override { win::CreateProcessUsbHandleTable(); }
    void TearDown() override { win::DestroyProcessUsbHandleTable(); }
};

// Each row opens one camera and checks the same open from two sides: the requests the camera
// received and the control codes the driver was called with.
TEST_F(DriverOpenSequence, OpensAsTheFirmwareAndTheClassAsk) {
    struct Row {
        const char* what;
        uint16_t revision;
        bool bridge;
        bool legacyStart;
    } rows[] = {
        {"new firmware", proto::kNewFirmwareRevision, false, false},
        {"old firmware, legacy start", 0x00FF, false, true},
        {"bridge form", 0x0002, true, false},
    };
    // Counts up per row (0x1101, 0x1102, 0x1103), so that no row shares a camera or its journal
    // with another. The increment happens at the plug, hence the minus one in the product check.
    uint16_t productId = 0x1101;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string id = ProcessDriverCameras().Plug(productId++, row.revision, nullptr);
        // The model's answer length has to be set before the open, since the pairing runs during
        // it.
        ProcessDriverCameras().Access(id, [&](usbsim::CameraCore& core) {
            if (row.bridge) core.Config().selfCheckLength = 4;
        });
        std::unique_ptr<CUsb> device =
            row.bridge
                ? std::make_unique<BridgeDevice>(nullptr, 0x10000, 2, nullptr, nullptr, id.c_str(),
                                                 4, 1)
                : std::make_unique<CUsb>(nullptr, 0x10000, 2, nullptr, nullptr, id.c_str(), 4, 0);
        ASSERT_EQ(device->bOpenUSB(row.legacyStart), S_OK);
        EXPECT_EQ(device->VendorId(), proto::kVendorId);
        EXPECT_EQ(device->ProductId(), productId - 1);
        EXPECT_EQ(device->QueryRevision(), row.revision);

        // The pairing word comes first on every path. Its index is 0 in the plain form; the bridge
        // row replaces it below.
        std::vector<Request> want = {{proto::kReqSelfCheck, device->PairingWord(), 0}};
        const std::vector<Request> got = Requests(id);
        if (row.bridge) {
            // Both entries are read by index just below, so the test stops here when they are
            // absent.
            ASSERT_GE(got.size(), 2u);
            want[0].index = got[0].index;  // the challenge is drawn afresh
            // The version depends on the system the test runs on, so the observed word is put into
            // the expectation; only its being nonzero, the request code and the tag are really
            // checked.
            const uint16_t os = got[1].index;
            EXPECT_NE(os, 0) << "the system's version word";
            want.push_back({proto::kReqHostOs, proto::kOsTagWindows, os});
        }
        // The first row's revision equals the threshold, so the boundary itself is tested as new
        // firmware.
        if (row.revision >= proto::kNewFirmwareRevision) want.push_back({proto::kReqNewOpen, 0, 0});
        if (row.legacyStart) {
            // A legacy start sends one request code three times with modes open, stop, open; the
            // vector comparison also pins that order.
            for (uint16_t mode : {proto::kLegacyOpen, proto::kLegacyStop, proto::kLegacyOpen})
                want.push_back({proto::kReqLegacyStream, mode, proto::kLegacyStreamIndex});
        }
        EXPECT_EQ(got, want);

        // The driver's calls: the descriptor, the interface set-up of the
        // unconfigured device between the pairing and the open.
        std::vector<win::DWORD> controls = ProcessDriverCameras().Controls(id);
        // Five is the least a plain open makes: the descriptor, the pairing and the three set-up
        // calls.
        ASSERT_GE(controls.size(), 5u);
        EXPECT_EQ(controls[0], win::kIoctlGetDeviceDescriptor);
        const std::vector<win::DWORD> setUp = {win::kIoctlGetConfigState, win::kIoctlSetInterface,
                                               win::kIoctlSetConfigState};
        // Index 0 is the descriptor and 1 the pairing, so the set-up starts at 2; the bridge
        // form's system version takes index 2 and moves it to 3.
        const size_t at = row.bridge ? 3 : 2;  // after the pairing (and the system version)
        ASSERT_GE(controls.size(), at + setUp.size());
        EXPECT_EQ(std::vector<win::DWORD>(controls.begin() + at, controls.begin() + at + 3), setUp);
        // After the set-up only vendor requests may follow, so a repeated configuration call would
        // fail here.
        for (size_t i = at + 3; i < controls.size(); ++i)
            EXPECT_EQ(controls[i], win::kIoctlVendorRequest);

        device->CloseUSB();
        device->DelHandle();
    }
}

TEST_F(DriverOpenSequence, TheDriverHasOneHolderAndTheCloseGivesTheDeviceBack) {
    const std::string id =
        ProcessDriverCameras().Plug(0x1201, proto::kNewFirmwareRevision, nullptr);
    CUsb first(nullptr, 0x10000, 2, nullptr, nullptr, id.c_str(), 4, 0);
    ASSERT_EQ(first.bOpenUSB(false), S_OK);
    CUsb second(nullptr, 0x10000, 2, nullptr, nullptr, id.c_str(), 4, 0);
    // The HRESULT form of Win32 error 170, ERROR_BUSY.
    EXPECT_EQ(second.bOpenUSB(false), static_cast<HRESULT>(0x800700AA));
    EXPECT_FALSE(second.Linked());

    first.SetOpenResult(S_OK);
    first.CloseUSB();
    // Read before DelHandle, so the last entry shows what CloseUSB itself sent.
    const std::vector<Request> got = Requests(id);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().code, proto::kReqNewClose);
    first.DelHandle();
    EXPECT_FALSE(first.Linked());
    // The same object that was refused above tries again, so a refused open must leave it usable.
    EXPECT_EQ(second.bOpenUSB(false), S_OK);
    // The driver kept its configuration: no second interface set-up.
    int setUps = 0;
    for (win::DWORD code : ProcessDriverCameras().Controls(id))
        if (code == win::kIoctlSetInterface) ++setUps;
    // The first open accounts for the one set-up; the count spans both opens.
    EXPECT_EQ(setUps, 1);
}

// No test here plugs a camera with this product number, so the open must report file not found and
// leave the object unlinked.
TEST_F(DriverOpenSequence, AnUnknownInstanceOpensNothing) {
    CUsb device(nullptr, 0x10000, 2, nullptr, nullptr, "7-1301", 4, 0);
    EXPECT_EQ(device.bOpenUSB(false), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(device.Linked());
}

}  // namespace
}  // namespace vandrel

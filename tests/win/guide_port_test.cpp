// The process's guide port on the fakes: which port a connect takes, the
// bytes of pulses and state queries on a camera and on the adapter, and the
// answers without a port.
#include "win/guide_port.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/win/usb_link_fixture.h"

namespace vandrel::win {
namespace {

using test::kDriverDevice;
using test::kDriverId;

// A camera's id is the tail of its device path: 3-1234 opens as orvixcam-3-1234. The port is given
// ids, while the fake devices are keyed by path, so the two constants must change together.
const WideString kSecondCamera = VWTEXT("3-1234");
const WideString kSecondCameraDevice = VWTEXT("\\\\.\\orvixcam-3-1234");
const WideString kAdapter =
    VWTEXT("\\\\?\\usb#vid_10c4&pid_82cd#5&1&0&2#{05476310-0000-0000-0000-000000000000}");
// Differs from kAdapter in its instance part and in the case of the vendor and product text.
const WideString kSecondAdapter =
    VWTEXT("\\\\?\\USB#VID_10C4&PID_82CD#5&1&0&3#{05476310-0000-0000-0000-000000000000}");

// The adapter's HID reports, as the test's hid.dll sees them.
struct HidReports {
    // Whole reports as handed over, with the report number as the first byte.
    std::vector<std::vector<uint8_t>> sent;
    uint8_t busy = 0;
    bool fail = false;
};
// The HID entry points are plain functions without a context argument, so they reach the test's
// state through this pointer. It serves one GuideFixture at a time: a second one alive would take
// over the reports, and destroying either clears the pointer.
HidReports* g_hid = nullptr;

// The report is recorded before the outcome is chosen, so a failing send can still be checked for
// its bytes.
uint8_t VANDREL_WINAPI SetOutput(Handle, void* report, ULONG length) {
    const auto* bytes = static_cast<const uint8_t*>(report);
    g_hid->sent.emplace_back(bytes, bytes + length);
    return g_hid->fail ? 0 : 1;
}
// The caller must put report number 5 in the first byte and offer at least two bytes; the busy
// value comes back in the second.
uint8_t VANDREL_WINAPI GetInput(Handle, void* report, ULONG length) {
    auto* bytes = static_cast<uint8_t*>(report);
    if (g_hid->fail || length < 2 || bytes[0] != 5) return 0;
    bytes[1] = g_hid->busy;
    return 1;
}

// The port is declared last and so destroyed first, while the fakes and the camera list it refers
// to still exist.
struct GuideFixture {
    GuideFixture() {
        g_hid = &hid;
        f.fakes.devices.AddDevice(kSecondCameraDevice);
        // Vendor requests succeed with the single byte 1 unless a test replaces the answer, which
        // is why State first gives 1 on a camera.
        f.fakes.devices.AnswerControl(kDriverDevice, kIoctlVendorRequest, {0, {1}});
    }
    ~GuideFixture() { g_hid = nullptr; }
    void AddHid() {
        f.fakes.modules.AddEntry(VWTEXT("hid.dll"), "HidD_SetOutputReport",
                                 reinterpret_cast<ProcAddress>(SetOutput));
        f.fakes.modules.AddEntry(VWTEXT("hid.dll"), "HidD_GetInputReport",
                                 reinterpret_cast<ProcAddress>(GetInput));
    }
    // An adapter has to be listed in the inventory to be found and added as a device to be opened.
    void AddAdapter(const WideString& path) {
        f.fakes.inventory.AddInterface(kCameraInterfaceClass.id, path);
        f.fakes.devices.AddDevice(path);
    }
    // Built on first use, so a test can fill the cameras and fakes beforehand. The camera list is
    // handed over by a callback and copied at each call. Tests must call Port() once before they
    // use the port member directly.
    GuidePort& Port() {
        if (!port)
            port = std::make_unique<GuidePort>(
                GuidePortServices{f.Services(), f.fakes.inventory, [this] { return cameras; }});
        return *port;
    }
    // The vendor records the camera device received.
    std::vector<std::vector<BYTE>> Records(const WideString& device) const {
        // Other control codes sent to the device are left out, so the counts below cover vendor
        // requests alone.
        std::vector<std::vector<BYTE>> records;
        for (const auto& [code, in] : f.fakes.devices.Controls(device))
            if (code == kIoctlVendorRequest) records.push_back(in);
        return records;
    }

    test::UsbLinkFixture f;
    HidReports hid;
    std::vector<WideString> cameras;
    std::unique_ptr<GuidePort> port;
};

TEST(GuidePort, ConnectTakesTheFirstCameraThatOpensThenTheFirstAdapter) {
    enum class Held { kNone, kFirstCamera, kSecondCamera, kAdapter };
    struct Row {
        const char* what;
        bool firstBusy, secondBusy;
        std::vector<WideString> adapters;
        bool adapterOpens, hidPresent;
        Held held;
    } rows[] = {
        {"two cameras", false, false, {kAdapter}, true, true, Held::kFirstCamera},
        {"first busy", true, false, {kAdapter}, true, true, Held::kSecondCamera},
        {"both busy", true, true, {kAdapter}, true, true, Held::kAdapter},
        {"first adapter fails, second untried",
         true,
         true,
         {kAdapter, kSecondAdapter},
         false,
         true,
         Held::kNone},
        {"no hid.dll", true, true, {kAdapter}, true, false, Held::kNone},
        {"nothing", true, true, {}, true, true, Held::kNone},
    };
    // Each row gets a fresh fixture, so a port held in one row can't satisfy the next.
    for (const Row& row : rows) {
        GuideFixture g;
        g.cameras = {kDriverId, kSecondCamera};
        if (row.firstBusy) g.f.fakes.devices.FailOpen(kDriverDevice, kErrorAccessDenied);
        if (row.secondBusy) g.f.fakes.devices.FailOpen(kSecondCameraDevice, kErrorAccessDenied);
        for (const WideString& adapter : row.adapters) g.AddAdapter(adapter);
        // Only the first adapter is made to fail. The second would open if tried, so holding
        // nothing in that row shows that the search stops at the first adapter.
        if (!row.adapterOpens) g.f.fakes.devices.FailOpen(kAdapter, kErrorAccessDenied);
        if (row.hidPresent) g.AddHid();
        const int connected = g.Port().Connect();
        EXPECT_EQ(connected, row.held == Held::kNone ? 0 : 1) << row.what;
        EXPECT_EQ(g.port->HoldsCamera(),
                  row.held == Held::kFirstCamera || row.held == Held::kSecondCamera)
            << row.what;
        EXPECT_EQ(g.port->HoldsAdapter(), row.held == Held::kAdapter) << row.what;
        // Covers the failed attempts too: a candidate that was opened but not kept must be closed
        // again. Without hid.dll, for instance, no device may stay open.
        EXPECT_EQ(g.f.fakes.devices.OpenDevices(), row.held == Held::kNone ? 0u : 1u) << row.what;
        // A pulse goes to the held camera only.
        g.port->Pulse(0, 30);
        EXPECT_EQ(g.Records(kDriverDevice).size(), row.held == Held::kFirstCamera ? 1u : 0u)
            << row.what;
        EXPECT_EQ(g.Records(kSecondCameraDevice).size(), row.held == Held::kSecondCamera ? 1u : 0u)
            << row.what;
        EXPECT_EQ(g.port->Connect(), connected) << row.what;  // a held port is kept
        // Release answers 1 in the rows that hold nothing as well.
        EXPECT_EQ(g.port->Release(), 1) << row.what;
        EXPECT_EQ(g.f.fakes.devices.OpenDevices(), 0u) << row.what;
    }
}

// The fifth byte is 0x82 plus the direction, so 0 to 4 give 0x82 to 0x86 and 5 is refused. The
// duration is split into 30 ms units and a rest, both low byte first: 1000 is 33 units and 10 ms.
// The longest pulse is 65535 units and 29 ms, or 1966079 ms. For 0xFFFFFFFF the plain remainder
// would be 15, so the expected 29 shows that the rest is clamped along with the units.
TEST(GuidePort, CameraPulseAndStateRequests) {
    struct Row {
        uint32_t direction, duration;
        HRESULT result;
        std::vector<BYTE> record;  // empty: nothing sent
    } rows[] = {
        {0, 1000, 0, {0, 2, 0, 0, 0x82, 0, 33, 0, 10, 0}},
        {4, 0, 0, {0, 2, 0, 0, 0x86, 0, 0, 0, 0, 0}},
        {3, 29, 0, {0, 2, 0, 0, 0x85, 0, 0, 0, 29, 0}},
        // Clamped at 65535 units and 29 ms rather than wrapped.
        {1, 0xFFFFFFFF, 0, {0, 2, 0, 0, 0x83, 0, 0xFF, 0xFF, 29, 0}},
        {5, 1000, kEInvalidArg, {}},
        {0x87 + 126, 1000, kEInvalidArg, {}},
    };
    for (const Row& row : rows) {
        GuideFixture g;
        g.cameras = {kDriverId};
        ASSERT_EQ(g.Port().Connect(), 1);
        EXPECT_EQ(g.port->Pulse(row.direction, row.duration), row.result) << row.direction;
        const auto records = g.Records(kDriverDevice);
        if (row.record.empty())
            EXPECT_TRUE(records.empty()) << row.direction;
        else
            EXPECT_EQ(records, std::vector<std::vector<BYTE>>{row.record}) << row.direction;
    }
    GuideFixture g;
    g.cameras = {kDriverId};
    ASSERT_EQ(g.Port().Connect(), 1);
    EXPECT_EQ(g.port->State(), 1);
    // A state query differs from a pulse in its first byte, 1 rather than 0, and in its request
    // byte 0x81; the duration fields stay zero.
    EXPECT_EQ(g.Records(kDriverDevice).back(),
              (std::vector<BYTE>{1, 2, 0, 0, 0x81, 0, 0, 0, 0, 0}));
    g.f.fakes.devices.AnswerControl(kDriverDevice, kIoctlVendorRequest, {0, {0}});
    EXPECT_EQ(g.port->State(), 0);
    // A failed query reads as no pulse running, the same answer as a byte of 0.
    g.f.fakes.devices.AnswerControl(kDriverDevice, kIoctlVendorRequest, {kErrorGenFailure, {}});
    EXPECT_EQ(g.port->State(), 0);
}

// The adapter takes the duration whole in milliseconds, low byte first: 1000 is 0x03E8, sent as E8
// 03, and 70000 is clamped to FF FF. Success is 1 and failure 0 here, unlike the camera, where
// success is 0.
TEST(GuidePort, AdapterReports) {
    struct Row {
        uint32_t direction, duration;
        bool fail;
        HRESULT result;
        std::vector<uint8_t> report;  // empty: nothing sent
    } rows[] = {
        {0, 1000, false, 1, {3, 0x82, 0xE8, 0x03}},
        {4, 0, false, 1, {3, 0x86, 0, 0}},
        {2, 70000, false, 1, {3, 0x84, 0xFF, 0xFF}},
        {2, 10, true, 0, {3, 0x84, 10, 0}},
        {5, 10, false, 0, {}},
    };
    for (const Row& row : rows) {
        GuideFixture g;
        g.AddAdapter(kAdapter);
        g.AddHid();
        ASSERT_EQ(g.Port().Connect(), 1);
        // Set after Connect, so that only the pulse meets the failure.
        g.hid.fail = row.fail;
        EXPECT_EQ(g.port->Pulse(row.direction, row.duration), row.result) << row.direction;
        if (row.report.empty())
            EXPECT_TRUE(g.hid.sent.empty()) << row.direction;
        else
            EXPECT_EQ(g.hid.sent, std::vector<std::vector<uint8_t>>{row.report}) << row.direction;
    }
    GuideFixture g;
    g.AddAdapter(kAdapter);
    g.AddHid();
    ASSERT_EQ(g.Port().Connect(), 1);
    // Any non-zero value must come out as 1, so 7 is used to catch a raw byte being passed on.
    g.hid.busy = 7;
    EXPECT_EQ(g.port->State(), 1);
    g.hid.busy = 0;
    EXPECT_EQ(g.port->State(), 0);
    g.hid.busy = 1;
    // The busy value stays 1, so the 0 that follows can only come from the failed call.
    g.hid.fail = true;
    EXPECT_EQ(g.port->State(), 0);
}

TEST(GuidePort, WithoutAPortNothingReadsAsSent) {
    GuideFixture g;
    EXPECT_EQ(g.Port().Connect(), 0);
    // A negative result, distinct from the adapter's 0 and 1. The cast is needed because the
    // literal is unsigned and HRESULT is signed.
    EXPECT_EQ(g.port->Pulse(0, 1000), static_cast<HRESULT>(0x8000FFFF));
    EXPECT_EQ(g.port->State(), 0);
    EXPECT_EQ(g.port->Release(), 1);
}

}  // namespace
}  // namespace vandrel::win

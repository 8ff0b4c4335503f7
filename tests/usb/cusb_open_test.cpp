// CUsb's open and close sequences against the simulated camera.
#include <sys/utsname.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/log.h"
#include "settings/implcfg.h"
#include "support/temp_dir.h"
#include "usb/cusb.h"
#include "usb/self_check.h"
#include "usb/usb_open.h"
#include "usb/usb_protocol.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

namespace proto = usbproto;
using test::RequestLine;
using usbsim::JournalKind;

OrvixcamModelInfo ModelWith(uint64_t flags) {
    // Everything but the name and the flags is zero, so a test sees the effect of its flags alone.
    OrvixcamModelInfo model{};
    model.name = "test";
    model.flag = flags;
    return model;
}

std::unique_ptr<CUsb> DeviceFor(const std::string& id, const OrvixcamModelInfo* model = nullptr,
                                uint32_t transferSize = 0x10000, uint8_t bridge = 0) {
    return std::make_unique<CUsb>(nullptr, transferSize, 1, model, nullptr, id.c_str(), 4, bridge);
}

// Opens as the model's pipeline adapter does: the open result is stored.
HRESULT Open(CUsb& device, bool legacyStart = false) {
    // The tests that call CloseUSB open through this helper, so the device has a stored open
    // result when its close sequence runs.
    const HRESULT hr = device.bOpenUSB(legacyStart);
    device.SetOpenResult(hr);
    return hr;
}

using CUsbOpen = test::UsbTest;

TEST_F(CUsbOpen, NewFirmwarePairsThenOpensWith0x87) {
    // The arguments are bus, address, product and firmware revision. 0x0100 is the lowest revision
    // used here with the new open and close requests; 0x00FF still gets the legacy ones.
    const auto spec = test::Spec(3, 9, 0x1001, 0x0100);
    usbsim::Device cam = usbsim::Plug(spec);
    auto device = DeviceFor(test::IdOf(spec));
    ASSERT_EQ(Open(*device), S_OK);
    EXPECT_TRUE(device->IsOpen());
    EXPECT_EQ(device->QueryRevision(), 0x0100);
    EXPECT_EQ(device->VendorId(), 0x0547);
    EXPECT_EQ(device->ProductId(), 0x1001);
    EXPECT_EQ(cam.PairingWord(), device->PairingWord()) << "the camera learnt the drawn word";
    EXPECT_EQ(cam.MaskWord(), device->MaskWord());
    // Each line is request, value and index. The self check comes first because it carries the
    // pairing word to the camera; the open request follows only once that is done.
    const std::vector<RequestLine> want = {{proto::kReqSelfCheck, device->PairingWord(), 0},
                                           {proto::kReqNewOpen, 0, 0}};
    EXPECT_EQ(test::ControlLines(cam), want);
    const auto journal = cam.Journal();
    // The journal entries are indexed below, so a short journal has to stop the test here.
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(journal[0].kind, JournalKind::kOpen);
    // Automatic detaching is switched on before the claim. In the reverse order a kernel driver
    // that holds the interface would make the claim fail as busy.
    EXPECT_EQ(journal[1].kind, JournalKind::kAutoDetach);
    EXPECT_EQ(journal[1].value, 1) << "a system driver is detached automatically";
    EXPECT_EQ(journal[2].kind, JournalKind::kClaim);
    EXPECT_EQ(journal[2].index, 0);
    EXPECT_TRUE(cam.Stream().opened);
}

TEST_F(CUsbOpen, OldFirmwareOpensWithTheLegacyModesOnlyWhenAsked) {
    for (bool legacyStart : {true, false}) {
        SCOPED_TRACE(legacyStart);
        // Each pass starts with an empty simulator, so requests from the previous pass cannot leak
        // into the comparison.
        usbsim::Reset();
        const auto spec = test::Spec(1, 4, 0x1002, 0x00FF);
        usbsim::Device cam = usbsim::Plug(spec);
        auto device = DeviceFor(test::IdOf(spec));
        ASSERT_EQ(Open(*device, legacyStart), S_OK);
        // The pairing word is read after the open because it is drawn during the open.
        std::vector<RequestLine> want = {{proto::kReqSelfCheck, device->PairingWord(), 0}};
        if (legacyStart) {
            // The legacy start switches the stream on, off and on again, in that order. Without
            // the flag only the self check is sent.
            for (uint16_t mode : {1, 0, 1}) want.push_back({proto::kReqLegacyStream, mode, 0x000F});
        }
        EXPECT_EQ(test::ControlLines(cam), want);
    }
}

TEST_F(CUsbOpen, CloseSendsItsCloseOnce) {
    struct Row {
        uint16_t revision;
        std::vector<RequestLine> close;
        // The direction of the legacy finishing request depends on the revision: 0x0003 expects it
        // as an IN request, 0x00FF as an OUT request.
        bool finiIn;
    };
    const Row rows[] = {
        {0x0100, {{proto::kReqNewClose, 0, 0}}, false},
        {0x00FF, {{proto::kReqLegacyStream, 0, 0x000F}, {proto::kReqLegacyFini, 0, 0}}, false},
        {0x0003, {{proto::kReqLegacyStream, 0, 0x000F}, {proto::kReqLegacyFini, 0, 0}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.revision);
        usbsim::Reset();
        const auto spec = test::Spec(1, 4, 0x1002, row.revision);
        usbsim::Device cam = usbsim::Plug(spec);
        {
            auto device = DeviceFor(test::IdOf(spec));
            ASSERT_EQ(Open(*device), S_OK);
            // The requests of the open are dropped, so the exact comparison after the scope covers
            // the close alone.
            cam.ClearJournal();
            device->CloseUSB();
            // The second call and the destructor must add nothing. The expected list holds one
            // close sequence, so a repeated request would fail the comparison.
            device->CloseUSB();
            EXPECT_TRUE(device->Handle() != nullptr) << "the handle stays until the device goes";
            // The close replaces the stored success, which marks the device as no longer open.
            EXPECT_EQ(device->OpenResult(), E_UNEXPECTED);
        }  // the destructor closes again
        EXPECT_EQ(test::ControlLines(cam), row.close);
        // New firmware sends no finishing request, so the list may be empty and its direction is
        // checked only when there is one.
        const auto fini = cam.Requests(proto::kReqLegacyFini);
        if (!fini.empty()) {
            EXPECT_EQ(fini[0].IsIn(), row.finiIn);
        }
        EXPECT_EQ(cam.Host().openHandles, 0);
    }
}

TEST_F(CUsbOpen, ADeviceNeverOpenedSendsNoClose) {
    const auto spec = test::Spec(1, 4, 0x1002);
    usbsim::Device cam = usbsim::Plug(spec);
    {
        auto device = DeviceFor(test::IdOf(spec));
        // NewHandle gets the handle but does not run the open sequence. The destructor must then
        // release it without sending a close to a camera that was never started.
        ASSERT_EQ(device->NewHandle(), S_OK);
    }
    EXPECT_TRUE(test::ControlLines(cam).empty());
}

TEST_F(CUsbOpen, AMalformedIdentifierTouchesNoLibusb) {
    usbsim::Plug(test::Spec(1, 2, 0x1001));
    // The count is taken after plugging the camera. An unchanged count at the end proves that the
    // identifier is parsed before libusb is initialised.
    const uint64_t before = usbsim::Stats().initCalls;
    // A valid identifier is the prefix zx followed by bus, address, vendor and product in decimal.
    // The list covers an empty text, too few numbers, letters for numbers and a missing prefix.
    for (const char* id :
         {"", "zx-1-2-3", "zx-1-2", "zx-a-b-c-d", ";eeprom", "1-2-1351-4097", "zx-"}) {
        SCOPED_TRACE(id);
        auto device = DeviceFor(id);
        EXPECT_EQ(device->bOpenUSB(false), E_INVALIDARG);
        EXPECT_EQ(device->Handle(), nullptr);
        UsbContext context;
        UsbHandle handle;
        uint16_t vid = 0, pid = 0;
        // The free function is checked beside the class, since both take an identifier directly.
        EXPECT_EQ(usb_open(id, context, handle, vid, pid), E_INVALIDARG);
    }
    EXPECT_EQ(usbsim::Stats().initCalls, before);
}

TEST_F(CUsbOpen, OnlyTheIdentifiedCameraIsOpened) {
    // The identifier selects the model; the device at its bus and address must
    // be that model, or a replug would send one model's requests to another.
    struct Row {
        const char* name;
        uint16_t deviceVendor, devicePid;
        const char* id;
        HRESULT want;
    };
    // In the identifiers 1351 is 0x0547 and 4097 is 0x1001. Vendor 0 stands for 0x0547 and is no
    // wildcard, so a device of vendor 0x1234 is still refused. A wrong device at the address gives
    // VANDRELCAM_E_GEN_FAILURE, an empty address E_FAIL.
    const Row rows[] = {
        {"exact", 0x0547, 0x1001, "zx-1-5-1351-4097", S_OK},
        {"vendor 0 means ours", 0x0547, 0x1001, "zx-1-5-0-4097", S_OK},
        {"other product", 0x0547, 0x1002, "zx-1-5-1351-4097", VANDRELCAM_E_GEN_FAILURE},
        {"foreign vendor, vendor 0", 0x1234, 0x1001, "zx-1-5-0-4097", VANDRELCAM_E_GEN_FAILURE},
        {"foreign vendor", 0x1234, 0x1001, "zx-1-5-1351-4097", VANDRELCAM_E_GEN_FAILURE},
        {"nothing at the address", 0x0547, 0x1001, "zx-1-6-1351-4097", E_FAIL},
        {"other bus", 0x0547, 0x1001, "zx-2-5-1351-4097", E_FAIL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        usbsim::Reset();
        usbsim::PlugSpec spec = test::Spec(1, 5, row.devicePid);
        spec.vendorId = row.deviceVendor;
        usbsim::Device cam = usbsim::Plug(spec);
        auto device = DeviceFor(row.id);
        EXPECT_EQ(device->NewHandle(), row.want);
        // Failing HRESULT values are negative. On failure neither the handle nor the context may
        // be left behind.
        if (row.want < 0) {
            EXPECT_EQ(device->Handle(), nullptr);
            EXPECT_EQ(device->Context(), nullptr);
            // The identity is compared before the device is opened, so a device that does not
            // match is never opened, claimed or taken from its system driver.
            EXPECT_EQ(test::CountKind(cam, JournalKind::kOpen), 0u);
            EXPECT_EQ(test::CountKind(cam, JournalKind::kClaim), 0u);
            EXPECT_EQ(cam.Host().autoDetach, -1) << "no system driver detached";
        }
    }
}

TEST_F(CUsbOpen, AReusedAddressIsNotMistakenForTheOldCamera) {
    usbsim::Device first = usbsim::Plug(test::Spec(1, 5, 0x1001));
    // The identifier is made for the first camera and used after another product has taken the
    // same bus and address.
    const std::string id = test::IdOf(test::Spec(1, 5, 0x1001));
    first.Unplug();
    usbsim::Device other = usbsim::Plug(test::Spec(1, 5, 0x2002));
    auto device = DeviceFor(id);
    EXPECT_EQ(device->bOpenUSB(false), VANDRELCAM_E_GEN_FAILURE);
    EXPECT_TRUE(test::ControlLines(other).empty());
}

TEST_F(CUsbOpen, OpenAndClaimFailuresAreMapped) {
    struct Row {
        bool claim;
        int status;
        HRESULT want;
    };
    const Row rows[] = {
        {false, LIBUSB_ERROR_ACCESS, E_ACCESSDENIED},
        {false, LIBUSB_ERROR_BUSY, VANDRELCAM_E_BUSY},
        {false, LIBUSB_ERROR_NO_DEVICE, VANDRELCAM_E_GEN_FAILURE},
        {true, LIBUSB_ERROR_BUSY, VANDRELCAM_E_BUSY},
        {true, LIBUSB_ERROR_ACCESS, E_ACCESSDENIED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.claim << " " << row.status);
        usbsim::Reset();
        const auto spec = test::Spec(1, 5, 0x1001);
        usbsim::Device cam = usbsim::Plug(spec);
        (row.claim ? cam.FailClaim(row.status) : cam.FailOpen(row.status));
        UsbContext context;
        UsbHandle handle;
        uint16_t vid = 0, pid = 0;
        EXPECT_EQ(usb_open(test::IdOf(spec).c_str(), context, handle, vid, pid), row.want);
        EXPECT_EQ(handle, nullptr);
        // The ownership differs from that of the class: usb_open leaves the context to its caller
        // even on failure, whereas CUsb drops its own, as the last check of this loop shows.
        EXPECT_NE(context, nullptr) << "the context stays with the caller";
        EXPECT_EQ(cam.Host().openHandles, 0) << "a refused claim closes the handle";
        // The injected failure is still in force, so the same mapping is checked through the
        // class.
        auto device = DeviceFor(test::IdOf(spec));
        EXPECT_EQ(device->bOpenUSB(false), row.want);
        EXPECT_EQ(device->Context(), nullptr);
    }
}

TEST_F(CUsbOpen, ARequestTimeOutFailsTheOpenWithDeviceFailure) {
    const auto spec = test::Spec(1, 5, 0x1001);
    usbsim::Device cam = usbsim::Plug(spec);
    // Only the open request is held up. The self check before it succeeds, which separates this
    // case from a camera that never gets ready and gives E_ACCESSDENIED.
    cam.Inject({usbsim::ControlFault::kTimeout, proto::kReqNewOpen});
    auto device = DeviceFor(test::IdOf(spec));
    const uint32_t start = ClockGetTime();
    EXPECT_EQ(device->bOpenUSB(false), VANDRELCAM_E_GEN_FAILURE);
    // The difference of two unsigned tick counts stays right even if the clock wraps between them.
    EXPECT_GE(ClockGetTime() - start, proto::kControlTimeoutMs)
        << "after the request's own time-out";
}

TEST_F(CUsbOpen, ACameraNeverReadyIsRefusedAfterTwoSeconds) {
    const auto spec = test::Spec(1, 5, 0x1001);
    usbsim::Device cam = usbsim::Plug(spec);
    cam.SetSelfCheckPolls(usbsim::kNeverReady);
    auto device = DeviceFor(test::IdOf(spec));
    const uint32_t start = ClockGetTime();
    EXPECT_EQ(device->bOpenUSB(false), E_ACCESSDENIED);
    EXPECT_GT(ClockGetTime() - start, 2000u);
    const auto polls = cam.Requests(proto::kReqSelfCheck);
    EXPECT_GE(polls.size(), 2u) << "polled every 200 ms";
    // The plain form asks for 2 bytes on each poll; the bridge form below asks for 4.
    for (const auto& p : polls) EXPECT_EQ(p.length, 2);
    // A camera that never passed the self check must not receive the open request.
    EXPECT_TRUE(cam.Requests(proto::kReqNewOpen).empty());
}

TEST_F(CUsbOpen, ASlowCameraIsWaitedFor) {
    const auto spec = test::Spec(1, 5, 0x1001);
    usbsim::Device cam = usbsim::Plug(spec);
    // Two polls are answered as not ready and the third passes, hence the three requests expected
    // below.
    cam.SetSelfCheckPolls(2);
    auto device = DeviceFor(test::IdOf(spec));
    EXPECT_EQ(device->bOpenUSB(false), S_OK);
    EXPECT_EQ(cam.Requests(proto::kReqSelfCheck).size(), 3u);
}

// The bridge class hands over the word with a challenge and a 4-byte answer.
class BridgeDevice : public CUsb {
  public:
    using CUsb::CUsb;
    // bOpenUSB reaches this override through the virtual call, so the rest of the open sequence is
    // the one of CUsb.
    HRESULT bCheckSelf() override { return CheckSelfWithChallenge(*this); }
};

TEST_F(CUsbOpen, TheBridgeFormSendsAChallengeAndTheHostOs) {
    const auto spec = test::Spec(1, 5, 0x1003, 0x0002);
    usbsim::Device cam = usbsim::Plug(spec);
    // The simulated camera answers the self check with 2 bytes unless told otherwise; the
    // challenge form needs 4.
    cam.Access([](usbsim::CameraCore& core) { core.Config().selfCheckLength = 4; });
    BridgeDevice device(nullptr, 0x10000, 2, nullptr, nullptr, test::IdOf(spec).c_str(), 14, 1);
    ASSERT_EQ(device.bOpenUSB(false), S_OK);
    const auto checks = cam.Requests(proto::kReqSelfCheck);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].length, 4);
    EXPECT_EQ(checks[0].value, device.PairingWord());

    utsname system{};
    // The expected value is built from the running kernel. A release of 5.15.0 gives (5 << 8) | 15
    // = 0x050F, major in the high byte and minor in the low one. The patch number is parsed but
    // not sent.
    uname(&system);
    int major = 0, minor = 0, patch = 0;
    ASSERT_EQ(sscanf(system.release, "%d.%d.%d", &major, &minor, &patch), 3);
    const auto os = cam.Requests(proto::kReqHostOs);
    ASSERT_EQ(os.size(), 1u);
    EXPECT_EQ(os[0].value, proto::kOsTagLinux);
    EXPECT_EQ(os[0].index, (major << 8) | minor);
}

TEST_F(CUsbOpen, ThePlainCameraNeverSatisfiesTheBridgeForm) {
    const auto spec = test::Spec(1, 5, 0x1003, 0x0002);
    usbsim::Device cam = usbsim::Plug(spec);  // answers 2 bytes only
    BridgeDevice device(nullptr, 0x10000, 2, nullptr, nullptr, test::IdOf(spec).c_str(), 14, 1);
    // An answer of 2 bytes where 4 were asked for counts as not ready, so the open ends like that
    // of a camera that never gets ready.
    EXPECT_EQ(device.bOpenUSB(false), E_ACCESSDENIED);
}

TEST_F(CUsbOpen, TheDeviceTraceFlagSendsPlainRegistersAndLogsRequests) {
    test::TempDir dir;
    const std::string path = dir.File("trace.log");
    ASSERT_TRUE(InstallLogFile(fopen(path.c_str(), "wt"), ClockGetTime()));
    // The flags are global and are set before the device is opened, because the open decides then
    // whether to draw a pairing word.
    g_privateFlags = kFlagDeviceTrace | kFlagLogDebug;
    const auto spec = test::Spec(1, 5, 0x1001);
    usbsim::Device cam = usbsim::Plug(spec);
    {
        auto device = DeviceFor(test::IdOf(spec));
        ASSERT_EQ(device->bOpenUSB(false), S_OK);
        EXPECT_EQ(device->PairingWord(), 0);
        EXPECT_EQ(device->MaskWord(), 0) << "masking changes nothing";
    }
    CloseLogFile();
    EXPECT_EQ(cam.Requests(proto::kReqSelfCheck).at(0).value, 0);
    // Each request logs a line before and a line after it. The second gives the number of bytes
    // moved: 2 for the self check, 0 for the open request, which has no data.
    const std::string log = test::ReadWholeFile(path);
    for (const char* line : {"VenReq: IN, 0x16, 0x0000, 0x0000, 2", "VenReq: 0x16, ret = 2",
                             "VenReq: OUT, 0x87, 0x0000, 0x0000, 0", "VenReq: 0x87, ret = 0"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(CUsbOpen, WithoutTheTraceFlagTheWordIsDrawnPerOpen) {
    const auto spec = test::Spec(1, 5, 0x1001);
    usbsim::Device cam = usbsim::Plug(spec);
    std::vector<uint16_t> words;
    // The device of each pass is destroyed before the next one opens the camera.
    for (int i = 0; i < 4; ++i) {
        auto device = DeviceFor(test::IdOf(spec));
        ASSERT_EQ(device->bOpenUSB(false), S_OK);
        words.push_back(device->PairingWord());
    }
    // Words of 16 bits may coincide by chance, so comparing just two would fail now and then. All
    // four being equal is too unlikely to matter unless the word is fixed.
    EXPECT_FALSE(words[0] == words[1] && words[1] == words[2] && words[2] == words[3]);
}

TEST_F(CUsbOpen, AFailedAllocationReleasesHandleAndContext) {
    const auto spec = test::Spec(1, 5, 0x1001);
    usbsim::Device cam = usbsim::Plug(spec);
    auto device = DeviceFor(test::IdOf(spec));
    // Only the next allocation fails, which lets the second open below succeed.
    usbsim::FailTransferAllocations(1);
    EXPECT_EQ(device->bOpenUSB(false), E_OUTOFMEMORY);
    EXPECT_EQ(device->Handle(), nullptr);
    EXPECT_EQ(device->Context(), nullptr);
    EXPECT_EQ(cam.Host().openHandles, 0);
    // The transfers are allocated before the first request, so a failure at this point leaves the
    // camera untouched.
    EXPECT_TRUE(test::ControlLines(cam).empty());
    EXPECT_EQ(device->bOpenUSB(false), S_OK) << "a later open starts afresh";
}

TEST_F(CUsbOpen, DeviceMemoryOnlyForWholeUsbPacketsAndWhenAllowed) {
    struct Row {
        const char* name;
        uint32_t transferSize;
        bool kernel;
        const char* params;
        bool granted;
        bool wantDeviceMemory;
    };
    // All four conditions must hold: a transfer size that is a multiple of 512, a kernel that can
    // do it, no zerocopy=0 in the parameters and a device that grants the memory. For 0x10000 +
    // 100 = 65636 the remainder is 100. When one fails, the open still succeeds with ordinary
    // memory.
    const Row rows[] = {
        {"zero-copy", 0x10000, true, "", true, true},
        {"zero-copy, asked for", 0x80000, true, "zerocopy=1", true, true},
        {"not a multiple of 512", 0x10000 + 100, true, "", true, false},
        {"old kernel", 0x10000, false, "", true, false},
        {"forbidden by the open parameters", 0x10000, true, "zerocopy=0", true, false},
        {"refused by the device", 0x10000, true, "", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        usbsim::Reset();
        const auto spec = test::Spec(1, 5, 0x1001);
        usbsim::Device cam = usbsim::Plug(spec);
        cam.AllowDeviceMemory(row.granted);
        // The settings are declared before the device that gets their address, so they are
        // destroyed after it.
        Implcfg settings("test", row.params);
        CUsb device(nullptr, row.transferSize, 1, nullptr, &settings, test::IdOf(spec).c_str(), 4,
                    0);
        // The buffers are allocated during the open, so the kernel's ability has to be set before
        // it.
        device.SetKernelZeroCopy(row.kernel);
        ASSERT_EQ(Open(device), S_OK);
        for (uint32_t i = 0; i < device.TransferCount(); ++i) {
            ASSERT_NE(device.Transfer(i), nullptr);
            ASSERT_TRUE(device.Buffer(i));
            EXPECT_EQ(device.Buffer(i).size(), row.transferSize);
            EXPECT_EQ(device.Buffer(i).IsDeviceMemory(), row.wantDeviceMemory);
            // The alignment to 1024 bytes holds for both kinds of memory.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(device.Buffer(i).data()) % 1024, 0u);
        }
        EXPECT_EQ(cam.Host().deviceMemoryBuffers,
                  row.wantDeviceMemory ? device.TransferCount() : 0u);
        device.CloseUSB();
        // Device memory is given back at the close and not left to the destructor, since it
        // belongs to the handle. The transfers go with it.
        EXPECT_EQ(cam.Host().deviceMemoryBuffers, 0u) << "returned at close";
        EXPECT_EQ(device.Transfer(0), nullptr);
    }
}

TEST_F(CUsbOpen, HardwareEventModelsGetAPipeTransfer) {
    for (uint64_t flags : {uint64_t{0}, uint64_t{MF_EVENT_HARDWARE}}) {
        usbsim::Reset();
        const auto spec = test::Spec(1, 5, 0x1001);
        usbsim::Plug(spec);
        // The device gets a pointer to this model, so the model is declared first and outlives it.
        const OrvixcamModelInfo model = ModelWith(flags);
        auto device = DeviceFor(test::IdOf(spec), &model);
        ASSERT_EQ(Open(*device), S_OK);
        // Both sides are truth values: the pipe transfer must exist exactly when the flag is set.
        EXPECT_EQ(device->PipeTransfer() != nullptr, flags != 0);
    }
}

// Records the cooler and fan switches of the close sequence.
class CooledDevice : public CUsb {
  public:
    CooledDevice(const OrvixcamModelInfo* model, const std::string& id, usbsim::Device cam)
        : CUsb(nullptr, 0x10000, 1, model, nullptr, id.c_str(), 4, 0), cam_(std::move(cam)) {}
    HRESULT bSetTec(uint16_t on) override { return Note("tec", on); }
    HRESULT bSetFan(uint16_t speed) override { return Note("fan", speed); }
    std::vector<std::string> calls;

  private:
    HRESULT Note(const char* what, uint16_t v) {
        // The note includes how many close requests the camera has seen so far, which turns the
        // order of switching and closing into plain text that can be compared.
        calls.push_back(std::string(what) + "=" + std::to_string(v) + " closes so far " +
                        std::to_string(cam_.Requests(proto::kReqNewClose).size()));
        return S_OK;
    }
    usbsim::Device cam_;
};

TEST_F(CUsbOpen, CoolerAndFanAreSwitchedOffBeforeTheClose) {
    const auto spec = test::Spec(1, 5, 0x1001);
    usbsim::Device cam = usbsim::Plug(spec);
    for (uint64_t flags : {uint64_t{MF_TEC | MF_FAN}, uint64_t{0}}) {
        cam.ClearJournal();
        const OrvixcamModelInfo model = ModelWith(flags);
        CooledDevice device(&model, test::IdOf(spec), cam);
        ASSERT_EQ(Open(device), S_OK);
        // The close is called explicitly because a virtual call from the destructor of CUsb would
        // no longer reach these overrides.
        device.CloseUSB();
        // The cooler goes off before the fan, and both before the close request, hence a count of
        // 0 in each note. A model without the flags gets neither call.
        const std::vector<std::string> want =
            flags ? std::vector<std::string>{"tec=0 closes so far 0", "fan=0 closes so far 0"}
                  : std::vector<std::string>{};
        EXPECT_EQ(device.calls, want);
        EXPECT_EQ(cam.Requests(proto::kReqNewClose).size(), 1u);
    }
}

}  // namespace
}  // namespace vandrel

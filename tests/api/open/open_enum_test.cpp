// Enumeration, the open road and the by-identifier exports, against simulated
// USB cameras and a scripted network engine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/camera/base_impl.h"
#include "api/camera_fixture.h"
#include "api/models/model_table.h"
#include "settings/settings_fixtures.h"
#include "usb/usb_result.h"
#include "vandrelcam.h"

namespace vandrel {
namespace {

using test::CameraTest;
using test::LastFactoryCall;

// Model flag bit 45. Each scripted camera in these tests carries it together with MF_SENSOR0, and
// it does not widen the frame buffer that an open asks for.
constexpr uint64_t kNetworkKind1 = uint64_t{1} << 45;

// Gives each test a small catalog of its own in place of the library's: three cameras and one
// accessory. The tests compare the model pointers in the records with the addresses of these
// entries, so a row must stay where it is when later ones are added.
class OpenEnumTest : public CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        // Two product ids share this row, so cameras of either id get the same name and the same
        // model pointer.
        a_ = &catalog.Add(
            test::MakeModel("Test A", test::kCameraFlags, 2, 2, {{640, 480}, {320, 240}}),
            {0x1001, 0x1011}, "ModelA");
        b_ = &catalog.Add(test::MakeModel("Test B", test::kCameraFlags, 1, 0, {{320, 240}}),
                          {0x1002}, "ModelB");
        c_ = &catalog.Add(test::MakeModel("Test C", test::kCameraFlags, 1, 0, {{320, 240}}),
                          {0x1003}, "ModelC");
        // The only row flagged as a light and without the camera flags, which is what the
        // camera-only lists filter on.
        light_ = &catalog.Add(test::MakeModel("Light", MF_LIGHT_DEVICE, 0, 0), {0x1100}, "Model36");
    }

    // Lists into a full-size array, because the call takes no length and may write up to
    // VANDRELCAM_MAX records, then cuts the vector to the count returned.
    static std::vector<OrvixcamDeviceV2> EnumV2() {
        std::vector<OrvixcamDeviceV2> records(VANDRELCAM_MAX);
        records.resize(Vandrelcam_EnumV2(records.data()));
        return records;
    }

    test::TestModel* a_ = nullptr;
    test::TestModel* b_ = nullptr;
    test::TestModel* c_ = nullptr;
    test::TestModel* light_ = nullptr;
};

// An identifier is "zx-" followed by bus, address, vendor and product in decimal: 1351 is 0x0547
// and 4097 is 0x1001. The device without a row leaves no gap in the list.
TEST_F(OpenEnumTest, ListsTheModelCamerasWithTheirIdentifiers) {
    usbsim::Plug(Spec(1, 4, 0x1001));
    usbsim::Plug(Spec(1, 5, 0x9999));  // no model row
    usbsim::Plug(Spec(2, 7, 0x1011));  // second product id of the same row
    usbsim::Plug(Spec(3, 1, 0x1003));
    const std::vector<OrvixcamDeviceV2> list = EnumV2();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].id, "zx-1-4-1351-4097");
    EXPECT_STREQ(list[0].displayname, "Test A #1");
    EXPECT_EQ(list[0].model, &a_->info);
    EXPECT_STREQ(list[1].id, "zx-2-7-1351-4113");
    // Numbering goes by display name, not by product id: 0x1011 (4113) is the second "Test A",
    // while the single "Test C" below keeps its bare name.
    EXPECT_STREQ(list[1].displayname, "Test A #2");
    EXPECT_STREQ(list[2].id, "zx-3-1-1351-4099");
    EXPECT_STREQ(list[2].displayname, "Test C");
    EXPECT_EQ(DllEnumV2(nullptr), 3u) << "a null array only counts";
}

TEST_F(OpenEnumTest, DifferentModelsGetNoSuffixAndAnEmptyBusNothing) {
    EXPECT_EQ(Vandrelcam_EnumV2(nullptr), 0u);
    usbsim::Plug(Spec(1, 1, 0x1001));
    usbsim::Plug(Spec(1, 2, 0x1002));
    usbsim::Plug(Spec(1, 3, 0x1003));
    const std::vector<OrvixcamDeviceV2> list = EnumV2();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].displayname, "Test A");
    EXPECT_STREQ(list[1].displayname, "Test B");
    EXPECT_STREQ(list[2].displayname, "Test C");
}

// The accessory is plugged first on purpose. EnumV2 reports it at index 0, while the camera lists
// must close the gap and put "Test B" there, not merely leave the light's slot out of the count.
TEST_F(OpenEnumTest, AccessoriesAreDroppedByTheCameraListsOnly) {
    usbsim::Plug(Spec(1, 1, 0x1100));
    usbsim::Plug(Spec(1, 2, 0x1002));
    OrvixcamDeviceV2 records[VANDRELCAM_MAX];
    EXPECT_EQ(Vandrelcam_EnumV2(records), 2u);
    EXPECT_STREQ(records[0].displayname, "Light");
    ASSERT_EQ(DllEnumCamera(records), 1u);
    EXPECT_STREQ(records[0].displayname, "Test B");
    ASSERT_EQ(Vandrelcam_EnumWithName(records), 1u);
    EXPECT_STREQ(records[0].displayname, "Test B");
}

// Names are replaced first and numbered afterwards: the first two cameras are of different models,
// yet both become "Bench" and so get #1 and #2.
TEST_F(OpenEnumTest, StoredNamesReplaceModelNamesAndAreNumberedWhenEqual) {
    const usbsim::PlugSpec first = Spec(1, 1, 0x1001), second = Spec(1, 2, 0x1002),
                           third = Spec(1, 3, 0x1003);
    usbsim::Plug(first);
    usbsim::Plug(second);
    usbsim::Plug(third);
    ASSERT_EQ(Vandrelcam_put_Name(IdOf(first).c_str(), "Bench"), S_OK);
    // The by-identifier calls take the same decorated string as an open: the leading "@" and
    // everything from ";" on are removed before the camera is looked up.
    ASSERT_EQ(DllputName(("@" + IdOf(second) + ";wb=rgb").c_str(), "Bench"), S_OK);
    OrvixcamDeviceV2 records[VANDRELCAM_MAX];
    ASSERT_EQ(Vandrelcam_EnumWithName(records), 3u);
    EXPECT_STREQ(records[0].displayname, "Bench #1");
    EXPECT_STREQ(records[1].displayname, "Bench #2");
    EXPECT_STREQ(records[2].displayname, "Test C") << "no stored name: the model's stays";
    // Storing an empty name succeeds and has the effect of removing the name, since the list then
    // falls back to the model's.
    ASSERT_EQ(Vandrelcam_put_Name(IdOf(third).c_str(), ""), S_OK);
    ASSERT_EQ(Vandrelcam_EnumWithName(records), 3u);
    EXPECT_STREQ(records[2].displayname, "Test C") << "an empty stored name is no name";
    ASSERT_EQ(Vandrelcam_EnumV2(records), 3u);
    EXPECT_STREQ(records[0].displayname, "Test A") << "EnumV2 reads no names";

    char name[VANDRELCAM_NAME_LEN] = {};
    // The stored name comes back without the " #2" of the list, because the number is added during
    // enumeration and is not part of what the camera keeps.
    EXPECT_EQ(Vandrelcam_get_Name(("$" + IdOf(second) + ";x=1").c_str(), name), S_OK);
    EXPECT_STREQ(name, "Bench");
    EXPECT_EQ(DllgetName(IdOf(first).c_str(), name), S_OK);
    EXPECT_EQ(Vandrelcam_get_Name(IdOf(first).c_str(), nullptr), E_POINTER);
    EXPECT_EQ(DllgetName(IdOf(first).c_str(), nullptr), E_POINTER);
}

// The limit is 63 characters, checked from both sides. Here a null name is an invalid argument,
// whereas get_Name answers E_POINTER for a null buffer.
TEST_F(OpenEnumTest, PutNameChecksItsArguments) {
    const usbsim::PlugSpec spec = Spec(1, 1, 0x1001);
    usbsim::Device sim = usbsim::Plug(spec);
    const std::string id = IdOf(spec);
    const std::string longest(63, 'n');
    EXPECT_EQ(Vandrelcam_put_Name(nullptr, "x"), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_put_Name("", "x"), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_put_Name(id.c_str(), nullptr), E_INVALIDARG);
    // Cleared so that the journal holds nothing but the traffic of the refused call; an empty
    // journal then proves the length is checked before the device is touched.
    sim.ClearJournal();
    EXPECT_EQ(Vandrelcam_put_Name(id.c_str(), (longest + "n").c_str()), E_INVALIDARG);
    EXPECT_TRUE(sim.Journal().empty()) << "a 64-character name never reaches the camera";
    EXPECT_EQ(Vandrelcam_put_Name(id.c_str(), longest.c_str()), S_OK);
    char name[VANDRELCAM_NAME_LEN] = {};
    EXPECT_EQ(Vandrelcam_get_Name(id.c_str(), name), S_OK);
    EXPECT_EQ(name, longest);
}

// The old record layout has its own model structure, so its pointer must lead to the row's legacy
// part and not to info, which the V2 records use. A network camera's identifier is "~" and its
// key.
TEST_F(OpenEnumTest, LegacyEnumerationPointsAtTheLegacyRecords) {
    usbsim::Plug(Spec(1, 1, 0x1002));
    test::FakeNetworkEngine engine;
    engine.Add("k1", "10.0.0.9", MF_SENSOR0 | kNetworkKind1);
    SetRunningNetworkEngine(&engine);
    OrvixcamDeviceLegacy records[VANDRELCAM_MAX] = {};
    ASSERT_EQ(Vandrelcam_Enum(records), 2u);
    EXPECT_STREQ(records[0].displayname, "Test B");
    EXPECT_STREQ(records[0].id, "zx-1-1-1351-4098");
    EXPECT_EQ(records[0].model, &b_->legacy);
    EXPECT_STREQ(records[1].id, "~k1");
    EXPECT_EQ(records[1].model, nullptr) << "a network camera has no table row";
}

// With a known address the name is unique and needs no number. The camera without one is called #3
// although no other shares its name, so this number is not the suffix given to equal names.
TEST_F(OpenEnumTest, NetworkCamerasFollowTheUsbOnesAndAreNamedByAddress) {
    usbsim::Plug(Spec(1, 1, 0x1001));
    test::FakeNetworkEngine engine;
    engine.Add("k1", "10.0.0.5", MF_SENSOR0 | kNetworkKind1);
    engine.Add("k2", "10.0.0.6", MF_SENSOR0 | kNetworkKind1);
    engine.Add("k3", "", MF_SENSOR0 | kNetworkKind1);  // address unknown
    SetRunningNetworkEngine(&engine);
    const std::vector<OrvixcamDeviceV2> list = EnumV2();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_STREQ(list[0].displayname, "Test A");
    EXPECT_STREQ(list[1].displayname, "NetCam(10.0.0.5)");
    EXPECT_STREQ(list[2].displayname, "NetCam(10.0.0.6)");
    EXPECT_STREQ(list[3].displayname, "NetCam #3");
    // The record points into the engine's own camera entry, so that entry has to outlive the
    // caller's use of the list.
    EXPECT_EQ(list[1].model, &engine.cameras[0]->model);
}

// Offers 200 cameras with over-long names to check three limits at once: the record count, the
// termination of each name, and the room kept for the number suffix.
TEST_F(OpenEnumTest, ListsStopAt128RecordsAndNamesStayTerminated) {
    test::FakeNetworkEngine engine;
    for (int i = 0; i < 200; ++i)
        engine.Add("k" + std::to_string(i), "", MF_SENSOR0 | kNetworkKind1).displayName =
            std::string(64, 'A' + i % 26) + "tail";  // 64 bytes without a terminator
    SetRunningNetworkEngine(&engine);
    std::vector<OrvixcamDeviceV2> records(VANDRELCAM_MAX + 1);
    // The extra record is a guard filled with a known byte; a write past the 128th record would
    // change it.
    std::memset(&records[VANDRELCAM_MAX], 0x7E, sizeof records[VANDRELCAM_MAX]);
    ASSERT_EQ(Vandrelcam_EnumV2(records.data()), 128u);
    const OrvixcamDeviceV2& beyond = records[VANDRELCAM_MAX];
    for (size_t i = 0; i < sizeof beyond; ++i)
        ASSERT_EQ(reinterpret_cast<const uint8_t*>(&beyond)[i], 0x7E) << "written past 128";
    // 128 is 4 times 26 plus 24, so A to X occur five times and Y and Z four times; no name is
    // unique and each one needs a suffix.
    for (unsigned i = 0; i < 128; ++i) {
        const char* name = records[i].displayname;
        ASSERT_NE(std::memchr(name, '\0', VANDRELCAM_NAME_LEN), nullptr) << i;
        // 128 names of 26 letters: each occurs 4 or 5 times and keeps its suffix.
        EXPECT_EQ(std::strlen(name), 63u) << name;
        EXPECT_NE(std::strstr(name, " #"), nullptr) << name;
    }
    // Record 26 is the second "A". Its name is cut to 60 letters so that the three characters of "
    // #2" still fit within 63; cutting after appending would lose the number.
    EXPECT_STREQ(records[26].displayname + 60, " #2");
    // The limit holds for the count as well, even when no array is given to fill.
    EXPECT_EQ(DllEnumCamera(nullptr), 128u);
    OrvixcamDeviceLegacy legacy[VANDRELCAM_MAX];
    EXPECT_EQ(Vandrelcam_Enum(legacy), 128u);
}

// Runs identifiers through one open each and checks what reaches the camera factory. Null, "" and
// a bare "@" or "$" pick the first enumerated camera; parameters without an identifier do not.
TEST_F(OpenEnumTest, OpenTable) {
    const usbsim::PlugSpec spec = Spec(1, 4, 0x1001);
    usbsim::Device sim = usbsim::Plug(spec);
    usbsim::Plug(Spec(1, 5, 0x1002));
    const std::string first = IdOf(spec);
    // The prefixes are shorthand for parameters: "@" switches temptint off, "$" switches both
    // temptint and ae off. They are placed before the written parameters, so a later one wins:
    // "@...;wb=temptint" ends with temptint on.
    struct Case {
        const char* id;
        // When false, a null handle is expected and the factory must not have been called, so the
        // columns from factoryId to god are not read.
        bool opens;
        const char* factoryId;
        bool temptint;
        bool ae;
        bool god;
        // Text the trace must contain, or null where the row checks no trace. Product 39321
        // (0x9999) and vendor 4660 (0x1234) both parse but match no row, so they fail later than
        // "zx-1-4" does.
        const char* log;
    } cases[] = {
        {nullptr, true, "zx-1-4-1351-4097", true, true, false, "OpenInternal: zx-1-4-1351-4097"},
        {"", true, "zx-1-4-1351-4097", true, true, false, nullptr},
        {"@", true, "zx-1-4-1351-4097", false, true, false, "OpenInternal: @zx-1-4-1351-4097\n"},
        {"$", true, "zx-1-4-1351-4097", false, false, false, nullptr},
        {"$zx-1-5-1351-4098;god=1", true, "zx-1-5-1351-4098", false, false, true,
         "OpenInternal: camId = zx-1-5-1351-4098, param = wb=rgb;ae=false;god=1\n"},
        {"@zx-1-5-1351-4098;wb=temptint", true, "zx-1-5-1351-4098", true, true, false, nullptr},
        {"zx-9-9-0-4098", true, "zx-9-9-0-4098", true, true, false,
         "OpenInternal: Test B, ModelB\n"},  // vendor 0 and a free address
        {"zx-1-4", false, nullptr, true, true, false, "OpenInternal: failed to parse id, zx-1-4\n"},
        {";wb=rgb", false, nullptr, true, true, false, "OpenInternal: failed to parse id, \n"},
        {"zx-1-4-1351-39321", false, nullptr, true, true, false, "OpenInternal: h = nullptr\n"},
        {"zx-1-4-4660-4097", false, nullptr, true, true, false, "OpenInternal: h = nullptr\n"},
        {"~unknown", false, nullptr, true, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id ? c.id : "(null)");
        test::LogCapture log;
        // Cleared for each case; otherwise a refused open would still show the camera of the case
        // before it.
        LastFactoryCall() = test::FactoryCall{};
        HVandrelcam h = Vandrelcam_Open(c.id);
        if (c.log) {
            EXPECT_TRUE(log.Has(c.log)) << log.Text();
        }
        if (!c.opens) {
            EXPECT_EQ(h, nullptr);
            EXPECT_EQ(LastFactoryCall().camera, nullptr);
            continue;
        }
        ASSERT_NE(h, nullptr);
        const test::FactoryCall& call = LastFactoryCall();
        // A handle stands for the ICam part of the camera, so the pointer is cast to that base
        // before it is converted and compared.
        EXPECT_EQ(HandleOf(static_cast<ICam*>(call.camera)), h);
        EXPECT_EQ(call.id, c.factoryId);
        EXPECT_EQ(call.temptint, c.temptint);
        EXPECT_EQ(call.aeEnable, c.ae);
        EXPECT_EQ(call.god, c.god);
        Vandrelcam_Close(h);
    }
    EXPECT_EQ(sim.Host().openHandles, 0) << "every close released the device";
}

// A null identifier is traced as empty parentheses, and each export traces under its own name, so
// the log tells which of the two was called.
TEST_F(OpenEnumTest, TracesTheOpenAndItsIdentifier) {
    test::LogCapture log;
    EXPECT_EQ(Vandrelcam_Open(nullptr), nullptr);
    EXPECT_TRUE(log.Has("Vandrelcam_Open: arg = ()\n")) << log.Text();
    EXPECT_TRUE(log.Has("OpenHelper: no device found\n"));
    EXPECT_EQ(DllOpen("zx-1-1-1351-39321"), nullptr);
    EXPECT_TRUE(log.Has("DllOpen: arg = (zx-1-1-1351-39321)\n"));
}

// Index 2 is the first one past the end of two cameras. The largest index guards against
// arithmetic such as index + 1, which would wrap to 0 and pass a bounds check.
TEST_F(OpenEnumTest, OpenByIndexOpensTheEnumeratedCameraOrNothing) {
    usbsim::Plug(Spec(1, 1, 0x1002));
    usbsim::Plug(Spec(1, 2, 0x1003));
    EXPECT_EQ(Vandrelcam_OpenByIndex(2), nullptr);
    EXPECT_EQ(Vandrelcam_OpenByIndex(0xFFFFFFFFu), nullptr);
    HVandrelcam h = Vandrelcam_OpenByIndex(1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LastFactoryCall().id, "zx-1-2-1351-4099");
    EXPECT_EQ(LastFactoryCall().model, &c_->info);
    Vandrelcam_Close(h);
}

// A failed device open does not fail the camera open: the caller gets a handle, the error is kept
// in the USB object, and the pipeline is never created. Such a handle must still answer calls and
// must still be closed.
TEST_F(OpenEnumTest, ADeviceThatFailsToOpenStillGivesAHandle) {
    usbsim::Device sim = usbsim::Plug(Spec(1, 1, 0x1002));
    sim.FailOpen(LIBUSB_ERROR_ACCESS);
    HVandrelcam h = Vandrelcam_Open("zx-1-1-1351-4098");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LastFactoryCall().camera->usb.OpenResult(), E_ACCESSDENIED);
    EXPECT_EQ(LastFactoryCall().camera->pipeline.createCalls, 0);
    // Starts at a nonzero value so that the 0 below proves the call wrote it. The first two
    // outputs may be null, the total may not.
    uint32_t total = 9;
    EXPECT_EQ(Vandrelcam_get_FrameRate(h, nullptr, nullptr, &total), S_OK);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(Vandrelcam_get_FrameRate(h, nullptr, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(Vandrelcam_get_FrameRate(nullptr, nullptr, nullptr, &total), E_INVALIDARG);
    Vandrelcam_Close(h);
    Vandrelcam_Close(nullptr);  // does nothing
}

// The journal is cleared after the open, so the single close request counted below belongs to the
// close alone. The device handle and the interface claim must both be gone afterwards.
TEST_F(OpenEnumTest, CloseRunsTheDeviceCloseSequence) {
    usbsim::Device sim = usbsim::Plug(Spec(1, 1, 0x1002));
    HVandrelcam h = Vandrelcam_Open("zx-1-1-1351-4098");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sim.Host().openHandles, 1);
    sim.ClearJournal();
    Vandrelcam_Close(h);
    EXPECT_EQ(sim.Requests(usbproto::kReqNewClose).size(), 1u);
    EXPECT_EQ(sim.Host().openHandles, 0);
    EXPECT_FALSE(sim.Host().claimed);
}

// Follows an identifier into the engine: prefix and parameters are taken off, the "~" key or "#"
// address is looked up, the buffer size is worked out from the model, and only then is the camera
// built.
TEST_F(OpenEnumTest, NetworkOpenRoadBuildsTheNetworkCameraObject) {
    test::FakeNetworkEngine engine;
    engine.Add("k1", "10.0.0.5", MF_SENSOR0 | kNetworkKind1 | MF_DEPTH12);
    engine.Add("k2", "10.0.0.6", MF_SENSOR0 | kNetworkKind1 | (uint64_t{1} << 29));
    EXPECT_EQ(Vandrelcam_Open("~k1"), nullptr) << "the engine does not run";
    SetRunningNetworkEngine(&engine);

    HVandrelcam h = Vandrelcam_Open("~k1;god=1");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(engine.lookups.back(), "~k1");
    // One spare row and 512 bytes are added before the sample width is applied: 1920 * 1081 + 512
    // is 2,076,032, doubled here for MF_DEPTH12 and tripled below for bit 29.
    EXPECT_EQ(engine.lastFrameBytes, (1920u * 1081u + 512u) * 2u);
    EXPECT_TRUE(engine.lastParamsGod);
    ASSERT_NE(engine.built, nullptr);
    EXPECT_EQ(HandleOf(static_cast<ICam*>(engine.built)), h);
    EXPECT_EQ(engine.built->pipeline.openCalls, 1) << "first open ran";
    EXPECT_TRUE(engine.built->CallbackThreadOption());
    Vandrelcam_Close(h);
    EXPECT_EQ(engine.closes, 1);

    h = Vandrelcam_Open("@#10.0.0.6");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(engine.lookups.back(), "#10.0.0.6");
    EXPECT_EQ(engine.lastFrameBytes, (1920u * 1081u + 512u) * 3u);
    Vandrelcam_Close(h);

    test::LogCapture log;
    EXPECT_EQ(Vandrelcam_Open("~k9"), nullptr);
    EXPECT_FALSE(log.Has("OpenInternal: h = nullptr")) << "an unknown network id logs nothing";
}

// Bits 29 and 30 take three bytes a pixel, the listed depth bits two, and anything else one. Three
// wins when flags of both kinds are set.
TEST(NetworkFrameBufferSize, OneFrameAndASpareRowAtTheSampleWidth) {
    const uint32_t plain = 1920u * 1081u + 512u;
    EXPECT_EQ(NetworkFrameBufferSize(MF_SENSOR0, 1920, 1080), plain);
    EXPECT_EQ(NetworkFrameBufferSize(uint64_t{1} << 30, 1920, 1080), plain * 3);
    for (unsigned bit : {12u, 13u, 14u, 15u, 35u, 36u, 41u, 42u, 53u})
        EXPECT_EQ(NetworkFrameBufferSize(uint64_t{1} << bit, 1920, 1080), plain * 2) << bit;
    EXPECT_EQ(NetworkFrameBufferSize((uint64_t{1} << 29) | MF_DEPTH12, 1920, 1080), plain * 3);
    // 65535 * 65536 + 512 still fits in 32 bits, but twice that does not, so the check has to
    // cover the multiplication by the sample width. A size of 0 means refusal.
    EXPECT_EQ(NetworkFrameBufferSize(MF_DEPTH16, 65535, 65535), 0u) << "too large for a buffer";
}

TEST_F(OpenEnumTest, ANetworkDescriptionTooLargeForABufferIsRefused) {
    test::FakeNetworkEngine engine;
    // With 32-bit arithmetic height + 1 would wrap to 0 and leave just 512 bytes before widening,
    // a believable size for an impossible picture. The open must fail before anything is built.
    engine.Add("k1", "10.0.0.5", MF_SENSOR0 | kNetworkKind1 | MF_DEPTH16).model.res[0] = {
        0xFFFFFFFFu, 0xFFFFFFFFu};
    SetRunningNetworkEngine(&engine);
    test::LogCapture log;
    EXPECT_EQ(Vandrelcam_Open("~k1"), nullptr);
    EXPECT_EQ(engine.built, nullptr);
    EXPECT_TRUE(log.Has("new_gcam: bad resolution")) << log.Text();
}

// Drives the frame records by hand: the source takes a free record, and the sink gets it back
// either filled (true), to be queued, or unfilled (false), to become free again.
TEST_F(OpenEnumTest, NetworkCameraFramesComeThroughTheEngineHooks) {
    test::FakeNetworkEngine engine;
    engine.Add("k1", "10.0.0.5", MF_SENSOR0 | kNetworkKind1);
    SetRunningNetworkEngine(&engine);
    HVandrelcam h = Vandrelcam_Open("~k1");
    ASSERT_NE(h, nullptr);
    test::TestNetworkCamera& camera = *engine.built;
    ASSERT_EQ(camera.init_frontbuffer({0, {1920, 1080}, 0}), S_OK);
    FrameRecord* a = camera.TakeFromSource();
    FrameRecord* b = camera.TakeFromSource();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(camera.pipeline.fillCalls, 2) << "each record's geometry is filled";
    camera.GiveToSink(a, true);
    camera.GiveToSink(b, false);
    // One record is queued and three are free, four in all, so neither of the two taken has been
    // lost.
    EXPECT_EQ(camera.FilledCount(), 1u);
    EXPECT_EQ(camera.FreeCount(), 3u);
    camera.SetRealTime(1);
    // The frame already queued gives way to the new one, which keeps the count at 1 where it would
    // otherwise be 2.
    camera.GiveToSink(camera.TakeFromSource(), true);
    EXPECT_EQ(camera.FilledCount(), 1u) << "real time keeps the newest only";
    camera.fini_frontbuffer();
    Vandrelcam_Close(h);
}

TEST_F(OpenEnumTest, NamesOfNetworkCamerasByKeyOrAddress) {
    test::FakeNetworkEngine engine;
    engine.Add("k1", "10.0.0.5", MF_SENSOR0 | kNetworkKind1).storedName = "Dome";
    char name[VANDRELCAM_NAME_LEN] = {};
    EXPECT_EQ(Vandrelcam_get_Name("~k1", name), E_UNEXPECTED) << "the engine does not run";
    SetRunningNetworkEngine(&engine);
    EXPECT_EQ(Vandrelcam_get_Name("~k1", name), S_OK);
    EXPECT_STREQ(name, "Dome");
    // Wiped so that the "Dome" read by address cannot be left over from the read by key.
    std::memset(name, 0, sizeof name);
    EXPECT_EQ(Vandrelcam_get_Name("#10.0.0.5;x", name), S_OK) << "found by its address";
    EXPECT_STREQ(name, "Dome");
    EXPECT_EQ(Vandrelcam_get_Name("#10.0.0.7", name), E_INVALIDARG);
}

// Reads and writes of two record kinds: 'I' has 49 bytes and reaches the engine as kind 1, 'M' has
// 6 and reaches it as kind 0. Success returns the record's size, not the buffer's.
TEST_F(OpenEnumTest, NetworkAddressRecordsTable) {
    test::FakeNetworkEngine engine;
    engine.Add("k1", "10.0.0.5", MF_SENSOR0 | kNetworkKind1);
    SetRunningNetworkEngine(&engine);
    uint8_t buffer[64] = {};
    // A read accepts a buffer longer than the record, so 64 for 'I' still gives 49. An engineKind
    // of -1 means the call must be refused before it reaches the engine.
    struct Read {
        const char* id;
        char kind;
        unsigned length;
        bool buffer;
        HRESULT result;
        int32_t engineKind;
    } reads[] = {
        {nullptr, 'I', 49, true, E_INVALIDARG, -1},
        {"", 'I', 49, true, E_INVALIDARG, -1},
        {"~k1", 'I', 48, true, E_INVALIDARG, -1},
        {"~k1", 'I', 49, false, E_POINTER, -1},
        {"~k1", 'I', 49, true, 49, 1},
        {"#10.0.0.5", 'I', 64, true, 49, 1},
        {"~k1", 'M', 5, true, E_INVALIDARG, -1},
        {"~k1", 'M', 6, false, E_POINTER, -1},
        {"@~k1;a=b", 'M', 6, true, 6, 0},
        {"~k1", 'X', 49, true, E_INVALIDARG, -1},
        {"~k2", 'I', 49, true, E_INVALIDARG, -1},
    };
    for (const Read& r : reads) {
        // Reset to a value that is no kind, so a refused read cannot pass on what an earlier one
        // left.
        engine.lastKind = -1;
        EXPECT_EQ(DllGigeReadId(r.id, r.kind, r.length, r.buffer ? buffer : nullptr), r.result)
            << (r.id ? r.id : "(null)") << " " << r.kind << r.length;
        EXPECT_EQ(engine.lastKind, r.engineKind) << (r.id ? r.id : "(null)") << r.length;
    }
    EXPECT_EQ(engine.lastFixed.first, 90u);

    // A write is stricter than a read: the length must match exactly, so 50 for 'I' and 7 for 'M'
    // are refused too.
    const uint8_t record[49] = {};
    EXPECT_EQ(DllGigeWriteId(nullptr, 'I', 49, record), E_INVALIDARG);
    EXPECT_EQ(DllGigeWriteId("~k1", 'I', 48, record), E_INVALIDARG);
    EXPECT_EQ(DllGigeWriteId("~k1", 'I', 50, record), E_INVALIDARG);
    EXPECT_EQ(DllGigeWriteId("~k1", 'M', 7, record), E_INVALIDARG);
    EXPECT_EQ(DllGigeWriteId("~k1", 'I', 49, nullptr), E_POINTER);
    EXPECT_EQ(DllGigeWriteId("~k9", 'I', 49, record), E_INVALIDARG);
    EXPECT_EQ(DllGigeWriteId("#10.0.0.5", 'I', 49, record), 49);
    EXPECT_EQ(engine.lastKind, 1);
    EXPECT_EQ(engine.lastFixed, (std::pair<uint32_t, uint32_t>{1, 190}));
    EXPECT_EQ(DllGigeWriteId("~k1", 'M', 6, record), 6);
    EXPECT_EQ(engine.lastKind, 0);
}

// Success is reported as 1, not S_OK, after exactly one port reset and with the device closed
// again.
TEST_F(OpenEnumTest, ReplugResetsTheCamerasPort) {
    const usbsim::PlugSpec spec = Spec(1, 3, 0x1001);
    usbsim::Device sim = usbsim::Plug(spec);
    EXPECT_EQ(Vandrelcam_Replug(nullptr), E_INVALIDARG);
    EXPECT_EQ(DllReplug(""), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_Replug(("@" + IdOf(spec) + ";x=1").c_str()), 1);
    EXPECT_EQ(test::CountKind(sim, usbsim::JournalKind::kReset), 1u);
    EXPECT_EQ(sim.Host().openHandles, 0);

    // libusb answers NOT_FOUND when the device has to be enumerated anew after a reset; it is
    // reported as a missing device, while other errors keep their own code.
    sim.FailReset(LIBUSB_ERROR_NOT_FOUND);
    EXPECT_EQ(DllReplug(IdOf(spec).c_str()), UsbStatusToHresult(LIBUSB_ERROR_NO_DEVICE));
    sim.FailReset(LIBUSB_ERROR_IO);
    EXPECT_EQ(DllReplug(IdOf(spec).c_str()), UsbStatusToHresult(LIBUSB_ERROR_IO));

    test::LogCapture log;
    const HRESULT gone = Vandrelcam_Replug("zx-1-9-1351-4097");
    EXPECT_LT(gone, 0);
    EXPECT_TRUE(log.Has("replug: open failed, hr = ")) << log.Text();
}

// The library's own catalog is the model table.
TEST_F(CameraTest, TheLibraryCatalogIsTheModelTable) {
    // The model table is shared by the whole test process, so the rows are registered only if no
    // earlier test has done it.
    if (Models().Count() == 0) RegisterModelRows(Models());
    // Null puts the library's own catalog back in place of the fixture's.
    InstallModelCatalog(nullptr);
    const ModelEntry* entry = Models().Match(0x0547, 0x2011);
    ASSERT_NE(entry, nullptr);
    usbsim::Plug(Spec(1, 2, 0x2011));
    usbsim::Plug(Spec(1, 3, 0x7777));
    OrvixcamDeviceV2 records[VANDRELCAM_MAX];
    ASSERT_EQ(Vandrelcam_EnumV2(records), 1u);
    EXPECT_STREQ(records[0].displayname, entry->info.name);
    EXPECT_STREQ(records[0].id, "zx-1-2-1351-8209");
    EXPECT_EQ(records[0].model, &entry->info);
    OrvixcamDeviceLegacy legacy[VANDRELCAM_MAX];
    ASSERT_EQ(Vandrelcam_Enum(legacy), 1u);
    EXPECT_EQ(legacy[0].model, &entry->legacy);
    // Whether this row has a factory depends on what is linked into the test program, so the
    // refusal is checked only when it has none.
    if (!entry->factory) {
        test::LogCapture log;
        EXPECT_EQ(Vandrelcam_Open("zx-1-2-1351-8209"), nullptr);
        EXPECT_TRUE(log.Has("OpenInternal: h = nullptr\n")) << "a row without its factory";
    }
}

}  // namespace
}  // namespace vandrel

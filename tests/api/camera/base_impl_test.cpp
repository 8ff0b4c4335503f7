/*
 * Checks the behaviour that camera objects share through BaseImpl: the slot table, interface
 * lookup, the defaults of a new object, option setters, and access to the camera's memory.
 * MakeCamera builds a TestCamera from a model entry, and most tests need nothing more. Those on
 * the CameraTest fixture also use its model catalog or the simulated USB bus, where the camera is
 * either plugged first or left out to make the open fail.
 */
#include "api/camera/base_impl.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "api/camera/icam_slots.h"
#include "api/camera/interface_ids.h"
#include "api/camera_fixture.h"
#include "support/load_settings_scope.h"

namespace vandrel {
namespace {

using test::CameraTest;
using test::TestCamera;

// Has two resolutions, so index 1 is the last valid one; the default resolution test relies on
// that.
const OrvixcamModelInfo kModel =
    test::MakeModel("Test A", test::kCameraFlags, 2, 2, {{640, 480}, {320, 240}});

std::unique_ptr<TestCamera> MakeCamera(const OrvixcamModelInfo& model = kModel,
                                       const char* params = "") {
    return std::make_unique<TestCamera>("zx-1-1-1351-4097",
                                        std::make_unique<Implcfg>(model.name, params), &model,
                                        test::RawSizeOf(model));
}

TEST(IcamSlots, TableHoldsEveryOperationOnceInSlotOrder) {
    // The set drops repeats, so it reaches 219 only if that many slots have names of their own.
    // The fixed numbers below pin positions: a slot inserted early would shift those after it.
    std::set<std::string> names;
    for (uint16_t i = 0; i < kIcamSlotCount; ++i)
        names.insert(IcamSlotName(static_cast<IcamSlot>(i)));
    EXPECT_EQ(names.size(), 219u);
    EXPECT_STREQ(IcamSlotName(IcamSlot::k_QueryInterface), "QueryInterface");
    EXPECT_EQ(static_cast<int>(IcamSlot::k_get_FrameRate), 92);
    EXPECT_EQ(static_cast<int>(IcamSlot::k_Close), 155);
    EXPECT_STREQ(IcamSlotName(static_cast<IcamSlot>(218)), "query_DeviceA");
    EXPECT_EQ(static_cast<int>(IcamSlot::k_pullax), 160);
    EXPECT_EQ(static_cast<int>(IcamSlot::k_FreeStillBuffer), 165);
    EXPECT_EQ(IcamSlotName(IcamSlot::kCount), nullptr);
}

TEST(QueryInterface, AnswersTheNineIdentifiersAndRefusesTheRest) {
    auto camera = MakeCamera();
    BaseImpl& object = *camera;
    struct Case {
        const Iid* iid;
        // The address of that interface's own part of the object, so the comparison proves the
        // right part came back. IUnknown is answered with the ICam part.
        void* expected;
    } answered[] = {
        {&kIidICam, static_cast<ICam*>(&object)},
        {&kIidIUnknown, static_cast<ICam*>(&object)},
        {&kIidIStillImage, static_cast<IStillImage*>(&object)},
        {&kIidISerialNumber, static_cast<ISerialNumber*>(&object)},
        {&kIidIInternal, static_cast<IInternal*>(&object)},
        {&kIidIPreset, static_cast<IPreset*>(&object)},
        {&kIidIVersion, static_cast<IVersion*>(&object)},
        {&kIidIST4, static_cast<IST4*>(&object)},
        {&kIidIUpdate, static_cast<IUpdate*>(&object)},
    };
    for (const Case& c : answered) {
        void* out = nullptr;
        EXPECT_EQ(object.QueryInterface(*c.iid, &out), S_OK);
        EXPECT_EQ(out, c.expected);
        EXPECT_NE(out, nullptr);
    }
    // Other identifiers, among them those of the two root interfaces.
    const Iid implCallback{0xBC5B1A9E, 0x2F1B, 0x4C8D, {0x8A, 1, 2, 3, 4, 5, 6, 7}};
    // One bit away from ICam's identifier, in the last byte, so a comparison that stops short of
    // all 16 bytes would accept it.
    Iid nearICam = kIidICam;
    nearICam.data4[7] ^= 1;
    for (const Iid& other : {implCallback, nearICam}) {
        // Starts non-null to show that a refusal clears the output.
        void* out = &object;
        EXPECT_EQ(object.QueryInterface(other, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(object.QueryInterface(kIidICam, nullptr), E_POINTER);
}

TEST(QueryInterface, ASecondaryInterfaceAnswersForTheSameObject) {
    auto camera = MakeCamera();
    IVersion* version = camera.get();
    void* out = nullptr;
    ASSERT_EQ(version->QueryInterface(kIidICam, &out), S_OK);
    EXPECT_EQ(HandleOf(static_cast<ICam*>(out)), HandleOf(static_cast<ICam*>(camera.get())));
    void* update = nullptr;
    ASSERT_EQ(static_cast<IST4*>(camera.get())->QueryInterface(kIidIUpdate, &update), S_OK);
    EXPECT_EQ(update, static_cast<IUpdate*>(camera.get()));
    // A counting pair would answer 2 and then 1. Here both calls must answer 2 in all five rounds,
    // so neither moves the reported count.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(camera->AddRef(), 2u);
        EXPECT_EQ(version->Release(), 2u);
    }
}

TEST(BaseImplConstruction, DefaultsOfAFreshObject) {
    auto camera = MakeCamera();
    EXPECT_EQ(camera->FrontendDequeLength(), 4);
    EXPECT_EQ(camera->BackendDequeLength(), 3);
    EXPECT_EQ(camera->ThreadPriority(), -1);
    EXPECT_EQ(camera->NoFrameTimeout(), 0u);
    EXPECT_FALSE(camera->CallbackThreadOption());
    EXPECT_FALSE(camera->EventHardwareOption());
    EXPECT_TRUE(camera->DumpCfgOption());
    EXPECT_EQ(camera->RealTimeMode(), 0);
    EXPECT_EQ(camera->GrabStatus(), 1);
    EXPECT_EQ(camera->CachedTemperature(), 1001);
    EXPECT_EQ(camera->Counters().lastSequence.load(), 0xFFFFFFFFu);
    EXPECT_EQ(camera->Counters().grabOk.load(), 0u);
    EXPECT_FALSE(camera->Started());
    EXPECT_EQ(camera->RingSize(), 0u) << "the ring is built at start";
    EXPECT_EQ(camera->BufferFreed().Value(), 1);
    EXPECT_EQ(camera->FrameReady().Value(), 0);
    EXPECT_TRUE(camera->HasTriggerFlag()) << "the library emulates this model's trigger";

    const OrvixcamModelInfo triggered =
        test::MakeModel("Trig", test::kCameraFlags | MF_TRIGGER_SOFT, 1, 0, {{64, 48}});
    EXPECT_FALSE(MakeCamera(triggered)->HasTriggerFlag());
    const OrvixcamModelInfo network =
        test::MakeModel("Net", MF_SENSOR0 | (uint64_t{1} << 45), 1, 0, {{64, 48}});
    EXPECT_TRUE(MakeCamera(network)->CallbackThreadOption());
}

TEST(BaseImplConstruction, LoadTimeSettingsGiveTheDefaults) {
    test::LoadSettingsScope scope;
    g_loadSettings.frontendDequeLength = 16;
    g_loadSettings.backendDequeLength = 2;
    g_loadSettings.realTimeMode = 2;
    auto camera = MakeCamera();
    EXPECT_EQ(camera->FrontendDequeLength(), 16);
    EXPECT_EQ(camera->BackendDequeLength(), 2);
    EXPECT_EQ(camera->RealTimeMode(), 2);
    EXPECT_EQ(camera->PutFrontendDequeLength(16), S_FALSE) << "the default is the value in force";
}

TEST_F(CameraTest, StartsAtTheModelsDefaultResolution) {
    // The last argument is the default resolution index: 1 fits the two-entry table, while 7 below
    // does not and falls back to 0.
    test::TestModel& row = catalog.Add(kModel, {0x1001}, "ModelT", 1);
    auto camera = MakeCamera(row.info);
    EXPECT_EQ(camera->ResolutionIndex(), 1u);
    test::TestModel& bad = catalog.Add(kModel, {0x1002}, "ModelT", 7);
    EXPECT_EQ(MakeCamera(bad.info)->ResolutionIndex(), 0u) << "an index beyond the table";
}

// Each step starts from the value the one before left. Lengths from 2 to 1024 are accepted, and
// the range is tested first: while started, 0 gives E_INVALIDARG but 8 gives E_UNEXPECTED. Storing
// the value already in force gives S_FALSE, even while started, as 1024 does.
TEST(BaseImplOptions, DequeLengthsTable) {
    auto camera = MakeCamera();
    struct Step {
        bool started;
        int32_t value;
        HRESULT result;
    } steps[] = {
        {false, 1, E_INVALIDARG}, {false, 1025, E_INVALIDARG}, {false, -4, E_INVALIDARG},
        {false, 2, S_OK},         {false, 2, S_FALSE},         {false, 1024, S_OK},
        {true, 1024, S_FALSE},    {true, 8, E_UNEXPECTED},     {true, 0, E_INVALIDARG},
        {false, 8, S_OK},
    };
    for (bool frontend : {true, false}) {
        camera->SetStarted(false);
        // 5 differs from the built-in lengths 4 and 3, so this store is a real change and gives
        // S_OK.
        ASSERT_EQ(frontend ? camera->PutFrontendDequeLength(5) : camera->PutBackendDequeLength(5),
                  S_OK);
        for (const Step& s : steps) {
            camera->SetStarted(s.started);
            const HRESULT hr = frontend ? camera->PutFrontendDequeLength(s.value)
                                        : camera->PutBackendDequeLength(s.value);
            EXPECT_EQ(hr, s.result) << (frontend ? "front " : "back ") << s.value;
        }
        EXPECT_EQ(frontend ? camera->FrontendDequeLength() : camera->BackendDequeLength(), 8);
    }
    camera->SetStarted(false);
    EXPECT_EQ(camera->PutFrameRateLimit(64), E_INVALIDARG);
    EXPECT_EQ(camera->PutFrameRateLimit(63), S_OK);
    EXPECT_EQ(camera->FrameRateLimit(), 63);
}

TEST(BaseImplStatistics, FrameRateNeedsAnOutput) {
    auto camera = MakeCamera();
    EXPECT_EQ(camera->get_FrameRate(nullptr, nullptr, nullptr), E_POINTER);
    // Preset to 5, so the 0 below must have been written by the call. One output of the three is
    // enough.
    uint32_t total = 5;
    EXPECT_EQ(camera->get_FrameRate(nullptr, nullptr, &total), S_OK);
    EXPECT_EQ(total, 0u);
}

TEST_F(CameraTest, CameraMemoryWindowOfAUsbCamera) {
    // Matches the id in MakeCamera, whose last number, 4097, is 0x1001.
    usbsim::Device sim = usbsim::Plug(Spec(1, 1, 0x1001));
    auto camera = MakeCamera();
    uint8_t buffer[16] = {};
    EXPECT_EQ(camera->read_EEPROM(0, nullptr, 4), E_POINTER);
    EXPECT_EQ(camera->read_EEPROM(0, buffer, 0), E_INVALIDARG);
    EXPECT_EQ(camera->pipeline.openCalls, 0) << "arguments are checked before the open";

    // The window starts at device address 192, so offset 0 reads address 192 and the write at
    // offset 10 lands at 202. A successful access returns its byte count.
    sim.WriteEeprom(192, {1, 2, 3, 4});
    EXPECT_EQ(camera->read_EEPROM(0, buffer, 4), 4);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[3], 4);
    const uint8_t data[2] = {0xAB, 0xCD};
    EXPECT_EQ(camera->write_EEPROM(10, data, 2), 2);
    EXPECT_EQ(sim.ReadEeprom(202, 2), (std::vector<uint8_t>{0xAB, 0xCD}));
    // The window ends where the device's 16-bit addresses end.
    EXPECT_EQ(camera->read_EEPROM(0x10000 - 192 - 4, buffer, 4), 4);
    EXPECT_EQ(camera->read_EEPROM(0x10000 - 192 - 3, buffer, 4), E_INVALIDARG);
    // In 32 bits 0xFFFFFFF0 + 192 wraps round to 176, which would pass for a valid address, so the
    // range check must not rely on that sum.
    EXPECT_EQ(camera->write_EEPROM(0xFFFFFFF0u, data, 2), E_INVALIDARG);
    EXPECT_EQ(camera->pipeline.openCalls, 3) << "each accepted access completes the open first";
    // release() comes first so that the unique_ptr does not delete the camera after Close.
    camera.release()->Close();
}

TEST_F(CameraTest, CameraMemoryReportsAFailedOpen) {
    auto camera = MakeCamera();  // no camera on the bus
    uint8_t buffer[4];
    const HRESULT hr = camera->read_EEPROM(0, buffer, 4);
    // Success would be a positive byte count, so a negative value marks failure, and it has to be
    // the open's own result.
    EXPECT_LT(hr, 0);
    EXPECT_EQ(hr, camera->usb.OpenResult());
    camera.release()->Close();
}

}  // namespace
}  // namespace vandrel

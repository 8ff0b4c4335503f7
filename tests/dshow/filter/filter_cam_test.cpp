// The filter's camera interface: its slots in the library's order, the
// null-pointer tests, the answers without a camera and the own bodies.
#include "dshow/filter/filter_cam.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "fakes/fake_camera.h"

namespace vandrel::dshow {
namespace {

using test::FakeCamera;

// IUnknown's three slots, as the platform's root has them.
class TestRoot {
  public:
    // Declaring these three first gives them slots 0 to 2 of the table, so the filter's own
    // operations start at slot 3. SlotOf depends on that offset.
    virtual HRESULT QueryInterface(const Iid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

  protected:
    // Protected and not virtual on purpose: a virtual destructor would take table slots of its own
    // and push every camera operation down, and protected access keeps anyone from deleting
    // through this type.
    ~TestRoot() = default;
};

// Grants every pause at once and counts it, so a test can tell that an operation went through the
// pauser.
class NoPauses : public StreamPauser {
  public:
    bool PauseStreams() override {
        ++pauses;
        return true;
    }
    void ResumeStreams() override {}
    int pauses = 0;
};

// Hands FilterCam its own type and the root to derive from, and supplies the hooks the base asks
// for: the camera, the pauser and whether the preview pin is connected. The tests change the
// fields behind the hooks and watch the answers change.
class TestFilter final : public FilterCam<TestFilter, TestRoot> {
  public:
    HRESULT QueryInterface(const Iid&, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // A constant count is enough because the tests keep the filter on the stack, where no Release
    // may delete it.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }

    ICam* FilterCamera() { return camera; }
    StreamPauser& FilterPauser() { return pauser; }
    bool PreviewConnected() { return connected; }

    // Borrowed, not owned; null is the state of the tests without a camera.
    ICam* camera = nullptr;
    NoPauses pauser;
    bool connected = false;
};

using Cam = FilterCam<TestFilter, TestRoot>;

// The primary template answers false. The specialization below it is chosen only when taking the
// address of T::start compiles, since a failed substitution drops it without an error.
template <typename T, typename = void>
struct HasStart : std::false_type {};
template <typename T>
struct HasStart<T, std::void_t<decltype(&T::start)>> : std::true_type {};
template <typename T, typename = void>
struct HasClose : std::false_type {};
template <typename T>
struct HasClose<T, std::void_t<decltype(&T::Close)>> : std::true_type {};

// The virtual slot a member stands for (the Itanium ABI's member pointer:
// one more than the slot's byte offset in the table).
template <typename Member>
ptrdiff_t SlotOf(Member member) {
    // A member function pointer is a pair of words here, the function part and the this
    // adjustment. An ABI with another layout stops at compile time instead of giving wrong slots.
    static_assert(sizeof member == 2 * sizeof(ptrdiff_t), "a member pointer");
    ptrdiff_t value;
    // Copies only the first word of the pair. With 8-byte pointers slot 3 is stored as 25, and (25
    // - 1) / 8 gives 3 again.
    std::memcpy(&value, &member, sizeof value);
    return (value - 1) / static_cast<ptrdiff_t>(sizeof(void*));
}

// The checked slots are spread over the table: an operation added, dropped or moved ahead of one
// of them shifts its number, so the test fails at the first check after the change.
TEST(FilterCam, OperationsSitInTheLibrarysSlots) {
    EXPECT_EQ(SlotOf(&Cam::put_Size), 3);
    EXPECT_EQ(SlotOf(&Cam::get_AEAuxRectBlink), 18);
    EXPECT_EQ(SlotOf(&Cam::get_VignetAmountInt), 64);
    EXPECT_EQ(SlotOf(&Cam::get_Option), 94);
    EXPECT_EQ(SlotOf(&Cam::FfcOnce), 106);
    EXPECT_EQ(SlotOf(&Cam::Flush), 115);
    EXPECT_EQ(SlotOf(&Cam::put_XY), 147);
    EXPECT_EQ(SlotOf(&Cam::FpncImport), 152);
    // Nothing beyond: the stream operations from slot 153 on are not the
    // filter's.
    static_assert(!HasStart<Cam>::value && !HasClose<Cam>::value, "153 operations");
    // Guards the assertion above, which a detector that answers false for every type would also
    // pass.
    static_assert(HasStart<ICam>::value, "the detector sees the library's");
}

TEST(FilterCam, NullPointersAreRefusedBeforeAnything) {
    TestFilter filter;
    // No camera is set, so E_POINTER rather than E_UNEXPECTED shows that the null test comes
    // before the look at the camera.
    EXPECT_EQ(filter.get_Hue(nullptr), E_POINTER);
    EXPECT_EQ(filter.get_TempTint(nullptr, nullptr), E_POINTER);
    int32_t t = 0;
    // One good pointer does not help: the second is tested as well.
    EXPECT_EQ(filter.get_TempTint(&t, nullptr), E_POINTER);
    EXPECT_EQ(filter.get_LevelRange(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(filter.get_AEAuxRect(nullptr), E_POINTER);
    // Pointers outside the table pass to the camera's own checks.
    EXPECT_EQ(filter.get_Size(nullptr, nullptr), E_UNEXPECTED);
}

TEST(FilterCam, WithoutACameraStatusesAreUnexpectedAndValuesZero) {
    TestFilter filter;
    // These three return a plain number instead of a status, so zero is their answer when there is
    // nothing to ask.
    EXPECT_EQ(filter.get_MaxSpeed(), 0);
    EXPECT_EQ(filter.get_ResolutionNumber(), 0);
    EXPECT_EQ(filter.get_MaxBitDepth(), 0);
    uint32_t field = 0;
    // Takes an out pointer like get_Hue, yet answers 0 here and not E_UNEXPECTED.
    EXPECT_EQ(filter.get_Field(&field), 0);
    int32_t hue = 0;
    EXPECT_EQ(filter.get_Hue(&hue), E_UNEXPECTED);
    EXPECT_EQ(filter.put_Option(1, 2), E_UNEXPECTED);
    EXPECT_EQ(filter.put_VignetAmountInt(5), E_UNEXPECTED);
    EXPECT_EQ(filter.put_BitDepth(1), E_UNEXPECTED);
    EXPECT_EQ(filter.FfcOnce(), E_UNEXPECTED);
}

TEST(FilterCam, WithACameraCallsPassAndOwnBodiesApply) {
    FakeCamera camera;
    TestFilter filter;
    // The camera is declared before the filter, so it outlives the pointer stored here.
    filter.camera = &camera;
    EXPECT_EQ(filter.get_ResolutionNumber(), 3);
    uint32_t w = 0, h = 0;
    EXPECT_EQ(filter.get_Resolution(1, &w, &h), S_OK);
    EXPECT_EQ(w, 640u);
    // The fake lists three resolutions, so index 9 is out of range while index 1 above gives the
    // 640-wide entry.
    EXPECT_EQ(filter.get_Resolution(9, &w, &h), E_INVALIDARG);
    EXPECT_EQ(filter.put_VignetAmountInt(100), S_OK);
    // The integer 100 arrives as about pi / 3 (3.14159 / 3 = 1.0472), so the filter converts the
    // value before it passes it on.
    EXPECT_NEAR(camera.vignetAmount, 1.0472, 1e-4);
    EXPECT_EQ(filter.put_BitDepth(1), S_OK);
    EXPECT_EQ(filter.pauser.pauses, 1);
    // With the preview pin connected, the filter itself refuses to change the region or the size,
    // although a camera is there.
    filter.connected = true;
    EXPECT_EQ(filter.put_Roi(0, 0, 10, 10), E_UNEXPECTED);
    EXPECT_EQ(filter.put_eSize(1), E_UNEXPECTED);
    EXPECT_EQ(filter.FfcOnce(), E_NOTIMPL) << "the camera's own answer";
    // The fake records put_eSize when it gets one, so its absence shows the refusal came before
    // the camera.
    EXPECT_EQ(camera.calls, std::vector<std::string>{"put_BitDepth 1"});
}

// A camera whose field-correction operations record their calls.
class CorrectionCamera : public FakeCamera {
  public:
    HRESULT FfcOnce() override { return Note("FfcOnce"); }
    HRESULT get_Ffc(int32_t*) override { return Note("get_Ffc"); }
    HRESULT put_Ffc(int32_t) override { return Note("put_Ffc"); }
    HRESULT DfcOnce() override { return Note("DfcOnce"); }
    HRESULT get_Dfc(int32_t*) override { return Note("get_Dfc"); }
    HRESULT put_Dfc(int32_t) override { return Note("put_Dfc"); }
    HRESULT get_RealTime(int32_t*) override { return Note("get_RealTime"); }
    HRESULT Flush() override { return Note("Flush"); }
    HRESULT DfcExport(const VandrelcamPathChar*) override { return Note("DfcExport"); }
    HRESULT DfcImport(const VandrelcamPathChar*) override { return Note("DfcImport"); }
    HRESULT FfcExport(const VandrelcamPathChar*) override { return Note("FfcExport"); }
    HRESULT FfcImport(const VandrelcamPathChar*) override { return Note("FfcImport"); }
    HRESULT FpncOnce() override { return Note("FpncOnce"); }
    HRESULT get_Fpnc(int32_t*) override { return Note("get_Fpnc"); }
    HRESULT put_Fpnc(int32_t) override { return Note("put_Fpnc"); }
    HRESULT FpncExport(const VandrelcamPathChar*) override { return Note("FpncExport"); }
    HRESULT FpncImport(const VandrelcamPathChar*) override { return Note("FpncImport"); }

    // Common body of the overrides: the name goes into the call list, and the fixed result lets
    // the caller tell a forwarded answer from one made in the filter.
    HRESULT Note(const char* name) {
        calls.push_back(name);
        return 7;  // a result no rule of the filter makes up
    }
};

// Each row ties a slot number to a name and a call, and the loop checks that the call reaches the
// camera operation of that name and that the slot table gives the number the same name.
TEST(FilterCam, FieldCorrectionSlotsReachTheCamera) {
    CorrectionCamera camera;
    TestFilter filter;
    filter.camera = &camera;
    int32_t status = 0;
    // Only a non-null path is needed, as the overrides ignore their arguments.
    const VandrelcamPathChar path[] = {'f', 0};
    struct Slot {
        int slot;
        const char* name;
        std::function<HRESULT()> call;
    } slots[] = {
        {106, "FfcOnce", [&] { return filter.FfcOnce(); }},
        {107, "get_Ffc", [&] { return filter.get_Ffc(&status); }},
        {108, "put_Ffc", [&] { return filter.put_Ffc(1); }},
        {110, "DfcOnce", [&] { return filter.DfcOnce(); }},
        {111, "get_Dfc", [&] { return filter.get_Dfc(&status); }},
        {112, "put_Dfc", [&] { return filter.put_Dfc(1); }},
        {114, "get_RealTime", [&] { return filter.get_RealTime(&status); }},
        {115, "Flush", [&] { return filter.Flush(); }},
        {123, "DfcExport", [&] { return filter.DfcExport(path); }},
        {124, "DfcImport", [&] { return filter.DfcImport(path); }},
        {125, "FfcExport", [&] { return filter.FfcExport(path); }},
        {126, "FfcImport", [&] { return filter.FfcImport(path); }},
        {148, "FpncOnce", [&] { return filter.FpncOnce(); }},
        {149, "get_Fpnc", [&] { return filter.get_Fpnc(&status); }},
        {150, "put_Fpnc", [&] { return filter.put_Fpnc(1); }},
        {151, "FpncExport", [&] { return filter.FpncExport(path); }},
        {152, "FpncImport", [&] { return filter.FpncImport(path); }},
    };
    for (const Slot& slot : slots) {
        // The camera is shared by all rows; without the clear, a row would also see the names
        // recorded before it.
        camera.calls.clear();
        EXPECT_EQ(slot.call(), 7) << slot.name;
        EXPECT_EQ(camera.calls, std::vector<std::string>{slot.name}) << slot.name;
        EXPECT_STREQ(IcamSlotName(static_cast<IcamSlot>(slot.slot)), slot.name);
    }
    // The loop compares numbers only with the name table, so these three tie it to the real
    // virtual table.
    EXPECT_EQ(SlotOf(&Cam::get_Ffc), 107);
    EXPECT_EQ(SlotOf(&Cam::FfcImport), 126);
    EXPECT_EQ(SlotOf(&Cam::get_Fpnc), 149);
}

}  // namespace
}  // namespace vandrel::dshow

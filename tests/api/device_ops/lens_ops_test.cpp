// The lens and autofocus commands over a lens controller that records them:
// the controller made at the device open of an autofocus camera (not with
// "disableaf"), the focus window written to the camera's lens registers, and
// the controller gone with Close.
#include "tests/api/device_ops/device_ops_fixture.h"

namespace vandrel {
namespace {

using test::RecordingLens;

constexpr uint64_t kAutofocus = test::kCameraFlags | MF_AUTOFOCUS;

class LensOps : public test::DeviceOpsTest {
  protected:
    // The base SetUp comes first. The count and the last pointer outlive each test and are cleared
    // here, and the maker must be in place before a camera is opened, as the open is what builds
    // the controller.
    void SetUp() override {
        DeviceOpsTest::SetUp();
        RecordingLens::Live() = 0;
        RecordingLens::Last() = nullptr;
        SetLensMaker(&RecordingLens::Make);
    }
    void TearDown() override {
        // The base TearDown closes the cameras, so it must run before the count is checked; the
        // other way round, a camera still open would be counted.
        DeviceOpsTest::TearDown();
        EXPECT_EQ(RecordingLens::Live(), 0) << "Close deletes the controller";
    }
    test::UsbOpsCamera& Open(uint64_t flags = kAutofocus, const char* params = "") {
        Model(flags);
        test::UsbOpsCamera& camera = BuildUsb(params);
        // A non-fatal check, since gtest's ASSERT macros return without a value and cannot be used
        // in a function that returns a reference.
        EXPECT_EQ(camera.EnsureOpen(), S_OK);
        return camera;
    }
};

// Opens three cameras in turn. Without a controller, whether the model lacks autofocus or the
// parameter turns it off, the lens commands answer E_NOTIMPL.
TEST_F(LensOps, OnlyAnAutofocusCameraGetsAController) {
    struct Case {
        uint64_t flags;
        const char* params;
        bool lens;
    } cases[] = {{kAutofocus, "", true},
                 {kAutofocus, "disableaf=1", false},
                 {test::kCameraFlags, "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        test::UsbOpsCamera& camera = Open(c.flags, c.params);
        EXPECT_EQ(camera.Lens() != nullptr, c.lens);
        EXPECT_EQ(camera.put_AFMode(1), c.lens ? S_OK : E_NOTIMPL);
        OrvixcamLensInfo info{};
        EXPECT_EQ(camera.get_LensInfo(&info), c.lens ? S_OK : E_NOTIMPL);
        // A second open must not build another controller, so the count stays at 1 for an
        // autofocus camera.
        camera.EnsureOpen();
        EXPECT_EQ(RecordingLens::Live(), c.lens ? 1 : 0) << "made once";
        usbCamera.release()->Close();
        EXPECT_EQ(RecordingLens::Live(), 0);
    }
}

// Sends each setting through the camera and reads it back from the controller double, which stores
// it and moves nothing.
TEST_F(LensOps, ModeApertureAndFocusPositionAreStoredForTheControllersThread) {
    test::UsbOpsCamera& camera = Open();
    RecordingLens& lens = *RecordingLens::Last();
    // The double also starts in mode 5, so the check below shows that the refused value did not
    // disturb the state, not that 5 was stored.
    EXPECT_EQ(camera.put_AFMode(5), E_INVALIDARG);
    EXPECT_EQ(lens.state.mode, 5u) << "the controller's idle mode stays";
    EXPECT_EQ(camera.put_AFMode(3), S_OK);
    EXPECT_EQ(camera.put_AFAperture(12), S_OK);
    EXPECT_EQ(camera.put_AFFMPos(-40), S_OK);
    // Set in the double directly, as a status that the controller itself would report. It must
    // come back both through get_AFState and through the option further down.
    lens.state.status = 2;
    OrvixcamAFState state{};
    ASSERT_EQ(camera.get_AFState(&state), S_OK);
    EXPECT_EQ(state.mode, 3u);
    EXPECT_EQ(state.status, 2u);
    OrvixcamLensInfo info{};
    ASSERT_EQ(camera.get_LensInfo(&info), S_OK);
    EXPECT_EQ(info.reqaperture, 12);
    EXPECT_EQ(info.reqfocuspos, -40);
    EXPECT_EQ(camera.get_AFState(nullptr), E_POINTER);
    EXPECT_EQ(camera.get_LensInfo(nullptr), E_POINTER);
    // The options reach the same controller.
    int32_t value = 0;
    EXPECT_EQ(camera.put_Option(VANDRELCAM_OPTION_AFMODE, 7), E_INVALIDARG);
    EXPECT_EQ(camera.put_Option(VANDRELCAM_OPTION_AFMODE, 1), S_OK);
    EXPECT_EQ(camera.get_Option(VANDRELCAM_OPTION_AFMODE, &value), S_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(camera.get_Option(VANDRELCAM_OPTION_AFSTATUS, &value), S_OK);
    EXPECT_EQ(value, 2);
}

// The cases lie on both sides of each limit: at least 8 by 8, and inside 640 by 480. For example
// 600 + 41 = 641 is refused, while 632 + 8 = 640 and 472 + 8 = 480 just fit. A width of 0 asks for
// the automatic window.
TEST_F(LensOps, TheFocusWindowIsCheckedAgainstTheCurrentResolution) {
    test::UsbOpsCamera& camera = Open();  // 640 x 480
    RecordingLens& lens = *RecordingLens::Last();
    struct Case {
        uint32_t x, y, width, height;
        HRESULT result;
        bool automatic;
    } cases[] = {
        {0, 0, 0, 5, S_OK, true},  // the height is not looked at
        {0, 0, 0, 0, S_OK, true},
        {0, 0, 7, 8, E_INVALIDARG, false},
        {0, 0, 8, 7, E_INVALIDARG, false},
        {640, 0, 8, 8, E_INVALIDARG, false},
        {0, 480, 8, 8, E_INVALIDARG, false},
        {600, 0, 41, 8, E_INVALIDARG, false},
        {0, 470, 8, 11, E_INVALIDARG, false},
        {0, 0, 641, 8, E_INVALIDARG, false},
        {632, 472, 8, 8, S_OK, false},
        {100, 50, 200, 120, S_OK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.x << " " << c.y << " " << c.width << " " << c.height);
        // Starts from the opposite of the expected flag, so an accepted call that never reaches
        // the controller fails the check.
        lens.automatic = !c.automatic;
        lens.window = {};
        cam.ClearJournal();
        EXPECT_EQ(camera.put_AFRoi(c.x, c.y, c.width, c.height), c.result);
        // A refused window must leave no trace, neither in the controller nor in the camera's
        // registers.
        if (c.result < 0) {
            EXPECT_EQ(lens.window, (std::array<uint32_t, 4>{}));
            EXPECT_TRUE(cam.RegisterWrites().empty());
            continue;
        }
        EXPECT_EQ(lens.automatic, c.automatic);
        if (c.automatic) continue;
        EXPECT_EQ(lens.window, (std::array<uint32_t, 4>{c.x, c.y, c.width, c.height}));
        EXPECT_EQ(cam.ControlRegister(0x3030), 1);
        // The horizontal values are written in units of 4 and the vertical ones as they are: the
        // window 100, 50, 200, 120 gives 25, 50, 50, 120.
        EXPECT_EQ(cam.ControlRegister(0x3031), c.x / 4);
        EXPECT_EQ(cam.ControlRegister(0x3032), c.y);
        EXPECT_EQ(cam.ControlRegister(0x3033), c.width / 4);
        EXPECT_EQ(cam.ControlRegister(0x3034), c.height);
    }
}

TEST_F(LensOps, AnAdapterCommandNeedsAnAdapterModel) {
    test::UsbOpsCamera& camera = Open();
    EXPECT_EQ(camera.AAF(1, 0, nullptr), E_NOTIMPL);
    // Closed first, because Open calls Model again and rewrites the model object that this camera
    // uses.
    usbCamera.release()->Close();
    test::UsbOpsCamera& adapter = Open(MF_AAF);
    EXPECT_EQ(adapter.AAF(1, 0, nullptr), E_NOTIMPL) << "its class has no adapter commands";
}

}  // namespace
}  // namespace vandrel

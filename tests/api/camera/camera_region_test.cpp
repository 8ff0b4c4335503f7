// The region of interest and the preview resolution of a camera that does not
// stream: the region stored per resolution and restored at open and on a
// change of resolution, the region checks, and the factory reset of the
// camera-level state.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "api/camera_fixture.h"
#include "api/stored_settings_fixture.h"
#include "settings/implcfg.h"
#include "settings/settings_fixtures.h"

namespace vandrel {
namespace {

using test::kId;
using test::TestCamera;

// Fixture for a simulated camera whose settings image is put into its memory before the open. Each
// test reads the effect in two places: the rectangles held by the usb object and the keys of the
// settings tree.
class CameraRegionTest : public test::StoredSettingsTest {
  protected:
    void SetUp() override {
        StoredSettingsTest::SetUp();
        // Must follow the base set-up and come before the open, since the tests expect the opened
        // camera to behave according to this flag. One test clears it again to get the behaviour
        // without it.
        model_->info.flag |= MF_HW_ROI;
    }
    // The camera is closed before the base class tears down what it runs on. A test that closes
    // the handle itself sets it to null, so that it is not closed a second time here.
    void TearDown() override {
        if (handle) Vandrelcam_Close(handle);
        StoredSettingsTest::TearDown();
    }
    // The image has to be stored before the open, because the open is what reads it. The
    // parameters are appended to the camera id as they are, so they must begin with a semicolon.
    // The camera belongs to the handle and must not be used after the close.
    TestCamera* OpenWith(const std::string& ini, const std::string& params = ";eeprom") {
        StoreImage(ini);
        return OpenKept(std::string(kId) + params);
    }
    // An absent key gives an empty optional. The tests rely on this to tell "never written" from
    // the -1 that marks a cleared region.
    std::optional<int32_t> Key(TestCamera& camera, const char* name) {
        return camera.Settings()->findInt<int32_t>(name);
    }
};

// Takes edges, not sizes: a region at 16, 8 of 320 x 240 is Rect(16, 8, 336, 248).
DeviceRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    DeviceRect rect;
    rect.left = left, rect.top = top, rect.right = right, rect.bottom = bottom;
    return rect;
}

// The digit in each key name is the index of the resolution the region belongs to. A set region
// carries that same index as the value of its roi key, a cleared one carries -1.
const char kRegionOf1[] = "roi1=1\nxOffset1=16\nxWidth1=320\nyOffset1=8\nyHeight1=240\n";

TEST_F(CameraRegionTest, TheRegionStoredForTheOpeningResolutionIsRestored) {
    struct Case {
        std::string ini;
        std::string params;
        // Rows that expect false each change one thing against the first row: the opening
        // resolution, the god parameter, a roi key of -1, an odd offset, a width with 16 + 640 =
        // 656 past the 640 columns of resolution 1, and a negative offset.
        bool restored;
    } cases[] = {
        {std::string("PreviewSize=1\n") + kRegionOf1, ";eeprom", true},
        {std::string("PreviewSize=0\n") + kRegionOf1, ";eeprom", false},  // another resolution
        {std::string("PreviewSize=1\n") + kRegionOf1, ";eeprom;god=1", false},
        {"PreviewSize=1\nroi1=-1\nxOffset1=16\nxWidth1=320\nyOffset1=8\nyHeight1=240\n", ";eeprom",
         false},
        {"PreviewSize=1\nroi1=1\nxOffset1=15\nxWidth1=320\nyOffset1=8\nyHeight1=240\n", ";eeprom",
         false},  // odd: refused by the region checks
        {"PreviewSize=1\nroi1=1\nxOffset1=16\nxWidth1=640\nyOffset1=8\nyHeight1=240\n", ";eeprom",
         false},  // beyond the frame
        {"PreviewSize=1\nroi1=1\nxOffset1=16\nxWidth1=320\nyOffset1=-8\nyHeight1=240\n", ";eeprom",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini + c.params);
        TestCamera* camera = OpenWith(c.ini, c.params);
        ASSERT_NE(camera, nullptr);
        if (c.restored) {
            EXPECT_EQ(camera->usb.RegionRect(), Rect(16, 8, 336, 248));
            // With the hardware flag set the transfer rectangle follows the region. Without the
            // flag it stays zero, as a later test shows.
            EXPECT_EQ(camera->usb.TransferRect(), Rect(16, 8, 336, 248));
            EXPECT_TRUE(camera->usb.PendingRegion());
        } else {
            EXPECT_TRUE(camera->usb.RegionRect().IsZero());
            EXPECT_FALSE(camera->usb.PendingRegion());
        }
        // Every row needs an open of its own, because the stored region is applied there. The null
        // keeps TearDown from closing the handle again.
        Vandrelcam_Close(handle);
        handle = nullptr;
    }
}

TEST_F(CameraRegionTest, RegionChecksAndTheKeysOfTheResolution) {
    TestCamera* camera = OpenWith("FrameRate=1\n");  // resolution 0: 1280 x 960
    ASSERT_NE(camera, nullptr);
    // The rows cover an odd offset, a zero height beside a non-zero width, a size below 8 x 8,
    // offsets at the right and bottom edges, and sizes that reach past the frame: 1200 + 100 =
    // 1300 over 1280, 1282 over 1280, and 900 + 62 = 962 over 960.
    struct Refused {
        uint32_t x, y, width, height;
    } refused[] = {
        {1, 0, 320, 240}, {0, 0, 320, 0},    {0, 0, 6, 6},      {1280, 0, 8, 8},
        {0, 960, 8, 8},   {1200, 0, 100, 8}, {0, 0, 1282, 960}, {0, 900, 8, 62},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(testing::Message()
                     << r.x << ", " << r.y << ", " << r.width << ", " << r.height);
        EXPECT_EQ(camera->SetRegion(r.x, r.y, r.width, r.height), E_INVALIDARG);
    }
    EXPECT_FALSE(Key(*camera, "roi0")) << "a refused region writes nothing";

    // All zeros asks for no region. The result reports no change, yet the key goes from absent to
    // -1, so the cleared state is recorded all the same.
    EXPECT_EQ(camera->SetRegion(0, 0, 0, 0), S_FALSE) << "already no region";
    EXPECT_EQ(Key(*camera, "roi0"), -1);
    EXPECT_EQ(camera->SetRegion(16, 8, 320, 240), S_OK);
    EXPECT_EQ(camera->usb.RegionRect(), Rect(16, 8, 336, 248));
    EXPECT_EQ(Key(*camera, "roi0"), 0);
    EXPECT_EQ(Key(*camera, "xOffset0"), 16);
    EXPECT_EQ(Key(*camera, "xWidth0"), 320);
    EXPECT_EQ(Key(*camera, "yOffset0"), 8);
    EXPECT_EQ(Key(*camera, "yHeight0"), 240);
    // Repeating the rectangle in force is accepted but reported as no change.
    EXPECT_EQ(camera->SetRegion(16, 8, 320, 240), S_FALSE);

    // A region equal to the whole frame is held as the zero rectangle, so "no region" has a single
    // form and callers can test it with IsZero.
    EXPECT_EQ(camera->SetRegion(0, 0, 1280, 960), S_OK) << "the full frame clears";
    EXPECT_TRUE(camera->usb.RegionRect().IsZero());
    // Clearing changes only the roi key. The offsets and sizes keep their last values, so they
    // mean nothing unless the roi key is checked first.
    EXPECT_EQ(Key(*camera, "roi0"), -1);
    EXPECT_EQ(Key(*camera, "xOffset0"), 16) << "the size keys stay";

    camera->pipeline.upsideDown = true;
    EXPECT_EQ(camera->SetRegion(16, 8, 320, 240), S_OK);
    // The top edge is counted from the other end of the frame: 960 - 8 - 240 = 712, and the bottom
    // is 712 + 240 = 952. The horizontal edges stay as given.
    EXPECT_EQ(camera->usb.RegionRect(), Rect(16, 712, 336, 952)) << "mirrored vertically";
    EXPECT_EQ(Key(*camera, "yOffset0"), 8) << "stored as the caller gave it";
}

TEST_F(CameraRegionTest, SelectingAResolutionLoadsItsStoredRegion) {
    TestCamera* camera = OpenWith(std::string("FrameRate=1\n") + kRegionOf1);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->SetRegion(16, 8, 320, 240), S_OK);
    // The simulated model has resolutions 0 to 2, so 3 is the first index out of range.
    EXPECT_EQ(camera->SelectResolution(3), E_INVALIDARG);
    camera->SetStarted(true);
    // A resolution change is refused while the camera is marked as started, even though index 1 is
    // valid.
    EXPECT_EQ(camera->SelectResolution(1), E_UNEXPECTED);
    camera->SetStarted(false);
    // Selecting the current index succeeds without a pipeline reinitialisation and leaves the
    // region alone. Only a real change loads the stored region.
    EXPECT_EQ(camera->SelectResolution(0), S_OK);
    EXPECT_EQ(camera->pipeline.reinitCalls, 0) << "the same resolution changes nothing";
    EXPECT_FALSE(camera->usb.RegionRect().IsZero());

    EXPECT_EQ(camera->SelectResolution(1), S_OK);
    EXPECT_EQ(camera->ResolutionIndex(), 1u);
    EXPECT_EQ(camera->pipeline.resIndex, 1);
    EXPECT_EQ(camera->pipeline.reinitCalls, 1);
    EXPECT_EQ(camera->usb.RegionRect(), Rect(16, 8, 336, 248)) << "the region of resolution 1";

    EXPECT_EQ(camera->SelectResolution(2), S_OK);
    // The image has no keys for resolution 2, so the previous region must not survive the change:
    // the region, the transfer rectangle and the pending mark are cleared together.
    EXPECT_TRUE(camera->usb.RegionRect().IsZero());
    EXPECT_TRUE(camera->usb.TransferRect().IsZero());
    EXPECT_FALSE(camera->usb.PendingRegion());
}

// The region through the exports, resolution 0 (1280 x 960).
TEST_F(CameraRegionTest, RegionRequestsThroughTheExports) {
    TestCamera* camera = OpenWith("FrameRate=1\n");
    ASSERT_NE(camera, nullptr);
    struct Case {
        uint32_t x, y, width, height;
        HRESULT result;
        // The region expected after the call, not the one asked for. The rows run in order on one
        // camera, so a refused row repeats the rectangle left by the row before it.
        DeviceRect requested;
    } cases[] = {
        {16, 8, 320, 240, S_OK, Rect(16, 8, 336, 248)},
        {16, 8, 320, 240, S_FALSE, Rect(16, 8, 336, 248)},  // the same rectangle
        {2, 2, 0, 0, E_INVALIDARG, Rect(16, 8, 336, 248)},  // below 8 x 8
        {0, 0, 8, 6, E_INVALIDARG, Rect(16, 8, 336, 248)},
        {0, 0, 8, 8, S_OK, Rect(0, 0, 8, 8)},
        {0, 0, 1280, 960, S_OK, DeviceRect{}},  // the whole frame clears
        {16, 8, 320, 240, S_OK, Rect(16, 8, 336, 248)},
        {0, 0, 0, 0, S_OK, DeviceRect{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.x << ", " << c.y << ", " << c.width << ", " << c.height);
        EXPECT_EQ(Vandrelcam_put_Roi(handle, c.x, c.y, c.width, c.height), c.result);
        EXPECT_EQ(camera->usb.RegionRect(), c.requested);
        // Starting from 1 shows that the getter really writes the zeros expected for a cleared
        // region.
        uint32_t x = 1, y = 1, w = 1, h = 1;
        EXPECT_EQ(Vandrelcam_get_Roi(handle, &x, &y, &w, &h), S_OK);
        if (c.requested.IsZero()) {
            EXPECT_EQ(x, 0u);
            EXPECT_EQ(y, 0u);
            EXPECT_EQ(w, 1280u) << "no region: the whole frame";
            EXPECT_EQ(h, 960u);
            EXPECT_EQ(Key(*camera, "roi0"), -1);
        } else {
            // The getter returns an offset and a size while the camera holds edges, so the width
            // is right minus left and the height is bottom minus top.
            EXPECT_EQ(x, uint32_t(c.requested.left));
            EXPECT_EQ(y, uint32_t(c.requested.top));
            EXPECT_EQ(w, uint32_t(c.requested.Width()));
            EXPECT_EQ(h, uint32_t(c.requested.Height()));
            EXPECT_EQ(Key(*camera, "roi0"), 0);
        }
    }
    // Each output pointer is optional, so a caller may pass null for values it does not need.
    EXPECT_EQ(Vandrelcam_get_Roi(handle, nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(CameraRegionTest, WithoutSensorCroppingTheRegionIsNotAlignedAndOddStaysRefused) {
    model_->info.flag &= ~MF_HW_ROI;
    TestCamera* camera = OpenWith("FrameRate=1\n");
    ASSERT_NE(camera, nullptr);
    // One odd value per row: the x offset, the y offset and the width. The other values are valid,
    // so each refusal comes from the odd one.
    for (auto r : {std::array<uint32_t, 4>{1, 0, 8, 8}, {0, 3, 8, 8}, {0, 0, 9, 8}}) {
        EXPECT_EQ(Vandrelcam_put_Roi(handle, r[0], r[1], r[2], r[3]), E_INVALIDARG);
    }
    EXPECT_EQ(Vandrelcam_put_Roi(handle, 2, 4, 8, 8), S_OK);
    // Offsets of 2 and 4 are kept exactly, giving edges 2 + 8 = 10 and 4 + 8 = 12.
    EXPECT_EQ(camera->usb.RegionRect(), Rect(2, 4, 10, 12));
    EXPECT_TRUE(camera->usb.TransferRect().IsZero()) << "the whole frame is transferred";
    EXPECT_TRUE(camera->usb.PendingRegion());
}

TEST_F(CameraRegionTest, UpsideDownRegionsAreMirroredAndReportedAsGiven) {
    // Set before the open. A height of 1000 makes the mirrored top 1000 - 0 - 50 = 950 and the
    // bottom 1000.
    model_->info.res[0] = {1280, 1000};
    TestCamera* camera = OpenWith("FrameRate=1\n");
    ASSERT_NE(camera, nullptr);
    camera->pipeline.upsideDown = true;
    ASSERT_EQ(Vandrelcam_put_Roi(handle, 0, 0, 100, 50), S_OK);
    EXPECT_EQ(camera->usb.RegionRect(), Rect(0, 950, 100, 1000));
    EXPECT_EQ(Key(*camera, "yOffset0"), 0);
    uint32_t x = 1, y = 1, w = 0, h = 0;
    // The getter undoes the mirroring, so the caller reads back the y offset of 0 it passed in and
    // not the 950 held by the camera.
    EXPECT_EQ(Vandrelcam_get_Roi(handle, &x, &y, &w, &h), S_OK);
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 0u);
    EXPECT_EQ(w, 100u);
    EXPECT_EQ(h, 50u);
}

TEST_F(CameraRegionTest, TheResolutionByIndexOrSizeKeepsOrReplacesTheRegion) {
    TestCamera* camera = OpenWith(std::string("FrameRate=1\n") + kRegionOf1);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(Vandrelcam_put_Roi(handle, 16, 8, 320, 240), S_OK);
    const DeviceRect region = camera->usb.RegionRect();
    // The index form takes the same path rules as SelectResolution: the current index is a success
    // without effect, and 3 is out of range.
    EXPECT_EQ(Vandrelcam_put_eSize(handle, 0), S_OK);
    EXPECT_EQ(camera->usb.RegionRect(), region) << "the current index keeps the region";
    EXPECT_EQ(Vandrelcam_put_eSize(handle, 3), E_INVALIDARG);

    EXPECT_EQ(Vandrelcam_put_Size(handle, 640, 480), S_OK);
    unsigned index = 9;
    EXPECT_EQ(Vandrelcam_get_eSize(handle, &index), S_OK);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(camera->usb.RegionRect(), Rect(16, 8, 336, 248)) << "the one saved for 1";
    // A zero width matches any width, so the height of 240 alone picks resolution 2.
    EXPECT_EQ(Vandrelcam_put_Size(handle, 0, 240), S_OK);
    EXPECT_EQ(camera->ResolutionIndex(), 2u);
    EXPECT_TRUE(camera->usb.RegionRect().IsZero()) << "none saved for 2";
    // 640 and 240 both occur, but in different resolutions. Both dimensions must match the same
    // entry, and two zeros name no entry at all.
    EXPECT_EQ(Vandrelcam_put_Size(handle, 640, 240), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_put_Size(handle, 0, 0), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_get_eSize(handle, nullptr), E_POINTER);

    struct Find {
        uint32_t width, height;
        int32_t index;
    } finds[] = {{1280, 960, 0}, {640, 0, 1}, {0, 240, 2},
                 {320, 480, -1}, {0, 0, -1},  {100, 0, -1}};
    for (const Find& f : finds)
        EXPECT_EQ(camera->FindResolution(f.width, f.height), f.index) << f.width << "x" << f.height;
}

TEST_F(CameraRegionTest, SeveralRegionsAndTheRegionModeOfADeviceWithout) {
    TestCamera* camera = OpenWith("FrameRate=1\n");
    ASSERT_NE(camera, nullptr);
    // Two valid regions, 64 x 64 at 0, 0 and 128 x 96 at 64, 32. The calls below replace one array
    // at a time to isolate each check.
    const unsigned x[] = {0, 64}, y[] = {0, 32}, w[] = {64, 128}, h[] = {64, 96};
    const unsigned odd[] = {64, 127};
    const unsigned none[] = {64, 0};
    EXPECT_EQ(Vandrelcam_put_RoiN(handle, nullptr, y, w, h, 2), E_POINTER);
    EXPECT_EQ(Vandrelcam_put_RoiN(handle, x, y, odd, h, 2), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_put_RoiN(handle, x, y, w, none, 2), E_INVALIDARG);
    // The arguments are checked before the missing support is reported: null array, odd width and
    // zero height have their own results, and only a valid list gets E_NOTIMPL. A count of zero
    // needs no arrays.
    EXPECT_EQ(Vandrelcam_put_RoiN(handle, x, y, w, h, 2), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_put_RoiN(handle, nullptr, nullptr, nullptr, nullptr, 0), E_NOTIMPL);
    EXPECT_TRUE(camera->usb.RegionList().empty());
    EXPECT_TRUE(camera->usb.RegionRect().IsZero());

    int mode = 5;
    unsigned ox = 5, oy = 5;
    EXPECT_EQ(Vandrelcam_put_RoiMode(handle, 1, 0, 0), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_get_RoiMode(handle, &mode, &ox, &oy), E_NOTIMPL);
    // The getter fails without touching its output, so the caller's 5 is still there.
    EXPECT_EQ(mode, 5);
}

// Needs no fixture, because the null handle is refused before any camera is involved. The other
// arguments are valid pointers, so the result comes from the handle.
TEST(RegionExports, ANullHandleIsRefused) {
    unsigned v = 0;
    const unsigned a[] = {0};
    int mode = 0;
    EXPECT_EQ(Vandrelcam_put_Size(nullptr, 640, 480), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_put_eSize(nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_get_eSize(nullptr, &v), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_put_Roi(nullptr, 0, 0, 0, 0), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_get_Roi(nullptr, &v, &v, &v, &v), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_put_RoiN(nullptr, a, a, a, a, 1), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_put_RoiMode(nullptr, 0, 0, 0), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_get_RoiMode(nullptr, &mode, &v, &v), E_INVALIDARG);
}

TEST_F(CameraRegionTest, ResetCameraStateReturnsToTheFactoryState) {
    for (bool trigger : {true, false}) {
        SCOPED_TRACE(trigger);
        // The flags are assigned afresh in each pass instead of being added to, so the soft
        // trigger bit of the first pass does not carry over into the second.
        model_->info.flag = test::kCameraFlags | MF_HW_ROI | (trigger ? MF_TRIGGER_SOFT : 0);
        // The default differs from both the stored resolution 2 and index 0, so landing on 1
        // proves that the reset used the model's default.
        model_->row.defaultResolution = 1;
        TestCamera* camera = OpenWith("PreviewSize=2\nStillSize=2\nBinning=3\n");
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(camera->ResolutionIndex(), 2u);
        ASSERT_EQ(camera->SetRegion(16, 8, 160, 120), S_OK);
        camera->usb.SetTriggerMode(1);

        test::LogCapture log;
        camera->ResetCameraState();
        EXPECT_TRUE(log.Has("EvtCallback: 0x8001\n")) << log.Text();
        EXPECT_EQ(camera->ResolutionIndex(), 1u);
        // The still resolution goes back to index 0, not to the default that the preview
        // resolution takes.
        EXPECT_EQ(camera->StillResolutionIndex(), 0u);
        EXPECT_TRUE(camera->usb.RegionRect().IsZero());
        EXPECT_FALSE(camera->usb.PendingRegion());
        EXPECT_EQ(camera->usb.Binning(), 1);
        EXPECT_EQ(camera->pipeline.correctionResets, 1);
        // Without the soft trigger flag the reset leaves the trigger mode at the 1 set above, and
        // the pipeline's mode time is not touched either.
        EXPECT_EQ(camera->usb.TriggerMode(), trigger ? 0 : 1);
        EXPECT_EQ(camera->pipeline.modeTimeCalls, trigger ? 1 : 0);
        Vandrelcam_Close(handle);
        handle = nullptr;
    }
}

}  // namespace
}  // namespace vandrel

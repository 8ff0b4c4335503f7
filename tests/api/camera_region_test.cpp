// The region of interest and the preview resolution of a camera that does not
// stream: the region stored per resolution and restored at open and on a
// change of resolution, the region checks, and the factory reset of the
// camera-level state.
#include <gtest/gtest.h>

#include <string>

#include "camera_fixture.h"
#include "settings/implcfg.h"
#include "settings/settings_fixtures.h"
#include "stored_settings_fixture.h"

namespace vandrel {
namespace {

using test::kId;
using test::TestCamera;

// Fixture for a closed-to-streaming camera with a hardware region. Each test writes a settings
// image, opens the camera on it and then compares the device rectangles with the stored keys.
class CameraRegionTest : public test::StoredSettingsTest {
  protected:
    void SetUp() override {
        StoredSettingsTest::SetUp();
        // Set before a test opens its camera. A test that assigns the whole flag word has to
        // include this bit again.
        model_->info.flag |= MF_HW_ROI;
    }
    void TearDown() override {
        // The handle is null when a test has already closed its camera, so only one that is still
        // open is closed here, before the base fixture is torn down.
        if (handle) Vandrelcam_Close(handle);
        StoredSettingsTest::TearDown();
    }
    // The image has to be stored before the open, because the stored region is restored during it.
    TestCamera* OpenWith(const std::string& ini, const std::string& params = ";eeprom") {
        StoreImage(ini);
        return OpenKept(std::string(kId) + params);
    }
    // An empty result means the key was never written, which the tests distinguish from a stored
    // -1.
    std::optional<int32_t> Key(TestCamera& camera, const char* name) {
        return camera.Settings()->findInt<int32_t>(name);
    }
};

// Takes edges, not sizes: offset 16, 8 with size 320 x 240 becomes 16, 8, 336, 248.
DeviceRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    DeviceRect rect;
    rect.left = left, rect.top = top, rect.right = right, rect.bottom = bottom;
    return rect;
}

// The digit ending each key is the index of the resolution the region belongs to, here 1.
const char kRegionOf1[] = "roi1=1\nxOffset1=16\nxWidth1=320\nyOffset1=8\nyHeight1=240\n";

TEST_F(CameraRegionTest, TheRegionStoredForTheOpeningResolutionIsRestored) {
    // Each row that is not restored differs from the first in one thing only: the selected
    // resolution, the open parameters, the roi1 value or a single coordinate.
    struct Case {
        std::string ini;
        std::string params;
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
            EXPECT_EQ(camera->usb.TransferRect(), Rect(16, 8, 336, 248));
            EXPECT_TRUE(camera->usb.PendingRegion());
        } else {
            EXPECT_TRUE(camera->usb.RegionRect().IsZero());
            EXPECT_FALSE(camera->usb.PendingRegion());
        }
        Vandrelcam_Close(handle);
        // Without this, TearDown would close the last camera a second time.
        handle = nullptr;
    }
}

TEST_F(CameraRegionTest, RegionChecksAndTheKeysOfTheResolution) {
    TestCamera* camera = OpenWith("FrameRate=1\n");  // resolution 0: 1280 x 960
    ASSERT_NE(camera, nullptr);
    // In order: odd x, zero height, too small, start on the right edge, start on the bottom edge,
    // 1200 + 100 = 1300 past 1280, width 1282 past 1280, and 900 + 62 = 962 past 960.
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

    // S_FALSE reports that the region did not change, yet unlike a refused call this one still
    // writes roi0.
    EXPECT_EQ(camera->SetRegion(0, 0, 0, 0), S_FALSE) << "already no region";
    EXPECT_EQ(Key(*camera, "roi0"), -1);
    EXPECT_EQ(camera->SetRegion(16, 8, 320, 240), S_OK);
    EXPECT_EQ(camera->usb.RegionRect(), Rect(16, 8, 336, 248));
    // A region in use is stored as 0 here and no region as -1; the image above uses 1, which is
    // restored too.
    EXPECT_EQ(Key(*camera, "roi0"), 0);
    EXPECT_EQ(Key(*camera, "xOffset0"), 16);
    EXPECT_EQ(Key(*camera, "xWidth0"), 320);
    EXPECT_EQ(Key(*camera, "yOffset0"), 8);
    EXPECT_EQ(Key(*camera, "yHeight0"), 240);
    EXPECT_EQ(camera->SetRegion(16, 8, 320, 240), S_FALSE);

    EXPECT_EQ(camera->SetRegion(0, 0, 1280, 960), S_OK) << "the full frame clears";
    EXPECT_TRUE(camera->usb.RegionRect().IsZero());
    EXPECT_EQ(Key(*camera, "roi0"), -1);
    EXPECT_EQ(Key(*camera, "xOffset0"), 16) << "the size keys stay";

    camera->pipeline.upsideDown = true;
    EXPECT_EQ(camera->SetRegion(16, 8, 320, 240), S_OK);
    // The top edge becomes 960 - 8 - 240 = 712 and the bottom 712 + 240 = 952; the horizontal
    // edges stay.
    EXPECT_EQ(camera->usb.RegionRect(), Rect(16, 712, 336, 952)) << "mirrored vertically";
    EXPECT_EQ(Key(*camera, "yOffset0"), 8) << "stored as the caller gave it";
}

TEST_F(CameraRegionTest, SelectingAResolutionLoadsItsStoredRegion) {
    TestCamera* camera = OpenWith(std::string("FrameRate=1\n") + kRegionOf1);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->SetRegion(16, 8, 320, 240), S_OK);
    EXPECT_EQ(camera->SelectResolution(3), E_INVALIDARG);
    // Index 1 is valid, so the refusal that follows comes from the started state alone.
    camera->SetStarted(true);
    EXPECT_EQ(camera->SelectResolution(1), E_UNEXPECTED);
    camera->SetStarted(false);
    EXPECT_EQ(camera->SelectResolution(0), S_OK);
    EXPECT_EQ(camera->pipeline.reinitCalls, 0) << "the same resolution changes nothing";
    EXPECT_FALSE(camera->usb.RegionRect().IsZero());

    EXPECT_EQ(camera->SelectResolution(1), S_OK);
    EXPECT_EQ(camera->ResolutionIndex(), 1u);
    EXPECT_EQ(camera->pipeline.resIndex, 1);
    EXPECT_EQ(camera->pipeline.reinitCalls, 1);
    EXPECT_EQ(camera->usb.RegionRect(), Rect(16, 8, 336, 248)) << "the region of resolution 1";

    // The image has no keys ending in 2, so this change must clear the region rather than carry
    // over that of resolution 1.
    EXPECT_EQ(camera->SelectResolution(2), S_OK);
    EXPECT_TRUE(camera->usb.RegionRect().IsZero());
    EXPECT_TRUE(camera->usb.TransferRect().IsZero());
    EXPECT_FALSE(camera->usb.PendingRegion());
}

TEST_F(CameraRegionTest, ResetCameraStateReturnsToTheFactoryState) {
    for (bool trigger : {true, false}) {
        SCOPED_TRACE(trigger);
        // Assigns the whole word, so the trigger bit of the first pass is gone in the second.
        model_->info.flag = test::kCameraFlags | MF_HW_ROI | (trigger ? MF_TRIGGER_SOFT : 0);
        // The default differs from the stored 2 and from 0, so a reset to it cannot be mistaken
        // for a kept or zeroed index.
        model_->row.defaultResolution = 1;
        TestCamera* camera = OpenWith("PreviewSize=2\nStillSize=2\nBinning=3\n");
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(camera->ResolutionIndex(), 2u);
        ASSERT_EQ(camera->SetRegion(16, 8, 160, 120), S_OK);
        // Set in both passes, so the one without the trigger flag can show that the reset leaves
        // the mode alone.
        camera->usb.SetTriggerMode(1);

        test::LogCapture log;
        camera->ResetCameraState();
        EXPECT_TRUE(log.Has("EvtCallback: 0x8001\n")) << log.Text();
        EXPECT_EQ(camera->ResolutionIndex(), 1u);
        // The still resolution returns to 0, not to the model's default of 1 that the preview
        // takes.
        EXPECT_EQ(camera->StillResolutionIndex(), 0u);
        EXPECT_TRUE(camera->usb.RegionRect().IsZero());
        EXPECT_FALSE(camera->usb.PendingRegion());
        EXPECT_EQ(camera->usb.Binning(), 1);
        EXPECT_EQ(camera->pipeline.correctionResets, 1);
        // With the soft trigger flag the mode returns to 0 and the mode time is updated once;
        // without it neither happens.
        EXPECT_EQ(camera->usb.TriggerMode(), trigger ? 0 : 1);
        EXPECT_EQ(camera->pipeline.modeTimeCalls, trigger ? 1 : 0);
        Vandrelcam_Close(handle);
        handle = nullptr;
    }
}

}  // namespace
}  // namespace vandrel

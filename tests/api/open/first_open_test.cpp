// First open: the settings image in a simulated camera's memory, the pixel
// formats of the device and what goes to the pipeline and the I/O lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/camera_fixture.h"
#include "api/stored_settings_fixture.h"
#include "settings/io_settings.h"
#include "settings/settings_fixtures.h"
#include "settings/settings_image.h"

namespace vandrel {
namespace {

using test::kId;
using test::LastFactoryCall;
using test::TestCamera;
using FirstOpenTest = test::StoredSettingsTest;

TEST_F(FirstOpenTest, OpensWithTheSettingsStoredInTheCamera) {
    // The image sets two of the three black balance values, so the third must keep its 0 in the
    // check below.
    StoreImage("PreviewSize=2\nStillSize=1\nFrameRate=2\nBinning=3\nSkip=1\nBBR0=5\nBBG0=6\n");
    // The capture has to exist before the open, because the lines checked at the end are written
    // during it.
    test::LogCapture log;
    Open(std::string(kId) + ";eeprom", [&](TestCamera& camera) {
        EXPECT_EQ(camera.ResolutionIndex(), 2u);
        EXPECT_EQ(camera.StillResolutionIndex(), 1u);
        const CameraSettings& s = camera.pipeline.settings;
        EXPECT_EQ(s.previewIndex, 2u);
        EXPECT_EQ(camera.pipeline.resIndex, 2) << "the device reads the new index";
        EXPECT_EQ(s.speed, 2);
        EXPECT_EQ(camera.usb.Binning(), 3) << "the binning byte is the device's";
        EXPECT_EQ(s.skip, 1);
        EXPECT_EQ(camera.pipeline.blackBalance, (std::array<uint16_t, 3>{5, 6, 0}));
        EXPECT_EQ(camera.pipeline.createCalls, 1);
        EXPECT_EQ(camera.pipeline.defectCalls, 1);
    });
    EXPECT_TRUE(log.Has("FirstOpen: HrOpen = 0x00000000\n")) << log.Text();
    EXPECT_TRUE(log.Has("init: e, \n"));
    EXPECT_TRUE(log.Has("init: ok\n"));
    EXPECT_TRUE(log.Has("First: 2\n"));
    EXPECT_TRUE(log.Has("FirstOpen: revision = 256\n"));
    EXPECT_TRUE(log.Has("FirstOpen: denoise = software\n"));
    // 0x00c0 is 192, where the image starts, and the first read takes just the 12 header bytes; hr
    // carries the number of bytes read.
    EXPECT_TRUE(log.Has("read_EEPROM: addr = 0x00c0, bufferlen = 12, hr = 12\n"));
}

TEST_F(FirstOpenTest, TheStoreAddressCountsFromTheHostWindow) {
    // The number after eeprom= is added to the base of 192, so an image for eeprom=512 has to lie
    // at 704.
    StoreImage("PreviewSize=1\n", 192 + 512);
    Open(std::string(kId) + ";eeprom=512",
         [](TestCamera& camera) { EXPECT_EQ(camera.ResolutionIndex(), 1u); });
    Open(kId, [this](TestCamera& camera) {
        EXPECT_EQ(camera.ResolutionIndex(), 0u) << "without a store nothing is read";
        // The count still holds the two reads of the open before, one for the header and one for
        // the image; this open adds none.
        EXPECT_EQ(MemoryReads(), 2u) << "only by the first open";
    });
}

TEST_F(FirstOpenTest, BinningAndSpeedKeysAreClampedAsTheCameraTakesThem) {
    struct Case {
        const char* ini;
        uint8_t binning;
        uint16_t speed;
    } cases[] = {
        {"Binning=3\n", 3, 0},
        {"Binning=9\n", 1, 0},
        {"Binning=0\n", 1, 0},
        {"Binning=200\n", 0x81, 0},
        {"Binning=8\nFrameRate=7\n", 8, 3},
        {"Binning=-5\nFrameRate=1\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        StoreImage(c.ini);
        Open(std::string(kId) + ";eeprom", [&](TestCamera& camera) {
            EXPECT_EQ(camera.usb.Binning(), c.binning);
            EXPECT_EQ(camera.pipeline.settings.speed, c.speed);
        });
    }
}

TEST_F(FirstOpenTest, ImageLengthsOutsideTheRangeAreIgnoredWithoutReadingOn) {
    // One value lies below the accepted range and one above it. The first StoreHeader argument
    // shows up in the log as outlen, the second as inlen.
    for (uint32_t compressed : {0u, 70000u}) {
        SCOPED_TRACE(compressed);
        StoreHeader(compressed, 40);
        // Earlier reads are dropped from the journal so that the count covers this round only.
        sim_.ClearJournal();
        test::LogCapture log;
        Open(std::string(kId) + ";eeprom", [&](TestCamera& camera) {
            EXPECT_EQ(camera.ResolutionIndex(), 0u);
            EXPECT_EQ(MemoryReads(), 1u) << "the header only";
            EXPECT_EQ(camera.pipeline.createCalls, 1) << "the open goes on";
        });
        EXPECT_TRUE(log.Has("init: inlen = 40, outlen = " + std::to_string(compressed) + "\n"))
            << log.Text();
    }
    // Now the first length is acceptable and the second is too large, so each length is checked by
    // itself.
    StoreHeader(20, 70000);
    sim_.ClearJournal();
    Open(std::string(kId) + ";eeprom", [this](TestCamera&) { EXPECT_EQ(MemoryReads(), 1u); });
}

TEST_F(FirstOpenTest, ABadHeaderLeavesTheConstructedValues) {
    // The garbage is exactly as long as a header, so the read succeeds with 12 bytes and the
    // header is refused for its content.
    std::vector<uint8_t> garbage(12, 0x33);
    sim_.WriteEeprom(192, garbage);
    test::LogCapture log;
    Open(std::string(kId) + ";eeprom", [](TestCamera& camera) {
        EXPECT_EQ(camera.ResolutionIndex(), 0u);
        EXPECT_EQ(camera.usb.Binning(), 1);
    });
    EXPECT_TRUE(log.Has("init: bad header, hr = 12\n")) << log.Text();
}

TEST_F(FirstOpenTest, PrivateFlagKeepsEveryConstructedValue) {
    StoreImage("PreviewSize=2\nFrameRate=2\nBinning=3\n");
    // The flag is added to those already set, and before the open, since first open decides by it
    // whether to read the camera memory at all.
    g_privateFlags = PrivateFlags() | kFlagIgnoreStoredSettings;
    Open(std::string(kId) + ";eeprom", [this](TestCamera& camera) {
        EXPECT_EQ(camera.ResolutionIndex(), 0u);
        EXPECT_EQ(camera.usb.Binning(), 1);
        EXPECT_EQ(camera.pipeline.settings.speed, 0);
        EXPECT_EQ(camera.pipeline.putCalls, 0) << "nothing is handed on";
        EXPECT_EQ(camera.pipeline.createCalls, 0);
        EXPECT_EQ(camera.pipeline.supportedFormats, 0u);
        EXPECT_EQ(MemoryReads(), 0u);
        EXPECT_TRUE(camera.usb.IsOpen()) << "the device is opened all the same";
    });
}

// Each offered format sets the bit of its number: {0, 2, 18} gives 1 + 4 + 0x40000 = 0x40005.
// Without a usable key the model's default, 2, is taken if offered, otherwise 0 in the {0, 4}
// case. A stored 40 is first limited to 18 and then has to be among the offered formats.
TEST_F(FirstOpenTest, SupportedPixelFormatsAndTheStoredFormat) {
    struct Case {
        std::vector<uint8_t> formats;
        const char* ini;
        uint8_t current;
        uint32_t mask;
    } cases[] = {
        {{}, "PixelFormat=2\n", 0, 0},  // the generic device lists none
        {{0, 2}, "", 2, 0x5},           // the model's default is offered
        {{0, 4}, "", 0, 0x11},          // it is not
        {{0, 2, 18}, "PixelFormat=40\n", 18, 0x40005},
        {{0, 2}, "PixelFormat=40\n", 2, 0x5},  // 40 counts as 18, which is not offered
        {{0, 2, 4}, "PixelFormat=4\n", 4, 0x15},
        {{2, 25}, "", 2, 0x4},             // a code beyond the 19 formats is no format
        {{2}, "PixelFormat=0\n", 2, 0x4},  // one format: the key is not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        test::NextPixelFormats() = c.formats;
        // The FrameRate line keeps the image from being empty in the cases without a PixelFormat
        // key.
        StoreImage(std::string("FrameRate=1\n") + c.ini);
        Open(std::string(kId) + ";eeprom", [&](TestCamera& camera) {
            EXPECT_EQ(camera.pipeline.settings.pixelFormat, c.current);
            EXPECT_EQ(camera.pipeline.supportedFormats, c.mask);
        });
    }
}

TEST_F(FirstOpenTest, AnAccessoryStopsAfterThePixelFormats) {
    // The product id 0x1100 is 4352 in decimal, the last number of the id opened below.
    test::TestModel& light = catalog.Add(test::MakeModel("Light", MF_LIGHT_DEVICE, 0, 0), {0x1100});
    usbsim::Device accessory = usbsim::Plug(Spec(1, 9, 0x1100));
    test::NextPixelFormats() = {0};
    Open("zx-1-9-1351-4352;eeprom", [&](TestCamera& camera) {
        EXPECT_EQ(LastFactoryCall().model, &light.info);
        EXPECT_EQ(camera.pipeline.supportedFormats, 1u);
        EXPECT_EQ(camera.pipeline.createCalls, 0);
        EXPECT_EQ(camera.pipeline.defectCalls, 0);
        // The id asks for stored settings, but an accessory stops before they are read.
        EXPECT_EQ(accessory.Requests(usbproto::kReqEepromRead).size(), 0u);
    });
}

TEST_F(FirstOpenTest, AFailedDeviceOpenEndsFirstOpenWithItsResult) {
    auto camera = std::make_unique<TestCamera>("zx-1-7-1351-4097",
                                               std::make_unique<Implcfg>("Test A", "eeprom"),
                                               &model_->info, test::RawSizeOf(model_->info));
    const HRESULT hr = camera->FirstOpen();
    EXPECT_LT(hr, 0);
    EXPECT_EQ(hr, camera->usb.OpenResult());
    EXPECT_EQ(camera->pipeline.putCalls, 0);
    EXPECT_EQ(camera->pipeline.createCalls, 0);
    // The second call reaches the pipeline again, as openCalls shows, but returns the same
    // failure.
    EXPECT_EQ(camera->FirstOpen(), hr) << "a failed open is not retried";
    EXPECT_EQ(camera->pipeline.openCalls, 2);
    // release() gives up ownership first, so the unique_ptr does not delete the camera after
    // Close.
    camera.release()->Close();
}

// Records what first open restores on the I/O lines.
class RecordingIo : public IoLines {
  public:
    void SetTriggerSource(uint8_t source) override { triggerSource = source; }
    HRESULT IoControl(uint32_t line, uint32_t command, uint32_t value) override {
        calls.push_back({line, command, value});
        return S_OK;
    }
    // -1 lies outside the range of the uint8_t argument, so a source that was never set can be
    // told from source 0.
    int triggerSource = -1;
    std::vector<std::array<uint32_t, 3>> calls;
};

TEST_F(FirstOpenTest, IoLinesAreRestoredThroughTheCamerasIoView) {
    model_->info.ioctrol = 2;
    StoreImage("Io0x14=3\nIo0x4=1\nIo1x4=7\nIo0x12=9\n");
    auto camera = std::make_unique<TestCamera>(kId, std::make_unique<Implcfg>("Test A", "eeprom"),
                                               &model_->info, test::RawSizeOf(model_->info));
    RecordingIo io;
    // The view is attached before FirstOpen because the lines are restored during that call.
    camera->SetIo(&io);
    ASSERT_EQ(camera->FirstOpen(), S_OK);
    // Io0x14 arrives through SetTriggerSource and not as an IoControl call.
    EXPECT_EQ(io.triggerSource, 3);
    ASSERT_FALSE(io.calls.empty());
    EXPECT_EQ(io.calls.front(), (std::array<uint32_t, 3>{0, 4, 1}));
    const auto line1 = std::find_if(io.calls.begin(), io.calls.end(),
                                    [](const auto& c) { return c[0] == 1 && c[1] == 4; });
    ASSERT_NE(line1, io.calls.end());
    EXPECT_EQ((*line1)[2], 1u) << "above the row's maximum: the maximum";
    camera.release()->Close();
}

}  // namespace
}  // namespace vandrel

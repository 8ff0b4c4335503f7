// The camera object's settings store over a simulated camera: the settings
// image written back to the camera's memory when a stream stops, the DUMP_CFG
// option and the export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "api/camera_fixture.h"
#include "api/stored_settings_fixture.h"
#include "settings/implcfg.h"
#include "settings/settings_fixtures.h"
#include "support/temp_dir.h"

namespace vandrel {
namespace {

using test::ImageText;
using test::kId;
using test::TestCamera;

// Fixture for tests that compare the settings image in the simulated camera's memory before and
// after a save. The number of memory writes tells a skipped save from one that wrote the same
// content.
class CameraSettingsStoreTest : public test::StoredSettingsTest {
  protected:
    // The handle is closed while the simulated camera still exists. Tests that reopen set it to
    // null after their own close, so only an open handle is closed here.
    void TearDown() override {
        if (handle) Vandrelcam_Close(handle);
        StoredSettingsTest::TearDown();
    }
    std::string Eeprom() const { return std::string(kId) + ";eeprom"; }
};

// The line is matched together with its newline, so "FrameRate=1" is not found in "FrameRate=10".
// A missing image counts as not containing the line.
bool Contains(const std::optional<std::string>& text, const std::string& line) {
    return text && text->find(line + "\n") != std::string::npos;
}

TEST_F(CameraSettingsStoreTest, AChangedSettingGoesBackToTheCameraAndIsUsedAtTheNextOpen) {
    StoreImage("PreviewSize=2\nFrameRate=2\nBinning=3\n");
    TestCamera* camera = OpenKept(Eeprom());
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->pipeline.settings.speed, 2);
    // The values are changed on the pipeline and the usb object, not in the settings tree, so the
    // save has to collect them before it can write anything.
    camera->pipeline.settings.speed = 1;
    camera->usb.SetBinning(4);
    // Drops the traffic of the open, so that the count below covers the save alone.
    sim_.ClearJournal();
    camera->SaveSettingsOnStop();
    EXPECT_EQ(MemoryWrites(), 1u);
    EXPECT_EQ(camera->pipeline.saveKeysCalls, 1) << "the pipeline's keys follow";
    const std::optional<std::string> text = ImageText(sim_);
    EXPECT_TRUE(Contains(text, "FrameRate=1")) << text.value_or("no image");
    EXPECT_TRUE(Contains(text, "Binning=4"));
    EXPECT_TRUE(Contains(text, "PreviewSize=2"));
    // The first camera has to be closed before the same device is opened again, and the second
    // open must take its values from the rewritten image.
    Vandrelcam_Close(handle);
    handle = nullptr;

    Open(Eeprom(), [](TestCamera& reopened) {
        EXPECT_EQ(reopened.pipeline.settings.speed, 1);
        EXPECT_EQ(reopened.usb.Binning(), 4);
        EXPECT_EQ(reopened.ResolutionIndex(), 2u);
    });
}

TEST_F(CameraSettingsStoreTest, AnUnchangedTreeWritesNothingToTheCamera) {
    // Exactly what saving the camera's settings writes, in that order.
    StoreImage("PreviewSize=2\nStillSize=1\nBinning=3\nSkip=1\nFrameRate=2\n");
    TestCamera* camera = OpenKept(Eeprom());
    ASSERT_NE(camera, nullptr);
    sim_.ClearJournal();
    // Saving sets the keys to the values they already have, so the resulting text matches the
    // image and neither call writes. This holds only while the stored image lists the same keys in
    // the same order as a save does.
    camera->SaveSettingsOnStop();
    camera->SaveSettingsOnStop();
    EXPECT_EQ(MemoryWrites(), 0u);

    camera->pipeline.settings.speed = 3;
    camera->SaveSettingsOnStop();
    camera->SaveSettingsOnStop();
    EXPECT_EQ(MemoryWrites(), 1u) << "written once, then unchanged again";
    EXPECT_TRUE(Contains(ImageText(sim_), "FrameRate=3"));
}

TEST_F(CameraSettingsStoreTest, AnImageTheCameraCouldNotDeliverIsNotOverwritten) {
    StoreImage("PreviewSize=2\nFrameRate=2\n");
    usbsim::ControlFault fault;
    // The stall hits the read request during the open. It is injected after the image is stored,
    // so a good image exists that the camera cannot hand over.
    fault.kind = usbsim::ControlFault::kStall;
    fault.request = usbproto::kReqEepromRead;
    sim_.Inject(fault);
    TestCamera* camera = OpenKept(Eeprom());
    ASSERT_NE(camera, nullptr);
    sim_.ClearFaults();
    // The open itself succeeds, but with defaults: resolution 0 instead of the stored 2. Saving
    // these defaults at stop would destroy the user's settings, which is why the failed read has
    // to be remembered until then.
    EXPECT_EQ(camera->ResolutionIndex(), 0u);
    camera->SaveSettingsOnStop();
    EXPECT_EQ(MemoryWrites(), 0u) << "the stored settings survive a failed read";
    EXPECT_TRUE(Contains(ImageText(sim_), "FrameRate=2"));
    // Asked for explicitly, the write goes ahead.
    EXPECT_GE(camera->PutDumpCfg(-1), 0);
    // The explicit write replaces the stored 2 by the speed of 0 the camera was opened with.
    EXPECT_TRUE(Contains(ImageText(sim_), "FrameRate=0"));
}

TEST_F(CameraSettingsStoreTest, AnImageReachingPastTheMemoryIsDamagedAndReplacedAtTheNextStop) {
    // The host window of the camera's memory holds 65344 bytes: a stream of
    // 65332 bytes after the header at 0 ends at its last byte, one more past it.
    for (uint32_t compressed : {65332u, 65333u, 65535u}) {
        SCOPED_TRACE(compressed);
        // Only a header is stored, with no valid stream behind it. The length of 65332 fits the
        // window, 65344 - 12 for the header, but the image is still damaged; the other two lengths
        // reach past the end.
        StoreHeader(compressed, 1);
        test::LogCapture log;
        TestCamera* camera = OpenKept(Eeprom());
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->ResolutionIndex(), 0u) << "opened with an empty tree";
        // A short read would count as a failed delivery, after which a stop must not write. A bad
        // length has to be recognised as damage instead, so that the image can be replaced.
        EXPECT_FALSE(log.Has("short read")) << log.Text();
        sim_.ClearJournal();
        camera->SaveSettingsOnStop();
        EXPECT_GT(MemoryWrites(), 0u) << "the damaged image is replaced";
        EXPECT_TRUE(ImageText(sim_).has_value()) << "by a readable one";
        Vandrelcam_Close(handle);
        handle = nullptr;
    }
}

TEST_F(CameraSettingsStoreTest, ATooLargeImageIsNeverWritten) {
    StoreImage("FrameRate=2\n");
    TestCamera* camera = OpenKept(Eeprom());
    ASSERT_NE(camera, nullptr);
    // 3000 keys of 40 hexadecimal digits: more text than an image may hold.
    uint32_t x = 12345;
    // The digits come from a generator with a fixed seed: they are the same in every run, and they
    // vary enough that compression cannot shrink them the way it would a repeated pattern.
    for (int i = 0; i < 3000; ++i) {
        std::string value;
        for (int j = 0; j < 40; ++j) {
            x = x * 1103515245u + 12345u;
            // Takes the digit from the upper bits, because the low bits of such a generator repeat
            // after a short period.
            value += "0123456789abcdef"[(x >> 16) & 15];
        }
        camera->Settings()->putText(("K" + std::to_string(i)).c_str(), value);
    }
    sim_.ClearJournal();
    // The save at stop returns nothing, so it is judged by the write count further down. The
    // export and the explicit dump report the failure.
    camera->SaveSettingsOnStop();
    EXPECT_EQ(Vandrelcam_export_Cfg(handle, "*"), E_OUTOFMEMORY);
    EXPECT_EQ(camera->PutDumpCfg(-1), E_OUTOFMEMORY);
    // Covers all three attempts: the size is checked before the first byte goes out, so a refused
    // image never leaves a half-written one behind.
    EXPECT_EQ(MemoryWrites(), 0u);
    EXPECT_TRUE(Contains(ImageText(sim_), "FrameRate=2")) << "the old image stays readable";
}

TEST_F(CameraSettingsStoreTest, TheDumpSwitchDecidesWhetherStopWrites) {
    TestCamera* camera = OpenKept(Eeprom());
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->DumpCfgOption()) << "on with every open";
    // The steps run in order on one camera. Setting the current value gives S_FALSE, and the
    // refused 2 leaves the switch as the step before had it.
    struct Step {
        int32_t value;
        HRESULT expected;
        bool on;
    } steps[] = {
        {1, S_FALSE, true},       {0, S_OK, false}, {0, S_FALSE, false},
        {2, E_INVALIDARG, false}, {1, S_OK, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        EXPECT_EQ(camera->PutDumpCfg(step.value), step.expected);
        EXPECT_EQ(camera->DumpCfgOption(), step.on);
    }
    EXPECT_EQ(camera->PutDumpCfg(0), S_OK);
    camera->pipeline.settings.speed = 2;
    sim_.ClearJournal();
    camera->SaveSettingsOnStop();
    EXPECT_EQ(MemoryWrites(), 0u) << "switched off: the tree changes, the store does not";
    EXPECT_EQ(camera->Settings()->findInt<uint16_t>("FrameRate"), std::optional<uint16_t>(2));
    // The value -1 is a command, not a switch position: it writes at once although the switch is
    // off.
    EXPECT_GT(camera->PutDumpCfg(-1), 0) << "the write's byte count";
    EXPECT_TRUE(Contains(ImageText(sim_), "FrameRate=2"));

    Vandrelcam_Close(handle);
    handle = nullptr;
    camera = OpenKept(kId);  // no store
    ASSERT_NE(camera, nullptr);
    // Without a store every value gets the same answer, even the invalid 7, so the missing store
    // is checked before the value.
    for (int32_t value : {1, 0, -1, 7}) EXPECT_EQ(camera->PutDumpCfg(value), E_NOTIMPL);
    EXPECT_EQ(Vandrelcam_export_Cfg(handle, "x.ini"), E_NOTIMPL);
}

TEST_F(CameraSettingsStoreTest, ExportWritesTheImageOrTheFileItsTextNames) {
    test::TempDir dir;
    // The number after eeprom= is the offset of the image within the host window, used whenever no
    // other place is named.
    TestCamera* camera = OpenKept(std::string(kId) + ";eeprom=1024");
    ASSERT_NE(camera, nullptr);
    camera->pipeline.settings.speed = 3;
    EXPECT_EQ(Vandrelcam_export_Cfg(nullptr, "*"), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_export_Cfg(handle, nullptr), E_POINTER);
    EXPECT_EQ(Vandrelcam_export_Cfg(handle, ""), E_INVALIDARG);
    // Text that begins with 0x is taken as an offset. A bad digit is an error and does not turn
    // the text into a file name.
    EXPECT_EQ(Vandrelcam_export_Cfg(handle, "0x2g0"), E_INVALIDARG);

    EXPECT_GT(Vandrelcam_export_Cfg(handle, "0x200"), 0);
    // The host window begins 192 bytes into the simulated memory, so offset 0x200 is found at 192
    // + 512 = 704.
    EXPECT_TRUE(Contains(ImageText(sim_, 192 + 0x200), "FrameRate=3"));
    EXPECT_GT(Vandrelcam_export_Cfg(handle, "*"), 0);
    // The star stands for the offset given at open, here 192 + 1024 = 1216 in the memory.
    EXPECT_TRUE(Contains(ImageText(sim_, 192 + 1024), "FrameRate=3"));
    // 0xFFFF is 65535, past the 65344 bytes of the window.
    EXPECT_EQ(Vandrelcam_export_Cfg(handle, "0xFFFF"), E_INVALIDARG) << "beyond the memory";

    // The extension picks the format regardless of case: .JSON gives JSON, and a name without an
    // extension gives key=value lines.
    const std::string json = dir.File("cam.JSON"), ini = dir.File("cam");
    EXPECT_EQ(Vandrelcam_export_Cfg(handle, json.c_str()), S_OK);
    EXPECT_EQ(Vandrelcam_export_Cfg(handle, ini.c_str()), S_OK);
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_NE(read(json).find("\"FrameRate\": \"3\""), std::string::npos) << read(json);
    EXPECT_NE(read(ini).find("FrameRate=3\n"), std::string::npos) << read(ini);
}

// A network camera keeps its analogue-offset record at 72 of the same window;
// a settings image is never written over it.
TEST_F(CameraSettingsStoreTest, ANetworkCamerasOffsetRecordIsNeverOverwritten) {
    test::FakeNetworkEngine engine;
    engine.Add("k1", "10.0.0.9", test::kCameraFlags | (uint64_t{1} << 45));
    // The engine must be registered before the open, which finds the camera by its id k1.
    SetRunningNetworkEngine(&engine);
    for (const char* params : {"", "=100"}) {
        SCOPED_TRACE(params);
        handle = Vandrelcam_Open((std::string("~k1;eeprom") + params).c_str());
        ASSERT_NE(handle, nullptr);
        test::TestNetworkCamera* camera = engine.built;
        // Marks the 20 bytes from 72 to 91 so that a single overwritten byte lowers the count
        // checked below.
        std::fill(camera->device.memory.begin() + 72, camera->device.memory.begin() + 92, 0x5A);
        // Enough keys that an image at 0 reaches the record.
        for (const char* key : {"Gamma", "Contrast", "Hue", "Saturation", "Brightness"})
            camera->Settings()->putInt<int32_t>(key, 100);
        const HRESULT hr = camera->PutDumpCfg(-1);
        EXPECT_EQ(std::count(camera->device.memory.begin() + 72, camera->device.memory.begin() + 92,
                             0x5A),
                  20);
        // With =100 the image starts after the record's last byte at 91. Without a number it
        // starts at 0 and would run across 72, so the whole write is refused before any byte is
        // stored.
        if (*params) {
            EXPECT_GT(hr, 0) << "an image behind the record is written";
            EXPECT_EQ(camera->device.memory[100], 'C');
        } else {
            EXPECT_EQ(hr, E_INVALIDARG);
            EXPECT_EQ(camera->device.memory[0], 0) << "nothing written";
        }
        Vandrelcam_Close(handle);
        handle = nullptr;
    }
}

}  // namespace
}  // namespace vandrel

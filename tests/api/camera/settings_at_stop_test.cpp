// The settings image written to the simulated camera's memory by the stream's
// stop and by close, which stops first.
#include <gtest/gtest.h>

#include "api/stored_settings_fixture.h"
#include "api/stream_fixture.h"

namespace vandrel {
namespace {

class SettingsAtStopTest : public test::StreamTest {
  protected:
    // Counts the write requests in the journal since it was last cleared; journalling must be on
    // for this to mean anything.
    size_t MemoryWrites() const { return cam.Requests(usbproto::kReqEepromWrite).size(); }
    void StartAndStop() {
        ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
        // Waits for a frame, so that the stop ends a stream that has really run.
        ASSERT_TRUE(GrabbedAtLeast(1));
        ASSERT_EQ(camera->stop(), S_OK);
    }
};

// The line end is part of the search, so that "Binning=1" is not found in "Binning=12".
bool HasLine(const std::optional<std::string>& text, const std::string& line) {
    return text && text->find(line + "\n") != std::string::npos;
}

TEST_F(SettingsAtStopTest, StopWritesTheImageOnlyWhenTheSettingsChanged) {
    Build("eeprom");
    cam.SetJournalling(true);
    StartAndStop();
    EXPECT_EQ(MemoryWrites(), 1u);
    EXPECT_TRUE(HasLine(test::ImageText(cam), "Binning=1")) << test::ImageText(cam).value_or("-");

    cam.ClearJournal();
    StartAndStop();
    EXPECT_EQ(MemoryWrites(), 0u) << "an unchanged tree is not written again";

    // The journal needs no clearing before this round, as the one before wrote nothing.
    camera->Device()->SetBinning(2);
    StartAndStop();
    EXPECT_EQ(MemoryWrites(), 1u);
    EXPECT_TRUE(HasLine(test::ImageText(cam), "Binning=2"));

    ASSERT_EQ(camera->PutDumpCfg(0), S_OK);
    camera->Device()->SetBinning(3);
    cam.ClearJournal();
    StartAndStop();
    EXPECT_EQ(MemoryWrites(), 0u) << "the dump switch is off";
    // The settings tree still follows the change; the switch holds back only the write to the
    // camera.
    EXPECT_EQ(camera->Settings()->findInt<uint8_t>("Binning"), std::optional<uint8_t>(3));
}

TEST_F(SettingsAtStopTest, CloseOfAStreamingCameraWritesTheImage) {
    Build("eeprom");
    cam.SetJournalling(true);
    camera->Device()->SetBinning(4);
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    ASSERT_TRUE(GrabbedAtLeast(1));
    camera->Close();
    camera = nullptr;
    EXPECT_EQ(MemoryWrites(), 1u);
    EXPECT_TRUE(HasLine(test::ImageText(cam), "Binning=4"));
}

TEST_F(SettingsAtStopTest, ACameraThatDidNotStreamWritesNothingAtClose) {
    Build("eeprom");
    cam.SetJournalling(true);
    // The setting does change here, so the missing write is due to the missing stream.
    camera->Device()->SetBinning(4);
    camera->Close();
    camera = nullptr;
    EXPECT_EQ(MemoryWrites(), 0u);
}

}  // namespace
}  // namespace vandrel

// The firmware update of a network camera through the C interface: the
// camera's raw firmware block with its read-back, and its firmware flash page
// by page, each ending with the device reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/update_files.h"
#include "tests/net/camera/network_camera_fixture.h"

namespace nettest {
namespace {

// The context is the percents vector that Update passes along with this function.
void RecordPercent(unsigned percent, void* context) {
    static_cast<std::vector<unsigned>*>(context)->push_back(percent);
}

class NetworkUpdateTest : public NetworkCameraTest {
  protected:
    // Writes the header and images to a file and runs the update by camera id, with no handle
    // opened by the test. The percentages are cleared first, so they belong to the latest call.
    HRESULT Update(const std::string& header, const std::vector<uint8_t>& images) {
        const std::string path = dir.File("update.bin");
        vandrel::test::WriteBytes(path, vandrel::test::MakeUpdateFile(header, images));
        percents.clear();
        return Vandrelcam_Update(kId, path.c_str(), &RecordPercent, &percents);
    }
    size_t Resets() const {
        size_t n = 0;
        // A reset is parameter 3 with value 1, the same request that ResetDevice sends.
        for (const netsim::Request& r : Journal(3)) n += r.value == 1;
        return n;
    }

    vandrel::test::TempDir dir;
    vandrel::test::UpdateKeyScope key;
    std::vector<unsigned> percents;
};

TEST_F(NetworkUpdateTest, TheCamerasFirmwareBlock) {
    Discover();
    if (HasFatalFailure() || IsSkipped()) return;
    const std::vector<uint8_t> block = vandrel::test::PatternBytes(1280, 25);
    // The GIGE line selects the camera's raw firmware block; the next test leaves it out and the
    // image goes to flash. The last number of the FIRMWARE line is the image length.
    ASSERT_EQ(Update("MODEL: SimCam640\nGIGE: 1\nFIRMWARE: 1.0.0 0 1280\n", block), S_OK);
    const std::vector<uint8_t> written = camera->FirmwareBlocks();
    ASSERT_GE(written.size(), block.size());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), written.begin()));
    EXPECT_EQ(Resets(), 1u);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100u);
    EXPECT_EQ(camera->SessionSid(), 0) << "the update closed its handle";
}

TEST_F(NetworkUpdateTest, TheFirmwareFlashPageByPage) {
    Discover();
    if (HasFatalFailure() || IsSkipped()) return;
    netsim::CommandFaults faults;
    faults.flashBusyPolls = 2;
    camera->SetCommandFaults(faults);
    const std::vector<uint8_t> image = vandrel::test::PatternBytes(5000, 26);
    ASSERT_EQ(Update("MODEL: SimCam640\nFIRMWARE: 1.0.0 0 5000\n", image), S_OK);
    const std::vector<uint8_t> flash = camera->FlashArea(0xFF);
    ASSERT_GE(flash.size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
    // 5000 bytes fill four pages of 1024 and leave 904 bytes for a fifth.
    EXPECT_EQ(Journal(5).size(), 5u) << "five 1024-byte pages";
    EXPECT_EQ(Resets(), 1u);
}

TEST_F(NetworkUpdateTest, AnotherModelsFileIsRefused) {
    Discover();
    if (HasFatalFailure() || IsSkipped()) return;
    EXPECT_LT(
        Update("MODEL: OtherCam\nFIRMWARE: 1.0.0 0 1024\n", vandrel::test::PatternBytes(1024, 27)),
        0);
    // The model is checked before anything is changed, so a refused file causes neither a page
    // write nor a reset.
    EXPECT_TRUE(Journal(5).empty());
    EXPECT_EQ(Resets(), 0u);
}

}  // namespace
}  // namespace nettest

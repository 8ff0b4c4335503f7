// Cameras plugged from a list as a host program's environment names them
// (VANDREL_USBSIM_CAMERAS), seen through the C interface: the photograph by
// default, and with ":pattern" the exact ramp, frame after frame, that the
// README promises a host program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/models/model_catalog.h"
#include "api/models/model_table.h"
#include "sim/usb/frame_pattern.h"
#include "sim/usb/usbsim.h"
#include "vandrelcam.h"

namespace vandrel::test {
namespace {

// The frame number (modulo 256) of which `frame` is the exact ramp image,
// ((x + y) mod 256) XOR Key(f) at pixel (x, y), or -1.
int RampFrame(const std::vector<uint8_t>& frame, unsigned width, unsigned height) {
    const uint8_t key = frame[0];
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            if (frame[size_t{y} * width + x] != (static_cast<uint8_t>(x + y) ^ key)) return -1;
    for (uint32_t f = 0; f < 256; ++f)
        if (usbsim::FramePattern::Key(f) == key) return static_cast<int>(f);
    return -1;
}

class ListedCameras : public ::testing::Test {
  protected:
    void SetUp() override {
        usbsim::Reset();
        if (Models().Count() == 0) RegisterModelRows(Models());
        InstallModelCatalog(nullptr);
    }
    void TearDown() override {
        if (h_) {
            Vandrelcam_Stop(h_);
            Vandrelcam_Close(h_);
        }
        usbsim::Reset();
    }

    static std::vector<OrvixcamDeviceV2> Listed() {
        std::vector<OrvixcamDeviceV2> records(VANDRELCAM_MAX);
        records.resize(Vandrelcam_EnumV2(records.data()));
        return records;
    }

    // Opens the only listed camera and streams its raw frames.
    void OpenRaw() {
        const std::vector<OrvixcamDeviceV2> listed = Listed();
        ASSERT_EQ(listed.size(), 1u);
        h_ = Vandrelcam_Open(listed[0].id);
        ASSERT_NE(h_, nullptr);
        ASSERT_EQ(Vandrelcam_put_Option(h_, VANDRELCAM_OPTION_RAW, 1), S_OK);
        ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h_, nullptr, nullptr), S_OK);
    }

    // The next raw frame, 8 bits a pixel.
    std::vector<uint8_t> NextFrame(unsigned& width, unsigned& height) {
        OrvixcamFrameInfoV3 info{};
        EXPECT_EQ(Vandrelcam_WaitImageV3(h_, 10000, nullptr, 0, 8, 0, &info), S_OK);
        std::vector<uint8_t> frame(size_t{info.width} * info.height);
        EXPECT_EQ(Vandrelcam_WaitImageV3(h_, 10000, frame.data(), 0, 8, 0, &info), S_OK);
        width = info.width;
        height = info.height;
        return frame;
    }

    HVandrelcam h_ = nullptr;
};

TEST_F(ListedCameras, APatternEntryDeliversTheRampFrameAfterFrame) {
    // One camera of each family that takes a look.
    for (const char* entry : {"Model09:pattern", "Model03:pattern", "Model10:pattern"}) {
        SCOPED_TRACE(entry);
        usbsim::Reset();
        usbsim::PlugListed(entry);
        OpenRaw();
        if (HasFatalFailure()) return;
        int last = -1;
        for (int i = 0; i < 4; ++i) {
            unsigned width = 0, height = 0;
            const std::vector<uint8_t> frame = NextFrame(width, height);
            ASSERT_GT(width, 0u);
            const int number = RampFrame(frame, width, height);
            ASSERT_GE(number, 0) << "frame " << i << " is not the ramp";
            // Later frames carry later numbers (a frame may be dropped between).
            if (last >= 0) EXPECT_NE(number, last);
            last = number;
        }
        Vandrelcam_Stop(h_);
        Vandrelcam_Close(h_);
        h_ = nullptr;
    }
}

TEST_F(ListedCameras, ThePhotographStaysTheDefault) {
    usbsim::PlugListed("Model09");
    OpenRaw();
    if (HasFatalFailure()) return;
    unsigned width = 0, height = 0;
    const std::vector<uint8_t> frame = NextFrame(width, height);
    ASSERT_GT(width, 0u);
    EXPECT_EQ(RampFrame(frame, width, height), -1);
}

TEST_F(ListedCameras, UnknownEntriesAreSkippedAndTheOthersTakeTheNextAddresses) {
    testing::internal::CaptureStderr();
    usbsim::PlugListed("Model09:pattern,Model06:glow,Model99,,Model06");
    const std::string reported = testing::internal::GetCapturedStderr();
    const std::vector<OrvixcamDeviceV2> listed = Listed();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(std::string(listed[0].id).rfind("zx-1-1-", 0), 0u) << listed[0].id;
    EXPECT_EQ(std::string(listed[1].id).rfind("zx-1-2-", 0), 0u) << listed[1].id;
    EXPECT_NE(reported.find("glow"), std::string::npos) << reported;
    EXPECT_NE(reported.find("Model99"), std::string::npos) << reported;
}

}  // namespace
}  // namespace vandrel::test

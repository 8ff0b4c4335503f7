// The library's test variant as a host meets it under Wine: simulated USB
// cameras on the cameras' own driver, listed by their driver identifiers,
// opened, streamed in pull mode (the exact ramp pattern of the simulated
// sensor, frame after frame), stopped and closed.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "sim/usb/frame_pattern.h"
#include "vandrelcam.h"

namespace {

// The frame number (modulo 256) of which `frame` is the exact ramp image,
// ((x + y) mod 256) XOR Key(f) at pixel (x, y), or -1.
int RampFrame(const std::vector<uint8_t>& frame, unsigned width, unsigned height) {
    const uint8_t key = frame[0];
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            if (frame[size_t{y} * width + x] != (static_cast<uint8_t>(x + y) ^ key)) return -1;
    for (uint32_t f = 0; f < 256; ++f)
        if (vandrel::usbsim::FramePattern::Key(f) == key) return static_cast<int>(f);
    return -1;
}

std::vector<OrvixcamDeviceV2> Listed() {
    std::vector<OrvixcamDeviceV2> records(VANDRELCAM_MAX);
    records.resize(Vandrelcam_EnumV2(records.data()));
    return records;
}

class SimulatedUsbCameras : public ::testing::Test {
  protected:
    // The variant's cameras are plugged at its first enumeration.
    static void SetUpTestSuite() {
        SetEnvironmentVariableW(L"VANDREL_USBSIM_CAMERAS",
                                L"Model09:pattern,Model03:pattern,Model99");
    }
    void TearDown() override {
        if (h_) {
            Vandrelcam_Stop(h_);
            Vandrelcam_Close(h_);
        }
    }

    HVandrelcam h_ = nullptr;
};

TEST_F(SimulatedUsbCameras, AreListedByTheirDriverIdentifiers) {
    const std::vector<OrvixcamDeviceV2> listed = Listed();
    ASSERT_EQ(listed.size(), 2u) << "the unknown model is left off the bus";
    for (const OrvixcamDeviceV2& record : listed) {
        const std::wstring id = record.id;
        EXPECT_EQ(id.rfind(L"0-", 0), 0u);
        EXPECT_EQ(id.size(), 6u);
        EXPECT_NE(record.model, nullptr);
    }
    EXPECT_NE(std::wstring(listed[0].id), listed[1].id);
}

TEST_F(SimulatedUsbCameras, OpenStreamTheRampStopAndClose) {
    for (const OrvixcamDeviceV2& record : Listed()) {
        SCOPED_TRACE(testing::Message() << record.id);
        h_ = Vandrelcam_Open(record.id);
        ASSERT_NE(h_, nullptr);
        ASSERT_EQ(Vandrelcam_put_Option(h_, VANDRELCAM_OPTION_RAW, 1), S_OK);
        ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h_, nullptr, nullptr), S_OK);
        int last = -1;
        for (int i = 0; i < 4; ++i) {
            OrvixcamFrameInfoV3 info{};
            ASSERT_EQ(Vandrelcam_WaitImageV3(h_, 20000, nullptr, 0, 8, 0, &info), S_OK);
            std::vector<uint8_t> frame(size_t{info.width} * info.height);
            ASSERT_GT(frame.size(), 0u);
            ASSERT_EQ(Vandrelcam_WaitImageV3(h_, 20000, frame.data(), 0, 8, 0, &info), S_OK);
            const int number = RampFrame(frame, info.width, info.height);
            ASSERT_GE(number, 0) << "frame " << i << " is not the ramp";
            // Later frames carry later numbers (a frame may be dropped between).
            if (last >= 0) {
                EXPECT_NE(number, last);
            }
            last = number;
        }
        EXPECT_EQ(Vandrelcam_Stop(h_), S_OK);
        Vandrelcam_Close(h_);
        h_ = nullptr;
    }
}

// The driver gives a device to one holder: a second camera object on it
// reports the refused open when it starts, and the device is free again once
// the first is closed.
TEST_F(SimulatedUsbCameras, TheDriverGivesACameraToOneHolder) {
    const std::vector<OrvixcamDeviceV2> listed = Listed();
    ASSERT_FALSE(listed.empty());
    h_ = Vandrelcam_Open(listed[0].id);
    ASSERT_NE(h_, nullptr);
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h_, nullptr, nullptr), S_OK);
    // The object is made whatever its device's open gave; its start tells.
    HVandrelcam second = Vandrelcam_Open(listed[0].id);
    ASSERT_NE(second, nullptr);
    EXPECT_LT(Vandrelcam_StartPullModeWithCallback(second, nullptr, nullptr), 0);
    Vandrelcam_Close(second);
    Vandrelcam_Stop(h_);
    Vandrelcam_Close(h_);
    h_ = Vandrelcam_Open(listed[0].id);
    ASSERT_NE(h_, nullptr);
    EXPECT_EQ(Vandrelcam_StartPullModeWithCallback(h_, nullptr, nullptr), S_OK)
        << "closing gave the device back";
}

}  // namespace

#pragma once
// A test model over a simulated USB camera whose memory holds (or not) a
// settings image, opened through the library's open road.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "camera_fixture.h"
#include "settings/settings_image.h"

namespace vandrel::test {

constexpr uint16_t kPid = 0x1001;
constexpr const char* kId = "zx-1-4-1351-4097";

class StoredSettingsTest : public CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        model_ = &catalog.Add(MakeModel("Test A", kCameraFlags | MF_BINSKIP, 3, 3,
                                        {{1280, 960}, {640, 480}, {320, 240}}),
                              {kPid}, "ModelA");
        model_->row.defaultPixelFormat = 2;
        sim_ = usbsim::Plug(Spec(1, 4, kPid));
    }

    void StoreImage(const std::string& ini, uint16_t at = 192) {
        std::vector<uint8_t> image;
        ASSERT_EQ(EncodeSettingsImage(ini, image), S_OK);
        sim_.WriteEeprom(at, image);
    }
    // A header whose lengths say `compressed` and `text`, then some bytes.
    void StoreHeader(uint32_t compressed, uint32_t text) {
        std::vector<uint8_t> bytes = {'C', 'F', 'B', 'Z'};
        for (uint32_t v : {compressed, text})
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        bytes.resize(64, 0x42);
        sim_.WriteEeprom(192, bytes);
    }
    size_t MemoryReads() const { return sim_.Requests(usbproto::kReqEepromRead).size(); }

    // Opens, runs `check` on the new camera object and closes it.
    template <class Check>
    void Open(const std::string& id, Check check) {
        HVandrelcam h = Vandrelcam_Open(id.c_str());
        ASSERT_NE(h, nullptr) << id;
        TestCamera* camera = LastFactoryCall().camera;
        ASSERT_NE(camera, nullptr);
        check(*camera);
        Vandrelcam_Close(h);
    }

    // Opens and keeps the camera object; the test closes `handle`.
    TestCamera* OpenKept(const std::string& id) {
        handle = Vandrelcam_Open(id.c_str());
        return handle ? LastFactoryCall().camera : nullptr;
    }
    size_t MemoryWrites() const { return sim_.Requests(usbproto::kReqEepromWrite).size(); }

    HVandrelcam handle = nullptr;
    TestModel* model_ = nullptr;
    usbsim::Device sim_;
};

// The INI text of the settings image at `at` of the camera's memory, or
// nothing when there is no readable image.
inline std::optional<std::string> ImageText(const usbsim::Device& sim, uint16_t at = 192) {
    const std::vector<uint8_t> head = sim.ReadEeprom(at, kSettingsImageHeaderSize);
    uint8_t bytes[kSettingsImageHeaderSize];
    std::copy(head.begin(), head.end(), bytes);
    const SettingsImageHeader header = ParseSettingsImageHeader(bytes);
    if (!header.signatureOk || !header.LengthsReadable()) return std::nullopt;
    const std::vector<uint8_t> stream = sim.ReadEeprom(
        static_cast<uint16_t>(at + kSettingsImageHeaderSize), header.compressedLength);
    std::string text;
    if (!DecodeSettingsText(stream.data(), header.compressedLength, header.textLength, text))
        return std::nullopt;
    return text;
}

}  // namespace vandrel::test

// The defect table and the field corrections end to end on the simulated
// bus, through the C interface: a defect area in the camera's memory read at
// open and repairing every raw frame, read again by a reset while streaming;
// a dark-field capture, switched on, written out and read back; the
// analogue-offset record in the camera's EEPROM.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "api/camera/base_impl.h"
#include "api/camera/camera_interfaces.h"
#include "api/camera/pl_base_owner.h"
#include "api/models/model_catalog.h"
#include "control/defect_area_builder.h"
#include "models/model_fixture.h"
#include "pipeline/pixel_formats.h"

namespace vandrel::test {
namespace {

using modelids::Model;

constexpr int kW = 640, kH = 480;  // the camera's second resolution

struct Events {
    std::mutex mutex;
    std::condition_variable changed;
    int images = 0;
    int dark = 0;
    static void Callback(unsigned code, void* context) {
        auto* e = static_cast<Events*>(context);
        std::lock_guard<std::mutex> lock(e->mutex);
        if (code == VANDRELCAM_EVENT_IMAGE) ++e->images;
        if (code == VANDRELCAM_EVENT_DFC) ++e->dark;
        e->changed.notify_all();
    }
};

// Pulls the images as they come until `enough` holds; false after 20 s.
template <class Enough>
bool PullUntil(HVandrelcam h, Events& e, Enough enough) {
    std::vector<uint8_t> image(size_t{kW} * kH * 3);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(e.mutex);
            if (enough()) return true;
            e.changed.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                              std::chrono::milliseconds(50)));
            if (enough()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
        OrvixcamFrameInfoV2 info{};
        while (Vandrelcam_PullImageV2(h, image.data(), 24, &info) == S_OK) {
        }
    }
}

// Whether the raw frames the pipeline gets carry the listed pixels repaired:
// the interior one is the mean of its neighbours two pixels away, the one on
// the last column a copy of its left neighbour two away.
struct RawCheck {
    std::mutex mutex;
    int frames = 0;
    int repaired = 0;
    static void Hook(const void* raw, const int32_t*, uint8_t format, void* context) {
        auto* c = static_cast<RawCheck*>(context);
        auto at = [&](int x, int y) -> uint32_t {
            const size_t i = static_cast<size_t>(y) * kW + x;
            return PixelFormatBits(format) > 8 ? static_cast<const uint16_t*>(raw)[i]
                                               : static_cast<const uint8_t*>(raw)[i];
        };
        const uint32_t mean = (at(98, 100) + at(102, 100) + at(100, 98) + at(100, 102)) >> 2;
        const bool ok = at(100, 100) == mean && at(kW - 1, 300) == at(kW - 3, 300);
        std::lock_guard<std::mutex> lock(c->mutex);
        ++c->frames;
        if (ok) ++c->repaired;
    }
};

class CorrectionSimCamera : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        if (Models().Count() == 0) RegisterModelRows(Models());
        InstallModelCatalog(nullptr);
    }
};

TEST_F(CorrectionSimCamera, DefectsFieldCorrectionsAndTheOffsetRecord) {
    const usbsim::PlugSpec spec = PlugModel(Model::kModel09, true);
    profile->ShowScene();
    cam.WriteDefectMemory(0, DefectArea(DefectTableBytes({{{7, 7}}, {{100, 100}, {kW - 1, 300}}}),
                                        ProductionRecord()));
    HVandrelcam h = Vandrelcam_Open(IdOf(spec).c_str());
    ASSERT_NE(h, nullptr);
    auto* camera = dynamic_cast<BaseImpl*>(CameraOf(h));
    ASSERT_NE(camera, nullptr);
    auto* owner = dynamic_cast<PlBaseOwner*>(camera->Pipeline());
    ASSERT_NE(owner, nullptr);
    PlBase& base = owner->Base();
    ASSERT_EQ(base.defects.factory.size(), 2u) << "read at open";
    char date[10] = {};
    ASSERT_EQ(camera->GetProductionDate(date), S_OK);
    EXPECT_STREQ(date, "20240317");
    ASSERT_EQ(Vandrelcam_put_eSize(h, 1), S_OK);
    EXPECT_EQ(Vandrelcam_DfcOnce(h), E_UNEXPECTED) << "not streaming";

    RawCheck check;
    camera->put_FrameHook(&RawCheck::Hook, &check);
    Events events;
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, &Events::Callback, &events), S_OK);
    ASSERT_TRUE(PullUntil(h, events, [&] { return events.images >= 3; }));
    {
        std::lock_guard<std::mutex> lock(check.mutex);
        EXPECT_GE(check.frames, 3);
        EXPECT_EQ(check.repaired, check.frames) << "every raw frame repaired";
    }

    // A dark-field capture of two frames, switched on, out to a file and back.
    ASSERT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_DFC, VANDRELCAM_CORRECTION_AVERAGE(2)),
              S_OK);
    ASSERT_EQ(Vandrelcam_DfcOnce(h), S_OK);
    ASSERT_TRUE(PullUntil(h, events, [&] { return events.dark >= 2; }));
    int status = -1;
    ASSERT_EQ(Vandrelcam_get_Option(h, VANDRELCAM_OPTION_DFC, &status), S_OK);
    EXPECT_EQ(status, 2) << "a table, off";
    ASSERT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_DFC, VANDRELCAM_CORRECTION_ON), S_OK);
    ASSERT_EQ(Vandrelcam_get_Option(h, VANDRELCAM_OPTION_DFC, &status), S_OK);
    EXPECT_EQ(status, 1);
    const std::string path = testing::TempDir() + "l32_sim_dark.dat";
    ASSERT_EQ(Vandrelcam_DfcExport(h, path.c_str()), S_OK);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 24, SEEK_SET);
    const int depth = std::fgetc(f);
    std::fclose(f);
    EXPECT_EQ(size, 25L + long{kW} * kH * (depth > 8 ? 2 : 1));
    ASSERT_EQ(Vandrelcam_DfcImport(h, path.c_str()), S_OK);
    ASSERT_TRUE(PullUntil(h, events, [&] { return events.dark >= 3; })) << "the import posts";
    std::remove(path.c_str());

    // A new table in the camera, read again while streaming.
    cam.WriteDefectMemory(0, DefectArea(DefectTableBytes({{}, {{5, 5}, {6, 9}, {100, 100}}})));
    const int before = events.images;
    ASSERT_EQ(DllResetDefect(h), S_OK);
    EXPECT_TRUE(camera->Started()) << "streaming again";
    ASSERT_EQ(base.defects.factory.size(), 2u);
    EXPECT_EQ(base.defects.factory[1].decoded.size(), 3u);
    ASSERT_TRUE(PullUntil(h, events, [&] { return events.images >= before + 2; }))
        << "frames come after the reset";

    // The analogue-offset record at EEPROM address 72.
    const uint8_t offset[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(DllWrAdOffset(h, offset, 6), S_OK);
    const std::vector<uint8_t> record = cam.ReadEeprom(72, 20);
    EXPECT_EQ(std::string(record.begin(), record.begin() + 3), "$1A");
    EXPECT_EQ(std::string(record.begin() + 9, record.begin() + 12), "#2D");
    uint8_t back[6] = {};
    ASSERT_EQ(DllRdAdOffset(h, back, 6), S_OK);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 6), std::vector<uint8_t>(offset, offset + 6));
    EXPECT_EQ(DllRdAdOffset(h, back, 5), VANDRELCAM_E_CRC);
    EXPECT_EQ(DllWrAdOffset(h, offset, 15), E_INVALIDARG);

    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
    camera->put_FrameHook(nullptr, nullptr);
    Vandrelcam_Close(h);
}

}  // namespace
}  // namespace vandrel::test

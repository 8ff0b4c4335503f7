#pragma once
// A family A direct model opened on its simulated camera.
#include <memory>

#include "driver_harness.h"
#include "model_fixture.h"
#include "usb/frame_read.h"

namespace vandrel::test {

class FamilyATest : public ModelTest {
  protected:
    // Plugs, builds and opens the model's device at the highest speed; the
    // journal starts empty.
    Driver& OpenModel(modelids::Model model, bool usb2, bool variantB = false,
                      uint16_t revision = 0x0100) {
        row = &Row(model, usb2);
        spec = PlugModel(model, usb2, variantB, revision);
        id = IdOf(spec);
        driver = MakeDriver(model, id.c_str(), &row->info, pipeline);
        pipeline.device = &driver->Device();
        pipeline.speed = static_cast<uint16_t>(row->info.maxspeed);
        EXPECT_EQ(driver->Open(), S_OK);
        cam.ClearJournal();
        pipeline.calls.clear();
        return *driver;
    }

    // Reads one frame of resolution `res` and tells whether it is an exact
    // frame of the camera's stream.
    bool ReadsExactFrame(int res) {
        const auto w = static_cast<int32_t>(row->info.res[res].width);
        const auto h = static_cast<int32_t>(row->info.res[res].height);
        std::vector<uint8_t> frame(driver->Shape(w, h).frameBytes);
        RunFlag running{1};
        if (driver->Read(frame.data(), w, h, &running) != kFrameComplete) return false;
        std::shared_ptr<usbsim::FrameStream> stream;
        cam.Access([&](usbsim::CameraCore&) { stream = profile->CurrentStream(); });
        return stream && stream->Pattern().Identify(frame.data(), frame.size()) >= 0;
    }

    const ModelEntry* row = nullptr;
    usbsim::PlugSpec spec;
    std::string id;
    std::unique_ptr<Driver> driver;
};

}  // namespace vandrel::test

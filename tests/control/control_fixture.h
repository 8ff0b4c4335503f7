#pragma once
// A pipeline owner for the frame paths: the pipeline fixture's owner with the
// result hooks and the event hook recorded, and frames built for a pipeline.
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "isp/frame_pitch.h"
#include "pipeline/pipeline_fixture.h"
#include "pipeline/pl_new.h"

namespace vandrel::test {

class ControlOwner : public FakeOwner {
  public:
    explicit ControlOwner(const PlModelInfo& m, const char* params = "eeprom")
        : FakeOwner(m, params) {}

    PlCallbacks Callbacks() override {
        PlCallbacks c = FakeOwner::Callbacks();
        c.eventCallback = [](uint32_t code, void* ctx) { Self(ctx)->events.push_back(code); };
        c.tempTintResultCallback = [](int32_t temp, int32_t tint, void* ctx) {
            Self(ctx)->tempTints.push_back({temp, tint});
        };
        c.gainResultCallback = [](const int32_t g[3], void* ctx) {
            Self(ctx)->gains.push_back({g[0], g[1], g[2]});
        };
        c.blackResultCallback = [](const uint16_t o[3], void* ctx) {
            Self(ctx)->blacks.push_back({o[0], o[1], o[2]});
        };
        c.HwBbCallback = [](const uint16_t o[3], void* ctx) {
            Self(ctx)->hwBlacks.push_back({o[0], o[1], o[2]});
        };
        // The field corrections' progress, as the camera object posts it.
        c.ffcNotify = [](void* ctx) { Self(ctx)->events.push_back(VANDRELCAM_EVENT_FFC); };
        c.dfcNotify = [](void* ctx) { Self(ctx)->events.push_back(VANDRELCAM_EVENT_DFC); };
        c.fpncNotify = [](void* ctx) { Self(ctx)->events.push_back(VANDRELCAM_EVENT_FPNC); };
        return c;
    }

    std::vector<uint32_t> events;
    std::vector<std::pair<int32_t, int32_t>> tempTints;
    std::vector<std::array<int32_t, 3>> gains;
    std::vector<std::array<uint16_t, 3>> blacks;
    std::vector<std::array<uint16_t, 3>> hwBlacks;

  private:
    static ControlOwner* Self(void* ctx) { return static_cast<ControlOwner*>(ctx); }
};

// Room for a frame of the largest size with a trailer behind it.
struct FrameBuffers {
    std::vector<uint8_t> frame;
    std::vector<uint8_t> output;
    std::vector<uint8_t> work;
    explicit FrameBuffers(size_t pixels)
        : frame(pixels * 3 + 4096), output(pixels * 8 + 64), work(pixels * 8 + 64) {}
    uint16_t* frame16() { return reinterpret_cast<uint16_t*>(frame.data()); }
};

// Owner with its pipeline made for `pixelFormat` and `outputFormat`.
inline void MakePipeline(ControlOwner& owner, uint8_t pixelFormat, uint32_t outputFormat = 0) {
    owner.pixelFormat = pixelFormat;
    owner.formatSupported[pixelFormat] = 1;
    owner.outputFormat = outputFormat;
    PlbNew(owner, nullptr);
}

}  // namespace vandrel::test

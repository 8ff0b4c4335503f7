#pragma once
// A model's simulated camera opened by its identifier through the C
// interface and streamed in pull mode, as a host does: the camera object of
// the model's factory with a real pipeline. The events the host saw, the
// frames it pulls and the sensor writes the camera received.
#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "api/camera/base_impl.h"
#include "api/camera/frame_queues.h"
#include "api/camera/pl_base_owner.h"
#include "api/models/model_catalog.h"
#include "model_fixture.h"

namespace vandrel::test {

// What the host's event callback has seen.
struct HostEvents {
    std::mutex mutex;
    std::vector<unsigned> codes;

    static void Callback(unsigned code, void* context) {
        auto* events = static_cast<HostEvents*>(context);
        std::lock_guard<std::mutex> lock(events->mutex);
        events->codes.push_back(code);
    }
    size_t Count(unsigned code) {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
    }
};

inline bool WaitUntil(const std::function<bool()>& done, uint32_t ms = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct Region {
    unsigned x, y, width, height;
};

class CameraRoad : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        if (Models().Count() == 0) RegisterModelRows(Models());
        InstallModelCatalog(nullptr);
    }
    void TearDown() override {
        if (handle) Vandrelcam_Close(handle);
        ModelTest::TearDown();
    }

    // Plugs the camera, opens it by its identifier and streams it in pull
    // mode at resolution `video`.
    void OpenAndStream(const usbsim::PlugSpec& spec, unsigned video) {
        cam = usbsim::Plug(spec);
        handle = Vandrelcam_Open(IdOf(spec).c_str());
        ASSERT_NE(handle, nullptr);
        camera = static_cast<BaseImpl*>(CameraOf(handle));
        info = camera->ModelInfo();
        image.resize(RowBytes(info->res[0].width, 24) * info->res[0].height);
        ASSERT_EQ(Vandrelcam_put_eSize(handle, video), S_OK);
        ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(handle, &HostEvents::Callback, &events),
                  S_OK);
    }
    void Close() {
        Vandrelcam_Close(handle);
        handle = nullptr;
    }
    PlBase& Base() {
        auto* owner = dynamic_cast<PlBaseOwner*>(camera->Pipeline());
        if (!owner) throw std::runtime_error("no PlBase");
        return owner->Base();
    }
    // The next video frame's size, or 0 x 0 when none came.
    std::pair<unsigned, unsigned> NextFrame() {
        OrvixcamFrameInfoV3 frame{};
        if (Vandrelcam_WaitImageV3(handle, 10000, image.data(), 0, 24, 0, &frame) != S_OK)
            return {0, 0};
        return {frame.width, frame.height};
    }
    // Frames of another size may still be on their way after a change.
    bool FramesBecome(unsigned width, unsigned height) {
        const auto wanted = std::make_pair(width, height);
        for (int i = 0; i < 8; ++i)
            if (NextFrame() == wanted) return NextFrame() == wanted;
        return false;
    }
    // Takes a still of resolution `res` and tells its size (0 x 0: none came).
    // Video frames are pulled meanwhile, as a host does: a still served from
    // the stream needs an output buffer the pulled frames give back.
    std::pair<unsigned, unsigned> Still(unsigned res) {
        const size_t stills = events.Count(VANDRELCAM_EVENT_STILLIMAGE);
        if (Vandrelcam_Snap(handle, res) != S_OK) return {0, 0};
        if (!WaitUntil([&] {
                OrvixcamFrameInfoV3 frame{};
                Vandrelcam_PullImageV3(handle, image.data(), 0, 24, 0, &frame);
                return events.Count(VANDRELCAM_EVENT_STILLIMAGE) > stills;
            }))
            return {0, 0};
        OrvixcamFrameInfoV3 still{};
        if (Vandrelcam_PullImageV3(handle, image.data(), 1, 24, 0, &still) != S_OK) return {0, 0};
        return {still.width, still.height};
    }
    // A sensor register write of `value` (any value when none is given).
    bool WroteSensor(uint16_t reg, int value = -1) const {
        for (const usbsim::RegisterWrite& w : cam.RegisterWrites())
            if (w.space == usbsim::RegisterSpace::kControl && w.reg == reg &&
                (value < 0 || w.value == value))
                return true;
        return false;
    }

    HVandrelcam handle = nullptr;
    BaseImpl* camera = nullptr;
    const OrvixcamModelInfo* info = nullptr;
    HostEvents events;
    std::vector<uint8_t> image;
};

}  // namespace vandrel::test

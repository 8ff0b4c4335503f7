// The precise frame rate set by the host while the grab thread's automatic
// exposure sends times to a model that takes no time before it has one:
// the host writes the value the grab thread reads on every exposure write.
// The test looks at outcomes only; under ThreadSanitizer (the stress tree)
// an unguarded value is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "control/ae_fixture.h"
#include "support/stress_cycles.h"

namespace vandrel::test {
namespace {

// A device that takes every exposure write (from two threads) and counts it,
// within a precise frame rate of 1 to 60.
class PreciseCam : public SceneCam {
  public:
    PreciseCam() {
        preciseMin = 1;
        preciseMax = 60;
    }
    HRESULT SetExpoTimeInternal(uint32_t) override { return ++timeWrites, S_OK; }
    HRESULT SetExpoAGainInternal(uint16_t) override { return S_OK; }
    std::atomic<uint32_t> timeWrites{0};
};

TEST(PreciseRateStress, HostSetsTheRateWhileTheGrabThreadSendsTimes) {
    PlBaseModel model = SceneModel(MF_PRECISE_FRAMERATE, 1);
    Implcfg cfg("TestCam", "eeprom");
    PreciseCam device;
    auto base = MakeSceneBase(model, cfg, device);
    base->onEvent = [](uint32_t) {};
    base->onExposure = [](uint16_t) {};
    base->InitPipeLineStep1(kSmallFrame);
    base->InitPipeLineStep2();
    ASSERT_NE(base->Live(), nullptr);
    ASSERT_EQ(base->SetPrecise(30), S_OK);
    ASSERT_EQ(base->SetAutoExpoEnable(1), S_OK);

    std::atomic<bool> running{true};
    std::atomic<uint32_t> steps{0};
    std::thread grab([&] {
        // Dark and bright frames by turns, so that each step changes the
        // time and sends it.
        const PlResolution size = base->CurrentFrame();
        std::vector<uint8_t> pixels(static_cast<size_t>(size.width) * size.height);
        FrontBuffer frame;
        frame.data = pixels.data();
        frame.pixelFormat = kFormatRaw8;
        for (uint32_t i = 0; running.load(); ++i) {
            std::fill(pixels.begin(), pixels.end(), uint8_t(i % 4 < 2 ? 10 : 250));
            PL_AutoExposure(*base, frame);
            steps.fetch_add(1);
        }
    });
    const int cycles = StressCycles(400);
    for (int i = 0; i < cycles; ++i) {
        const uint32_t seen = steps.load();
        while (steps.load() < seen + 2) std::this_thread::yield();
        // Values beyond the device's limits land on them.
        const uint32_t value = 1 + static_cast<uint32_t>(i % 70);
        EXPECT_GE(base->SetPrecise(value), 0) << "cycle " << i;
    }
    running.store(false);
    grab.join();

    EXPECT_GE(steps.load(), 2u * static_cast<uint32_t>(cycles));
    EXPECT_GT(device.timeWrites.load(), 0u) << "no exposure time reached the device";
    const uint32_t last = 1 + static_cast<uint32_t>((cycles - 1) % 70);
    EXPECT_EQ(static_cast<uint32_t>(base->precise), std::min<uint32_t>(last, 60));
    base.reset();
}

}  // namespace
}  // namespace vandrel::test

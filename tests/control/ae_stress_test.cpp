// The grab thread's exposure step while the host re-creates the pipeline (a
// pixel-format switch on a streaming camera): the step holds the pipeline it
// uses, so it never works on one that was just destroyed. Run it in the
// sanitizer and ThreadSanitizer builds too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "control/ae_fixture.h"
#include "pipeline/pl_switch.h"
#include "support/stress_cycles.h"

namespace vandrel::test {
namespace {

// A device that takes every exposure write and records nothing (the writes
// come from two threads here).
class QuietCam : public SceneCam {
  public:
    HRESULT SetExpoTimeInternal(uint32_t) override { return ++writes, S_OK; }
    HRESULT SetExpoAGainInternal(uint16_t) override { return ++writes, S_OK; }
    std::atomic<uint32_t> writes{0};
};

TEST(AeStress, ExposureStepsWhileThePipelineIsRecreated) {
    PlBaseModel model = SceneModel(kRaw12);
    Implcfg cfg("TestCam", "eeprom");
    QuietCam device;
    auto base = MakeSceneBase(model, cfg, device);
    std::atomic<uint32_t> events{0}, notified{0};
    base->onEvent = [&](uint32_t) { events.fetch_add(1); };
    base->onExposure = [&](uint16_t) { notified.fetch_add(1); };
    base->InitPipeLineStep1(kSmallFrame);
    base->InitPipeLineStep2();

    std::atomic<bool> running{true};
    std::atomic<uint32_t> steps{0};
    std::thread grab([&] {
        // Frames of both depths, dark and bright, so that the step changes
        // the setting and reaches the device on every pipeline.
        std::vector<uint16_t> pixels(64 * 48);
        FrontBuffer frame;
        frame.data = reinterpret_cast<uint8_t*>(pixels.data());
        for (uint32_t i = 0; running.load(); ++i) {
            frame.pixelFormat = i % 2 ? kFormatRaw12 : kFormatRaw8;
            const uint16_t level = i % 4 < 2 ? 20 : 250;
            std::fill(pixels.begin(), pixels.end(),
                      i % 2 ? uint16_t(level * 16) : uint16_t(level * 257));
            PL_AutoExposure(*base, frame);
            steps.fetch_add(1);
        }
    });
    const int cycles = StressCycles(400);
    for (int i = 0; i < cycles; ++i) {
        const uint32_t seen = steps.load();
        while (steps.load() < seen + 2) std::this_thread::yield();
        // The new pipeline carries the old one's state, automatic exposure on.
        PlbSwitchPipeline(*base, i % 2 ? kFormatRaw8 : kFormatRaw12, false, true);
        ASSERT_NE(base->Live(), nullptr);
        ASSERT_NE(base->Live()->settings.aeEnable, 0u);
    }
    running.store(false);
    grab.join();
    EXPECT_GE(steps.load(), 2u * static_cast<uint32_t>(cycles));
    EXPECT_GT(device.writes.load(), 0u);
    base.reset();
}

}  // namespace
}  // namespace vandrel::test

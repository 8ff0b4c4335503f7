// The steady state of a pull-mode stream allocates nothing: frames taken by
// a host through the C interface, on the simulated colour Model09 with the
// library's own pipeline at work, once the first frames have passed.
#include <gtest/gtest.h>

#include <vector>

#include "api/camera/frame_queues.h"
#include "api/settings_ops/settings_ops_fixture.h"
#include "support/counting_new.h"

namespace vandrel::test {
namespace {

using PullAllocation = SettingsOpsTest;

TEST_F(PullAllocation, NoneAfterTheFirstFramesInEitherPullForm) {
    Open();
    // The automatic exposure's register writes are control traffic, not
    // frame delivery.
    ASSERT_EQ(Vandrelcam_put_AutoExpoEnable(h, 0), S_OK);
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, nullptr, nullptr), S_OK);
    std::vector<uint8_t> image(RowBytes(kWidth, 24) * kHeight);
    OrvixcamFrameInfoV3 info{};
    auto pull = [&](bool wait) {
        if (wait) return Vandrelcam_WaitImageV3(h, 3000, image.data(), 0, 24, 0, &info);
        // The other form: peek until a frame is queued, then take it.
        for (int tries = 0; tries < 3000; ++tries) {
            if (Vandrelcam_PullImageV3(h, nullptr, 0, 24, 0, &info) == S_OK)
                return Vandrelcam_PullImageV3(h, image.data(), 0, 24, 0, &info);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return E_FAIL;
    };
    for (int i = 0; i < 8; ++i) ASSERT_EQ(pull(true), S_OK) << "warm-up frame " << i;

    allocations::count = 0;
    allocations::counting = true;
    uint32_t pulled = 0;
    for (int i = 0; i < 60; ++i) {
        if (pull(i % 2 == 0) != S_OK) break;
        ++pulled;
    }
    allocations::counting = false;
    EXPECT_EQ(pulled, 60u);
    EXPECT_EQ(info.width, kWidth);
    EXPECT_EQ(allocations::count.load(), 0u);
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
}

}  // namespace
}  // namespace vandrel::test

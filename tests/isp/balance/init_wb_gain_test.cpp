/*
 * Checks how the starting white balance gains are chosen: the model's own gains when the flag is
 * set, 256 for each colour when it is not.
 */
#include "isp/balance/init_wb_gain.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

TEST(SetInitWbGain, ModelGainsUnityOrNoChange) {
    const int32_t model[3] = {300, 256, 410};
    int32_t init[3] = {1, 2, 3};
    EXPECT_TRUE(SetInitWbGain(model, true, init));
    EXPECT_EQ(init[0], 300);
    EXPECT_EQ(init[1], 256);
    EXPECT_EQ(init[2], 410);

    EXPECT_TRUE(SetInitWbGain(model, false, init));
    EXPECT_EQ(init[0], 256);
    EXPECT_EQ(init[2], 256);

    // A first gain of 0 makes the call return false and leave the output array untouched.
    const int32_t none[3] = {0, 256, 256};
    int32_t kept[3] = {7, 8, 9};
    EXPECT_FALSE(SetInitWbGain(none, true, kept));
    EXPECT_EQ(kept[0], 7);
    EXPECT_EQ(kept[2], 9);
}

}  // namespace
}  // namespace vandrel

// The base-2 exposure codes some UVC cameras take.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "camera/uvc/exposure_code.h"

namespace {

TEST(ExposureCodeTest, CodesAndTimesTruncateTowardZero) {
    const struct {
        long code;
        long time;
    } powCases[] = {
        {0, 122},
        {1, 244},
        {-1, 61},
        {10, 125061},
        {-20, 0},
        // Only the low 32 bits count: 0x100000001 is code 1.
        {0x100000001L, 244},
        // Far beyond the range of long: saturates.
        {100, LONG_MAX},
        {INT32_MAX, LONG_MAX},
    };
    for (const auto& c : powCases) {
        long value = c.code;
        powExpTime(&value);
        EXPECT_EQ(value, c.time) << "code " << c.code;
    }
    const struct {
        long time;
        long code;
    } logCases[] = {
        {244, 0},
        {245, 1},
        {122, 0},
        {61, -1},
        {30, -2},
        {125061, 9},
        {125062, 10},
        // 0 and below count as 1.
        {1, -6},
        {0, -6},
        {-5, -6},
        {LONG_MIN, -6},
        {LONG_MAX, 56},
    };
    for (const auto& c : logCases) {
        long value = c.time;
        logExpTime(&value);
        EXPECT_EQ(value, c.code) << "time " << c.time;
    }
}

}  // namespace

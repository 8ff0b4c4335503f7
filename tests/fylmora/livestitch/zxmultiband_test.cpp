/*
 * Tests the blend of two equally sized colour images under a byte mask, where 255 keeps the left
 * image and 0 takes the right one. Whole blends run through toBytes, which checks the signed
 * 16-bit result and narrows it, and are then compared exactly or column by column. The mixing of a
 * single level is tested on its own with values worked out by hand. The last test feeds in sizes,
 * types and level counts that do not fit and expects an exception.
 */
#include "fylmora/livestitch/zxmultiband.h"

#include <gtest/gtest.h>

namespace fylmora {
namespace {

// The same seed gives the same image on each run, and different seeds give different ones, so
// swapped sides would be noticed.
cv::Mat randomImage(cv::Size size, uint64_t seed) {
    cv::Mat image(size, CV_8UC3);
    cv::RNG(seed).fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

cv::Mat toBytes(const cv::Mat& blended) {
    EXPECT_EQ(blended.type(), CV_16SC3);
    cv::Mat bytes;
    // The conversion saturates, so values below 0 or above 255 are clamped and do not wrap around.
    blended.convertTo(bytes, CV_8U);
    return bytes;
}

bool sameImage(const cv::Mat& a, const cv::Mat& b) {
    // Size and type come first because cv::norm raises an error when they differ; the short
    // circuit turns that into a plain false.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Masks of 255 and 0 give one side exactly: splitting into bands and
// collapsing them again loses nothing, odd sizes included.
TEST(MultiBandBlend, FullMasksGiveOneSideExactly) {
    struct Case {
        cv::Size size;
        int levels;
    };
    const Case cases[] = {{{5, 3}, 1},   {{5, 3}, 3},    {{17, 9}, 2},
                          {{64, 48}, 4}, {{101, 77}, 5}, {{1, 1}, 1}};
    for (const Case& c : cases) {
        const cv::Mat left = randomImage(c.size, 1);
        const cv::Mat right = randomImage(c.size, 2);
        const cv::Mat keepLeft(c.size, CV_8UC1, cv::Scalar(255));
        const cv::Mat takeRight(c.size, CV_8UC1, cv::Scalar(0));
        EXPECT_TRUE(
            sameImage(toBytes(CZxMultiBandBlend(left, right, keepLeft, c.levels).blend()), left))
            << c.size << " levels " << c.levels;
        EXPECT_TRUE(
            sameImage(toBytes(CZxMultiBandBlend(left, right, takeRight, c.levels).blend()), right))
            << c.size << " levels " << c.levels;
    }
}

TEST(MultiBandBlend, LevelMixingTruncatesTowardZero) {
    struct Case {
        short left;
        short right;
        uchar mask;
        short out;
    };
    // The weights are mask and 255 - mask, and the sum is divided once at the end. Products such
    // as -255 x 254 = -64770 do not fit into 16 bits, so the sum needs a wider type than its
    // inputs.
    const Case cases[] = {
        {100, 50, 128, 75},      // (12800 + 6350) / 255 = 75.098
        {-100, -50, 128, -75},   // truncated toward zero, not down
        {100, 50, 255, 100},     // left only
        {100, 50, 0, 50},        // right only
        {255, -255, 1, -253},    // (255 - 64770) / 255 = -253
        {-255, 255, 254, -253},  // (-64770 + 255) / 255
    };
    for (const Case& c : cases) {
        const cv::Mat left(1, 2, CV_16SC3, cv::Scalar::all(c.left));
        const cv::Mat right(1, 2, CV_16SC3, cv::Scalar::all(c.right));
        const cv::Mat mask(1, 2, CV_8UC1, cv::Scalar(c.mask));
        cv::Mat out;
        CZxMultiBandBlend::mixLevel(left, right, mask, out);
        // Reading the second pixel also checks that the mask advances by one value while the
        // images advance by three.
        EXPECT_EQ(out.at<cv::Vec3s>(0, 1), cv::Vec3s::all(c.out))
            << c.left << " " << c.right << " under " << int(c.mask);
    }
}

TEST(MultiBandBlend, HalfMaskMixesFlatImagesInTheResidual) {
    // Flat images have empty detail bands; the residual mixes 100 and 50 at
    // 128 / 255: 100 x 0.50196 + 50 x 0.49804 = 75.1.
    const cv::Size size(9, 7);
    const cv::Mat left(size, CV_8UC3, cv::Scalar::all(100));
    const cv::Mat right(size, CV_8UC3, cv::Scalar::all(50));
    const cv::Mat half(size, CV_8UC1, cv::Scalar(128));
    const cv::Mat out = toBytes(CZxMultiBandBlend(left, right, half, 2).blend());
    // The comparison covers the whole image, so the borders must come out at 75 too.
    EXPECT_TRUE(sameImage(out, cv::Mat(size, CV_8UC3, cv::Scalar::all(75))));
}

TEST(MultiBandBlend, HardMaskEdgeBecomesAGradualTransition) {
    // Left flat 200, right flat 40, mask edge at column 32 of 64: the result
    // falls monotonically across the edge and keeps both ends.
    const cv::Size size(64, 16);
    const cv::Mat left(size, CV_8UC3, cv::Scalar::all(200));
    const cv::Mat right(size, CV_8UC3, cv::Scalar::all(40));
    cv::Mat mask(size, CV_8UC1, cv::Scalar(0));
    mask.colRange(0, 32).setTo(255);
    const cv::Mat out = toBytes(CZxMultiBandBlend(left, right, mask, 3).blend());
    const int row = 8;
    EXPECT_EQ(out.at<cv::Vec3b>(row, 0)[0], 200);
    EXPECT_EQ(out.at<cv::Vec3b>(row, 63)[0], 40);
    int steps = 0;
    for (int x = 1; x < size.width; ++x) {
        const int previous = out.at<cv::Vec3b>(row, x - 1)[0];
        const int current = out.at<cv::Vec3b>(row, x)[0];
        // A rise of one grey level is allowed for rounding; a larger one would be ringing at the
        // edge.
        EXPECT_LE(current, previous + 1) << "column " << x;
        // The comparison adds 1 for each column that differs from the one before it. A hard edge
        // would give a single step.
        steps += previous != current;
    }
    EXPECT_GT(steps, 6);  // spread over several columns, not one jump
}

TEST(MultiBandBlend, WrongUseRaisesInsteadOfReadingOutOfBounds) {
    const cv::Mat image(8, 8, CV_8UC3, cv::Scalar::all(1));
    const cv::Mat mask(8, 8, CV_8UC1, cv::Scalar(255));
    const cv::Mat smaller(8, 7, CV_8UC3, cv::Scalar::all(1));
    const cv::Mat grey(8, 8, CV_8UC1, cv::Scalar(1));
    // Construction and blend stand in one expression, so the test holds whichever of the two
    // raises the error.
    EXPECT_THROW(CZxMultiBandBlend(image, smaller, mask, 2).blend(), cv::Exception);
    EXPECT_THROW(CZxMultiBandBlend(image, image, mask.colRange(0, 7), 2).blend(), cv::Exception);
    EXPECT_THROW(CZxMultiBandBlend(image, grey, mask, 2).blend(), cv::Exception);
    EXPECT_THROW(CZxMultiBandBlend(image, image, mask, 0).blend(), cv::Exception);
}

}  // namespace
}  // namespace fylmora

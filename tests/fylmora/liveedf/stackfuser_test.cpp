// The stack fuser: its texture threshold, the depth map's steepness, the
// mix rounded once, and the focus measure.
#include <gtest/gtest.h>

#include <cmath>

#include "edf_fixture.h"

namespace fylmora {
namespace {

// A CV_16S measure of `size` at `level`, with the cell of grid row e and
// column i at `cell` (the grid of 8 x 8 cells, or one cell under 8 pixels).
cv::Mat measureWith(cv::Size size, short level, int e = -1, int i = -1, short cell = 0) {
    cv::Mat m(size, CV_16S, cv::Scalar(level));
    if (e >= 0) {
        const int w = size.width / 8, h = size.height / 8;
        m(cv::Rect(i * w, e * h, w, h)).setTo(cell);
    }
    return m;
}

TEST(StackFuserThreshold, TheLeastTexturedCellUnlessUnderATenthOfTheMost) {
    CStackFuser fuser;
    struct Case {
        const char* what;
        cv::Mat measure;
        short thresh;
    };
    const Case cases[] = {
        {"no texture", measureWith({64, 48}, 0), 1},
        {"even texture", measureWith({64, 48}, 37), 37},
        {"one rich cell, ratio 40", measureWith({64, 48}, 5, 2, 3, 200), 20},
        {"one rich cell, ratio 9", measureWith({64, 48}, 10, 7, 7, 90), 10},
        {"one bare cell", measureWith({64, 48}, 50, 0, 0, 0), 5},
        // Columns and rows beyond the 8 x 8 cells count for nothing.
        {"texture beyond the grid",
         [] {
             cv::Mat m = measureWith({70, 50}, 4);
             m.colRange(64, 70).setTo(30000);
             m.rowRange(48, 50).setTo(30000);
             return m;
         }(),
         4},
        // Frames under 8 pixels are one cell (no empty cells).
        {"a 5 x 3 frame", measureWith({5, 3}, 7), 7},
        {"a 1 x 1 frame", measureWith({1, 1}, 0), 1},
        {"a 7 x 40 frame", measureWith({7, 40}, 12), 12},
    };
    for (const Case& c : cases) EXPECT_EQ(fuser.calThresh(c.measure), c.thresh) << c.what;
}

// D = 1 / (exp((FB - FA) x w) + 1), w from q = 2 x max(FA, FB) / t: 0.1 for
// q = 0, 1 for 1, 8 for 2 and 81 from 3.
TEST(StackFuserDepth, SteepnessFollowsTheTextureAgainstTheThreshold) {
    struct Case {
        short fa, fb, t;
        double depth;
    };
    const Case cases[] = {
        {0, 0, 1, 0.5},                                // no texture: even
        {40, 40, 3, 0.5},                              // equal measures
        {11, 10, 1, 1.0},                              // q >= 3: the frame wins outright
        {10, 11, 1, 1.0 / (std::exp(81.0) + 1)},       // q >= 3: the result wins
        {3, 2, 6, 1.0 / (std::exp(-1.0) + 1)},         // q = 1
        {5, 4, 4, 1.0 / (std::exp(-8.0) + 1)},         // q = 2
        {1, 0, 4, 1.0 / (std::exp(-0.1f * 1.0) + 1)},  // q = 0
        {300, 100, 1000, 1.0 / (std::exp(-200 * 0.1f * 1.0) + 1)},
    };
    for (const Case& c : cases) {
        const cv::Mat d = CStackFuser::depthMap(cv::Mat(2, 3, CV_16S, cv::Scalar(c.fa)),
                                                cv::Mat(2, 3, CV_16S, cv::Scalar(c.fb)), c.t);
        EXPECT_FLOAT_EQ(d.at<float>(1, 2), static_cast<float>(c.depth))
            << c.fa << " against " << c.fb << ", t " << c.t;
    }
}

// The mix is rounded once: two halves of an odd value give the value.
TEST(StackFuserMix, EveryChannelIsMixedAndRoundedOnce) {
    struct Case {
        int in, prev;
        float depth;
        int out;
    };
    const Case cases[] = {
        {101, 101, 0.5f, 101},  {255, 255, 0.5f, 255}, {1, 0, 0.5f, 0},       {3, 0, 0.5f, 2},
        {100, 200, 0.25f, 175}, {100, 200, 1.0f, 100}, {100, 200, 0.0f, 200}, {7, 9, 0.5f, 8},
    };
    for (const Case& c : cases) {
        cv::Mat out;
        CStackFuser::depthMatInterpolate(flatImage({3, 2}, c.in), flatImage({3, 2}, c.prev),
                                         cv::Mat(2, 3, CV_32F, cv::Scalar(c.depth)), out);
        EXPECT_TRUE(sameImage(out, flatImage({3, 2}, c.out)))
            << c.in << " and " << c.prev << " at " << c.depth << ": " << cv::mean(out)[0];
    }
}

TEST(StackFuserMeasure, ZeroWithoutTextureAndLargerWhereSharper) {
    cv::Mat measure;
    CStackFuser::multiScaleLapPyr(cv::Mat(48, 64, CV_8UC1, cv::Scalar(90)), measure);
    EXPECT_EQ(measure.type(), CV_16S);
    EXPECT_EQ(measure.size(), cv::Size(64, 48));
    EXPECT_EQ(cv::countNonZero(measure), 0);

    std::vector<cv::Mat> channels;
    cv::split(specimen({160, 120}), channels);
    cv::Mat sharp, soft;
    CStackFuser::multiScaleLapPyr(channels[1], sharp);
    CStackFuser::multiScaleLapPyr(blurred(channels[1], 2.0), soft);
    // The coarse levels, enlarged, weigh in everywhere: the finest ones differ.
    EXPECT_GT(cv::mean(sharp)[0], 1.05 * cv::mean(soft)[0]);
    // A lone bright pixel is seen at its place on every scale.
    cv::Mat dot(64, 64, CV_8UC1, cv::Scalar(0));
    dot.at<uchar>(32, 32) = 255;
    CStackFuser::multiScaleLapPyr(dot, measure);
    cv::Point peak;
    cv::minMaxLoc(measure, nullptr, nullptr, nullptr, &peak);
    EXPECT_EQ(peak, cv::Point(32, 32));
}

// Textureless frames give t = 1, q = 0 and D = 0.5 everywhere: an even mix.
TEST(StackFuserFuse, TexturelessFramesMixEvenlyAndTheResultIsTheNextPrevious) {
    CStackFuser fuser;
    fuser.init(flatImage({40, 30}, 100));
    cv::Mat out;
    fuser.doFuse(flatImage({40, 30}, 202), out);
    EXPECT_TRUE(sameImage(out, flatImage({40, 30}, 151)));
    EXPECT_TRUE(sameImage(fuser.previous(), out));
    EXPECT_NE(fuser.previous().data, out.data) << "the previous image is a copy";
}

}  // namespace
}  // namespace fylmora

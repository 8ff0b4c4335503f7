// The pyramid fuser: its pyramid and collapse, the weights of method 1, the
// low-pass mean of method 0, and errors inside a channel thread.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "edf_fixture.h"

namespace fylmora {
namespace {

using Pyramid = CPyrFuser::Pyramid;

cv::Mat greyOf(const cv::Mat& rgb) {
    std::vector<cv::Mat> channels;
    cv::split(rgb, channels);
    return channels[0];
}

TEST(PyrFuserPyramid, EightLevelsAtPyrDownSizesThatCollapseToTheImage) {
    const cv::Size sizes[] = {{1, 1}, {2, 3}, {5, 3}, {33, 17}, {101, 77}, {640, 480}};
    for (const cv::Size size : sizes) {
        const cv::Mat image = greyOf(randomImage(size, 3));
        Pyramid pyr;
        CPyrFuser::buildPyr(image, pyr);
        ASSERT_EQ(pyr.size(), 8u) << size;
        cv::Size expected = size;
        for (const cv::Mat& level : pyr) {
            EXPECT_EQ(level.type(), CV_32F) << size;
            EXPECT_EQ(level.size(), expected) << size;
            expected = cv::Size((expected.width + 1) / 2, (expected.height + 1) / 2);
        }
        cv::Mat back;
        CPyrFuser::fusePyr(pyr, back);
        EXPECT_TRUE(sameImage(back, image)) << size;
    }
    // A flat image is all low-pass, on the scale where 1.0 is 255.
    Pyramid flat;
    CPyrFuser::buildPyr(cv::Mat(40, 30, CV_8UC1, cv::Scalar(51)), flat);
    for (int k = 0; k < 7; ++k) EXPECT_LT(cv::norm(flat[k], cv::NORM_INF), 1e-6) << k;
    EXPECT_NEAR(cv::mean(flat[7])[0], 0.2, 1e-6);
}

// Method 0 averages the frames' low-pass levels: flat frames, which are all
// low-pass, fuse to the mean of their levels (not the brightest).
TEST(PyrFuserMethod0, FlatFramesFuseToTheMeanOfTheirLevels) {
    struct Case {
        std::vector<int> levels;
        int fused;
    };
    const Case cases[] = {
        {{100, 200}, 150},           {{100, 200, 150}, 150}, {{60, 60, 180}, 100},
        {{200, 100, 100, 100}, 125}, {{255, 0}, 128},        {{0, 0, 0, 0, 255}, 51},
    };
    for (const Case& c : cases) {
        CPyrFuser fuser(EdfMethodPyramidMax);
        const cv::Size size(24, 16);
        fuser.init(flatImage(size, c.levels[0]));
        cv::Mat out;
        for (size_t i = 1; i < c.levels.size(); ++i)
            fuser.doFuse(flatImage(size, c.levels[i]), out);
        EXPECT_TRUE(sameImage(out, flatImage(size, c.fused)))
            << c.levels.size() << " frames from " << c.levels[0] << ": " << cv::mean(out)[0];
    }
}

// Method 1's weight m = |w1| / (|w1| + |w2|): zero weights keep the running
// coefficient, a zero running weight takes the frame's, equal weights mix half.
TEST(PyrFuserMethod1, TheWeightsDecideHowMuchOfTheFrameIsTaken) {
    const cv::Size size(20, 12);
    const cv::Mat runningImage = greyOf(randomImage(size, 11));
    const cv::Mat frameImage = greyOf(randomImage(size, 12));
    struct Case {
        const char* what;
        float w1, w2;
        double frameShare;
    };
    const Case cases[] = {
        {"both zero", 0, 0, 0},
        {"running zero", 0.25f, 0, 1},
        {"equal", 0.5f, -0.5f, 0.5},
        {"frame zero", 0, 0.75f, 0},
        {"three to one", 0.3f, 0.1f, 0.75},
    };
    for (const Case& c : cases) {
        Pyramid running, frame;
        CPyrFuser::buildPyr(runningImage, running);
        CPyrFuser::buildPyr(frameImage, frame);
        Pyramid w1, w2;
        for (const cv::Mat& level : running) {
            w1.emplace_back(level.size(), CV_32F, cv::Scalar(c.w1));
            w2.emplace_back(level.size(), CV_32F, cv::Scalar(c.w2));
        }
        const Pyramid start = [&] {
            Pyramid copy;
            for (const cv::Mat& level : running) copy.push_back(level.clone());
            return copy;
        }();
        CPyrFuser::Params1 block;
        block.source = frameImage;
        block.frameWeights = &w1;
        block.runningWeights = &w2;
        block.running = &running;
        CPyrFuser::threadFuse1(block);
        for (size_t k = 0; k < running.size(); ++k) {
            const cv::Mat expected = frame[k] * c.frameShare + start[k] * (1 - c.frameShare);
            EXPECT_LT(cv::norm(running[k], expected, cv::NORM_INF), 1e-6)
                << c.what << ", level " << k;
        }
        if (c.frameShare == 0) {
            EXPECT_TRUE(sameImage(block.output, runningImage)) << c.what;
        } else if (c.frameShare == 1) {
            EXPECT_TRUE(sameImage(block.output, frameImage)) << c.what;
        }
    }
}

TEST(PyrFuserMethod1, TheFrameWeightsAreItsGreyPyramidAndTheRunningOnesTheChannelMean) {
    CPyrFuser fuser(EdfMethodPyramidWeighted);
    const cv::Mat first = randomImage({30, 20}, 4);
    fuser.init(first);
    std::vector<cv::Mat> channels;
    cv::split(randomImage({30, 20}, 5), channels);
    Pyramid w1, w2;
    fuser.genWeightMat(channels, w1, w2);
    Pyramid grey;
    CPyrFuser::buildPyr(channels[0] / 3.0 + channels[1] / 3.0 + channels[2] / 3.0, grey);
    ASSERT_EQ(w1.size(), 8u);
    ASSERT_EQ(w2.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(cv::norm(w1[k], grey[k], cv::NORM_INF), 0) << k;
        cv::Mat mean = cv::Mat::zeros(w2[k].size(), CV_32F);
        for (int c = 0; c < 3; ++c) mean += cv::abs(fuser.runningPyramid(c)[k]) / 3.0;
        EXPECT_LT(cv::norm(w2[k], mean, cv::NORM_INF), 1e-6) << k;
    }
}

// An error inside a channel thread reaches the calling thread as an
// exception (the process is not ended), and the next frame fuses.
TEST(PyrFuserThreads, AnErrorInAChannelThreadIsRaisedOnTheCaller) {
    for (const int method : {EdfMethodPyramidMax, EdfMethodPyramidWeighted}) {
        CPyrFuser fuser(method);
        fuser.init(randomImage({64, 48}, 1));
        cv::Mat out;
        // fuse1 and fuse2 take the frame as it is: the channels' pyramids
        // do not match the running ones.
        const cv::Mat other = randomImage({48, 64}, 2);
        if (method == EdfMethodPyramidMax) {
            EXPECT_THROW(fuser.fuse2(other, out), cv::Exception);
        } else {
            EXPECT_THROW(fuser.fuse1(other, out), cv::Exception);
        }
        EXPECT_TRUE(out.empty()) << method;
        // The channel threads go on serving the series.
        fuser.doFuse(randomImage({64, 48}, 3), out);
        EXPECT_EQ(out.size(), cv::Size(64, 48)) << method;
    }
}

}  // namespace
}  // namespace fylmora

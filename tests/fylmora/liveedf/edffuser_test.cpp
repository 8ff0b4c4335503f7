// What every fuser must do, whatever its method: a frame identical to the
// series' only frame comes back unchanged, a sharp frame over a blurred
// result brings its detail, tiny and odd frames fuse, and frames outside the
// data model are refused with a clear error.
#include <gtest/gtest.h>

#include <stdexcept>

#include "edf_fixture.h"
#include "fylmora/support/metrics.h"

namespace fylmora {
namespace {

const int kMethods[] = {EdfMethodPyramidMax, EdfMethodPyramidWeighted, EdfMethodStack};

TEST(EdfFuser, AFrameIdenticalToTheSeriesComesBackUnchangedAtEverySize) {
    const cv::Size sizes[] = {{1, 1}, {2, 3},   {5, 3},    {7, 7},    {8, 8},
                              {9, 5}, {33, 17}, {101, 77}, {320, 240}};
    for (const int method : kMethods) {
        for (const cv::Size size : sizes) {
            const cv::Mat frame = randomImage(size, 7);
            const auto fuser = makeFuser(method);
            fuser->init(frame);
            cv::Mat out;
            fuser->doFuse(frame, out);
            EXPECT_TRUE(sameImage(out, frame)) << "method " << method << ", " << size;
            // And again: the state after a fusion is still the frame's.
            fuser->doFuse(frame, out);
            EXPECT_TRUE(sameImage(out, frame)) << "method " << method << ", " << size << ", twice";
        }
    }
}

// Two frames, each blurred on one side: the fusion is sharp on both sides.
TEST(EdfFuser, ASharpFrameOverABlurredResultBringsItsDetailAndKeepsTheRest) {
    const cv::Size size(320, 240);
    const cv::Mat sharp = specimen(size);
    const cv::Mat soft = blurred(sharp, 3.0);
    cv::Mat leftBlurred = sharp.clone(), rightBlurred = sharp.clone();
    soft.colRange(0, size.width / 2).copyTo(leftBlurred.colRange(0, size.width / 2));
    soft.colRange(size.width / 2, size.width)
        .copyTo(rightBlurred.colRange(size.width / 2, size.width));
    // Away from the border between the halves, where the blur mixes both.
    const cv::Rect left(8, 8, size.width / 2 - 24, size.height - 16);
    const cv::Rect right(size.width / 2 + 16, 8, size.width / 2 - 24, size.height - 16);
    for (const int method : kMethods) {
        // Method 1 mixes by weight instead of choosing: less of the detail.
        const double sharpness = method == EdfMethodPyramidWeighted ? 0.75 : 0.9;
        const auto fuser = makeFuser(method);
        fuser->init(leftBlurred);
        cv::Mat out;
        fuser->doFuse(rightBlurred, out);
        for (const cv::Rect& r : {left, right}) {
            const double blurredPsnr = testkit::psnr(soft(r), sharp(r));
            EXPECT_GT(testkit::psnr(out(r), sharp(r)), blurredPsnr + 8)
                << "method " << method << " at x = " << r.x;
            EXPECT_GT(testkit::tenengrad(out(r)), sharpness * testkit::tenengrad(sharp(r)))
                << "method " << method << " at x = " << r.x;
        }
    }
}

TEST(EdfFuser, FramesOutsideTheDataModelAreRefused) {
    const cv::Size size(40, 30);
    struct Case {
        const char* what;
        cv::Mat first;
        cv::Mat next;  // empty: init alone is refused
    };
    const Case cases[] = {
        {"a grey first frame", randomImage(size, 1, CV_8UC1), {}},
        {"a four-channel first frame", randomImage(size, 1, CV_8UC4), {}},
        {"a 16-bit first frame", cv::Mat(size, CV_16UC3, cv::Scalar::all(300)), {}},
        {"an empty first frame", cv::Mat(), {}},
        {"a frame of another size", randomImage(size, 1), randomImage({41, 30}, 2)},
        {"a grey frame", randomImage(size, 1), randomImage(size, 2, CV_8UC1)},
    };
    for (const int method : kMethods) {
        for (const Case& c : cases) {
            const auto fuser = makeFuser(method);
            cv::Mat out;
            if (c.next.empty()) {
                EXPECT_THROW(fuser->init(c.first), std::invalid_argument)
                    << "method " << method << ": " << c.what;
                continue;
            }
            fuser->init(c.first);
            EXPECT_THROW(fuser->doFuse(c.next, out), std::invalid_argument)
                << "method " << method << ": " << c.what;
        }
        const auto fresh = makeFuser(method);
        cv::Mat out;
        EXPECT_THROW(fresh->doFuse(randomImage(size, 1), out), std::invalid_argument)
            << "method " << method << ": before init";
    }
}

TEST(EdfFuser, MethodsAreChosenByNumber) {
    EXPECT_TRUE(isEdfMethod(0));
    EXPECT_TRUE(isEdfMethod(1));
    EXPECT_TRUE(isEdfMethod(2));
    for (const int method : {-1, 3, 7, 1 << 20}) EXPECT_FALSE(isEdfMethod(method)) << method;
    EXPECT_THROW(CPyrFuser{EdfMethodStack}, std::invalid_argument);
    EXPECT_THROW(CPyrFuser{-1}, std::invalid_argument);
    EXPECT_EQ(CPyrFuser(EdfMethodPyramidWeighted).method(), 1);
}

}  // namespace
}  // namespace fylmora

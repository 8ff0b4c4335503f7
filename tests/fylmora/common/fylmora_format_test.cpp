/*
 * Checks the conversions between raw pixel buffers and OpenCV images. infmtmat turns a buffer into
 * a three-channel working image, and outfmtmat turns a working image back into the layout of a
 * format. The tests fill small buffers with chosen samples, convert them one way or both, and
 * compare pixels, types and data pointers with worked values. They share no state, but a buffer
 * must outlive the image made from it, which may be a view of the same memory.
 */
#include "fylmora/common/fylmora_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace fylmora {
namespace {

// A raw buffer of one format with the default stride, every sample `value`.
template <typename Sample>
std::vector<Sample> rawBuffer(eFylmoraFormat format, int width, int height, Sample value) {
    // The stride is in bytes and the vector counts samples, hence the division. For 3 x 1
    // FormatRgb48 a row is 18 bytes padded to 20, giving 10 samples, the last one padding.
    const int stride = defaultStride(width, formatBitsPerPixel(format));
    std::vector<Sample> buffer(static_cast<size_t>(stride) * height / sizeof(Sample), value);
    return buffer;
}

TEST(FrameFormat, DefaultStridePadsRowsToFourBytes) {
    struct Case {
        eFylmoraFormat format;
        int width;
        int stride;
    };
    // Rows round up to a multiple of four: 3 pixels of 3 bytes make 9, so 12; 3 pixels of 6 bytes
    // make 18, so 20. The unlisted format 7 counts as 24-bit.
    const Case cases[] = {
        {FormatRgb24, 3, 12},  {FormatRgb24, 4, 12},       {FormatRgb24, 1, 4},
        {FormatRgb24, 0, 0},   {FormatRgba32, 5, 20},      {FormatRgb48, 3, 20},
        {FormatRgba64, 3, 24}, {eFylmoraFormat(7), 3, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(defaultStride(c.width, formatBitsPerPixel(c.format)), c.stride)
            << "format " << c.format << " width " << c.width;
    }
}

TEST(FrameFormat, SixteenBitSamplesReduceByRoundedDivisionBy257) {
    struct Case {
        uint16_t in;
        uint8_t out;
    };
    // 257 maps 65535 to 255 exactly. 128 and 129 lie on either side of half of 257, so they show
    // rounding to nearest: 128 gives 0 and 129 gives 1.
    const Case cases[] = {{65535, 255}, {32896, 128}, {128, 0}, {129, 1}, {0, 0}, {300, 1}};
    for (eFylmoraFormat format : {FormatRgb48, FormatRgba64}) {
        const int samples = format == FormatRgb48 ? 3 : 4;
        for (const Case& c : cases) {
            std::vector<uint16_t> raw = rawBuffer<uint16_t>(format, 2, 2, c.in);
            const cv::Mat m = infmtmat(format, raw.data(), 2, 2, 0, true);
            ASSERT_EQ(m.type(), CV_8UC3);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    EXPECT_EQ(m.at<cv::Vec3b>(y, x), cv::Vec3b::all(c.out))
                        << "format " << format << " sample " << c.in << " (" << samples << ")";
        }
    }
}

TEST(FrameFormat, RoundTripThroughSixteenBits) {
    struct Case {
        uint16_t in;
        uint16_t back;
    };
    // The way back multiplies by 257, so only multiples of 257 survive: 300 becomes 1 and returns
    // as 257, while 32896 is 128 x 257 and returns unchanged.
    const Case cases[] = {{65535, 65535}, {0, 0}, {300, 257}, {32896, 32896}};
    for (const Case& c : cases) {
        std::vector<uint16_t> raw = rawBuffer<uint16_t>(FormatRgb48, 3, 1, c.in);
        const cv::Mat working = infmtmat(FormatRgb48, raw.data(), 3, 1, 0, true);
        const cv::Mat out = outfmtmat(FormatRgb48, working, true);
        ASSERT_EQ(out.type(), CV_16UC3);
        EXPECT_EQ(out.at<cv::Vec3w>(0, 2), cv::Vec3w::all(c.back)) << c.in;
    }
    // Neighbouring channels sit at opposite ends of the range, so a value spilling from one into
    // the next would show.
    const cv::Mat extremes =
        (cv::Mat_<cv::Vec3b>(1, 2) << cv::Vec3b(255, 0, 255), cv::Vec3b(0, 255, 0));
    const cv::Mat wide = outfmtmat(FormatRgb48, extremes, true);
    EXPECT_EQ(wide.at<cv::Vec3w>(0, 0), cv::Vec3w(65535, 0, 65535));
    EXPECT_EQ(wide.at<cv::Vec3w>(0, 1), cv::Vec3w(0, 65535, 0));
}

TEST(FrameFormat, FourthSampleIsDroppedOnInputAndWrittenAtItsLargest) {
    // Format 2: red, green, blue, fourth = 10, 20, 30, 40.
    std::vector<uint8_t> rgba{10, 20, 30, 40, 11, 21, 31, 0};
    const cv::Mat in = infmtmat(FormatRgba32, rgba.data(), 2, 1, 0, true);
    ASSERT_EQ(in.type(), CV_8UC3);
    EXPECT_EQ(in.at<cv::Vec3b>(0, 0), cv::Vec3b(10, 20, 30));
    EXPECT_EQ(in.at<cv::Vec3b>(0, 1), cv::Vec3b(11, 21, 31));
    // The input's fourth samples, 40 and 0, are gone from the working image, so both pixels get
    // 255.
    const cv::Mat out = outfmtmat(FormatRgba32, in, true);
    ASSERT_EQ(out.type(), CV_8UC4);
    EXPECT_EQ(out.at<cv::Vec4b>(0, 0), cv::Vec4b(10, 20, 30, 255));
    EXPECT_EQ(out.at<cv::Vec4b>(0, 1), cv::Vec4b(11, 21, 31, 255));

    std::vector<uint16_t> rgba64{1000, 2000, 3000, 7, 0, 0, 0, 0};
    // With false as the last argument the samples stay at their 16-bit values as doubles: 1000 is
    // not divided by 257, and comes back as 1000.
    const cv::Mat in64 = infmtmat(FormatRgba64, rgba64.data(), 2, 1, 0, false);
    ASSERT_EQ(in64.type(), CV_64FC3);
    EXPECT_EQ(in64.at<cv::Vec3d>(0, 0), cv::Vec3d(1000, 2000, 3000));
    const cv::Mat out64 = outfmtmat(FormatRgba64, in64, false);
    ASSERT_EQ(out64.type(), CV_16UC4);
    EXPECT_EQ(out64.at<cv::Vec4w>(0, 0), cv::Vec4w(1000, 2000, 3000, 65535));
    EXPECT_TRUE(out64.isContinuous());
}

TEST(FrameFormat, OnlyTheTwentyFourBitFormatSharesTheCallersPixels) {
    struct Case {
        eFylmoraFormat format;
        bool shares;
    };
    const Case cases[] = {{FormatRgb24, true},
                          {eFylmoraFormat(7), true},
                          {FormatRgb48, false},
                          {FormatRgba32, false},
                          {FormatRgba64, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> raw(
            static_cast<size_t>(defaultStride(3, formatBitsPerPixel(c.format))) * 2, 0);
        const cv::Mat m = infmtmat(c.format, raw.data(), 3, 2, 0, true);
        ASSERT_EQ(m.type(), CV_8UC3) << c.format;
        // The buffer was all zeros during the conversion, so a pixel that changes now proves a
        // view, and one still at 0 proves a copy.
        raw[0] = 200;
        raw[1] = 200;  // both bytes of a 16-bit sample
        EXPECT_EQ(m.at<cv::Vec3b>(0, 0)[0] != 0, c.shares) << c.format;
        EXPECT_EQ(m.data == raw.data(), c.shares) << c.format;
    }
}

TEST(FrameFormat, GivenStrideSeparatesRows) {
    // 3 pixels of 3 bytes in rows of 16 bytes; row 1 starts at byte 16.
    std::vector<uint8_t> raw(32, 0);
    raw[16] = 1;
    raw[17] = 2;
    raw[18] = 3;
    // The default stride for this width is 12. Had it been used in place of 16, row 1 would start
    // at byte 12 and read 0.
    const cv::Mat m = infmtmat(FormatRgb24, raw.data(), 3, 2, 16, true);
    EXPECT_EQ(m.step[0], 16u);
    EXPECT_EQ(m.at<cv::Vec3b>(1, 0), cv::Vec3b(1, 2, 3));
    EXPECT_EQ(m.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
}

TEST(FrameFormat, TwentyFourBitOutputIsTheImageItself) {
    cv::Mat image(4, 5, CV_8UC3, cv::Scalar(1, 2, 3));
    for (eFylmoraFormat format : {FormatRgb24, eFylmoraFormat(7), eFylmoraFormat(-1)}) {
        const cv::Mat out = outfmtmat(format, image, true);
        EXPECT_EQ(out.data, image.data) << format;
        // The same u means the same reference-counted block, so the output keeps the pixels alive
        // even after the image is released.
        EXPECT_EQ(out.u, image.u) << format;
    }
}

TEST(FrameFormat, UnusableBuffersRaiseOpenCvErrors) {
    // No pixels at a null buffer.
    EXPECT_THROW(infmtmat(FormatRgb24, nullptr, 4, 4, 0, true), cv::Exception);
    EXPECT_THROW(infmtmat(FormatRgba32, nullptr, 4, 4, 0, true), cv::Exception);
    // A null buffer is accepted when the image is empty, as there is nothing to read.
    EXPECT_NO_THROW(infmtmat(FormatRgb24, nullptr, 0, 0, 0, true));
    // A 16-bit row cannot start at an odd byte.
    std::vector<uint8_t> raw(64, 0);
    // Two pixels take 12 bytes, so a stride of 13 is long enough and fails only for being odd.
    EXPECT_THROW(infmtmat(FormatRgb48, raw.data(), 2, 2, 13, true), cv::Exception);
    // A stride shorter than a row.
    EXPECT_THROW(infmtmat(FormatRgb24, raw.data(), 4, 2, 8, true), cv::Exception);
}

}  // namespace
}  // namespace fylmora

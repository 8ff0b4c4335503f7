/*
 * Converts raw frame buffers to the matrices the engines work on, and back. infmtmat wraps the
 * caller's memory in a matrix header, drops a fourth sample and reduces 16-bit samples; outfmtmat
 * widens the samples and adds the fourth again. OpenCV's BGR conversion names are used only to
 * remove or add that sample, so the channel order stays as it was.
 */
#include "fylmora/common/fylmora_format.h"

#include <opencv2/imgproc.hpp>

namespace fylmora {

namespace {

// Exactly 1/257: 65535 becomes 255, and no 16-bit sample lies halfway.
constexpr double kSixteenToEight = 0.0038910505836575876;
constexpr double kEightToSixteen = 257.0;

bool isSixteenBit(eFylmoraFormat format) {
    return format == FormatRgb48 || format == FormatRgba64;
}

// 16-bit working samples to what the caller asked for: 8 bits, or doubles of
// unchanged value.
cv::Mat reduceSixteen(const cv::Mat& rgb16, bool eightBit) {
    cv::Mat out;
    if (eightBit) {
        // Rounds to the nearest value: 32768 / 257 is about 127.502 and becomes 128.
        rgb16.convertTo(out, CV_8U, kSixteenToEight);
    } else {
        rgb16.convertTo(out, CV_64F);
    }
    return out;
}

}  // namespace

int formatBitsPerPixel(eFylmoraFormat format) {
    switch (format) {
        case FormatRgb48:
            return 48;
        case FormatRgba32:
            return 32;
        case FormatRgba64:
            return 64;
        default:
            return 24;
    }
}

int defaultStride(int width, int bitsPerPixel) {
    // Computed in 64 bits so the product cannot overflow. A width of 5 at 24 bits gives (120 + 31)
    // / 32 * 4 = 16 bytes.
    return static_cast<int>((static_cast<long long>(width) * bitsPerPixel + 31) / 32 * 4);
}

cv::Mat infmtmat(eFylmoraFormat format, void* data, int width, int height, int stride,
                 bool eightBit) {
    const size_t step = static_cast<size_t>(
        stride != 0 ? stride : defaultStride(width, formatBitsPerPixel(format)));
    switch (format) {
        case FormatRgba32: {
            const cv::Mat rgba(height, width, CV_8UC4, data, step);
            cv::Mat rgb;
            cv::cvtColor(rgba, rgb, cv::COLOR_BGRA2BGR);
            return rgb;
        }
        case FormatRgb48:
            // The header only borrows `data`; the conversion allocates the result, so nothing
            // returned points into the buffer.
            return reduceSixteen(cv::Mat(height, width, CV_16UC3, data, step), eightBit);
        case FormatRgba64: {
            const cv::Mat rgba(height, width, CV_16UC4, data, step);
            cv::Mat rgb;
            cv::cvtColor(rgba, rgb, cv::COLOR_BGRA2BGR);
            return reduceSixteen(rgb, eightBit);
        }
        default:
            // No copy is made: the result is valid only as long as the caller's buffer, and
            // writing to either changes both.
            return cv::Mat(height, width, CV_8UC3, data, step);
    }
}

cv::Mat outfmtmat(eFylmoraFormat format, const cv::Mat& image, bool eightBit) {
    if (isSixteenBit(format)) {
        cv::Mat rgb16;
        image.convertTo(rgb16, CV_16U);
        // Scaled after the rounding to whole levels, so 255 becomes exactly 65535 and infmtmat
        // gets the same level back.
        if (eightBit) rgb16.convertTo(rgb16, CV_16U, kEightToSixteen);
        if (format == FormatRgb48) return rgb16;
        cv::Mat rgba16;
        cv::cvtColor(rgb16, rgba16, cv::COLOR_BGR2BGRA);
        return rgba16;
    }
    if (format == FormatRgba32) {
        cv::Mat rgb8 = image;
        // Values outside 0 to 255 saturate here; an 8-bit image skips the copy.
        if (image.depth() != CV_8U) image.convertTo(rgb8, CV_8U);
        cv::Mat rgba;
        cv::cvtColor(rgb8, rgba, cv::COLOR_BGR2BGRA);
        return rgba;
    }
    return image;
}

}  // namespace fylmora

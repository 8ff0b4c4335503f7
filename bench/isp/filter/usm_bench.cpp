// Own blur and the whole unsharp mask beside cv::GaussianBlur (same kernel
// width and sigma, replicated border, one thread); the AVX2 sharpening pass
// against the memory floor.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "harness.h"
#include "isp/filter/unsharp_mask.h"
#include "isp/filter/usm_blur.h"

namespace vandrel::bench {
namespace {

// The width is a multiple of 4, so even an 8-bit one-channel row (2048 bytes) ends on a 4-byte
// boundary and needs no padding.
constexpr FrameSize kSize{2048, 1536};

// Gives the sigma that OpenCV derives from a kernel width when none is passed. Radius 2 means n =
// 5 and (2 - 1) * 0.3 + 0.8 = 1.1; radius 10 means n = 21 and 9 * 0.3 + 0.8 = 3.5.
double Sigma(int radius) {
    const int n = 2 * radius + 1;
    return ((n - 1) * 0.5 - 1) * 0.3 + 0.8;
}

template <typename T>
cv::Mat RandomMat(int c) {
    cv::Mat m(kSize.height, kSize.width, CV_MAKETYPE(cv::DataType<T>::depth, c));
    // The upper bound is exclusive: bytes cover 0 to 255, and 16-bit samples stay within 14 bits,
    // at most 16383.
    cv::randu(m, 0, sizeof(T) == 1 ? 256 : 16384);
    cv::GaussianBlur(m, m, cv::Size(5, 5), 1.0);  // some structure, like an image
    return m;
}

template <typename T>
BenchBody OwnBlur(int radius, int c) {
    return [=](benchmark::State& state) {
        const cv::Mat src = RandomMat<T>(c);  // rows are already a multiple of 4 bytes
        // The step counts bytes while the blur is given a stride in samples: a 16-bit C3 row is
        // 12288 bytes, so 6144 samples.
        const size_t stride = src.step / sizeof(T);
        // Both images are allocated before the loop, so the timing holds no allocation of them.
        cv::Mat tmp(src.size(), src.type()), dst(src.size(), src.type());
        const BlurKernel k = MakeBlurKernel(radius);
        for (auto _ : state) {
            if constexpr (sizeof(T) == 2) {
                BlurUshort(k, src.ptr<T>(), tmp.ptr<T>(), dst.ptr<T>(), kSize.width, kSize.height,
                           c, stride, true);
            } else {
                BlurByte(k, src.ptr<T>(), tmp.ptr<T>(), dst.ptr<T>(), kSize.width, kSize.height, c,
                         stride, true);
            }
            benchmark::ClobberMemory();
        }
    };
}

template <typename T>
BenchBody CvGaussianBlur(int radius, int c) {
    return [=](benchmark::State& state) {
        const cv::Mat src = RandomMat<T>(c);
        cv::Mat dst(src.size(), src.type());
        const int n = 2 * radius + 1;
        for (auto _ : state) {
            // Sigma is passed for both directions instead of being left at zero, so the
            // reference's kernel is fixed by this file's formula and the radius alone.
            cv::GaussianBlur(src, dst, cv::Size(n, n), Sigma(radius), Sigma(radius),
                             cv::BORDER_REPLICATE);
            benchmark::ClobberMemory();
        }
    };
}

// The whole unsharp mask on a fresh copy of the frame each time (the copy is
// not timed).
template <typename T>
BenchBody UnsharpMask(int radius, int c) {
    return [=](benchmark::State& state) {
        const cv::Mat src = RandomMat<T>(c);
        cv::Mat frame = src.clone();
        UsmScratch scratch;
        const UsmParams p{150, radius, 2, static_cast<uint8_t>(c), 14, c == 1 ? 3u : 0u, true};
        for (auto _ : state) {
            // The mask works in place, so without this copy each iteration would sharpen the
            // result of the one before it.
            state.PauseTiming();
            src.copyTo(frame);
            state.ResumeTiming();
            if constexpr (sizeof(T) == 2) {
                ApplyUsmUshort(p, scratch, frame.ptr<T>(), kSize.width, kSize.height);
            } else {
                ApplyUsmByte(p, scratch, frame.ptr<T>(), kSize.width, kSize.height);
            }
            benchmark::ClobberMemory();
        }
    };
}

template <typename T>
BenchBody SharpenPassAvx2(int c) {
    return [=](benchmark::State& state) {
        const cv::Mat src = RandomMat<T>(c);
        cv::Mat blurred, frame = src.clone();
        // The blurred input is made once, outside the loop, so only the sharpening pass is timed.
        // The 1.1 equals Sigma(2), which belongs to this 5x5 kernel.
        cv::GaussianBlur(src, blurred, cv::Size(5, 5), 1.1);
        for (auto _ : state) {
            if constexpr (sizeof(T) == 2) {
                ApplyUsmUshortAvx2(src.ptr<T>(), blurred.ptr<T>(), frame.ptr<T>(), kSize.width,
                                   kSize.height, c, c == 1 ? 1 : 3, 14, 192, 2);
            } else {
                ApplyUsmByteAvx2(src.ptr<T>(), blurred.ptr<T>(), frame.ptr<T>(), kSize.width,
                                 kSize.height, c, c == 1 ? 1 : 3, 192, 2);
            }
            benchmark::ClobberMemory();
        }
    };
}

template <typename T>
void RegisterDepth(const char* depth) {
    for (int c : {1, 3}) {
        // For 16-bit C3 this is 2 * 3 = 6 bytes, so the own blur row below gets a floor of 4 * 6 =
        // 24 bytes per pixel.
        const double sample = sizeof(T) * c;  // bytes of one pixel
        const std::string form = std::string(depth) + (c == 1 ? " C1" : " C3");
        for (int r : {2, 10}) {
            const std::string gauss = "cv::GaussianBlur " + std::to_string(2 * r + 1) + "x" +
                                      std::to_string(2 * r + 1) + " replicate";
            // Two passes, each reading one image and writing one.
            AddComparison({"own blur r" + std::to_string(r) + " " + form, gauss, kSize, 4 * sample},
                          OwnBlur<T>(r, c), CvGaussianBlur<T>(r, c));
            // The reference here is the bare blur, so the ratio shows what the whole mask costs in
            // units of one cv::GaussianBlur. The stage lists stay empty, and the table therefore
            // prints that ratio.
            AddComparison(
                {"unsharp mask r" + std::to_string(r) + " " + form, gauss, kSize, 6 * sample},
                UnsharpMask<T>(r, c), CvGaussianBlur<T>(r, c));
        }
        // Reads three images and writes one.
        AddComparison({"sharpening pass AVX2 " + form, "", kSize, 4 * sample},
                      SharpenPassAvx2<T>(c), nullptr);
    }
}

// Each depth registers two channel counts with two radii of two rows, plus one sharpening row: 2 *
// (2 * 2 + 1) = 10 rows, 20 in total.
VANDREL_ISP_BENCH(UnsharpMask) {
    RegisterDepth<uint8_t>("8U");
    RegisterDepth<uint16_t>("16U");
}

}  // namespace
}  // namespace vandrel::bench

// Dynamic defect suppression against the memory floor, and vignetting beside
// cv::transform (it is a per-pixel 3x3 transform plus two table reads).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "harness.h"
#include "isp/filter/dynamic_defect.h"
#include "isp/filter/vignetting.h"

namespace vandrel::bench {
namespace {

// A 12-megapixel frame: larger than the caches, as a camera frame is.
constexpr FrameSize kSize = kFrameLarge;

template <typename T>
cv::Mat Image(int c) {
    cv::Mat m(kSize.height, kSize.width, CV_MAKETYPE(cv::DataType<T>::depth, c));
    cv::randu(m, 0, sizeof(T) == 1 ? 200 : 12000);
    cv::GaussianBlur(m, m, cv::Size(5, 5), 1.0);
    return m;
}

template <typename T>
BenchBody DynamicDefect(int c) {
    return [=](benchmark::State& state) {
        cv::Mat frame = Image<T>(c);
        for (auto _ : state) {
            if constexpr (sizeof(T) == 2) {
                DynamicDefectUshort(frame.ptr<T>(), kSize.width, kSize.height, c, 20, 100, true);
            } else {
                DynamicDefectByte(frame.ptr<T>(), kSize.width, kSize.height, c, 20, 100, true);
            }
            benchmark::ClobberMemory();
        }
    };
}

// Vignetting on a fresh copy of the frame each time (the copy is not timed).
template <typename T>
BenchBody ApplyVignet() {
    return [](benchmark::State& state) {
        const cv::Mat src = Image<T>(3);
        cv::Mat frame = src.clone();
        VignetTables tables;
        tables.Build({0.8, 0.1}, kSize.width, kSize.height);
        const VignetStripTables strip =
            VignetStrip(tables, kSize.width, kSize.height, 0, kSize.height);
        for (auto _ : state) {
            state.PauseTiming();
            src.copyTo(frame);
            state.ResumeTiming();
            if constexpr (sizeof(T) == 2) {
                ApplyVignetUshortRgb(3, frame.ptr<T>(), kSize.width, kSize.height, strip, 14, true);
            } else {
                ApplyVignetByteRgb(3, frame.ptr<T>(), kSize.width, kSize.height, strip, 8, true);
            }
            benchmark::ClobberMemory();
        }
    };
}

template <typename T>
BenchBody CvTransform() {
    return [](benchmark::State& state) {
        const cv::Mat src = Image<T>(3);
        cv::Mat dst(src.size(), src.type());
        const cv::Matx33f m(1.2f, 0.1f, 0.05f, 0.1f, 1.3f, 0.05f, 0.1f, 0.1f, 1.25f);
        for (auto _ : state) {
            cv::transform(src, dst, m);
            benchmark::ClobberMemory();
        }
    };
}

VANDREL_ISP_BENCH(DefectVignet) {
    for (int c : {1, 3}) {
        const std::string form = c == 1 ? " C1" : " C3";
        // In place: each sample read and written once.
        AddComparison({"dynamic defect 8U" + form, "", kSize, 2.0 * c}, DynamicDefect<uint8_t>(c),
                      nullptr);
        AddComparison({"dynamic defect 16U" + form, "", kSize, 4.0 * c}, DynamicDefect<uint16_t>(c),
                      nullptr);
    }
    // Frame read and written, plus the 4-byte distance of every pixel.
    AddComparison({"vignetting 8UC3", "cv::transform 3x3 8UC3", kSize, 10.0},
                  ApplyVignet<uint8_t>(), CvTransform<uint8_t>());
    AddComparison({"vignetting 14-bit 16UC3", "cv::transform 3x3 16UC3", kSize, 16.0},
                  ApplyVignet<uint16_t>(), CvTransform<uint16_t>());
}

}  // namespace
}  // namespace vandrel::bench

// Colour stage (matrix with hue/saturation, and matrix fused with the tone
// LUT) beside cv::transform with a 3x3 matrix (and cv::LUT after it).
#include <opencv2/core.hpp>

#include <random>
#include <vector>

#include "harness.h"
#include "isp/colour/color_matrix.h"
#include "isp/colour/color_transform.h"

namespace vandrel::bench {
namespace {

const double kCameraMatrix[9] = {1.6, -0.4, -0.2, -0.3, 1.5, -0.2, -0.1, -0.5, 1.6};

template <typename Sample>
std::vector<Sample> RandomFrame(FrameSize size, uint32_t max) {
    std::vector<Sample> frame(size.Pixels() * 3);
    std::mt19937 rng(1);
    for (Sample& v : frame) v = static_cast<Sample>(rng() % (max + 1));
    return frame;
}

// The stage with a hue turn, the given saturation and the camera matrix; tone
// adds a gamma (a reversing tone table).
template <typename Sample>
BenchBody ColorStage(FrameSize size, uint8_t depth, int32_t saturation, bool tone, bool simd) {
    return [=](benchmark::State& state) {
        ColorMatrixTables tables;
        HsbMatrixParams h;
        h.hue = 10;
        h.saturation = saturation;
        h.colorMatrix = kCameraMatrix;
        CalcHsbMatrix(h, tables);
        std::vector<Sample> lut(size_t{1} << depth);
        for (size_t i = 0; i < lut.size(); ++i) lut[i] = static_cast<Sample>(lut.size() - 1 - i);
        ColorTransformParams<Sample> p;
        p.hue = h.hue;
        p.saturation = h.saturation;
        p.matrixActive = true;
        p.matrixQ14 = tables.q14;
        p.hsbRow0 = tables.hsb;
        p.toneLut = lut.data();
        p.gamma = tone ? 120 : 100;
        p.bitDepth = depth;
        p.simdEnabled = simd;
        std::vector<Sample> frame =
            RandomFrame<Sample>(size, static_cast<uint32_t>(lut.size() - 1));
        const auto w = static_cast<uint32_t>(size.width);
        const auto rows = static_cast<uint32_t>(size.height);
        for (auto _ : state) {
            if constexpr (sizeof(Sample) == 1) {
                ColorTransformByte(p, w, rows, frame.data());
            } else {
                ColorTransformUshort(p, w, rows, frame.data());
            }
            benchmark::DoNotOptimize(frame.data());
        }
    };
}

// cv::transform with the camera matrix into a second frame, then cv::LUT in
// place when lutAfter.
BenchBody CvTransform(FrameSize size, int type, bool lutAfter) {
    return [=](benchmark::State& state) {
        cv::Mat src(size.height, size.width, type);
        cv::randu(src, 0, type == CV_8UC3 ? 255 : 4095);
        cv::Mat dst(size.height, size.width, type);
        cv::Matx33f m;
        for (int i = 0; i < 9; ++i) m.val[i] = static_cast<float>(kCameraMatrix[i]);
        cv::Mat lut(1, 256, CV_8U);
        for (int i = 0; i < 256; ++i) lut.at<uint8_t>(i) = static_cast<uint8_t>(255 - i);
        for (auto _ : state) {
            cv::transform(src, dst, m);
            if (lutAfter) cv::LUT(dst, lut, dst);
            benchmark::DoNotOptimize(dst.data);
        }
    };
}

std::string Saturated(const char* what, int32_t saturation) {
    return std::string(what) + " s" + std::to_string(saturation);
}

// Saturation 150 (s150) keeps every coefficient below 2; 255 goes beyond, which
// needs wider arithmetic.
void RegisterColorStage(FrameSize size, bool simd) {
    // The plain form is shown for scale, beside the floor only.
    const std::string form = simd ? "" : " (plain)";
    for (int32_t saturation : {150, 255}) {
        // In place: 3 samples read and written per pixel.
        AddComparison({Saturated("colour matrix 8UC3", saturation) + form,
                       simd ? "cv::transform 3x3 8UC3" : "", size, 6.0},
                      ColorStage<uint8_t>(size, 8, saturation, false, simd),
                      simd ? CvTransform(size, CV_8UC3, false) : nullptr);
        AddComparison({Saturated("colour matrix 12-bit 16UC3", saturation) + form,
                       simd ? "cv::transform 3x3 16UC3" : "", size, 12.0},
                      ColorStage<uint16_t>(size, 12, saturation, false, simd),
                      simd ? CvTransform(size, CV_16UC3, false) : nullptr);
        AddComparison({Saturated("colour matrix+tone 8UC3", saturation) + form,
                       simd ? "cv::transform + cv::LUT 8UC3" : "", size, 6.0},
                      ColorStage<uint8_t>(size, 8, saturation, true, simd),
                      simd ? CvTransform(size, CV_8UC3, true) : nullptr);
        AddComparison(
            {Saturated("colour matrix+tone 12-bit 16UC3", saturation) + form, "", size, 12.0},
            ColorStage<uint16_t>(size, 12, saturation, true, simd), nullptr);
    }
}

VANDREL_ISP_BENCH(ColorStage) {
    for (FrameSize size : StandardFrames()) RegisterColorStage(size, true);
    RegisterColorStage(kFrameHd, false);  // the plain form, for scale
}

}  // namespace
}  // namespace vandrel::bench

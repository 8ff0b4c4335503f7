// The colour frame path of a 4096 x 3000 12-bit frame through PlbProcessFrame
// with its strips on the pipeline's threads, beside references run in the
// same program on the same cores, each side doing the same stages:
// - to RGB24 with the basic demosaic, a camera's colour matrix and a gamma
//   curve beside OpenCV's chain (Bayer conversion, transform by the same
//   matrix, conversion to bytes, LUT of the same curve) on as many threads;
//   and with neutral settings, where the path skips the matrix and the
//   curve, beside the chain without its transform and LUT; beside the memory
//   floor (2 bytes read, 3 written a pixel);
// - to RGB48 with the homogeneity-directed, edge-directed and gradients
//   methods on several threads beside the same path on one thread, and the
//   homogeneity method on one thread beside LibRaw's AHD interpolation.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "control/process_frame.h"
#include "demosaic/demosaic_reference.h"
#include "harness.h"
#include "isp/bayer_order.h"
#include "isp/demosaic/demosaic_dispatch.h"
#include "isp/frame_pitch.h"
#include "isp/output/output_format.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_owner.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_workers.h"
#include "settings/implcfg.h"

namespace vandrel::bench {
namespace {

constexpr FrameSize kFrame = kFrameLarge;  // 4096 x 3000

// A camera's colour matrix (rows sum to 1) and the path's gamma setting for
// the rows that are not neutral; the OpenCV chain applies the same.
constexpr double kCameraMatrix[9] = {1.62, -0.45, -0.17, -0.28, 1.51, -0.23, -0.05, -0.52, 1.57};
constexpr int32_t kGamma = 120;  // the tone curve's exponent 100 / kGamma

enum class Look { kNeutral, kMatrixAndCurve };

std::vector<std::string> PathStages(Look look, uint32_t output) {
    std::vector<std::string> stages{"demosaic"};
    if (look == Look::kMatrixAndCurve) {
        stages.push_back("colour matrix");
        stages.push_back("tone curve");
    }
    if (output == kOutputRgb24) stages.push_back("to bytes");
    return stages;
}

// A colour model of the frame size, no settings store, no callbacks. The
// processor count decides the pipeline's workers.
class PathOwner : public PlOwner {
  public:
    PathOwner(int threadCount, uint32_t output, uint8_t method, Look look)
        : config("M", ""), threads(static_cast<uint32_t>(threadCount)) {
        static const PlResolution kResolutions[] = {{kFrame.width, kFrame.height}};
        modelInfo.flags = 0x2000 | 0x80000000;  // RAW12, RAW8
        modelInfo.maxWidth = kFrame.width;
        modelInfo.maxHeight = kFrame.height;
        modelInfo.resolutions = kResolutions;
        modelInfo.resolutionCount = 1;
        modelInfo.sensorBits = 12;
        modelInfo.gainMin = 100;
        modelInfo.gainMax = 5000;
        modelInfo.gainDefault = 100;
        model = &modelInfo;
        cfg = &config;
        cpus = threads > 1 ? 16 : 1;
        maxFrameBytes = static_cast<uint32_t>(kFrame.Pixels() * 2);
        pixelFormat = kFormatRaw12;
        outputFormat = output;
        if (look == Look::kMatrixAndCurve) std::copy_n(kCameraMatrix, 9, defaultColorMatrix);
        colorMatrixOn = look == Look::kMatrixAndCurve ? 1 : 0;
        PlbNew(*this, nullptr);
        Live()->settings.VideoDemosaic = method;
        if (look == Look::kMatrixAndCurve) PL_SetContrastGamma(Live(), 0, kGamma);
        PL_Start(*this, Live());
    }
    ~PathOwner() override {
        PL_Delete(std::move(pipeline8));
        PL_Delete(std::move(pipeline16));
    }
    PlExposureLimits ExposureLimits() const override { return {100, 2000000, 10000}; }
    PlCallbacks Callbacks() override { return {}; }
    HRESULT InitPipeLineStep2() override { return S_OK; }
    uint32_t ProcessorCount() const override { return cpus; }
    // The frame thread and workers up to the threads asked for.
    uint32_t WorkerThreads(uint32_t) const override { return threads - 1; }

    PlModelInfo modelInfo;
    Implcfg config;
    uint32_t threads;
    uint32_t cpus;
};

// The path timed: a fresh copy of the mosaic each frame (the raw stages work
// in place), as the front buffer would hand it over.
void PathBody(benchmark::State& state, int threads, uint32_t output, uint8_t method,
              Look look = Look::kNeutral) {
    ThreadsScope scope(threads);
    PathOwner owner(scope.threads(), output, method, look);
    const std::vector<uint16_t>& scene = SceneSamples(kFrame, 12);
    std::vector<uint16_t> raw = scene;
    const OutputFormatInfo info = OutputFormatOf(output);
    std::vector<uint8_t> out(
        OutputFrameBytes(kFrame.width, kFrame.height, info.samples, info.sampleBytes, false));
    auto frame = reinterpret_cast<uint8_t*>(raw.data());
    PlbProcessFrame(owner, frame, kFormatRaw12, out.data(), nullptr, nullptr, 1, 0);
    for (auto _ : state) {
        PlbProcessFrame(owner, frame, kFormatRaw12, out.data(), nullptr, nullptr, 1, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["threads"] = owner.Live()->workerCount + 1;
}

// OpenCV's chain for the same work: Bayer conversion, with the matrix and
// curve the colour transform by the same matrix and a LUT of the same curve,
// conversion to bytes; on the scope's threads.
void OpenCvChainBody(benchmark::State& state, int threads, Look look) {
    ThreadsScope scope(threads);
    const std::vector<uint16_t>& scene = SceneSamples(kFrame, 12);
    cv::Mat raw(kFrame.height, kFrame.width, CV_16UC1, const_cast<uint16_t*>(scene.data()));
    cv::Mat bgr16, mixed16, bgr8, out8;
    // The camera's matrix for B, G, R pixels: rows and columns reversed.
    cv::Mat matrix(3, 3, CV_32F);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matrix.at<float>(r, c) = static_cast<float>(kCameraMatrix[(2 - r) * 3 + (2 - c)]);
    cv::Mat lut(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i)
        lut.at<uint8_t>(i) =
            cv::saturate_cast<uint8_t>(255.0 * std::pow(i / 255.0, 100.0 / kGamma));
    auto run = [&] {
        cv::cvtColor(raw, bgr16, cv::COLOR_BayerRG2BGR);
        if (look == Look::kMatrixAndCurve) {
            cv::transform(bgr16, mixed16, matrix);
            mixed16.convertTo(bgr8, CV_8U, 1.0 / 16);
            cv::LUT(bgr8, lut, out8);
            benchmark::DoNotOptimize(out8.data);
        } else {
            bgr16.convertTo(bgr8, CV_8U, 1.0 / 16);
            benchmark::DoNotOptimize(bgr8.data);
        }
    };
    run();
    for (auto _ : state) run();
    state.counters["threads"] = cv::getNumThreads();
}

// LibRaw's AHD development less its bilinear one: the interpolation alone.
void LibRawAhdBody(benchmark::State& state) {
    const std::vector<uint16_t>& raw = SceneSamples(kFrame, 12);
    const unsigned char pattern = LibRawPattern(0);  // the pipeline's order code
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool developed = LibRawDevelop(raw, kFrame, 12, pattern, 3);
        const auto t1 = Clock::now();
        const bool bilinear = LibRawDevelop(raw, kFrame, 12, pattern, 0);
        const auto t2 = Clock::now();
        if (!developed || !bilinear) {
            state.SkipWithError("LibRaw refused the frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>((t1 - t0) - (t2 - t1)).count());
    }
}

std::string Threads(int n) {
    return std::to_string(n) + (n == 1 ? " thread" : " threads");
}

VANDREL_ISP_BENCH(ColourPath) {
    // Eight threads (the frame thread and seven workers), the pipeline's own
    // four (three workers on eight processors or more) and one.
    for (int threads : {8, 4, 1}) {
        for (Look look : {Look::kMatrixAndCurve, Look::kNeutral}) {
            const bool real = look == Look::kMatrixAndCurve;
            Comparison c{"colour path basic 12 -> RGB24, " +
                             std::string(real ? "matrix, curve, " : "neutral, ") + Threads(threads),
                         std::string(real ? "OpenCV chain with transform, LUT, "
                                          : "OpenCV chain, no transform or LUT, ") +
                             Threads(threads),
                         kFrame, 5.0};
            c.oursStages = c.referenceStages = PathStages(look, kOutputRgb24);
            AddComparison(
                c,
                [=](benchmark::State& s) {
                    PathBody(s, threads, kOutputRgb24, kDemosaicBasic, look);
                },
                [=](benchmark::State& s) { OpenCvChainBody(s, threads, look); });
        }
    }
    const struct {
        const char* name;
        uint8_t method;
    } kMethods[] = {{"homogeneity", kDemosaicHomogeneity},
                    {"edge", kDemosaicEdge},
                    {"gradients", kDemosaicGradients}};
    for (const auto& m : kMethods) {
        const uint8_t method = m.method;
        for (int threads : {8, 4}) {
            AddComparison(
                {std::string("colour path ") + m.name + " 12 -> RGB48, " + Threads(threads),
                 "the same, 1 thread", kFrame, 8.0},
                [=](benchmark::State& s) { PathBody(s, threads, kOutputRgb48, method); },
                [=](benchmark::State& s) { PathBody(s, 1, kOutputRgb48, method); });
        }
    }
    Comparison ahd{"colour path homogeneity 12 -> RGB48, 1 thread", "LibRaw AHD (q3 - q0)", kFrame,
                   8.0};
    ahd.referenceManualTime = true;
    AddComparison(
        ahd, [=](benchmark::State& s) { PathBody(s, 1, kOutputRgb48, kDemosaicHomogeneity); },
        [=](benchmark::State& s) { LibRawAhdBody(s); });
}

}  // namespace
}  // namespace vandrel::bench

// The colour frame path timed whole and stage by stage in one run:
// - the strip stages (vignetting, colour transform, histogram, level range,
//   curve; each away from neutral) of a 3840 x 2160 16-bit frame on the frame
//   thread alone, with one worker and with three;
// - a 12-bit 4096 x 3000 raw frame to RGB24 with the basic demosaic through
//   PlbProcessFrame, beside the sum of its stages run one by one and beside
//   OpenCV's chain doing the same stages: with a camera's colour matrix and a
//   gamma curve (Bayer conversion, transform by the same matrix, conversion to
//   bytes, LUT of the same curve), and neutral, where the path skips the
//   matrix and the curve (Bayer conversion, conversion to bytes).
// Every pipeline runs with the library's vector switch on, as when loaded.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

#include "control/frame_geometry.h"
#include "control/frame_steps.h"
#include "control/process_frame.h"
#include "frame_owner.h"
#include "isp/frame_pitch.h"
#include "pipeline/pl_lock.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_stages.h"

namespace vandrel::bench {
namespace {

struct StripSetup {
    FrameOwner owner;
    std::vector<uint16_t> work;
    PlStripJob job;

    explicit StripSetup(uint32_t cpus) : owner(cpus, kSize3840x2160) {
        owner.modelInfo.curveSupported = 1;
        PlPipeline& p = *owner.Live();
        PL_SetVignet(&p, 0.4, 0.05);
        PL_SetVignetEnable(&p, true);
        const int32_t hsb[3] = {10, 160, 5};
        PL_SetHSB(&p, hsb);
        PL_SetContrastGamma(&p, 10, 110);
        const uint8_t low[4] = {4, 4, 4, 0}, high[4] = {250, 250, 250, 255};
        PL_SetLevelRange(&p, low, high);
        p.histoRequest = 1;
        work = Noise<uint16_t>(UshortPitch(p.width, 3) * p.height, 4095);
        job.data = work.data();
        job.height = static_cast<uint32_t>(p.height);
    }
    double Run() {
        PlFrameScope scope(owner);
        const auto t0 = Clock::now();
        PlRunStrips(*scope.pipeline(), job);
        return Seconds(t0, Clock::now());
    }
};

void BM_StripStages3840x2160(benchmark::State& state) {
    StripSetup alone(kAlone), one(kOneWorker), three(kThreeWorkers);
    if (one.owner.Live()->workerCount != 1 || three.owner.Live()->workerCount != 3)
        state.SkipWithError("workers did not start");
    double a = 0, o = 0, t = 0;
    for (auto _ : state) {
        a += alone.Run();
        o += one.Run();
        t += three.Run();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["alone_ms"] = a / n * 1e3;
    state.counters["worker1_ms"] = o / n * 1e3;
    state.counters["workers3_ms"] = t / n * 1e3;
    state.counters["x3_vs_alone"] = a / t;
    state.counters["x3_vs_1worker"] = o / t;
}
BENCHMARK(BM_StripStages3840x2160)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// A camera's colour matrix and the gamma setting of the rows that are not
// neutral; the OpenCV chain applies the same.
constexpr double kCameraMatrix[9] = {1.62, -0.45, -0.17, -0.28, 1.51, -0.23, -0.05, -0.52, 1.57};
constexpr int32_t kGamma = 120;  // the tone curve's exponent 100 / kGamma

// The whole path and its stages on the same pipeline and frame.
struct ColourPath {
    FrameOwner owner;
    std::vector<uint16_t> raw;
    std::vector<uint8_t> output;
    FrameGeometry g;

    ColourPath(uint32_t cpus, bool matrixAndCurve)
        : owner(cpus, kSize4096x3000, matrixAndCurve ? kCameraMatrix : nullptr) {
        if (matrixAndCurve) PL_SetContrastGamma(owner.Live(), 0, kGamma);
        const PlPipeline& p = *owner.Live();
        raw = Noise<uint16_t>(size_t(p.width) * p.height, 4095);
        output.resize(BytePitch(p.width, 3) * p.height);
        g = FrameGeometryOf(p, nullptr, 1);
    }
    double Whole() {
        const auto t0 = Clock::now();
        PlbProcessFrame(owner, reinterpret_cast<uint8_t*>(raw.data()), kFormatRaw12, output.data(),
                        nullptr, nullptr, 1, 0);
        return Seconds(t0, Clock::now());
    }
    // Times of demosaic, strips, whole-image stages and output.
    void Stages(double t[4]) {
        PlFrameScope scope(owner);
        PlPipeline& p = *scope.pipeline();
        uint16_t* work = UshortWorkFrame(p, g, output.data(), nullptr);
        PlWorkFrame whole = WholeFrame(p, work, g, false, true);
        auto t0 = Clock::now();
        RunDemosaic(p, whole, raw.data(), p.OrderCode(), p.settings.VideoDemosaic);
        auto t1 = Clock::now();
        PlStripJob job;
        job.data = work;
        job.height = static_cast<uint32_t>(g.height);
        PlRunStrips(p, job);
        auto t2 = Clock::now();
        RunUnsharpMask(p, whole);
        RunDynamicDefect(p, whole);
        auto t3 = Clock::now();
        OutputUshort(p, g, work, output.data(), nullptr, false);
        auto t4 = Clock::now();
        t[0] += Seconds(t0, t1);
        t[1] += Seconds(t1, t2);
        t[2] += Seconds(t2, t3);
        t[3] += Seconds(t3, t4);
    }
};

struct OpenCvChain {
    cv::Mat raw, bgr16, mixed16, bgr8, out8, matrix, lut;
    bool matrixAndCurve;
    OpenCvChain(const std::vector<uint16_t>& samples, bool withMatrixAndCurve)
        : raw(3000, 4096, CV_16UC1, const_cast<uint16_t*>(samples.data())),
          matrix(3, 3, CV_32F),
          lut(1, 256, CV_8U),
          matrixAndCurve(withMatrixAndCurve) {
        // The camera's matrix for B, G, R pixels: rows and columns reversed.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                matrix.at<float>(r, c) = static_cast<float>(kCameraMatrix[(2 - r) * 3 + (2 - c)]);
        for (int i = 0; i < 256; ++i)
            lut.at<uint8_t>(i) =
                cv::saturate_cast<uint8_t>(255.0 * std::pow(i / 255.0, 100.0 / kGamma));
    }
    double Run() {
        const auto t0 = Clock::now();
        cv::cvtColor(raw, bgr16, cv::COLOR_BayerRG2BGR);
        if (matrixAndCurve) {
            cv::transform(bgr16, mixed16, matrix);
            mixed16.convertTo(bgr8, CV_8U, 1.0 / 16);
            cv::LUT(bgr8, lut, out8);
        } else {
            bgr16.convertTo(bgr8, CV_8U, 1.0 / 16);
        }
        return Seconds(t0, Clock::now());
    }
};

void BM_ColourPath12bit4096x3000(benchmark::State& state) {
    const bool matrixAndCurve = state.range(1) != 0;
    ColourPath path(static_cast<uint32_t>(state.range(0)), matrixAndCurve);
    OpenCvChain cv(path.raw, matrixAndCurve);
    double whole = 0, stages[4] = {}, opencv = 0;
    for (auto _ : state) {
        whole += path.Whole();
        path.Stages(stages);
        opencv += cv.Run();
    }
    const double n = static_cast<double>(state.iterations());
    const double sum = stages[0] + stages[1] + stages[2] + stages[3];
    state.counters["workers"] = path.owner.Live()->workerCount;
    state.counters["whole_ms"] = whole / n * 1e3;
    state.counters["stages_ms"] = sum / n * 1e3;
    state.counters["demosaic_ms"] = stages[0] / n * 1e3;
    state.counters["strips_ms"] = stages[1] / n * 1e3;
    state.counters["usm_defect_ms"] = stages[2] / n * 1e3;
    state.counters["output_ms"] = stages[3] / n * 1e3;
    state.counters["opencv_ms"] = opencv / n * 1e3;
    state.counters["opencv_threads"] = cv::getNumThreads();
    state.counters["whole_vs_stages"] = whole / sum;
    state.counters["whole_vs_opencv"] = whole / opencv;
}
// Arguments: processors (the workers), 1 for the matrix and curve, 0 neutral.
BENCHMARK(BM_ColourPath12bit4096x3000)
    ->Args({kAlone, 1})
    ->Args({kThreeWorkers, 1})
    ->Args({kAlone, 0})
    ->Args({kThreeWorkers, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

}  // namespace
}  // namespace vandrel::bench

// The quality demosaic methods beside OpenCV's VNG and edge-aware Bayer
// conversions, LibRaw's VNG and AHD interpolations (the cost of the
// interpolation alone: a development at that quality less a bilinear one) and
// our own basic method; the edge-directed method also on eight threads, in
// bands as the pipeline's strips split it, beside OpenCV on as many.
#include <chrono>
#include <cstring>

#include "band_threads.h"
#include "demosaic_reference.h"
#include "harness.h"
#include "isp/bayer_order.h"
#include "isp/demosaic/basic/demosaic_basic.h"
#include "isp/demosaic/demosaic_dispatch.h"
#include "isp/demosaic/demosaic_strips.h"
#include "isp/frame_pitch.h"

namespace vandrel::bench {
namespace {

// All timings here use one order code; the reference conversions derive their own pattern names
// from it, so changing it moves both sides together.
constexpr uint8_t kCode = kBayerRggb;

// The test scene in the sample type: bytes, or 16-bit samples of `depth` bits.
template <typename T>
const std::vector<T>& Scene(FrameSize size, int depth) {
    // The branch has to be `if constexpr`: the two scene functions yield different vector types,
    // and only the one matching T may be compiled. `depth` has no effect on bytes.
    if constexpr (sizeof(T) == 1) {
        return SceneBytes(size);
    } else {
        return SceneSamples(size, depth);
    }
}

// Times one method on a whole frame per call, single call per iteration. T picks the 8-bit or the
// 16-bit entry point, and `method` picks the algorithm inside it.
template <typename T>
void OursBody(benchmark::State& state, FrameSize size, uint8_t method, int depth,
              bool simd = true) {
    const std::vector<T>& raw = Scene<T>(size, depth);
    const size_t pitch = sizeof(T) == 1 ? BytePitch(size.width, 3) : UshortPitch(size.width, 3);
    std::vector<T> out(pitch * size.height);
    // The working images are made for every method, so the setup is alike whichever is timed.
    // `params` holds only a pointer to them, so `scratch` must outlive each call of `run`.
    HomogeneityScratch scratch(size.width, size.height);
    DemosaicParams params;
    params.upsideDown = true;
    params.simdEnabled = simd;
    params.bitDepth = static_cast<uint8_t>(depth);
    params.homogeneityScratch = &scratch;
    auto run = [&] {
        if constexpr (sizeof(T) == 1) {
            DemosaicByte(params, kCode, BayerChannelMapFor(true), method, size.width, size.height,
                         raw.data(), out.data());
        } else {
            DemosaicUshort(params, kCode, BayerChannelMapFor(true), method, size.width, size.height,
                           raw.data(), out.data());
        }
        benchmark::DoNotOptimize(out.data());
    };
    run();  // the working images are allocated once per pipeline, not per frame
    for (auto _ : state) run();
}

// The method in bands of rows on `threads` threads, phase by phase.
template <typename T>
void OursBandsBody(benchmark::State& state, FrameSize size, uint8_t method, int depth,
                   int threads) {
    // Sets the thread count for this body; the bands then take their number from scope.threads()
    // instead of from the requested `threads`.
    ThreadsScope scope(threads);
    BandThreads bands(scope.threads());
    const std::vector<T>& raw = Scene<T>(size, depth);
    const size_t pitch = sizeof(T) == 1 ? BytePitch(size.width, 3) : UshortPitch(size.width, 3);
    std::vector<T> out(pitch * size.height);
    DemosaicParams params;
    params.upsideDown = true;
    params.simdEnabled = true;
    params.bitDepth = static_cast<uint8_t>(depth);
    const uint8_t* map = BayerChannelMapFor(true);
    // The plan is made once, outside the timing, for bands.threads() workers and for these exact
    // buffers. The strip calls must therefore be given the same raw and output pointers, sizes and
    // map.
    const DemosaicStripPlan plan =
        PlanDemosaicStrips(params, kCode, map, method, size.width, size.height, raw.data(),
                           out.data(), sizeof(T), bands.threads());
    // A plan with no phases means that the method cannot run in bands. Without this check `run`
    // would do nothing and the benchmark would report an empty loop.
    if (plan.phases == 0) {
        state.SkipWithError("the method does not split into bands");
        return;
    }
    auto run = [&] {
        // Phases run strictly in order, each over the full height. This relies on bands.Run
        // returning only when its bands are done, since the next phase starts at once and the
        // lambda refers to the loop variable.
        for (int phase = 0; phase < plan.phases; ++phase) {
            // Each worker gets its own range of rows and its thread index, which is handed on to
            // the strip routine along with the phase.
            bands.Run(size.height, [&](int thread, int yBegin, int yEnd) {
                if constexpr (sizeof(T) == 1) {
                    DemosaicStripByte(params, plan, kCode, map, size.width, size.height, raw.data(),
                                      out.data(), phase, yBegin, yEnd, thread);
                } else {
                    DemosaicStripUshort(params, plan, kCode, map, size.width, size.height,
                                        raw.data(), out.data(), phase, yBegin, yEnd, thread);
                }
            });
        }
        benchmark::DoNotOptimize(out.data());
    };
    // One untimed pass first, so that first-touch costs of the output and the start of the workers
    // do not fall into the measurement.
    run();
    for (auto _ : state) run();
    // Reports the number of threads really used, which is what the time has to be read against.
    state.counters["threads"] = bands.threads();
}

// Times cv::cvtColor for one Bayer method. It runs on one thread unless told otherwise, to match
// OursBody; the banded comparisons pass the same count that OursBandsBody gets.
void OpenCvBody(benchmark::State& state, FrameSize size, int type, CvDemosaic kind,
                int threads = 1) {
    ThreadsScope scope(threads);
    cv::Mat raw(size.height, size.width, type);
    if (type == CV_8UC1) {
        // Pixels() is a count of samples, so it equals the byte count only for 8-bit frames; the
        // 16-bit branch has to double it.
        std::memcpy(raw.data, SceneBytes(size).data(), size.Pixels());
    } else {
        std::memcpy(raw.data, SceneSamples(size, 12).data(), size.Pixels() * 2);
    }
    cv::Mat out;
    const int code = CvBayerCode(kCode, kind);
    // The first conversion allocates `out` before timing starts.
    cv::cvtColor(raw, out, code);
    for (auto _ : state) {
        cv::cvtColor(raw, out, code);
        benchmark::DoNotOptimize(out.data);
    }
}

// LibRaw's development at `quality` less its bilinear development of the same
// frame: what the interpolation itself costs.
void LibRawInterpolationBody(benchmark::State& state, FrameSize size, int quality) {
    // Both developments in an iteration read this same scene, so their difference comes from the
    // quality setting and not from the data.
    const std::vector<uint16_t>& raw = SceneSamples(size, 12);
    const unsigned char pattern = LibRawPattern(kCode);
    using Clock = std::chrono::steady_clock;
    // Each iteration develops the frame twice, back to back. The work common to both, such as
    // unpacking and colour conversion, cancels out in the subtraction.
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool developed = LibRawDevelop(raw, size, 12, pattern, quality);
        const auto t1 = Clock::now();
        const bool bilinear = LibRawDevelop(raw, size, 12, pattern, 0);
        const auto t2 = Clock::now();
        // A refusal of either development makes the difference meaningless, so the run ends before
        // a time is recorded.
        if (!developed || !bilinear) {
            state.SkipWithError("LibRaw refused the frame");
            break;
        }
        // If the development at `quality` takes 900 ms and the bilinear one 300 ms, this gives 600
        // ms. The bilinear interpolation is taken off too, so the figure is the cost above
        // bilinear.
        const double seconds = std::chrono::duration<double>((t1 - t0) - (t2 - t1)).count();
        // For a cheap interpolation, timing noise can make the difference zero or negative. The
        // floor of one nanosecond keeps the reported iteration time positive.
        state.SetIterationTime(seconds > 1e-9 ? seconds : 1e-9);
    }
}

// Registers the comparisons for each standard frame size, then the ones against LibRaw and our
// plain form on the full-HD frame alone. The bodies capture by value, so they stay valid outside
// this function.
VANDREL_ISP_BENCH(DemosaicMethods) {
    for (FrameSize size : StandardFrames()) {
        AddComparison(
            {"demosaic gradients 8 -> RGB24", "cv::cvtColor Bayer_VNG 8U", size, 4.0},
            [=](benchmark::State& s) { OursBody<uint8_t>(s, size, kDemosaicGradients, 8); },
            [=](benchmark::State& s) { OpenCvBody(s, size, CV_8UC1, CvDemosaic::Vng); });
        AddComparison(
            {"demosaic edge 8 -> RGB24", "cv::cvtColor Bayer_EA 8U", size, 4.0},
            [=](benchmark::State& s) { OursBody<uint8_t>(s, size, kDemosaicEdge, 8); },
            [=](benchmark::State& s) { OpenCvBody(s, size, CV_8UC1, CvDemosaic::EdgeAware); });
        AddComparison(
            {"demosaic edge 12in16 -> RGB48", "cv::cvtColor Bayer_EA 16U", size, 8.0},
            [=](benchmark::State& s) { OursBody<uint16_t>(s, size, kDemosaicEdge, 12); },
            [=](benchmark::State& s) { OpenCvBody(s, size, CV_16UC1, CvDemosaic::EdgeAware); });
        // In the calls of OursBandsBody the first 8 is the bit depth and the second the thread
        // count; the 16-bit pair below passes 12 and 8.
        AddComparison(
            {"demosaic edge 8 -> RGB24, 8 threads", "cv::cvtColor Bayer_EA 8U, 8 threads", size,
             4.0},
            [=](benchmark::State& s) { OursBandsBody<uint8_t>(s, size, kDemosaicEdge, 8, 8); },
            [=](benchmark::State& s) { OpenCvBody(s, size, CV_8UC1, CvDemosaic::EdgeAware, 8); });
        AddComparison(
            {"demosaic edge 12in16 -> RGB48, 8 threads", "cv::cvtColor Bayer_EA 16U, 8 threads",
             size, 8.0},
            [=](benchmark::State& s) { OursBandsBody<uint16_t>(s, size, kDemosaicEdge, 12, 8); },
            [=](benchmark::State& s) { OpenCvBody(s, size, CV_16UC1, CvDemosaic::EdgeAware, 8); });
        // OpenCV's Bayer conversions have no homogeneity-directed method, so our own basic method
        // is the yardstick: the result shows how much more the better method costs.
        AddComparison(
            {"demosaic homogeneity 8 -> RGB24", "own basic 8", size, 4.0},
            [=](benchmark::State& s) { OursBody<uint8_t>(s, size, kDemosaicHomogeneity, 8); },
            [=](benchmark::State& s) { OursBody<uint8_t>(s, size, kDemosaicBasic, 8); });
        AddComparison(
            {"demosaic homogeneity 12in16 -> RGB48", "own basic 12in16", size, 8.0},
            [=](benchmark::State& s) { OursBody<uint16_t>(s, size, kDemosaicHomogeneity, 12); },
            [=](benchmark::State& s) { OursBody<uint16_t>(s, size, kDemosaicBasic, 12); });
    }
    // LibRaw on the full-HD frame only: its developments take seconds on the large one.
    const FrameSize size = kFrameHd;
    // OpenCV's VNG conversion accepts only 8-bit input, so the 12-bit gradients method is set
    // beside LibRaw instead.
    Comparison vng{"demosaic gradients 12in16 -> RGB48", "LibRaw VNG (q1 - q0)", size, 8.0};
    // LibRawInterpolationBody reports its own time through SetIterationTime; without this flag the
    // measured time would be that of both developments together.
    vng.referenceManualTime = true;
    AddComparison(
        vng, [=](benchmark::State& s) { OursBody<uint16_t>(s, size, kDemosaicGradients, 12); },
        [=](benchmark::State& s) { LibRawInterpolationBody(s, size, 1); });
    // The vector passes beside the plain ones (the same result).
    AddComparison(
        {"demosaic homogeneity 12in16 -> RGB48", "own plain form", size, 8.0},
        [=](benchmark::State& s) { OursBody<uint16_t>(s, size, kDemosaicHomogeneity, 12); },
        [=](benchmark::State& s) { OursBody<uint16_t>(s, size, kDemosaicHomogeneity, 12, false); });
    Comparison ahd{"demosaic homogeneity 12in16 -> RGB48", "LibRaw AHD (q3 - q0)", size, 8.0};
    ahd.referenceManualTime = true;
    AddComparison(
        ahd, [=](benchmark::State& s) { OursBody<uint16_t>(s, size, kDemosaicHomogeneity, 12); },
        [=](benchmark::State& s) { LibRawInterpolationBody(s, size, 3); });
}

}  // namespace
}  // namespace vandrel::bench

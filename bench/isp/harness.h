#pragma once
// Shared ground of bench_isp: test frames, the memory-bandwidth floor and the
// table that sets each routine beside its reference.
//
// A *_bench.cpp registers comparisons at static initialisation:
//   VANDREL_ISP_BENCH(DemosaicByte) {
//       AddComparison({"demosaic basic 8 -> RGB24", "cv::cvtColor BayerRG2BGR", size, 4.0},
//                     [=](benchmark::State& s) { ... ours ... },
//                     [=](benchmark::State& s) { ... reference ... });
//   }
// The program prints Google Benchmark's own lines, then one table row per
// comparison: ns/pixel of both, their ratio and the ratio to the memory floor,
// under the vector tier the library's routines ran. A body whose side failed
// (its reference refused the frame) calls state.SkipWithError: the row then
// says "failed" instead of a time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vandrel::bench {

struct FrameSize {
    int width;
    int height;
    size_t Pixels() const { return static_cast<size_t>(width) * height; }
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// The two frames every image routine is timed on: larger than the last-level
// cache in every layout, and a full-HD frame.
constexpr FrameSize kFrameLarge{4096, 3000};
constexpr FrameSize kFrameHd{1920, 1080};
const std::vector<FrameSize>& StandardFrames();

struct Comparison {
    std::string routine;    // what is timed, e.g. "ShiftToByte 12 -> 8, 3 ch"
    std::string reference;  // the counterpart, e.g. "Mat::convertTo"; empty for none
    FrameSize size;
    double bytesPerPixel;  // bytes read plus bytes written per pixel: the floor
    // The reference body reports each iteration's time itself
    // (state.SetIterationTime), e.g. the difference of two runs.
    bool referenceManualTime = false;
    // The stages each side runs, e.g. {"demosaic", "colour matrix", "to
    // bytes"}. A row whose two sides ran different stages prints no ratio
    // and says why; empty lists mean the routine alone on both sides.
    std::vector<std::string> oursStages = {};
    std::vector<std::string> referenceStages = {};
};

using BenchBody = std::function<void(benchmark::State&)>;

// Registers "<routine>/<size>/ours" (once per routine and size) and, with a
// reference, "<routine>/<size>/<reference>".
// Each body runs its timed loop over a frame it prepared before the loop.
void AddComparison(const Comparison& comparison, BenchBody ours, BenchBody reference);

// A text table printed after the timing table, built by `build` once when the
// program runs (a benchmark named "report/<title>", so filters apply).
void AddReport(const std::string& title, std::function<std::string()> build);

// Test frames (deterministic), built once per program and kept: Google Benchmark
// runs a body once per repetition, so building in the body would cost more than
// the timing. A smooth scene with noise, as a sensor would give; 16-bit samples
// hold `depth` significant bits. Copy a frame that a routine changes in place.
const std::vector<uint8_t>& SceneBytes(FrameSize size, uint32_t seed = 1);
const std::vector<uint16_t>& SceneSamples(FrameSize size, int depth, uint32_t seed = 1);
// Independent random bytes of any count.
const std::vector<uint8_t>& RandomBytes(size_t count, uint32_t seed = 1);

// Timings run on one core. A scope of this lets the calling thread, and the
// threads it starts meanwhile, run on the first `threads` cores the program
// was given (taskset) and OpenCV use that many threads; at its end both are
// back to one. Start the threads under test inside the scope.
class ThreadsScope {
  public:
    explicit ThreadsScope(int threads);
    ~ThreadsScope();
    ThreadsScope(const ThreadsScope&) = delete;
    ThreadsScope& operator=(const ThreadsScope&) = delete;
    // The threads granted: fewer when the program was given fewer cores.
    int threads() const { return threads_; }

  private:
    int threads_;
};

// Bytes per second of memcpy (read plus write), measured once on 96 MB.
double MemoryBandwidth();

// Runs a LibRaw development of a Bayer frame: open_bayer + dcraw_process at the
// given interpolation quality (0 bilinear, 1 VNG, 3 AHD). `pattern` is one of
// LIBRAW_OPENBAYER_*. Returns false when LibRaw refuses the frame.
bool LibRawDevelop(const std::vector<uint16_t>& raw, FrameSize size, int depth,
                   unsigned char pattern, int quality);

}  // namespace vandrel::bench

#define VANDREL_ISP_BENCH_CAT2(a, b) a##b
#define VANDREL_ISP_BENCH_CAT(a, b) VANDREL_ISP_BENCH_CAT2(a, b)
// Defines a registration block run once at start-up.
#define VANDREL_ISP_BENCH(name)                                                    \
    static void VANDREL_ISP_BENCH_CAT(RegisterBench_, name)();                     \
    [[maybe_unused]] static const bool VANDREL_ISP_BENCH_CAT(kRegistered_, name) = \
        (VANDREL_ISP_BENCH_CAT(RegisterBench_, name)(), true);                     \
    static void VANDREL_ISP_BENCH_CAT(RegisterBench_, name)()

// The live stitching engine beside OpenCV's batch stitcher (cv::Stitcher in
// SCANS mode) on the same synthetic frames: the time per frame at 640 x 480
// and 1920 x 1080 on one core. In the reports: the registration error of the
// seven 200-frame runs against their truth beside full-resolution phase
// correlation, the panoramas of both against the specimen, and a camera at
// 25 frames per second.
//
// Set FYLMORA_BENCH_OUTPUT to a folder to get the panoramas as PNG files.
#include <opencv2/stitching.hpp>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine_runs.h"
#include "fylmora/livestitch/engine_rig.h"
#include "fylmora/livestitch/engine_sequences.h"
#include "fylmora/support/producer.h"
#include "harness.h"

namespace vandrel::bench {
namespace {

namespace testkit = fylmora::testkit;
namespace seq = fylmora::sequences;

constexpr FrameSize kVga{640, 480};
constexpr FrameSize kHd{1920, 1080};
// Frames given to the stitcher: every fifth of the run.
constexpr size_t kStitcherEvery = 5;

const testkit::FrameSequence& Run(FrameSize size) {
    static const testkit::FrameSequence vga = seq::steadyPan();
    static const testkit::FrameSequence hd = seq::hdPan();
    return size.width == kVga.width ? vga : hd;
}

// The camera asks for eight frame sizes in each direction.
fylmora::EngineSetup CameraSetup(cv::Size frame) {
    return fylmora::EngineSetup{frame, frame * 8, 57, true};
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Ours: one frame per iteration into a running engine, timed from pushBack
// to its report (choice, registration, hand-off); the canvas's blend worker
// catches up between iterations, untimed. The path ends where it began, so
// the frames may go round.
void EngineFrame(benchmark::State& state, FrameSize size) {
    const testkit::FrameSequence& s = Run(size);
    fylmora::StitchRig rig(CameraSetup(s.frameSize()));
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const cv::Mat frame = s.frame(i++ % s.size());
        rig.waitForBlends();
        const size_t seen = rig.recorder.observed();
        state.ResumeTiming();
        rig.push(frame);
        rig.recorder.waitForObservations(seen + 1);
    }
}

// The stitcher takes seconds per run: it runs three times when first asked,
// and its median time per frame is what every iteration reports. A run that
// fails stopped where it gave up, so its time is no reference: the failure
// is kept and reported instead.
struct StitcherTiming {
    double perFrame = 0;
    std::string failure;  // empty when every run gave a panorama
};

const StitcherTiming& StitcherSecondsPerFrame(FrameSize size) {
    static std::map<int, StitcherTiming> measured;
    auto it = measured.find(size.width);
    if (it != measured.end()) return it->second;
    StitcherTiming& timing = measured[size.width];
    std::vector<double> perFrame;
    for (int k = 0; k < 3 && timing.failure.empty(); ++k) {
        const StitcherRun run = RunStitcher(Run(size), kStitcherEvery);
        if (!run.ok()) timing.failure = "cv::Stitcher failed: " + run.statusText();
        perFrame.push_back(run.seconds / static_cast<double>(run.frames));
    }
    timing.perFrame = Median(perFrame);
    return timing;
}

void StitcherFrame(benchmark::State& state, FrameSize size) {
    const StitcherTiming& timing = StitcherSecondsPerFrame(size);
    if (!timing.failure.empty()) {
        state.SkipWithError(timing.failure.c_str());
        return;
    }
    for (auto _ : state) state.SetIterationTime(timing.perFrame);
}

const char* Mark(bool met) {
    return met ? "yes" : "NO";
}

std::string RegistrationReport() {
    size_t a = 0, b = 0;
    const std::vector<testkit::FrameSequence> runs{
        seq::steadyPan(),   seq::serpentine(),    seq::jump(a, b),
        seq::flatPatch(a),  seq::blurredThirds(), seq::subPixel(),
        seq::periodic(0.5), seq::periodic(0.8),   seq::periodic(0.95)};
    std::string text =
        "  error = |reported position - truth| over frames of quality 1, px; targets: median "
        "0.5, p95 1.5, blended max 3\n"
        "  baseline: full-resolution cv::phaseCorrelate of each such frame against the engine's "
        "reference frame\n\n";
    char line[512];
    std::snprintf(line, sizeof line, "  %-32s %5s %5s | %6s %6s %6s | %8s | %7s | %6s %6s | %s\n",
                  "run", "frames", "q1", "median", "p95", "max", "unround", "blended", "base50",
                  "base95", "targets met");
    text += line;
    std::vector<double> cpu;
    for (const testkit::FrameSequence& s : runs) {
        const EngineRun run = RunEngine(s, s.frameSize() * 8);
        const seq::RunSummary r = seq::summarise(s, run.seen, true);
        for (const fylmora::FylmoraFrameObservation& o : run.seen) cpu.push_back(o.cpuSeconds);
        const bool met =
            r.reportedError.median <= 0.5 && r.reportedError.p95 <= 1.5 && r.worstHandedOff <= 3.0;
        std::snprintf(line, sizeof line,
                      "  %-32s %5zu %5zu | %6.2f %6.2f %6.2f | %8.2f | %7.2f | %6.2f %6.2f | %s "
                      "(median %s, p95 %s, blended %s)\n",
                      s.name().c_str(), r.frames, r.confident, r.reportedError.median,
                      r.reportedError.p95, r.reportedError.max, r.confidentError.median,
                      r.worstHandedOff, r.baselineError.median, r.baselineError.p95, Mark(met),
                      Mark(r.reportedError.median <= 0.5), Mark(r.reportedError.p95 <= 1.5),
                      Mark(r.worstHandedOff <= 3.0));
        text += line;
        if (!run.complete) text += "    (the run did not process every frame)\n";
    }
    // Twice the 7.0 ms the engine took before its placements were refined.
    const double worker = Median(cpu) * 1e3;
    std::snprintf(line, sizeof line,
                  "\n  worker time per frame (thread CPU, choice to report): median %.1f ms "
                  "(target 14.0: %s)\n",
                  worker, Mark(worker <= 14.0));
    return text + line;
}

std::string PanoramaReport() {
    std::string text =
        "  ours: the canvas over getCropParams; the stitcher's: aligned to the truth with ECC "
        "(affine) first\n"
        "  PSNR over the covered pixels, SSIM over the covered box; tiles: 256 x 256 tiles "
        "against the truth by phase correlation\n\n";
    char line[512];
    for (const testkit::FrameSequence& s : {seq::steadyPan(), seq::serpentine()}) {
        const EngineRun ours = RunEngine(s, s.frameSize() * 8);
        const StitcherRun theirs = RunStitcher(s, kStitcherEvery);
        const PanoramaScore a = Score(ours.panorama);
        std::snprintf(line, sizeof line,
                      "  %s (%zu frames; the stitcher took %zu in %.1f s, %s)\n"
                      "    ours:     PSNR %6.2f dB  SSIM %.4f  covers %5.1f %% of its box, tiles "
                      "off by %.1f px at most\n",
                      s.name().c_str(), s.size(), theirs.frames, theirs.seconds,
                      theirs.statusText().c_str(), a.psnr, a.ssim, 100 * a.coveredShare,
                      a.worstShift);
        text += line;
        Panorama aligned;
        if (!theirs.ok()) {
            text +=
                "    stitcher: FAILED, no panorama to compare with\n"
                "    target: ours >= the stitcher's - 0.5 dB: no reference\n";
        } else {
            bool converged = false;
            aligned = AlignToTruth(theirs.panorama, TruthOf(s), &converged);
            const PanoramaScore b = Score(aligned);
            std::snprintf(line, sizeof line,
                          "    stitcher: PSNR %6.2f dB  SSIM %.4f  covers %5.1f %%, tiles off by "
                          "%.1f px at most%s\n"
                          "    target: ours >= the stitcher's - 0.5 dB: %s (%+.2f dB)\n",
                          b.psnr, b.ssim, 100 * b.coveredShare, b.worstShift,
                          converged ? "" : " (ECC did not converge)", Mark(a.psnr >= b.psnr - 0.5),
                          a.psnr - b.psnr);
            text += line;
        }
        std::string name = s.name();
        std::replace(name.begin(), name.end(), ' ', '_');
        WriteComparison(name, ours.panorama, aligned);
    }
    return text;
}

// The camera's frame thread does not share the engine's core: the producer
// leaves the core the harness pinned the program to.
void UnpinThisThread() {
    cpu_set_t all;
    CPU_ZERO(&all);
    for (int c = 0; c < sysconf(_SC_NPROCESSORS_ONLN) && c < CPU_SETSIZE; ++c) CPU_SET(c, &all);
    sched_setaffinity(0, sizeof all, &all);
}

std::string LiveReport() {
    std::string text =
        "  a producer pushing at 25 fps (off the engine's core); the worker takes the sharpest "
        "of the six oldest and drops the older ones\n\n";
    char line[512];
    for (const FrameSize size : {kVga, kHd}) {
        // Frames made beforehand (making a full-HD frame takes longer than a
        // camera period), played forth and back along the run's first half.
        const testkit::FrameSequence& s = Run(size);
        std::vector<cv::Mat> frames;
        for (size_t i = 0; i < std::min<size_t>(s.size() / 2, 40); ++i)
            frames.push_back(s.frame(i));
        const size_t cycle = 2 * frames.size() - 2;
        fylmora::StitchRig rig(CameraSetup(s.frameSize()));
        const size_t count = 250;
        std::atomic<bool> unpinned{false};
        const auto start = std::chrono::steady_clock::now();
        testkit::FrameProducer producer(
            25.0, count,
            [&](size_t i) {
                if (!unpinned.exchange(true)) UnpinThisThread();
                const size_t k = i % cycle;
                return frames[k < frames.size() ? k : cycle - k];
            },
            [&](const cv::Mat& f) { rig.push(f); });
        size_t deepest = 0;
        while (producer.pushed() < count) {
            deepest = std::max(deepest, rig.engine->queuedFrames());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        producer.join();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const size_t processed = rig.recorder.observed();
        const size_t left = rig.engine->queuedFrames();
        rig.engine->stopProcess();
        std::vector<double> cpu;
        for (const auto& o : rig.recorder.observations()) cpu.push_back(o.cpuSeconds);
        std::snprintf(
            line, sizeof line,
            "  %s: %zu pushed in %.1f s (%zu late), %zu processed = %.1f frames/s, %llu dropped "
            "by the full queue, %zu skipped by the choice, deepest queue %zu of 21, %zu left\n"
            "    worker time per processed frame: median %.1f ms\n",
            size.Name().c_str(), producer.pushed(), seconds, producer.late(), processed,
            static_cast<double>(processed) / seconds,
            static_cast<unsigned long long>(rig.engine->droppedFrames()),
            count - processed - static_cast<size_t>(rig.engine->droppedFrames()) - left, deepest,
            left, Median(cpu) * 1e3);
        text += line;
    }
    return text;
}

VANDREL_ISP_BENCH(FylmoraEngine) {
    for (const FrameSize size : {kVga, kHd}) {
        // Per pixel read and written by pushBack's copy, the grey frame and
        // the reductions: a floor the registration is far above.
        AddComparison(
            {"fylmora live stitching, one frame", "cv::Stitcher SCANS per frame", size, 13.0, true},
            [size](benchmark::State& state) { EngineFrame(state, size); },
            [size](benchmark::State& state) { StitcherFrame(state, size); });
    }
    AddReport("fylmora live stitching: registration of the 200-frame runs (640 x 480)",
              RegistrationReport);
    AddReport("fylmora panoramas beside cv::Stitcher (SCANS)", PanoramaReport);
    AddReport("fylmora live stitching with a camera at 25 frames per second", LiveReport);
}

}  // namespace
}  // namespace vandrel::bench

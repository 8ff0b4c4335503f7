// Live extended depth of field beside enfuse (fusion) and align_image_stack
// (alignment) on the same synthetic focus series, every program on the same
// cores (EdfCores: the first eight unless FYLMORA_BENCH_CORES says). Timed:
// the fusion of one frame at 1920 x 1080 by each method, and the driver's
// whole step (balance, alignment, fusion), beside the reference's time for
// the series divided by its frame count (hyperfine). Reports: the fused
// images against the sharp truth at 1280 x 960, the recovered drift against
// the known drift, and the worker's throughput.
//
// Set FYLMORA_BENCH_OUTPUT to a folder to get the fused images as PNG files.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "edf_runs.h"
#include "fylmora/liveedf/edf_rig.h"
#include "fylmora/liveedf/edf_stacks.h"
#include "fylmora/liveedf/edffuser/pyrfuser.h"
#include "fylmora/liveedf/edffuser/stackfuser.h"
#include "fylmora/support/producer.h"
#include "fylmora/support/testdata.h"
#include "harness.h"

namespace vandrel::bench {
namespace {

namespace es = fylmora::edfstacks;
namespace testkit = fylmora::testkit;

constexpr FrameSize kHd{1920, 1080};
constexpr int kHyperfineRuns = 3;
// Indexed by the method number, so the order must follow the engine's methods 0, 1 and 2.
const char* const kMethodNames[] = {"method 0 (largest coefficient)", "method 1 (weighted)",
                                    "method 2 (stack)"};

// A series and where its quality is measured.
struct Series {
    // Also the cache key for the reference and engine runs, so two different series must not share
    // a name.
    std::string name;
    es::StackSpec spec;
    testkit::FocusStack stack;
    // The part of the image that scores are taken from; pixels outside it do not count.
    cv::Rect interior;
};

// The interior is derived from the same spec as the frames, so a change of drift or scale moves
// the scored area with it.
Series MakeSeries(const std::string& name, const es::StackSpec& spec) {
    return {name, spec, es::makeStack(spec),
            es::interior(spec.size, spec.maxDrift, spec.scaleSpan)};
}

// The drifting spec with only the frame size changed, used for all the timed comparisons. Built on
// first use, so its cost falls outside the timed loops.
const Series& SpeedSeries() {
    static const Series s = [] {
        es::StackSpec spec = es::largeDrifting();
        spec.size = cv::Size(kHd.width, kHd.height);
        return MakeSeries("1920x1080 drifting", spec);
    }();
    return s;
}

// The drifting spec passed through still(), which gives a series on which fusion can be judged
// without alignment.
const Series& StillSeries() {
    static const Series s = MakeSeries("1280x960 still", es::still(es::largeDrifting()));
    return s;
}

const Series& DriftingSeries() {
    static const Series s = MakeSeries("1280x960 drifting", es::largeDrifting());
    return s;
}

// The references on one series: enfuse on the frames as they are, and
// align_image_stack followed by enfuse on its aligned frames.
struct ReferenceRun {
    // Set last, after every step the series needs has succeeded; the other fields may be partly
    // filled while this is false.
    bool ok = false;
    // Negative means not run or failed, and the same holds for the other two times.
    double enfuseSeconds = -1;  // for the series, hyperfine median
    cv::Mat enfused;
    double alignSeconds = -1;
    std::vector<ToolAlignment> alignment;
    double alignedEnfuseSeconds = -1;
    // Stays empty for a still series, which callers use to tell that the alignment pipeline was
    // not run.
    cv::Mat alignedEnfused;
};

// Runs the external programs once per series name and returns the stored result afterwards. The
// entry is created before the first tool starts, so a failed run is remembered too and is not
// tried again. References into a std::map stay valid when other series are added, so callers may
// hold on to the result.
const ReferenceRun& References(const Series& s) {
    static std::map<std::string, ReferenceRun> runs;
    auto it = runs.find(s.name);
    if (it != runs.end()) return it->second;
    ReferenceRun& r = runs[s.name];
    // Everything the tools write goes in here; the images and the alignment are read into `r`, so
    // the cached result does not depend on these files.
    const TempFolder work;
    const std::vector<std::string> frames = WriteFrames(work.path(), s.stack.frames);
    const std::string fused = work.path() + "/enfused.tif";
    r.enfuseSeconds = HyperfineSeconds(EnfuseArgs(frames, fused), kHyperfineRuns);
    if (r.enfuseSeconds < 0) return r;
    r.enfused = testkit::readRgb(fused);
    // Either a shift or a scale change is enough to call for alignment.
    const bool drifts = s.spec.maxDrift > 0 || s.spec.scaleSpan > 0;
    if (drifts) {
        const std::string prefix = work.path() + "/aligned_";
        const std::string project = work.path() + "/aligned.pto";
        r.alignSeconds = HyperfineSeconds(AlignArgs(frames, prefix, project), kHyperfineRuns);
        if (r.alignSeconds < 0) return r;
        r.alignment = ReadAlignment(project);
        std::vector<std::string> aligned;
        for (size_t i = 0; i < frames.size(); ++i) {
            char name[32];
            // Rebuilds the names of the aligned frames from their index: frame 3 is read from
            // "aligned_0003.tif".
            std::snprintf(name, sizeof name, "%04zu.tif", i);
            aligned.push_back(prefix + name);
        }
        const std::string alignedFused = work.path() + "/aligned_enfused.tif";
        r.alignedEnfuseSeconds =
            HyperfineSeconds(EnfuseArgs(aligned, alignedFused), kHyperfineRuns);
        if (r.alignedEnfuseSeconds < 0) return r;
        r.alignedEnfused = testkit::readRgb(alignedFused);
    }
    r.ok = true;
    return r;
}

// Ours: the engine fed one frame at a time, as the camera would if fusion
// kept up; the results and alignments it reported, and its time per frame.
struct EngineRun {
    cv::Mat fused;
    // One entry per report in the order reported, which lets AlignmentReport match entry i with
    // slice i.
    std::vector<fylmora::EdfAlignment> alignment;
    // Wall time of the whole lockstep run over the number of frames, so waiting for each result is
    // included.
    double secondsPerFrame = 0;
    bool complete = false;
};

// Feeds a whole series through a fresh engine and keeps the outcome per series and method.
// QualityReport and AlignmentReport both ask for method 0 on the drifting series, and the second
// of them gets the stored run.
const EngineRun& RunEngine(const Series& s, int method) {
    static std::map<std::string, EngineRun> runs;
    // For example "1280x960 still/0".
    const std::string key = s.name + "/" + std::to_string(method);
    auto it = runs.find(key);
    if (it != runs.end()) return it->second;
    EngineRun& run = runs[key];
    // Declared before the rig, so it exists while the rig is built and until after the rig is
    // destroyed.
    const OnEdfCores cores;
    fylmora::EdfRig rig(fylmora::EdfSetup{method});
    const auto start = std::chrono::steady_clock::now();
    run.complete = rig.pushAllInLockstep(s.stack.frames);
    run.secondsPerFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(s.stack.frames.size());
    const std::vector<fylmora::EdfReport> reports = rig.recorder.reports();
    // Each report carries the fusion so far, so the last one holds the result for the whole
    // series.
    if (!reports.empty()) run.fused = reports.back().image;
    for (const fylmora::EdfReport& r : reports) run.alignment.push_back(r.alignment);
    return run;
}

// The stack method has a class of its own; the two pyramid methods share one class and are told
// apart by the number passed on.
std::unique_ptr<fylmora::CEdfFuser> MakeFuser(int method) {
    if (method == fylmora::EdfMethodStack) return std::make_unique<fylmora::CStackFuser>();
    return std::make_unique<fylmora::CPyrFuser>(method);
}

// Ours: one aligned frame fused into a running series per iteration.
void FuseFrame(benchmark::State& state, int method) {
    const std::vector<cv::Mat>& frames = SpeedSeries().stack.frames;
    const OnEdfCores cores;
    const auto fuser = MakeFuser(method);
    // Starting the series is done before the loop and is therefore not timed.
    fuser->init(frames[0]);
    cv::Mat out;
    size_t i = 1;
    for (auto _ : state) {
        fuser->doFuse(frames[i], out);
        // Wraps to 1 and not to 0, since frame 0 started the series. With four frames the order is
        // 1, 2, 3, 1, 2.
        i = i + 1 < frames.size() ? i + 1 : 1;
    }
}

// Ours: the driver's whole step, balance and alignment against the last
// fused image included.
void DriverStep(benchmark::State& state) {
    const std::vector<cv::Mat>& frames = SpeedSeries().stack.frames;
    const OnEdfCores cores;
    fylmora::CZxProcess driver(fylmora::EdfMethodPyramidMax);
    driver.init(frames[0]);
    // A clone, so that whatever the driver does to its input cannot reach the cached series, which
    // other benchmarks share.
    cv::Mat in = frames[1].clone(), out;
    // The second frame is fused without alignment, so it is processed here; every timed step then
    // has an earlier fused image to align against.
    driver.process(in, out);
    size_t i = 2;
    for (auto _ : state) {
        // Copying the next frame is not part of the step, so the clock is stopped for it.
        state.PauseTiming();
        in = frames[i].clone();
        i = i + 1 < frames.size() ? i + 1 : 1;
        state.ResumeTiming();
        driver.process(in, out);
    }
}

// The references' time for the series over its frame count, every iteration.
void ReferencePerFrame(benchmark::State& state, bool withAlignment) {
    // The first call runs the external tools, which takes long, but this happens before the loop.
    // The whole reference run must have succeeded, so a failed alignment also skips the comparison
    // with plain enfuse.
    const ReferenceRun& r = References(SpeedSeries());
    if (!r.ok) {
        state.SkipWithError("enfuse, align_image_stack or hyperfine failed");
        return;
    }
    // With alignment, the enfuse time is the one measured on the aligned frames, so both parts
    // belong to the same pipeline.
    const double seconds =
        withAlignment ? r.alignSeconds + r.alignedEnfuseSeconds : r.enfuseSeconds;
    // A series of 10 frames that took 5 s counts as 0.5 s per frame. The loop below does no work
    // and only hands this value to the benchmark as manual time.
    const double perFrame = seconds / static_cast<double>(SpeedSeries().stack.frames.size());
    for (auto _ : state) state.SetIterationTime(perFrame);
}

const char* Mark(bool met) {
    return met ? "yes" : "NO";
}

// Sharpness is printed as a share of the truth's Tenengrad, so `truth` must come from scoring the
// sharp image itself. A mean ratio of 1.013 prints as +1.30 %.
std::string ScoreLine(const char* what, const FusedScore& f, const FusedScore& truth) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "    %-40s PSNR %6.2f dB  SSIM %.4f  Tenengrad %7.0f (%.2f of the truth's)  "
                  "mean %+.2f %%\n",
                  what, f.psnr, f.ssim, f.tenengrad, f.tenengrad / truth.tenengrad,
                  100 * (f.meanRatio - 1));
    return line;
}

// A crop of each fused image beside the truth's, for looking at.
void WriteSideBySide(const std::string& name, const std::vector<cv::Mat>& images, cv::Rect crop) {
    std::vector<cv::Mat> parts;
    for (const cv::Mat& image : images) {
        // Skips images that were not produced. The rest must contain the crop and have one pixel
        // type, as hconcat needs equal heights and types.
        if (!image.empty()) parts.push_back(image(crop));
    }
    cv::Mat row;
    cv::hconcat(parts, row);
    WriteBenchImage(name, row);
}

// For each series, scores the best single slice, the references and then our three methods against
// the sharp truth, and writes the images for viewing. Only method 0 is held to targets, which are
// relative to the reference scores, so the references have to be scored first.
std::string QualityReport() {
    std::string text = "  cores " + EdfCoresText() +
                       "; quality inside the interior every slice shows; enfuse " +
                       "--exposure-weight=0 --saturation-weight=0 --contrast-weight=1 " +
                       "--hard-mask --contrast-window-size=5\n";
    for (const Series* s : {&StillSeries(), &DriftingSeries()}) {
        const ReferenceRun& ref = References(*s);
        // The truth scored against itself supplies the Tenengrad that all the other lines are
        // divided by.
        const FusedScore truth = ScoreFused(s->stack.sharp, s->stack.sharp, s->interior);
        char head[256];
        std::snprintf(head, sizeof head,
                      "\n  %s: %zu slices, drift up to %.0f px, scale to 1 + %.3f, gains 1 +- "
                      "%.2f, blur sigma %.0f x depth, noise %.0f\n",
                      s->name.c_str(), s->stack.frames.size(), s->spec.maxDrift, s->spec.scaleSpan,
                      s->spec.gainStep, s->spec.blurPerDepth, s->spec.noise);
        text += head;
        // The highest PSNR any one frame reaches without fusion, as a baseline for the fused
        // results.
        double bestSlice = 0;
        for (const cv::Mat& f : s->stack.frames) {
            bestSlice = std::max(bestSlice, ScoreFused(f, s->stack.sharp, s->interior).psnr);
        }
        char line[512];
        std::snprintf(line, sizeof line, "    %-40s PSNR %6.2f dB\n", "the best single slice",
                      bestSlice);
        text += line;
        // Without references there is nothing to set targets by, so the rest of this series is
        // skipped, our own methods and the images included.
        if (!ref.ok) {
            text += "    (the references failed: enfuse, align_image_stack and hyperfine needed)\n";
            continue;
        }
        const FusedScore enfused = ScoreFused(ref.enfused, s->stack.sharp, s->interior);
        text += ScoreLine("enfuse", enfused, truth);
        // Zeroed, so a PSNR of 0 later means that the aligned pipeline was not run.
        FusedScore pipeline{};
        if (!ref.alignedEnfused.empty()) {
            pipeline = ScoreFused(ref.alignedEnfused, s->stack.sharp, s->interior);
            text += ScoreLine("align_image_stack + enfuse", pipeline, truth);
        }
        // Collects the images from left to right: ours with method 0, the reference, the truth.
        std::vector<cv::Mat> shown;
        for (int method = 0; method < 3; ++method) {
            const EngineRun& run = RunEngine(*s, method);
            if (!run.complete) {
                text += std::string("    ") + kMethodNames[method] + ": the run did not end\n";
                continue;
            }
            const FusedScore ours = ScoreFused(run.fused, s->stack.sharp, s->interior);
            text += ScoreLine((std::string("ours, ") + kMethodNames[method]).c_str(), ours, truth);
            if (method == 0) shown.push_back(run.fused);
            if (method != 0) continue;
            // With enfuse at 34.0 dB, ours at 33.2 dB still meets the 1 dB limit and prints -0.80
            // dB. A mean ratio of 0.992 is within 1 %, one of 0.985 is not.
            std::snprintf(line, sizeof line,
                          "      targets (method 0): sharpness >= enfuse's %s; PSNR within 1 dB of "
                          "enfuse's %s (%+.2f dB); mean within 1 %% %s\n",
                          Mark(ours.tenengrad >= enfused.tenengrad),
                          Mark(ours.psnr >= enfused.psnr - 1), ours.psnr - enfused.psnr,
                          Mark(std::abs(ours.meanRatio - 1) <= 0.01));
            text += line;
            // align_image_stack runs on the drifting series only: a still
            // series has nothing to align.
            if (pipeline.psnr > 0) {
                std::snprintf(line, sizeof line,
                              "      target (method 0): PSNR >= align_image_stack + enfuse's - 0.5 "
                              "dB %s (%+.2f dB)\n",
                              Mark(ours.psnr >= pipeline.psnr - 0.5), ours.psnr - pipeline.psnr);
            } else {
                std::snprintf(line, sizeof line,
                              "      target (method 0): PSNR >= align_image_stack + enfuse's - 0.5 "
                              "dB: not run on a still series\n");
            }
            text += line;
        }
        std::string name = s->name;
        // Series names contain a space; the file name becomes, for instance,
        // "edf_1280x960_still_truth".
        std::replace(name.begin(), name.end(), ' ', '_');
        // `shown` is empty here when method 0 did not finish, so an empty image is passed in that
        // case.
        WriteBenchImage("edf_" + name + "_ours_method0", shown.empty() ? cv::Mat() : shown[0]);
        WriteBenchImage("edf_" + name + "_enfuse", ref.enfused);
        WriteBenchImage("edf_" + name + "_aligned_enfuse", ref.alignedEnfused);
        WriteBenchImage("edf_" + name + "_truth", s->stack.sharp);
        // Shows the stronger reference where there is one: the aligned result for a drifting
        // series, plain enfuse for a still one.
        shown.push_back(ref.alignedEnfused.empty() ? ref.enfused : ref.alignedEnfused);
        shown.push_back(s->stack.sharp);
        // The crop starts 300 px right of and 200 px below the interior's corner, so it stays in
        // the scored area only while that is at least 700 x 500.
        WriteSideBySide("edf_" + name + "_ours_reference_truth", shown,
                        cv::Rect(s->interior.x + 300, s->interior.y + 200, 400, 300));
    }
    return text;
}

// Lists the recovered shift and scale of every frame after the first beside the known values, for
// our engine and for align_image_stack, and ends with the worst errors and the time per frame.
std::string AlignmentReport() {
    const Series& s = DriftingSeries();
    const ReferenceRun& ref = References(s);
    const EngineRun& ours = RunEngine(s, 0);
    // The truth in numbers, along one axis: with drift 4, centre 640 and scale 1.01, pixel 100
    // shows the first frame at (96 - 640) x 1.01 + 640 = 90.56.
    std::string text =
        "  " + s.name +
        ", method 0; truth: frame pixel p shows the first frame at ((p - drift) - c) x scale + c\n"
        "  ours: against the last fused image (the second frame is fused without); "
        "align_image_stack -m -a: against the first frame\n"
        "  targets per frame: |drift error| <= 1 px, |scale error| <= 0.002\n\n";
    char line[512];
    std::snprintf(line, sizeof line,
                  "  %5s | %7s %7s %7s | %7s %7s %7s %6s %7s | %7s %7s %7s %6s %7s\n", "frame",
                  "dx", "dy", "s", "ours", "", "", "|err|", "s err", "tool", "", "", "|err|",
                  "s err");
    text += line;
    double oursDrift = 0, oursScale = 0, toolDrift = 0, toolScale = 0;
    // Starts at 1 because the truth is given relative to frame 0.
    for (size_t i = 1; i < s.stack.frames.size(); ++i) {
        const testkit::FocusSlice& truth = s.stack.slices[i];
        // If the run reported fewer frames than the series has, a default alignment fills the row
        // and the table keeps its length.
        const fylmora::EdfAlignment a =
            i < ours.alignment.size() ? ours.alignment[i] : fylmora::EdfAlignment{};
        const cv::Point2d drift(static_cast<double>(a.dx), static_cast<double>(a.dy));
        const double scale = static_cast<double>(a.s);
        // The length of the error vector, not the larger axis: an error of 0.6 px across and 0.8
        // px down counts as 1.0 px.
        const double driftError = cv::norm(drift - truth.drift);
        // Kept signed for the table, where the direction of the error matters; the worst value
        // uses its magnitude.
        const double scaleError = scale - truth.scale;
        // Frames fused without alignment, such as the second one, are marked in their row and do
        // not enter our worst values.
        if (a.aligned) {
            oursDrift = std::max(oursDrift, driftError);
            oursScale = std::max(oursScale, std::abs(scaleError));
        }
        ToolAlignment t;
        if (i < ref.alignment.size()) t = ref.alignment[i];
        const double toolError = cv::norm(t.drift - truth.drift);
        toolDrift = std::max(toolDrift, toolError);
        toolScale = std::max(toolScale, std::abs(t.scale - truth.scale));
        std::snprintf(line, sizeof line,
                      "  %5zu | %7.2f %7.2f %7.4f | %7.2f %7.2f %7.4f %6.2f %+7.4f | %7.2f %7.2f "
                      "%7.4f %6.2f %+7.4f%s\n",
                      i, truth.drift.x, truth.drift.y, truth.scale, drift.x, drift.y, scale,
                      driftError, scaleError, t.drift.x, t.drift.y, t.scale, toolError,
                      t.scale - truth.scale, a.aligned ? "" : "  (ours: not aligned)");
        text += line;
    }
    // Without a complete reference run this is -1, which appears in the text as -1000.0 ms.
    const double perFrame =
        ref.ok ? ref.alignSeconds / static_cast<double>(s.stack.frames.size()) : -1;
    std::snprintf(line, sizeof line,
                  "\n  worst: ours |err| %.2f px, |s err| %.4f (targets %s, %s); align_image_stack "
                  "|err| %.2f px, |s err| %.4f\n"
                  "  time per frame: ours %.1f ms (the engine's whole step: balance, alignment, "
                  "fusion); align_image_stack %.1f ms (alignment and resampling, hyperfine)\n",
                  oursDrift, oursScale, Mark(oursDrift <= 1), Mark(oursScale <= 0.002), toolDrift,
                  toolScale, ours.secondsPerFrame * 1e3, perFrame * 1e3);
    text += line;
    return text;
}

// Measures each method twice: in lockstep, which shows how fast the engine can go, and with a
// camera at a fixed rate, which shows how many frames it fuses and drops when it is not waited
// for.
std::string ThroughputReport() {
    const Series& s = DriftingSeries();
    std::string text =
        "  " + s.name + ", cores " + EdfCoresText() + "; target: method 0 at >= 5 frames/s\n";
    char line[512];
    for (int method = 0; method < 3; ++method) {
        const OnEdfCores cores;
        // One frame at a time, each pushed when the last was reported.
        double lockstep = 0;
        {
            // This rig lives in its own block, so it is gone before the camera run starts and the
            // two do not compete for the cores.
            fylmora::EdfRig rig(fylmora::EdfSetup{method, fylmora::FormatRgb24, true, false});
            std::vector<cv::Mat> frames;
            for (int round = 0; round < 3; ++round) {
                // Three rounds give a longer run to time. Only Mat headers are copied; the pixels
                // stay shared with the series.
                frames.insert(frames.end(), s.stack.frames.begin(), s.stack.frames.end());
            }
            const auto start = std::chrono::steady_clock::now();
            rig.pushAllInLockstep(frames);
            // Counts the results reported, not the frames pushed, so a frame without a result does
            // not raise the rate.
            lockstep =
                static_cast<double>(rig.recorder.reported()) /
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        // A camera at 30 frames/s for 10 s, forth and back through the focus.
        fylmora::EdfRig rig(fylmora::EdfSetup{method, fylmora::FormatRgb24, true, false});
        const std::vector<cv::Mat>& frames = s.stack.frames;
        // Length of one trip through the focus and back with neither end repeated. Five frames
        // give 8: 0 1 2 3 4 3 2 1, then 0 again. The series needs at least two frames, or the
        // cycle would be 0.
        const size_t cycle = 2 * frames.size() - 2;
        const auto start = std::chrono::steady_clock::now();
        // 300 frames at 30 per second make the 10 s. Both callbacks hold references to locals of
        // this loop pass, so the producer has to be joined before the pass ends.
        testkit::FrameProducer producer(
            30.0, 300,
            [&](size_t i) {
                const size_t k = i % cycle;
                // Past the last frame the index runs backwards: with five frames, step 5 gives 8 -
                // 5 = 3.
                return frames[k < frames.size() ? k : cycle - k];
            },
            [&](const cv::Mat& f) { rig.push(f); });
        producer.join();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Read right after the elapsed time and before the engine is stopped, so the rate covers
        // only what was finished while the camera ran.
        const size_t results = rig.recorder.reported();
        rig.engine->stopProcess();
        // The target text is a temporary string; it lives until this whole call has ended, so its
        // c_str() may be passed here but must not be stored in a pointer beforehand.
        std::snprintf(
            line, sizeof line,
            "  %-32s lockstep %5.1f frames/s%s; at 30 fps: %zu pushed in %.1f s, %zu "
            "fused (%.1f/s), %llu dropped by the queue of 3\n",
            kMethodNames[method], lockstep,
            method == 0 ? (std::string(" (target ") + Mark(lockstep >= 5) + ")").c_str() : "",
            producer.pushed(), seconds, results, static_cast<double>(results) / seconds,
            static_cast<unsigned long long>(rig.engine->droppedFrames()));
        text += line;
    }
    return text;
}

// Registers the timed comparisons first and then the reports. The bytes per pixel come to 3 + 32 +
// 3 = 38, where 32 is three pyramids x read and write x 4 bytes x 4/3.
VANDREL_ISP_BENCH(FylmoraEdf) {
    // Per pixel: the frame read, the three running pyramids (4/3 of a float
    // image each) read and written, the fused frame written.
    const double fuseBytes = 3 + 3 * 2 * 4 * 4.0 / 3 + 3;
    // Each lambda captures `method` by value and so keeps its own number after the loop has moved
    // on.
    for (int method = 0; method < 3; ++method) {
        AddComparison(
            {std::string("fylmora EDF fuse one frame, method ") + std::to_string(method),
             "enfuse hard mask, per frame", kHd, fuseBytes, true},
            [method](benchmark::State& state) { FuseFrame(state, method); },
            [](benchmark::State& state) { ReferencePerFrame(state, false); });
    }
    // Whole step against whole pipeline: our side includes balance and alignment, so the reference
    // side adds the time of align_image_stack to that of enfuse.
    AddComparison({"fylmora EDF frame step (balance, align, fuse 0)",
                   "align_image_stack + enfuse, per frame", kHd, fuseBytes, true},
                  DriverStep, [](benchmark::State& state) { ReferencePerFrame(state, true); });
    // The reports reuse the cached series and runs, so the external tools and the engine are not
    // run twice for the same input.
    AddReport("fylmora EDF fused images beside enfuse (1280 x 960)", QualityReport);
    AddReport("fylmora EDF alignment beside align_image_stack -m -a (1280 x 960)", AlignmentReport);
    AddReport("fylmora EDF worker throughput (1280 x 960)", ThroughputReport);
}

}  // namespace
}  // namespace vandrel::bench

/*
 * Collects comparisons and text reports during static initialisation, runs them through Google
 * Benchmark and prints a table in which the measured times are joined back to each comparison by
 * benchmark name. main pins the process to one core first, then parses the arguments and calls
 * RunAndReport, which passes one CollectingReporter to the library and afterwards to PrintTable.
 * The remaining functions serve the benchmark bodies with cached frames, a memcpy bandwidth, a
 * temporary widening to more cores and a LibRaw run. The registries and caches are static and have
 * no locks, so they must be used from one thread.
 */
#include "harness.h"

#include "base/simd_switches.h"
#include "bench/bench_features.h"

#include <dlfcn.h>
#include <libraw/libraw.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <opencv2/core.hpp>

namespace vandrel::bench {

namespace {

// The two names are the keys under which the reporter stores times and errors, so they must match
// the registered benchmark names exactly. An empty refName means the row has no reference body.
struct Registered {
    Comparison comparison;
    std::string oursName;
    std::string refName;
};

// The vector lives inside the function because AddComparison is called from static initialisers of
// other source files, whose order is unspecified; it is built at the first call, whoever makes it.
std::vector<Registered>& Registry() {
    static std::vector<Registered> registry;
    return registry;
}

struct Report {
    std::string title;
    std::string text;  // empty until built
};

std::vector<Report>& Reports() {
    static std::vector<Report> reports;
    return reports;
}

// A xorshift step: it changes the caller's state and returns it. State 1 becomes 8193 after the
// first two shifts and 270369 after the third. A state of zero would stay zero for ever, so
// callers must seed it with something else.
uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Keeps the median real time of each benchmark while the console shows all lines.
class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                // function_name is the name given at registration, without suffixes such as
                // "/real_time" that the library adds, so it equals oursName or refName.
                errors_[run.run_name.function_name] = run.error_message;
                continue;
            }
            // With several repetitions only the median aggregate is kept and the single
            // repetitions are passed over. Without repetitions there is no aggregate, and the one
            // iteration run counts instead.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            // Seconds per iteration, whatever unit the line is shown in.
            if (median || single) {
                // The adjusted time is in the run's own unit, and the multiplier is units per
                // second: 2.5 ms / 1000 is stored as 0.0025.
                medians_[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Seconds per iteration, or a negative value when the run is missing.
    double Time(const std::string& name) const {
        auto it = medians_.find(name);
        return it == medians_.end() ? -1.0 : it->second;
    }
    // The error a run ended with; empty when it did not fail.
    std::string Error(const std::string& name) const {
        auto it = errors_.find(name);
        return it == errors_.end() ? std::string() : it->second;
    }

  private:
    std::map<std::string, double> medians_;
    std::map<std::string, std::string> errors_;
};

std::string Joined(const std::vector<std::string>& stages) {
    std::string text;
    for (const std::string& stage : stages) text += (text.empty() ? "" : ", ") + stage;
    return text;
}

// Why the row's ratio means nothing, or empty.
std::string Mismatch(const Comparison& c) {
    // The lists are compared element by element, so the same stages in another order also count as
    // different. Two empty lists are equal and leave the ratio in place.
    if (c.oursStages == c.referenceStages) return "";
    return "no ratio: ours runs " + Joined(c.oursStages) + "; the reference runs " +
           Joined(c.referenceStages);
}

void PrintTable(const CollectingReporter& reporter) {
    const double bandwidth = MemoryBandwidth();
    std::printf("\nvector tier: %s\n", VectorTierName().c_str());
    std::printf("memory floor: memcpy %.2f GB/s (read + write)\n", bandwidth / 1e9);
    std::printf("%-44s %-10s %9s %9s %7s %7s  %s\n", "routine", "frame", "ours", "ref", "ratio",
                "floor", "reference");
    std::printf("%-44s %-10s %9s %9s %7s %7s\n", "", "", "ns/px", "ns/px", "", "ratio");
    std::vector<std::string> notes;
    for (const Registered& r : Registry()) {
        const double pixels = static_cast<double>(r.comparison.size.Pixels());
        const std::string oursError = reporter.Error(r.oursName);
        const std::string refError = r.refName.empty() ? "" : reporter.Error(r.refName);
        const double ours = reporter.Time(r.oursName);
        // A missing time without an error means that the benchmark never ran. The row is then
        // dropped even if its reference did run; a failed one stays and shows its error.
        if (ours < 0 && oursError.empty()) continue;  // filtered out
        const double ref = r.refName.empty() ? -1.0 : reporter.Time(r.refName);
        // The time memcpy would need to move the same bytes. At 24 bytes per pixel, 2048x1536 is
        // 75.5 MB, which takes 7.55 ms at 10 GB/s; a routine needing 15.1 ms gets a floor ratio of
        // 2.00.
        const double floorSeconds = r.comparison.bytesPerPixel * pixels / bandwidth;
        const std::string mismatch = r.refName.empty() ? "" : Mismatch(r.comparison);
        // Ours starts as "failed" because a row that gets here without a time must have an error.
        // The reference starts as "-", which stays when there is none or it was filtered out.
        char oursText[32] = "failed", refText[32] = "-", ratioText[32] = "-", floorText[32] = "-";
        if (ours > 0) {
            std::snprintf(oursText, sizeof oursText, "%.3f", ours * 1e9 / pixels);
            if (floorSeconds > 0)
                std::snprintf(floorText, sizeof floorText, "%.2f", ours / floorSeconds);
        }
        if (!refError.empty()) {
            std::snprintf(refText, sizeof refText, "failed");
        } else if (ref > 0) {
            std::snprintf(refText, sizeof refText, "%.3f", ref * 1e9 / pixels);
            if (ours > 0 && mismatch.empty())
                std::snprintf(ratioText, sizeof ratioText, "%.2f", ours / ref);
        }
        std::printf("%-44s %-10s %9s %9s %7s %7s  %s\n", r.comparison.routine.c_str(),
                    r.comparison.size.Name().c_str(), oursText, refText, ratioText, floorText,
                    r.comparison.reference.c_str());
        const std::string row = r.comparison.routine + " " + r.comparison.size.Name() + ": ";
        if (!oursError.empty()) notes.push_back(row + "ours failed: " + oursError);
        if (!refError.empty()) notes.push_back(row + "the reference failed: " + refError);
        // The note explains a missing ratio, so it is left out when the reference has no time and
        // there would be no ratio anyway.
        if (!mismatch.empty() && ref > 0) notes.push_back(row + mismatch);
    }
    for (const std::string& note : notes) std::printf("  %s\n", note.c_str());
    for (const Report& report : Reports()) {
        if (report.text.empty()) continue;
        std::printf("\n%s\n%s", report.title.c_str(), report.text.c_str());
    }
}

// The cores the program was started on, before it pinned itself to one.
cpu_set_t& GivenCores() {
    static cpu_set_t cores;
    return cores;
}
// The mask that the destructor of ThreadsScope goes back to.
cpu_set_t& TimingCore() {
    static cpu_set_t core;
    return core;
}

// The reference libraries and the timings run on one core: core 2 unless the
// caller already chose cores (taskset), then the first of those.
void PinToOneCore() {
    cv::setNumThreads(1);
    // This reaches an OpenMP runtime that is loaded later; one already loaded is handled by the
    // call below.
    setenv("OMP_NUM_THREADS", "1", 1);
    // The OpenMP runtime (LibRaw's interpolations run on it) read that variable
    // when it loaded, before this runs: tell the runtime itself, where it is.
    using SetThreads = void (*)(int);
    // The lookup at run time returns null when no OpenMP runtime is loaded, so the program needs
    // no link dependency on one.
    if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) {
        set(1);
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // On failure both static sets stay zeroed, that is, empty. ThreadsScope then finds no core to
    // use and grants one thread.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    GivenCores() = allowed;
    TimingCore() = allowed;
    int core = -1;
    // As many allowed cores as online ones means the caller set no limit. With taskset on cores 4
    // to 7 of 8, the counts are 4 and 8, so the loop picks core 4. On a two-core machine core 2 is
    // not in the set, and the loop picks core 0.
    if (CPU_COUNT(&allowed) == sysconf(_SC_NPROCESSORS_ONLN) && CPU_ISSET(2, &allowed)) {
        core = 2;
    } else {
        for (int c = 0; c < CPU_SETSIZE && core < 0; ++c) {
            if (CPU_ISSET(c, &allowed)) core = c;
        }
    }
    if (core < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    TimingCore() = one;
    // The mask applies to the calling thread, and threads it starts later inherit it, which is why
    // this runs before any benchmark.
    sched_setaffinity(0, sizeof one, &one);
}

}  // namespace

// Takes cores in ascending order from those the program was given. With cores 4 to 7, a request
// for 2 selects 4 and 5, and a request for 8 ends with threads_ at 4.
ThreadsScope::ThreadsScope(int threads) : threads_(0) {
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (int c = 0; c < CPU_SETSIZE && threads_ < threads; ++c) {
        if (!CPU_ISSET(c, &GivenCores())) continue;
        CPU_SET(c, &chosen);
        ++threads_;
    }
    // Reached when no core is known or the request is below one. The affinity and OpenCV's thread
    // count then stay as they were.
    if (threads_ == 0) {
        threads_ = 1;
        return;
    }
    // The mask is widened before OpenCV may use more threads, because new threads inherit the mask
    // of the thread that starts them.
    sched_setaffinity(0, sizeof chosen, &chosen);
    cv::setNumThreads(threads_);
}

// Only the calling thread moves back to the timing core; threads started inside the scope and
// still running keep the wider mask.
ThreadsScope::~ThreadsScope() {
    cv::setNumThreads(1);
    sched_setaffinity(0, sizeof TimingCore(), &TimingCore());
}

// The table is printed after the last run because a ratio needs the times of two separate
// benchmarks.
void RunAndReport() {
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter);
}

const std::vector<FrameSize>& StandardFrames() {
    static const std::vector<FrameSize> frames{kFrameLarge, kFrameHd};
    return frames;
}

void AddComparison(const Comparison& comparison, BenchBody ours, BenchBody reference) {
    Registered r{comparison, comparison.routine + "/" + comparison.size.Name() + "/ours", ""};
    const auto pixels = static_cast<int64_t>(comparison.size.Pixels());
    // A reference library that throws has failed: the row says so.
    auto wrap = [pixels](BenchBody body) {
        return [pixels, body](benchmark::State& state) {
            try {
                body(state);
            } catch (const std::exception& e) {
                // The message reaches CollectingReporter as the run's error, so one throwing body
                // costs its own row and the other benchmarks still run. Items processed are not
                // set in that case.
                state.SkipWithError(e.what());
                return;
            }
            state.SetItemsProcessed(state.iterations() * pixels);
        };
    };
    // A routine set beside two references is timed once.
    const bool timed = std::any_of(Registry().begin(), Registry().end(),
                                   [&](const Registered& e) { return e.oursName == r.oursName; });
    // When the name is already registered, the body passed in is dropped and both rows read the
    // same time. Two comparisons with equal routine and size must therefore stand for the same
    // work on our side.
    if (!timed) {
        benchmark::RegisterBenchmark(r.oursName.c_str(), wrap(std::move(ours)))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    if (reference) {
        r.refName = comparison.routine + "/" + comparison.size.Name() + "/" + comparison.reference;
        auto* b = benchmark::RegisterBenchmark(r.refName.c_str(), wrap(std::move(reference)))
                      ->Unit(benchmark::kMillisecond);
        if (comparison.referenceManualTime) {
            b->UseManualTime();
        } else {
            b->UseRealTime();
        }
    }
    // The row is added last: the search above would otherwise find this very entry and never
    // register our body.
    Registry().push_back(std::move(r));
}

void AddReport(const std::string& title, std::function<std::string()> build) {
    // The benchmark keeps an index and not a reference, because later calls can make the vector
    // reallocate and move its elements.
    const size_t index = Reports().size();
    Reports().push_back({title, ""});
    benchmark::RegisterBenchmark(("report/" + title).c_str(),
                                 [index, build](benchmark::State& state) {
                                     // One iteration and one repetition are fixed on the benchmark
                                     // itself, which takes precedence over the repetitions flag,
                                     // so the table is not built ten times.
                                     for (auto _ : state) Reports()[index].text = build();
                                 })
        ->Iterations(1)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
}

namespace {

std::vector<uint16_t> BuildScene(FrameSize size, int depth, uint32_t seed) {
    std::vector<uint16_t> out(size.Pixels());
    const int max = (1 << depth) - 1;
    // The product wraps modulo 2^32. The added 1 turns seed 0 into state 1, since the generator
    // cannot leave zero.
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // The two waves swing by at most 0.25 and 0.2 around 0.5, so the scene stays between
            // 0.05 and 0.95 of full scale.
            const double scene = 0.5 + 0.25 * std::sin(x * 0.013) +
                                 0.2 * std::cos(y * 0.021) * std::sin((x + y) * 0.004);
            const int noise = static_cast<int>(NextRandom(state) % 33) - 16;
            // The noise of -16 to 16 is meant for 8 bits and scales with the depth: at 12 bits 16
            // becomes 16 * 4095 / 255 = 256. The clamp is needed at both ends: at 8 bits the
            // darkest value is 12 - 16 = -4 and the brightest 242 + 16 = 258.
            const int v = static_cast<int>(scene * max) + noise * max / 255;
            out[static_cast<size_t>(y) * size.width + x] =
                static_cast<uint16_t>(std::clamp(v, 0, max));
        }
    }
    return out;
}

// Frames by a key of their parameters; benchmarks run on one thread.
template <typename Frame, typename Build>
const Frame& Cached(std::map<std::string, Frame>& cache, const std::string& key, Build build) {
    // The search comes first so that a frame is built only on a miss. Elements of a std::map do
    // not move when others are added, so the returned references stay valid as the cache grows.
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, build()).first;
    return it->second;
}

}  // namespace

const std::vector<uint8_t>& SceneBytes(FrameSize size, uint32_t seed) {
    static std::map<std::string, std::vector<uint8_t>> cache;
    return Cached(cache, size.Name() + "/" + std::to_string(seed), [&] {
        // At depth 8 the samples are clamped to 255, so narrowing them to bytes loses nothing.
        const std::vector<uint16_t> samples = BuildScene(size, 8, seed);
        return std::vector<uint8_t>(samples.begin(), samples.end());
    });
}

const std::vector<uint16_t>& SceneSamples(FrameSize size, int depth, uint32_t seed) {
    static std::map<std::string, std::vector<uint16_t>> cache;
    // The depth is part of the key because it changes the samples; without it a 12-bit request
    // could get a 14-bit frame.
    return Cached(cache, size.Name() + "/" + std::to_string(depth) + "/" + std::to_string(seed),
                  [&] { return BuildScene(size, depth, seed); });
}

const std::vector<uint8_t>& RandomBytes(size_t count, uint32_t seed) {
    static std::map<std::string, std::vector<uint8_t>> cache;
    return Cached(cache, std::to_string(count) + "/" + std::to_string(seed), [&] {
        std::vector<uint8_t> out(count);
        uint32_t state = seed * 2654435761u + 1;
        for (uint8_t& b : out) b = static_cast<uint8_t>(NextRandom(state) >> 7);
        return out;
    });
}

double MemoryBandwidth() {
    static const double bandwidth = [] {
        const size_t bytes = size_t{96} << 20;
        // Filling both buffers touches their pages, so no page faults for first use fall into the
        // timed copies.
        std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
        std::vector<double> seconds;
        for (int i = 0; i < 11; ++i) {
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(to.data(), from.data(), bytes);
            // Makes the copied data count as used, so the compiler cannot remove the memcpy.
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        // Index 5 of 11 sorted times is the median, which a few disturbed copies do not shift. A
        // median of 20 ms gives 2 * 100663296 / 0.02, about 10.07 GB/s.
        std::nth_element(seconds.begin(), seconds.begin() + 5, seconds.end());
        return 2.0 * bytes / seconds[5];
    }();
    return bandwidth;
}

bool LibRawDevelop(const std::vector<uint16_t>& raw, FrameSize size, int depth,
                   unsigned char pattern, int quality) {
    LibRaw processor;
    processor.imgdata.params.user_qual = quality;
    processor.imgdata.params.output_bps = 16;
    // open_bayer reads the buffer but takes a non-const pointer.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(raw.data()));
    // The length is in bytes, two per sample, and the margins are zero. The argument 16 - depth is
    // the number of unused high bits: 2 for 14-bit samples.
    if (processor.open_bayer(data, static_cast<unsigned>(raw.size() * 2), size.width, size.height,
                             0, 0, 0, 0, 0, pattern, 16 - depth, 0, 0) != LIBRAW_SUCCESS) {
        return false;
    }
    // LibRaw must unpack the opened frame before dcraw_process can develop it. The developed image
    // is discarded with the processor; the caller learns only whether each step succeeded.
    if (processor.unpack() != LIBRAW_SUCCESS) return false;
    return processor.dcraw_process() == LIBRAW_SUCCESS;
}

}  // namespace vandrel::bench

namespace vandrel::bench {
void RunAndReport();
}

int main(int argc, char** argv) {
    vandrel::bench::PinToOneCore();
    vandrel::bench::UseProductionFeatures();
    std::printf("vector tier: %s\n", vandrel::bench::VectorTierName().c_str());
    // Medians of ten repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    // The argument list stores pointers into these two strings, so they have to live as long as
    // the list is used.
    std::string reps = "--benchmark_repetitions=10";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    bool hasReps = false;
    // The 23 characters are the flag's name without its value, so "--benchmark_repetitions=3"
    // matches too. A caller who sets the repetitions also decides alone whether single runs are
    // shown.
    for (int i = 1; i < argc; ++i)
        hasReps |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (!hasReps) {
        args.push_back(reps.data());
        args.push_back(aggregates.data());
    }
    int count = static_cast<int>(args.size());
    // Initialize removes the flags it knows and lowers count to match. Whatever remains is
    // unknown, and the program ends with 1 before anything is timed.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    vandrel::bench::RunAndReport();
    benchmark::Shutdown();
    return 0;
}

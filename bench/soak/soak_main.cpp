// The soak: 10^6 frames (VANDREL_SOAK_FRAMES) of a simulated Model06 at
// 640 x 480 through the whole road (bus, grab, pipeline with demosaic and
// every stage, delivery, pull), with the resident memory and the heap in use
// after the first thousand frames and at the end; then the stop latency of
// short runs and callgrind's instructions per frame. One table of rows:
// ours, reference, ratio and the floor ratio where one applies.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "soak_callgrind.h"
#include "soak_camera.h"

namespace vandrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kWarmFrames = 1000;
constexpr double kMiB = 1024.0 * 1024.0;
// The model's frame rate at 640 x 480: the rate the road must keep up with.
constexpr double kModelFramesPerSecond = 120;
// Stop target while frames flow.
constexpr double kStopTargetMs = 50;

struct Row {
    std::string what;
    double ours, reference;
    std::string unit;
    double floor;  // the ratio that must hold, 0 for none
};

void PrintRows(const std::vector<Row>& rows) {
    std::printf("\n%-58s %14s %14s %8s %8s\n", "soak", "ours", "reference", "ratio", "floor");
    for (const Row& r : rows) {
        const double ratio = r.reference != 0 ? r.ours / r.reference : 0;
        std::printf("%-58s %14.2f %14.2f %8.3f ", (r.what + " (" + r.unit + ")").c_str(), r.ours,
                    r.reference, ratio);
        if (r.floor > 0)
            std::printf("%8.3f\n", r.floor);
        else
            std::printf("%8s\n", "-");
    }
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int RunSoak(uint64_t frames) {
    std::vector<Row> rows;
    SoakCamera camera;
    if (!camera.Opened() || !camera.Start()) {
        std::fprintf(stderr, "the simulated camera did not open or start\n");
        return 1;
    }
    MemoryUse start{};
    std::vector<double> pulls;
    pulls.reserve(4096);
    double pullSum = 0, pullMax = 0;
    Clock::time_point begin{};
    const uint64_t total = frames + kWarmFrames;
    for (uint64_t f = 0; f < total; ++f) {
        if (f == kWarmFrames) {
            start = MemoryNow();
            begin = Clock::now();
        }
        const double pull = camera.PullNext();
        if (pull < 0) {
            std::fprintf(stderr, "no frame after %llu frames\n",
                         static_cast<unsigned long long>(f));
            return 1;
        }
        if (f >= kWarmFrames) {
            pullSum += pull;
            pullMax = std::max(pullMax, pull);
            if (pulls.size() < pulls.capacity()) pulls.push_back(pull);
        }
        if (f % 100000 == 0 && f > 0) {
            const MemoryUse now = MemoryNow();
            std::fprintf(stderr, "%llu frames, resident %.1f MiB, heap %.1f MiB\n",
                         static_cast<unsigned long long>(f), now.resident / kMiB, now.heap / kMiB);
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    const MemoryUse end = MemoryNow();
    camera.Stop();

    std::vector<double> stops;
    for (int run = 0; run < 20; ++run) {
        if (!camera.Start()) return 1;
        for (int f = 0; f < 5; ++f)
            if (camera.PullNext() < 0) return 1;
        stops.push_back(camera.Stop() * 1e3);
    }

    const double fps = frames / seconds;
    std::printf("soak: %llu frames of %ux%u RGB24 in %.1f s\n",
                static_cast<unsigned long long>(frames), SoakCamera::kWidth, SoakCamera::kHeight,
                seconds);
    rows.push_back({"resident memory at the end / after 1000 frames", end.resident / kMiB,
                    start.resident / kMiB, "MiB", 1.0});
    rows.push_back({"heap in use at the end / after 1000 frames", end.heap / kMiB,
                    start.heap / kMiB, "MiB", 1.0});
    rows.push_back(
        {"frames per second / the model's rate", fps, kModelFramesPerSecond, "fps", 1.0});
    rows.push_back({"pulled bytes per second / at the model's rate",
                    fps * camera.FrameBytes() / kMiB,
                    kModelFramesPerSecond * camera.FrameBytes() / kMiB, "MiB/s", 1.0});
    rows.push_back({"pull latency, mean / max", pullSum / frames * 1e3, pullMax * 1e3, "ms", 0});
    rows.push_back({"pull latency, median of the first 4096", Median(pulls) * 1e3, 0, "ms", 0});
    rows.push_back(
        {"stop latency while frames flow, median / target", Median(stops), kStopTargetMs, "ms", 0});
    rows.push_back({"stop latency while frames flow, max / target",
                    *std::max_element(stops.begin(), stops.end()), kStopTargetMs, "ms", 0});

    const double ours = CallgrindInstructionsPerFrame(kFrameLoop);
    const double copy = CallgrindInstructionsPerFrame(kCopyLoop);
    if (ours > 0 && copy > 0)
        rows.push_back({"callgrind instructions per frame / its copy", ours, copy, "instr", 0});
    else
        std::printf("callgrind: valgrind did not run\n");
    PrintRows(rows);
    return 0;
}

}  // namespace
}  // namespace vandrel::bench

int main(int argc, char** argv) {
    using namespace vandrel::bench;
    if (argc == 3 && IsCallgrindLoop(argv[1])) return RunCallgrindLoop(argv[1], std::atoi(argv[2]));
    uint64_t frames = 1000000;
    if (const char* n = std::getenv("VANDREL_SOAK_FRAMES")) frames = std::strtoull(n, nullptr, 10);
    return RunSoak(std::max<uint64_t>(frames, 1));
}

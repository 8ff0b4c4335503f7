// Frames through CUsb::ReadFrame from the simulated camera: frames per
// second on one thread, allocations per frame (every operator new of the
// process is counted, the simulated bus's included) and the resubmission
// latency of a transfer after its completion, as the bus measures it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "base/aligned_buffer.h"
#include "sim/usb/usbsim.h"
#include "usb/c2630.h"
#include "usb/ccmos.h"
#include "usb/frame_read.h"

namespace {

// Replaces the global operator new and delete so that allocations bump one counter, then times
// ReadFrames on two camera geometries. ReadFrames plugs a simulated camera, attaches a frame
// stream to endpoint 0x81 and opens the device class that fits the geometry. One untimed read
// comes first; the allocation and packet counts are sampled after it, and their growth over the
// timed loop is divided by the iterations.
std::atomic<uint64_t> g_allocations{0};

void* Allocate(size_t size) {
    // Relaxed order is enough, since only the total matters and no other data is published through
    // the counter.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so a zero size asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateWithAlignment(size_t size, std::align_val_t alignment) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<size_t>(alignment);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc traditionally
    // requires: 100 bytes at 64 become 163 / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
// The attempt is counted even when it fails; the exception must not leave a noexcept function, so
// it becomes null.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void* operator new(size_t size, std::align_val_t a) {
    return AllocateWithAlignment(size, a);
}
void* operator new[](size_t size, std::align_val_t a) {
    return AllocateWithAlignment(size, a);
}
// Memory from malloc and from aligned_alloc is both released with free, so the delete forms below
// can ignore size and alignment.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace vandrel {
namespace {

// Lengths are in bytes, at one byte a pixel. A frame need not be a whole number of transfers: 3286
// rows are 102 transfers of 32 rows and 22 rows more.
struct Geometry {
    uint32_t frameLength;
    uint32_t transferLength;
    uint32_t transfers;
    bool bridge;
};

// The largest family A model: 4096 x 3286, transfers of 32 rows, 4 in flight.
constexpr Geometry kModel01{4096 * 3286, 32 * 4096, 4, false};
// A bridge model: 3664 x 2748, 512 KiB transfers, 14 in flight.
constexpr Geometry kModel03{3664 * 2748, 0x80000, 14, true};

// Takes the samples by value because nth_element reorders them. The rank is rounded down: with 5
// samples, q = 0.99 gives 3.96, so index 3, the second largest. Nanoseconds go in, microseconds
// come out, and no samples give 0.
double Percentile(std::vector<uint32_t> ns, double q) {
    if (ns.empty()) return 0;
    const auto k = static_cast<size_t>(q * static_cast<double>(ns.size() - 1));
    std::nth_element(ns.begin(), ns.begin() + static_cast<std::ptrdiff_t>(k), ns.end());
    return ns[k] / 1000.0;
}

void ReadFrames(benchmark::State& state, const Geometry& g) {
    usbsim::Reset();
    usbsim::PlugSpec spec;
    spec.bus = 3;
    spec.address = 4;
    spec.speed = LIBUSB_SPEED_SUPER;
    usbsim::Device cam = usbsim::Plug(spec);
    cam.SetJournalling(false);
    if (g.bridge) cam.Access([](usbsim::CameraCore& core) { core.Config().selfCheckLength = 4; });
    usbsim::FrameStreamSpec streamSpec;
    streamSpec.frameLength = g.frameLength;
    // The same flag picks the device class below, so the stream's packets and the reader stay in
    // step.
    streamSpec.packetisation =
        g.bridge ? usbsim::Packetisation::kBridge : usbsim::Packetisation::kPlain;
    auto stream = std::make_shared<usbsim::FrameStream>(streamSpec);
    cam.SetBulkSource(0x81, stream);

    std::unique_ptr<CUsb> device;
    // The 3 and 4 repeat the bus and address plugged above; change them together.
    const char* id = "zx-3-4-1351-4097";
    if (g.bridge)
        device = std::make_unique<C2630>(nullptr, g.transferLength, 1, nullptr, nullptr, id,
                                         g.transfers, 1);
    else
        device = std::make_unique<CCmos>(nullptr, g.transferLength, 1, nullptr, nullptr, id,
                                         g.transfers, 0);
    if (device->bOpenUSB(false) < 0) {
        state.SkipWithError("open failed");
        return;
    }
    AlignedBuffer frame = ::vandrel::AllocateAligned(g.frameLength);
    RunFlag running{1};
    auto read = [&] {
        return device->ReadFrame(frame.get(), &running, g.transferLength, g.frameLength, 5000);
    };
    read();  // pages of the frame buffer faulted in
    // The result is dropped to keep the warm-up read out of the percentiles.
    usbsim::TakeResubmitLatencies();

    const uint32_t packetsBefore = device->PacketCount();
    const uint64_t allocationsBefore = g_allocations.load();
    uint64_t good = 0;
    for (auto _ : state) good += read() == kFrameComplete;
    // Read before the latency vector and the counters are built, because their own allocations
    // would be counted too.
    const uint64_t allocations = g_allocations.load() - allocationsBefore;
    const std::vector<uint32_t> latencies = usbsim::TakeResubmitLatencies();

    if (good != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("a frame did not complete");
    const auto frames = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * g.frameLength);
    // kIsRate divides by the elapsed time, which UseRealTime makes wall-clock time, so waiting for
    // transfers counts.
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
    state.counters["transfers/frame"] =
        static_cast<double>(device->PacketCount() - packetsBefore) / frames;
    state.counters["resubmit_us_median"] = Percentile(latencies, 0.5);
    state.counters["resubmit_us_p99"] = Percentile(latencies, 0.99);
}

void BM_ReadFrameModel01(benchmark::State& state) {
    ReadFrames(state, kModel01);
}
BENCHMARK(BM_ReadFrameModel01)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFrameBridge(benchmark::State& state) {
    ReadFrames(state, kModel03);
}
BENCHMARK(BM_ReadFrameBridge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vandrel

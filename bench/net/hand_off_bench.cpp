// The frame hand-off of a network camera at 1920 x 1080 (target: at most the
// copy's time + 10 %): ours is the device's whole hand-off of one frame's
// packets (a free buffer taken, the payloads copied once, the trailer
// decoded, the exposure step, the buffer handed back); the reference the
// bare copy of the same payloads from the same packet slots into the same
// buffer.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstring>
#include <memory>
#include <vector>

#include "api/camera/pl_base_owner.h"
#include "bench/net/result_rows.h"
#include "net/gcam.h"
#include "net/gimpl.h"
#include "net/packet_pool.h"
#include "pipeline/pixel_formats.h"
#include "sim/net/description_codec.h"

namespace vandrel::bench {
namespace {

constexpr uint32_t kWidth = 1920, kHeight = 1080;
constexpr uint32_t kHeader = 32;
constexpr uint32_t kTrailer = 32;

// One frame's packets as the stream's pool holds them: a slot per packet,
// each in its own stretch of one block.
struct FramePackets {
    FramePackets(uint64_t bytes, uint32_t payload) {
        const uint32_t count = static_cast<uint32_t>((bytes + payload - 1) / payload);
        const uint32_t stride = kHeader + payload;
        block.resize(size_t{stride} * count);
        slots.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t* packet = block.data() + size_t{stride} * i;
            for (uint32_t b = 0; b < stride; ++b) packet[b] = static_cast<uint8_t>(i + b);
            slots[i].header = packet;
            slots[i].payload = packet + kHeader;
            slots[i].payloadLength =
                static_cast<int32_t>(std::min<uint64_t>(payload, bytes - uint64_t{payload} * i));
            list.push_back(&slots[i]);
        }
    }
    std::vector<uint8_t> block;
    std::vector<PacketSlot> slots;
    std::vector<const PacketSlot*> list;
};

struct Case {
    const char* name;
    uint8_t format;
    uint32_t payload;
};
const Case kCases[] = {{"RAW8, 1408-byte packets", kFormatRaw8, 1408},
                       {"RAW16, 8000-byte packets", kFormatRaw16, 8000}};

// Both benchmarks time their loop by the thread's processor time: on a busy
// machine the wall clock mostly measures the other processes.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

uint64_t FrameBytes(const Case& c) {
    return uint64_t{kWidth} * kHeight * PixelFormatOf(c.format).rawBytes + kTrailer;
}

void BM_HandOff1080p(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    GDesc d = netsim::MinimalDescription("HandOffBench");
    d.res.resize(1);
    d.res[0].width = kWidth;
    d.res[0].height = kHeight;
    d.extrabytes = kTrailer;
    d.tsclock = 1000.0;
    d.frameinfo = {{0, 32}, {1, 28}, {2, 20}};
    auto camera = std::make_shared<GCam>(nullptr, kHeader, c.payload, d);
    PlBaseRecord record;
    BuildPlBaseRecord(camera->model(), record);
    const uint64_t bytes = FrameBytes(c);
    GImpl device(camera, record.model, nullptr, 1, static_cast<uint32_t>(bytes));
    std::vector<uint8_t> buffer(bytes + 4096);
    FrontBuffer frame;
    frame.data = buffer.data();
    frame.pixelFormat = c.format;
    uint64_t filled = 0;
    device.OpenOnce(
        [&] {
            return FrameLoan{&frame, buffer.size()};
        },
        [&](FrontBuffer*, bool good) { filled += good; });
    FramePackets packets(bytes, c.payload);
    const auto count = static_cast<uint32_t>(packets.list.size());
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        device.OnFrame(packets.list.data(), count);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        state.SetIterationTime(ThreadSeconds() - t0);
    }
    if (filled != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("a frame was not used");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_HandOff1080p)->Arg(0)->Arg(1)->UseManualTime();

void BM_PayloadCopy1080p(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    const uint64_t bytes = FrameBytes(c);
    std::vector<uint8_t> buffer(bytes + 4096);
    FramePackets packets(bytes, c.payload);
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        uint8_t* to = buffer.data();
        for (const PacketSlot* slot : packets.list) {
            std::memcpy(to, slot->payload, static_cast<size_t>(slot->payloadLength));
            to += slot->payloadLength;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        state.SetIterationTime(ThreadSeconds() - t0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PayloadCopy1080p)->Arg(0)->Arg(1)->UseManualTime();

const bool g_rows = [] {
    AddRowMaker([] {
        for (int i = 0; i < 2; ++i) {
            const std::string arg = "/" + std::to_string(i);
            const double ours = ReportedTimeNs("BM_HandOff1080p" + arg);
            const double reference = ReportedTimeNs("BM_PayloadCopy1080p" + arg);
            if (ours <= 0 || reference <= 0) continue;
            AddResultRow({std::string("frame hand-off 1920 x 1080 ") + kCases[i].name, ours / 1000,
                          reference / 1000, "us", reference * 1.1 / 1000});
        }
    });
    return true;
}();

}  // namespace
}  // namespace vandrel::bench

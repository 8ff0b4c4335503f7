#include "bench/net/callgrind_loops.h"

#include "bench/callgrind_count.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/net/result_rows.h"
#include "bench/net/stream_rig.h"
#include "net/net_protocol.h"
#include "net/packet_pool.h"
#include "net/stream_reassembly.h"

namespace vandrel::bench {
namespace {

namespace np = netproto;

constexpr const char* kReassembly = "--callgrind-reassembly";
constexpr const char* kCopy = "--callgrind-copy";
constexpr int kFewFrames = 10, kManyFrames = 40;

class QuietSink : public StreamSink {
  public:
    void SendAck(uint32_t) override {}
    void SendLost(uint32_t, uint32_t, uint32_t) override {}
    void Deliver(const PacketSlot* const* slots, uint32_t count) override {
        benchmark::DoNotOptimize(slots);
        benchmark::DoNotOptimize(count);
    }
};

std::vector<uint8_t> FramePackets(const StreamShape& shape) {
    std::vector<uint8_t> bytes(size_t{shape.Packets()} * shape.PacketBytes(), 0x5A);
    for (uint32_t p = 0; p < shape.Packets(); ++p) {
        uint8_t* packet = &bytes[size_t{p} * shape.PacketBytes()];
        packet[0] = 'X';
        packet[1] = 'W';
        np::PutU32(packet + 8, p);
        np::PutU32(packet + 12, shape.Packets());
    }
    return bytes;
}

double InstructionsPerPacket(const char* loop) {
    return CallgrindInstructionsPerFrame(loop, kFewFrames, kManyFrames) / kRaw8.Packets();
}

double g_ours = 0, g_reference = 0;

void BM_CallgrindInstructionsPerPacket(benchmark::State& state) {
    for (auto _ : state) {
        g_ours = InstructionsPerPacket(kReassembly);
        g_reference = InstructionsPerPacket(kCopy);
        state.counters["instructions_per_packet"] = g_ours;
        state.counters["copy_instructions_per_packet"] = g_reference;
        state.SetIterationTime(1);
    }
    if (g_ours <= 0) state.SkipWithError("valgrind did not run");
}
BENCHMARK(BM_CallgrindInstructionsPerPacket)->UseManualTime()->Iterations(1);

const bool g_rows = [] {
    AddRowMaker([] {
        if (g_ours > 0 && g_reference > 0)
            AddResultRow({"callgrind instructions per RAW8 packet, beside its copy", g_ours,
                          g_reference, "", 0});
    });
    return true;
}();

}  // namespace

bool IsCallgrindLoop(const char* argument) {
    return std::strcmp(argument, kReassembly) == 0 || std::strcmp(argument, kCopy) == 0;
}

int RunCallgrindLoop(const char* argument, int frames) {
    const StreamShape& shape = kRaw8;
    const std::vector<uint8_t> packets = FramePackets(shape);
    const uint32_t maxnum = shape.Packets() + 35;
    PacketPool pool;
    StreamStats stats;
    QuietSink sink;
    Reassembler baskets(pool, sink, stats, 16);
    if (!pool.Allocate(Reassembler::kBaskets * maxnum, shape.PacketBytes() + 64, 16) ||
        !baskets.Init(maxnum))
        return 1;
    pool.FreeAll();
    const bool reassemble = std::strcmp(argument, kReassembly) == 0;
    for (int f = 1; f <= frames; ++f) {
        for (uint32_t p = 0; p < shape.Packets(); ++p) {
            const uint8_t* packet = &packets[size_t{p} * shape.PacketBytes()];
            PacketSlot* slot = pool.Take();
            std::memcpy(slot->packet, packet, shape.PacketBytes());
            np::PutU32(slot->packet + 4, static_cast<uint32_t>(f));
            if (reassemble) {
                baskets.OnDatagram(slot, shape.PacketBytes(), false);
            } else {
                benchmark::DoNotOptimize(slot->packet);
                pool.Give(slot);
            }
        }
    }
    return stats.totalframe.Get() == static_cast<uint32_t>(reassemble ? frames : 0) ? 0 : 2;
}

}  // namespace vandrel::bench

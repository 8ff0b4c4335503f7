/*
 * Counts the instructions the receive path spends per packet, using synthetic frames built in
 * memory instead of a network. The benchmark hands each argument in kLoops to the callgrind
 * helper; the process started with that argument lands in RunCallgrindLoop, which pushes the asked
 * number of frames through a packet pool and the reassembler, or only copies them. The counts
 * return to g_counts, indexed like kLoops, and a row maker registered during static initialization
 * turns them into result rows once the benchmarks have run.
 */
#include "bench/net/callgrind_loops.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/callgrind_count.h"
#include "bench/net/result_rows.h"
#include "bench/net/stream_rig.h"
#include "net/net_protocol.h"
#include "net/packet_pool.h"
#include "net/ring_intake.h"
#include "net/stream_reassembly.h"
#include "tests/net/ring_block_builder.h"

namespace vandrel::bench {
namespace {

namespace np = netproto;

// Subtracting the short run from the long one leaves the cost of 30 frames. With set-up S and F
// per frame, (S + 40F) - (S + 10F) = 30F, so S drops out.
constexpr int kFewFrames = 10, kManyFrames = 40;
constexpr uint32_t kRingBlockBytes = 256 * 1024;  // the engine's ring blocks
// Addresses and ports are in network byte order. The ring packets are built with this flow and
// later checked against it, so both uses must stay the same.
const UdpFlow kFlow{inet_addr("10.78.0.2"), inet_addr("10.78.0.1"), htons(42001), htons(50000)};

enum class Loop { kSocket, kRing, kCopy };
struct LoopName {
    const char* argument;
    Loop loop;
    const StreamShape* shape;
};
// The order is fixed: socket, ring, copy for each shape, RAW8 first. Counters and row maker
// compute indexes from it, so RAW16 over the ring is 1 * 3 + 1 = 4. A new entry in the middle
// would shift them.
const LoopName kLoops[] = {
    {"--callgrind-socket-8", Loop::kSocket, &kRaw8},
    {"--callgrind-ring-8", Loop::kRing, &kRaw8},
    {"--callgrind-copy-8", Loop::kCopy, &kRaw8},
    {"--callgrind-socket-16", Loop::kSocket, &kRaw16},
    {"--callgrind-ring-16", Loop::kRing, &kRaw16},
    {"--callgrind-copy-16", Loop::kCopy, &kRaw16},
};

const LoopName* Find(const char* argument) {
    for (const LoopName& l : kLoops)
        if (std::strcmp(l.argument, argument) == 0) return &l;
    return nullptr;
}

// Discards acknowledgements, loss reports and frames, so that the count holds the reassembly work
// and not a consumer's. Whether frames were completed is read from StreamStats instead.
class QuietSink : public StreamSink {
  public:
    void SendAck(uint32_t) override {}
    void SendLost(uint32_t, uint32_t, uint32_t) override {}
    void Deliver(const PacketSlot* const* slots, uint32_t count) override {
        benchmark::DoNotOptimize(slots);
        benchmark::DoNotOptimize(count);
    }
};

// The datagrams of one frame, back to back, each of the shape's packet size.
std::vector<uint8_t> FramePackets(const StreamShape& shape) {
    // The filler also covers bytes 4 to 7, the frame number, which RunCallgrindLoop writes anew
    // for each frame; packet index and packet total stay the same and are set once here.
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

// The frame as the kernel would leave it in a packet ring: its packets in
// blocks, with where each datagram's frame number lies.
struct RingFrame {
    std::vector<nettest::RingBlockBuilder> blocks;
    std::vector<uint8_t*> frameNumbers;
};

RingFrame RingOf(const StreamShape& shape, const std::vector<uint8_t>& packets) {
    RingFrame ring;
    ring.blocks.emplace_back(kRingBlockBytes);
    for (uint32_t p = 0; p < shape.Packets(); ++p) {
        const std::vector<uint8_t> ip = nettest::UdpPacket(
            kFlow, &packets[size_t{p} * shape.PacketBytes()], shape.PacketBytes());
        // A refused packet means the current block is full, so a new one is opened and the same
        // packet added there. This relies on a single packet fitting into an empty block.
        if (!ring.blocks.back().Add(ip)) {
            ring.blocks.emplace_back(kRingBlockBytes);
            ring.blocks.back().Add(ip);
        }
    }
    // Pointers are gathered only after the last block was added, because growing the vector
    // relocates the builders.
    for (auto& block : ring.blocks) {
        RingBlockReader reader(block.data(), block.size());
        RingPacket packet;
        // 28 skips the 20-byte IP header and the 8-byte UDP header; 4 more reach the frame number,
        // the same field the socket loop writes at packet + 4.
        while (reader.Next(packet))
            ring.frameNumbers.push_back(const_cast<uint8_t*>(packet.ip) + 28 + 4);
    }
    return ring;
}

double g_counts[std::size(kLoops)] = {};

void BM_CallgrindInstructionsPerPacket(benchmark::State& state) {
    for (auto _ : state) {
        for (size_t i = 0; i < std::size(kLoops); ++i)
            g_counts[i] =
                CallgrindInstructionsPerFrame(kLoops[i].argument, kFewFrames, kManyFrames) /
                kLoops[i].shape->Packets();
        state.counters["socket_8"] = g_counts[0];
        state.counters["ring_8"] = g_counts[1];
        state.counters["copy_8"] = g_counts[2];
        // The manual time is a placeholder, as the results are the counters and not a duration.
        state.SetIterationTime(1);
    }
    if (g_counts[0] <= 0) state.SkipWithError("valgrind did not run");
}
BENCHMARK(BM_CallgrindInstructionsPerPacket)->UseManualTime()->Iterations(1);

// The outer lambda runs before main and only registers the inner one, which must wait until
// g_counts is filled. Counts still at zero, for instance when the benchmark was filtered out,
// yield no row.
const bool g_rows = [] {
    AddRowMaker([] {
        for (size_t shape = 0; shape < 2; ++shape) {
            const double copy = g_counts[shape * 3 + 2];
            const std::string name = shape ? "RAW16" : "RAW8";
            for (size_t path = 0; path < 2; ++path) {
                const double ours = g_counts[shape * 3 + path];
                if (ours > 0 && copy > 0)
                    AddResultRow({"callgrind instructions per " + name + " packet, " +
                                      (path ? "ring" : "socket") + ", beside its copy",
                                  ours, copy, "", 0});
            }
        }
    });
    return true;
}();

}  // namespace

bool IsCallgrindLoop(const char* argument) {
    return Find(argument) != nullptr;
}

// Returns 0 on success, 1 for an unknown argument or failed set-up, and 2 if the number of
// completed frames is not the expected one.
int RunCallgrindLoop(const char* argument, int frames) {
    const LoopName* name = Find(argument);
    if (!name) return 1;
    const StreamShape& shape = *name->shape;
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
    RingFrame ring;
    std::vector<uint32_t> uses;
    if (name->loop == Loop::kRing) {
        ring = RingOf(shape, packets);
        uses.assign(ring.blocks.size(), 0);
    }
    for (int f = 1; f <= frames; ++f) {
        if (name->loop == Loop::kRing) {
            // The blocks are reused for all frames, so each datagram gets the new number in place
            // before they are read again. That costs one PutU32 per packet, as in the other two
            // loops.
            for (uint8_t* at : ring.frameNumbers) np::PutU32(at, static_cast<uint32_t>(f));
            for (size_t b = 0; b < ring.blocks.size(); ++b) {
                RingBlockReader reader(ring.blocks[b].data(), ring.blocks[b].size());
                RingPacket packet;
                while (reader.Next(packet))
                    TakeRingPacket(packet, kFlow, shape.PacketBytes(), uses[b], pool, baskets,
                                   false);
            }
            continue;
        }
        for (uint32_t p = 0; p < shape.Packets(); ++p) {
            const uint8_t* packet = &packets[size_t{p} * shape.PacketBytes()];
            PacketSlot* slot = pool.Take();
            std::memcpy(slot->packet, packet, shape.PacketBytes());
            // The number goes into the slot's copy, leaving the prepared packets unchanged.
            np::PutU32(slot->packet + 4, static_cast<uint32_t>(f));
            if (name->loop == Loop::kSocket) {
                baskets.OnDatagram(slot, shape.PacketBytes(), false);
            } else {
                benchmark::DoNotOptimize(slot->packet);
                // Nothing else takes the slot in this loop, so it goes straight back; otherwise
                // the pool would drain.
                pool.Give(slot);
            }
        }
    }
    const bool reassembles = name->loop != Loop::kCopy;
    // The copy loop bypasses the reassembler and must therefore report 0 frames, while the others
    // must report all of them: 9 completed out of 10 gives exit code 2.
    return stats.totalframe.Get() == static_cast<uint32_t>(reassembles ? frames : 0) ? 0 : 2;
}

}  // namespace vandrel::bench

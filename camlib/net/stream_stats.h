#pragma once
// The counters of a stream engine. The receive thread is their only writer;
// other threads read them at any time.
#include <atomic>
#include <cstdint>
#include <cstring>

namespace vandrel {

// A counter with one writer: a plain load and store (no locked
// instruction on the per-packet path), still whole for every reader.
template <typename T>
class SingleWriterCounter {
  public:
    void Add(T n) {
        value_.store(value_.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }
    T Get() const { return value_.load(std::memory_order_relaxed); }

  private:
    std::atomic<T> value_{0};
};

// The 32-byte record of the statistics query: recv, lost, totalframe,
// discard, ack, padding.
constexpr size_t kStatsRecordBytes = 32;
struct StatsRecord {
    uint64_t recv = 0;
    uint64_t lost = 0;
    uint32_t totalframe = 0;
    uint32_t discard = 0;
    uint32_t ack = 0;
    uint32_t padding = 0;
};
static_assert(sizeof(StatsRecord) == kStatsRecordBytes);

struct StreamStats {
    SingleWriterCounter<uint64_t> recv;        // every datagram read
    SingleWriterCounter<uint64_t> lost;        // packets asked for again
    SingleWriterCounter<uint32_t> totalframe;  // frames delivered
    SingleWriterCounter<uint32_t> discard;     // datagrams dropped
    SingleWriterCounter<uint32_t> ack;         // camera control packets

    StatsRecord Record() const {
        StatsRecord r;
        r.recv = recv.Get();
        r.lost = lost.Get();
        r.totalframe = totalframe.Get();
        r.discard = discard.Get();
        r.ack = ack.Get();
        return r;
    }
};

}  // namespace vandrel

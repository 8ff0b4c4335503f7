// libFuzzer target: the stream's datagram classifier on any bytes, then a
// run of stream datagrams made from the input (data packets of small frames,
// the camera's control packets, raw bytes, flushes and pauses) through the
// frame baskets. Every frame handed on must be whole and in packet order,
// and every slot must come back. Build with clang: fuzz_net_stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/net_protocol.h"
#include "net/packet_pool.h"
#include "net/stream_datagram.h"
#include "net/stream_reassembly.h"

namespace {

namespace np = vandrel::netproto;

constexpr uint32_t kMaxnum = 32;
constexpr uint32_t kPayload = 24;

void Check(bool ok) {
    if (!ok) std::abort();
}

class CheckingSink : public vandrel::StreamSink {
  public:
    void SendAck(uint32_t) override {}
    void SendLost(uint32_t frame, uint32_t first, uint32_t last) override {
        Check(frame != 0 && first <= last && last < kMaxnum);
    }
    void Deliver(const vandrel::PacketSlot* const* slots, uint32_t count) override {
        Check(count > 0 && count <= kMaxnum);
        const uint32_t frame = np::GetU32(slots[0]->header + 4);
        // Frame numbers only grow, unless the camera's numbering started again.
        Check(frame > lastDelivered || reassembler->restarts() > restartsAtLast);
        restartsAtLast = reassembler->restarts();
        for (uint32_t i = 0; i < count; ++i) {
            Check(slots[i] != nullptr);
            Check(np::GetU32(slots[i]->header + 4) == frame);
            Check(np::GetU32(slots[i]->header + 8) == i);
            Check(np::GetU32(slots[i]->header + 12) == count);
        }
        lastDelivered = frame;
    }
    const vandrel::Reassembler* reassembler = nullptr;
    uint32_t lastDelivered = 0;
    uint32_t restartsAtLast = 0;
};

// Reads the input front to back; zeros once it runs out.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t Word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= uint32_t{Byte()} << (8 * i);
        return w;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (uint32_t hsize : {16u, 18u}) {
        const vandrel::StreamDatagram d = vandrel::ClassifyDatagram(data, size, hsize, 5, kMaxnum);
        if (d.kind == vandrel::DatagramKind::kData)
            Check(size > hsize && d.frame > 5 && d.packet < d.count && d.count <= kMaxnum);
        if (d.kind == vandrel::DatagramKind::kStale) Check(d.frame != 0 && d.frame <= 5);
    }

    Input in(data, size);
    const uint32_t hsize = (in.Byte() & 1) ? 18 : 16;
    vandrel::PacketPool pool;
    vandrel::StreamStats stats;
    CheckingSink sink;
    vandrel::Reassembler r(pool, sink, stats, hsize);
    sink.reassembler = &r;
    const uint32_t slotBytes = hsize + kPayload + 64;
    if (!pool.Allocate(vandrel::Reassembler::kBaskets * kMaxnum, slotBytes, hsize)) return 0;
    pool.FreeAll();
    if (!r.Init(kMaxnum)) return 0;
    r.waitPercent = in.Byte() % 4 == 0 ? 0 : in.Byte();
    uint32_t base = in.Word() | 1;
    bool paused = false;
    while (in.more()) {
        const uint8_t what = in.Byte();
        uint8_t bytes[kPayload + 64] = {};
        size_t length = 0;
        switch (what % 6) {
            case 0:
            case 1:
            case 2: {  // a data packet of a frame near the base
                uint8_t* h = bytes + hsize - np::kStreamHeader;
                h[0] = 'X';
                h[1] = 'W';
                np::PutU32(h + 4, base + (in.Byte() % 8));
                np::PutU32(h + 8, in.Byte() % 40);
                np::PutU32(h + 12, in.Byte() % 40);
                length = hsize + 1 + in.Byte() % kPayload;
                break;
            }
            case 3: {  // a control packet of the camera
                bytes[0] = 'X';
                bytes[1] = 'W';
                const uint8_t type = in.Byte();
                bytes[3] = type % 3 == 0 ? 'A' : type % 3 == 1 ? 'D' : type;
                np::PutU32(bytes + 4, base + (in.Byte() % 8));
                length = 8 + in.Byte() % 22;
                break;
            }
            case 4: {  // raw bytes
                length = in.Byte() % sizeof bytes;
                for (size_t i = 0; i < length; ++i) bytes[i] = in.Byte();
                break;
            }
            case 5: {  // the host's controls, or the camera numbering afresh
                const uint8_t c = in.Byte();
                if (c % 4 == 0) r.Flush();
                if (c % 4 == 1) paused = !paused;
                if (c % 4 == 2) base = in.Word() | 1;
                if (c % 4 == 3) base += in.Byte();
                if (paused) r.DiscardAll();
                continue;
            }
        }
        vandrel::PacketSlot* slot = pool.Take();
        Check(slot != nullptr);
        std::memcpy(slot->packet, bytes, length);
        r.OnDatagram(slot, length, paused);
        Check(pool.freeCount() <= pool.capacity());
    }
    r.DiscardAll();
    Check(pool.freeCount() == pool.capacity());
    const vandrel::StatsRecord s = stats.Record();
    Check(s.discard + s.ack <= s.recv);
    return 0;
}

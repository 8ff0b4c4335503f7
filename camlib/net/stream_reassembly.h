#pragma once
// The frame baskets of a stream engine: packets are collected per frame,
// missing ones asked for again, duplicates dropped, and complete frames
// handed on in frame order. Runs on the receive thread only; the sockets
// sit behind StreamSink, so the rules can be driven without a network.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "net/packet_pool.h"
#include "net/stream_datagram.h"
#include "net/stream_stats.h"

namespace vandrel {

class StreamSink {
  public:
    virtual ~StreamSink() = default;
    // "A" to the camera: the last delivered frame (0 after a flush).
    virtual void SendAck(uint32_t frame) = 0;
    // "L" to the camera: packets [first, last] of the frame again.
    virtual void SendLost(uint32_t frame, uint32_t first, uint32_t last) = 0;
    // A complete frame: its packets in packet order, valid during the call.
    virtual void Deliver(const PacketSlot* const* slots, uint32_t count) = 0;
};

class Reassembler {
  public:
    static constexpr unsigned kBaskets = 4;
    // Rounds of the camera's "A" in which one frame's missing packets are
    // asked for; at the next round the frame is given up, so a frame the
    // camera cannot resend neither floods it with requests nor holds the
    // frames behind it.
    static constexpr uint32_t kForwardRounds = 4;
    // The camera's numbering starts again (a restart, a wrap of its
    // counter): told by a data packet this many frames behind the last
    // delivered one, or by this many of the camera's checks in a row that
    // name frames behind it and move on (late packets and repeated resends
    // never do that).
    static constexpr uint32_t kRestartJump = 1024;
    static constexpr uint32_t kRestartChecks = 3;

    Reassembler(PacketPool& pool, StreamSink& sink, StreamStats& stats, uint32_t hsize);
    Reassembler(const Reassembler&) = delete;
    Reassembler& operator=(const Reassembler&) = delete;

    // Makes the baskets for frames of at most `maxnum` packets; false when
    // the memory is not there.
    bool Init(uint32_t maxnum);

    // One datagram of `length` bytes read into `slot`; the slot is stored
    // or given back. While `paused`, data packets are dropped.
    void OnDatagram(PacketSlot* slot, size_t length, bool paused);
    // A datagram of fewer than 8 bytes (or nothing to keep): counted, and the
    // slot given back.
    void Discard(PacketSlot* slot);

    // Flush: every basket discarded, the ack's frame number back to 0 and
    // the ack sent.
    void Flush();
    // Every basket in use discarded.
    void DiscardAll();

    uint32_t lastFrame() const { return lastFrame_; }
    uint32_t maxnum() const { return maxnum_; }
    uint32_t hsize() const { return hsize_; }
    uint32_t ackFrame() const { return ackFrame_; }
    // Frames given up after their resend rounds; numbering restarts seen.
    uint32_t givenUp() const { return givenUp_; }
    uint32_t restarts() const { return restarts_; }

    std::atomic<uint32_t> waitPercent{1};

  private:
    struct Basket {
        uint32_t frame = 0;  // 0: empty
        uint32_t received = 0;
        uint32_t total = 0;
        uint32_t forwardRounds = 0;
        std::unique_ptr<PacketSlot*[]> slots;
    };

    void OnData(PacketSlot* slot, const StreamDatagram& d);
    bool NumberingStartsAgain(uint32_t checkedFrame);
    void OnControl(PacketSlot* slot, const StreamDatagram& d);
    void Store(PacketSlot* slot, const StreamDatagram& d);
    // Packet p of the basket came after a gap that ends at p - 1 (p >= 2).
    void BackwardLoss(const Basket& b, uint32_t p);
    void ForwardLoss(uint32_t upTo);
    void DropUpTo(uint32_t frame);
    bool check_frame(const Basket& b) const;
    void scan_frame(Basket& b);
    void discard_basket(Basket& b);
    void DiscardStaleBaskets();
    void DeliverReadyFrames();
    void Restart(uint32_t frame);
    Basket* BasketOf(uint32_t frame);
    Basket* EmptyBasket();

    PacketPool& pool_;
    StreamSink& sink_;
    StreamStats& stats_;
    uint32_t hsize_;
    uint32_t maxnum_ = 0;
    uint32_t lastFrame_ = 0;
    uint32_t ackFrame_ = 0;
    uint32_t checksBehind_ = 0;      // the camera's "A"s in a row naming frames behind
    uint32_t firstCheckBehind_ = 0;  // the frame the first of them named
    uint32_t givenUp_ = 0;
    uint32_t restarts_ = 0;
    std::array<Basket, kBaskets> baskets_;
};

}  // namespace vandrel

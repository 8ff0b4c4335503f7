#pragma once
// A receive ring of the system's packet sockets for one stream. The kernel
// copies every packet of the stream into memory it shares with the receive
// thread as the packet arrives, in blocks; the thread reads the datagrams in
// place, with no system call and no copy of its own per packet, and gives a
// block back once no packet slot points into it any more.
//
// Opening one takes the right to open packet sockets (CAP_NET_RAW); without
// it the stream is read from its UDP socket.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/ip_datagram.h"
#include "net/ring_block.h"

namespace vandrel {

class PacketRing {
  public:
    // A ring of at least `bytes` on interface `ifindex` (0: every one) that
    // holds the unfragmented packets of `flow` and the first fragments of
    // its larger datagrams; null (logged) when the system refuses one.
    static std::unique_ptr<PacketRing> Open(int ifindex, const UdpFlow& flow, size_t bytes);
    ~PacketRing();
    PacketRing(const PacketRing&) = delete;
    PacketRing& operator=(const PacketRing&) = delete;

    // Waits up to `timeoutMs` for the kernel to hand over a block (true
    // also for one already read: look with NextBlock).
    bool Wait(int timeoutMs) const;

    // The next block the kernel handed over, oldest first; false when there
    // is none (yet). Its packets, one by one, then EndBlock.
    bool NextBlock();
    bool NextPacket(RingPacket& packet) { return reader_.Next(packet); }
    // The use count of the block being read: one for each slot lent a
    // packet of it.
    uint32_t& blockUses() { return uses_[current_]; }
    // The block read: back to the kernel at once when no slot holds it.
    void EndBlock();
    // Gives back the blocks read whose slots all came back.
    void ReturnUnused();
    // The kernel waits for a block that slots still hold: until it is given
    // back, arriving packets are dropped.
    bool Stalled() const { return held_[cursor_] && uses_[cursor_] != 0; }

    size_t bytes() const { return size_t{blockBytes_} * blockCount_; }
    // Packets the kernel dropped for a full ring since the last call.
    uint32_t TakeDrops() const;

  private:
    PacketRing(int fd, int waiter, uint8_t* memory, uint32_t blockBytes, uint32_t blockCount);
    uint8_t* Block(uint32_t index) const { return memory_ + size_t{index} * blockBytes_; }
    void Return(uint32_t index);

    int fd_;
    int waiter_;  // epoll, edge-triggered on the socket
    uint8_t* memory_;
    uint32_t blockBytes_;
    uint32_t blockCount_;
    std::vector<uint32_t> uses_;
    std::vector<uint8_t> held_;       // read, not yet given back
    std::vector<uint32_t> heldList_;  // those blocks
    uint32_t cursor_ = 0;             // the next block to read
    uint32_t current_ = 0;            // the block being read
    RingBlockReader reader_;
};

// While a ring carries the stream, the stream's UDP socket keeps its port
// and sends, but drops what it receives; Unmute undoes it.
bool MuteSocket(int fd);
void UnmuteSocket(int fd);

}  // namespace vandrel

// The receive thread of a stream engine: each pass takes the host's stream
// controls, then reads what the stream brought, from the packet ring or from
// the UDP socket, and hands every datagram to the frame baskets.
#include <ctime>

#include "base/clock.h"
#include "base/log.h"
#include "net/geng.h"
#include "net/net_protocol.h"
#include "net/ring_intake.h"

namespace vandrel {
namespace {

namespace np = netproto;

constexpr int kDataWaitMs = 10;
constexpr long kGatherNs = 500000;  // 0.5 ms: at 1 Gbit/s some 44 packets of 1408 bytes
constexpr uint32_t kNoSlotSleepMs = 2;
constexpr uint32_t kFatalReceive = 1;
// Blocks read in one pass before the controls are looked at again.
constexpr unsigned kBlocksPerPass = 64;

}  // namespace

void GEng::loopsock() {
    SendStartPacket(np::kStart);
    VLOG_DEBUG("%s: <--", "loopsock");
    while (running_.load(std::memory_order_acquire) != 0) {
        // A plain load first: no locked instruction on the per-packet path.
        if (flush_.load(std::memory_order_acquire) &&
            flush_.exchange(false, std::memory_order_acq_rel))
            reassembler_.Flush();
        paused_ = pause_.load(std::memory_order_acquire);
        if (paused_) reassembler_.DiscardAll();
        if (!(ring_ ? ReadRing() : ReadSocket())) break;
    }
    if (ring_) {
        const uint32_t drops = ring_->TakeDrops();
        if (drops) VLOG_DEBUG("%s: ring drops = %u", "loopsock", drops);
    }
    VLOG_DEBUG("%s: -->", "loopsock");
    SendStartPacket(np::kStop);
}

// ---- the UDP socket ----

bool GEng::ReadSocket() {
    const unsigned ready = FillBatch();
    if (ready == 0) {
        SleepMs(kNoSlotSleepMs);
        return true;
    }
    const int n = socket_calls::ReceiveBatch(data_.fd(), rooms_, ready);
    if (n < 0) {
        const int error = socket_calls::LastError();
        if (socket_calls::IsTransient(error)) {
            WaitForData();
            return true;
        }
        VLOG_ERROR("%s: errno = %u", "loopsock", static_cast<unsigned>(error));
        if (!failed_.load()) fatal(kFatalReceive);
        return false;
    }
    const unsigned received = static_cast<unsigned>(n);
    for (unsigned i = 0; i < received; ++i) {
        PacketSlot* slot = batch_[i];
        const size_t length = rooms_[i].length;
        if (length > packetSize_) {
            pool_.Give(slot);
            OnOversize();
            continue;
        }
        reassembler_.OnDatagram(slot, static_cast<unsigned>(length), paused_);
    }
    // The slots not filled move up for the next call.
    for (unsigned i = received; i < ready; ++i) {
        batch_[i - received] = batch_[i];
        rooms_[i - received].data = batch_[i]->packet;
    }
    batched_ = ready - received;
    // Fewer than asked: the socket is empty, no second call needed to learn it.
    if (received < ready) WaitForData();
    return true;
}

unsigned GEng::FillBatch() {
    while (batched_ < kReceiveBatch) {
        PacketSlot* slot = pool_.Take();
        if (!slot) break;
        batch_[batched_] = slot;
        rooms_[batched_] = {slot->packet, packetSize_, 0};
        ++batched_;
    }
    return batched_;
}

void GEng::WaitForData() {
    const int fd = data_.fd();
    uint8_t readable = 0;
    if (socket_calls::WaitReadable(&fd, &readable, 1, kDataWaitMs) > 0)
        GatherBurst();
    else if (stats_.recv.Get() == 0)
        SendStartPacket(np::kStart);
}

void GEng::GatherBurst() {
    // The stream had run dry and data came again: a camera sends a frame as a
    // burst, so a moment's wait lets the burst gather in the socket and it is
    // read in batches, not one wake-up per datagram.
    timespec pause{0, kGatherNs};
    nanosleep(&pause, nullptr);
}

// ---- the packet ring ----

bool GEng::ReadRing() {
    unsigned blocks = 0;
    while (blocks < kBlocksPerPass && !leaveRing_ && ring_->NextBlock()) {
        ++blocks;
        RingPacket packet;
        while (!leaveRing_ && ring_->NextPacket(packet)) OnRingPacket(packet);
        ring_->EndBlock();
    }
    if (leaveRing_) {
        LeaveRing();
        return true;
    }
    ring_->ReturnUnused();
    if (ring_->Stalled()) {
        // Frames that never complete hold the block the kernel needs next:
        // nothing could arrive, not even what would complete them.
        VLOG_DEBUG("%s: ring full, fno = %u", "loopsock", reassembler_.lastFrame());
        reassembler_.DiscardAll();
        ring_->ReturnUnused();
    }
    if (blocks == 0 && !ring_->Wait(kDataWaitMs) && stats_.recv.Get() == 0)
        SendStartPacket(np::kStart);
    return true;
}

void GEng::OnRingPacket(const RingPacket& packet) {
    switch (TakeRingPacket(packet, flow_, packetSize_, ring_->blockUses(), pool_, reassembler_,
                           paused_)) {
        case RingIntake::kOversize:
            return OnOversize();
        case RingIntake::kPieced:
            // Only the system's reassembly joins it: the socket reads from now on.
            leaveRing_ = true;
            return;
        case RingIntake::kNoSlot:
            stats_.recv.Add(1);
            stats_.discard.Add(1);
            return;
        case RingIntake::kHandedOn:
        case RingIntake::kIgnored:
            return;
    }
}

void GEng::LeaveRing() {
    VLOG_DEBUG("%s: fragmented datagram, fno = %u", "loopsock", reassembler_.lastFrame());
    reassembler_.DiscardAll();
    UnmuteSocket(data_.fd());
    ring_.reset();
    leaveRing_ = false;
    pool_.FreeAll();
    readsRing_.store(false, std::memory_order_release);
}

}  // namespace vandrel

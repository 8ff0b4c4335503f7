/*
 * Collects data packets into four per-frame baskets and hands full frames to the sink in rising
 * frame order. OnDatagram classifies each slot and then stores it, acts on a control packet or
 * returns it to the pool. Gaps are asked for twice over: at once when a packet skips ahead, and
 * again when the camera checks. lastFrame_ decides what is stale, while ackFrame_ is what the
 * camera is told; a flush resets only the second. Init must succeed before data arrives, since
 * until then maxnum_ is 0 and no datagram classifies as data.
 */
#include "net/stream_reassembly.h"

#include <new>

#include "base/log.h"

namespace vandrel {

Reassembler::Reassembler(PacketPool& pool, StreamSink& sink, StreamStats& stats, uint32_t hsize)
    : pool_(pool), sink_(sink), stats_(stats), hsize_(hsize) {}

bool Reassembler::Init(uint32_t maxnum) {
    maxnum_ = maxnum;
    for (Basket& b : baskets_) {
        // The trailing () fills the array with nulls, and a null slot is how the rest of the code
        // knows a missing packet.
        b.slots.reset(new (std::nothrow) PacketSlot*[maxnum]());
        if (!b.slots) return false;
    }
    return true;
}

void Reassembler::OnDatagram(PacketSlot* slot, size_t length, bool paused) {
    StreamDatagram d = ClassifyDatagram(slot->packet, length, hsize_, lastFrame_, maxnum_);
    stats_.recv.Add(1);
    // Stale means d.frame <= lastFrame_, so the subtraction cannot wrap. With lastFrame_ at 2000,
    // frame 976 restarts the numbering (difference 1024) and frame 977 is merely discarded.
    if (d.kind == DatagramKind::kStale && lastFrame_ - d.frame >= kRestartJump) {
        // A camera that numbers its frames afresh would otherwise never be
        // heard again.
        Restart(d.frame);
        d.kind = DatagramKind::kData;
    }
    switch (d.kind) {
        case DatagramKind::kData:
            if (paused) return Discard(slot);
            slot->payloadLength = static_cast<int32_t>(length - hsize_);
            return Store(slot, d);
        case DatagramKind::kControl:
            return OnControl(slot, d);
        case DatagramKind::kForeign:
            Discard(slot);
            return sink_.SendAck(ackFrame_);
        case DatagramKind::kStale:
        case DatagramKind::kShort:
            return Discard(slot);
    }
}

void Reassembler::Discard(PacketSlot* slot) {
    stats_.discard.Add(1);
    pool_.Give(slot);
}

// The ack goes out last, so it already names any frame that ForwardLoss or DropUpTo has just
// released, or 0 after a restart.
void Reassembler::OnControl(PacketSlot* slot, const StreamDatagram& d) {
    stats_.ack.Add(1);
    if (d.type == kControlCheck && NumberingStartsAgain(d.frame)) Restart(d.frame);
    if (d.type == kControlCheck)
        ForwardLoss(d.frame);
    else if (d.type == kControlDrop)
        DropUpTo(d.frame);
    pool_.Give(slot);
    sink_.SendAck(ackFrame_);
}

// With lastFrame_ at 500, checks naming 3, 4, 5 return true on the third, as 5 is above the first.
// Checks naming 3, 3, 3 do not, because the camera is only repeating itself. A check that is not
// behind, or a delivered frame, starts the count over.
bool Reassembler::NumberingStartsAgain(uint32_t checkedFrame) {
    if (checkedFrame == 0 || checkedFrame >= lastFrame_) {
        checksBehind_ = 0;
        return false;
    }
    if (checksBehind_++ == 0) firstCheckBehind_ = checkedFrame;
    return checksBehind_ >= kRestartChecks && checkedFrame > firstCheckBehind_;
}

void Reassembler::Store(PacketSlot* slot, const StreamDatagram& d) {
    const uint32_t f = d.frame, p = d.packet;
    // The classifier lets no frame 0 through as data, so this lookup cannot match an empty basket.
    Basket* b = BasketOf(f);
    if (!b) {
        b = EmptyBasket();
        if (!b) return Discard(slot);  // four frames collecting: lost, asked for later
        VLOG_VERBOSE("%s: first packet, fno = %u, pno = %u", "loopsock", f, p);
        b->frame = f;
        b->total = d.count;
        b->received = 0;
        b->forwardRounds = 0;
    } else if (d.count != b->total) {
        // A count that changes inside a frame could make received reach a
        // total with empty slots below it.
        VLOG_VERBOSE("%s: count changed, fno = %u, pno = %u, num = %u, tot = %u", "loopsock", f, p,
                     d.count, b->total);
        return Discard(slot);
    } else if (b->slots[p]) {
        VLOG_VERBOSE("%s: duplicated packet, fno = %u, pno = %u", "loopsock", f, p);
        // A duplicate goes back to the pool without raising the discard counter.
        return pool_.Give(slot);
    }
    b->slots[p] = slot;
    ++b->received;
    if (b->received < b->total) {
        // Most packets follow the one before: only a gap asks for more.
        if (p >= 2 && !b->slots[p - 1]) BackwardLoss(*b, p);
        return;
    }
    // A full frame that has to wait stays in its basket; a later DeliverReadyFrames picks it up.
    if (!check_frame(*b)) return;
    scan_frame(*b);
    // Older baskets must go before the next delivery, or a frame below lastFrame_ could still be
    // handed on.
    DiscardStaleBaskets();
    DeliverReadyFrames();
}

void Reassembler::BackwardLoss(const Basket& b, uint32_t p) {
    const uint32_t last = p - 1;
    uint32_t first = 0;
    // Slot p - 1 is known to be empty, so the search starts one below it. With 0 and 1 stored and
    // 5 arriving, it stops at 1 and asks for [2, 4], three packets; if nothing is stored below,
    // the range starts at 0.
    for (uint32_t i = last; i-- > 0;) {
        if (b.slots[i]) {
            first = i + 1;
            break;
        }
    }
    sink_.SendLost(b.frame, first, last);
    stats_.lost.Add(last - first + 1);
    VLOG_VERBOSE("%s: fno = %u, lost = [%u, %u]", "backward_lost", b.frame, first, last);
}

void Reassembler::ForwardLoss(uint32_t upTo) {
    bool gaveUp = false;
    for (Basket& b : baskets_) {
        if (b.frame == 0 || b.frame > upTo || b.received >= b.total) continue;
        // Four checks ask for the missing packets and the fifth gives the frame up. Full frames
        // never get here, as the line above skips them.
        if (b.forwardRounds >= kForwardRounds) {
            VLOG_DEBUG("%s: give up, fno = %u, num = %u, tot = %u", "forward_lost", b.frame,
                       b.received, b.total);
            discard_basket(b);
            ++givenUp_;
            gaveUp = true;
            continue;
        }
        ++b.forwardRounds;
        uint32_t i = 0;
        // Each run of empty slots becomes one request: with a total of 6 and packets 0 and 3
        // stored, it asks for [1, 2] and [4, 5].
        while (i < b.total) {
            if (b.slots[i]) {
                ++i;
                continue;
            }
            const uint32_t first = i;
            while (i < b.total && !b.slots[i]) ++i;
            const uint32_t last = i - 1;
            sink_.SendLost(b.frame, first, last);
            stats_.lost.Add(last - first + 1);
            VLOG_VERBOSE("%s: fno = %u, lost = [%u, %u]", "forward_lost", b.frame, first, last);
        }
    }
    if (gaveUp) DeliverReadyFrames();
}

void Reassembler::DropUpTo(uint32_t frame) {
    bool dropped = false;
    for (Basket& b : baskets_) {
        if (b.frame == 0 || b.frame > frame) continue;
        discard_basket(b);
        dropped = true;
    }
    // A newer full frame may have been waiting only for one just dropped.
    if (dropped) DeliverReadyFrames();
}

bool Reassembler::check_frame(const Basket& b) const {
    if (b.received < b.total) return false;
    VLOG_VERBOSE("%s: full, fno = %u, num = %u, tot = %u", "check_frame", b.frame, b.received,
                 b.total);
    const uint64_t wait = waitPercent.load(std::memory_order_relaxed);
    if (wait == 0) return true;
    for (const Basket& older : baskets_) {
        if (older.frame == 0 || older.frame >= b.frame) continue;
        // Holds the full frame while an older one is nearly complete. At 1 percent an older frame
        // of 200 packets may lack 2: 198 received makes it wait, 197 does not. An older frame that
        // is itself full also passes this test, so it goes first. The 64-bit wait keeps the
        // product from overflowing.
        if (wait * older.total / 100 + older.received >= older.total) {
            VLOG_VERBOSE("%s: wait frame, fno = %u, wait = %u", "check_frame", b.frame,
                         older.frame);
            return false;
        }
    }
    return true;
}

void Reassembler::scan_frame(Basket& b) {
    lastFrame_ = b.frame;
    stats_.totalframe.Add(1);
    checksBehind_ = 0;
    VLOG_DETAIL("%s: fno = %u, num = %u, total = %u", "scan_frame", b.frame, b.received,
                stats_.totalframe.Get());
    // Slots are indexed by packet number and none is empty here, so the sink sees them in packet
    // order. They return to the pool only after the call, because the sink reads them in place.
    sink_.Deliver(b.slots.get(), b.received);
    ackFrame_ = b.frame;
    for (uint32_t i = 0; i < b.total; ++i) {
        pool_.Give(b.slots[i]);
        b.slots[i] = nullptr;
    }
    b.frame = b.received = b.total = 0;
    sink_.SendAck(ackFrame_);
}

void Reassembler::discard_basket(Basket& b) {
    VLOG_DEBUG("%s: fno = %u, num = %u, tot = %u", "discard_basket", b.frame, b.received, b.total);
    for (uint32_t i = 0; i < b.total; ++i) {
        if (!b.slots[i]) continue;
        pool_.Give(b.slots[i]);
        b.slots[i] = nullptr;
    }
    // forwardRounds is left alone; Store clears it when the basket takes its next frame.
    b.frame = b.received = b.total = 0;
}

void Reassembler::DiscardStaleBaskets() {
    for (Basket& b : baskets_)
        if (b.frame != 0 && b.frame < lastFrame_) discard_basket(b);
}

// Delivers the lowest ready frame, then looks again, since its departure may free the one behind
// it. Each round empties a basket, so the loop ends.
void Reassembler::DeliverReadyFrames() {
    for (;;) {
        Basket* next = nullptr;
        for (Basket& b : baskets_)
            if (b.frame != 0 && (!next || b.frame < next->frame) && check_frame(b)) next = &b;
        if (!next) return;
        scan_frame(*next);
        DiscardStaleBaskets();
    }
}

void Reassembler::DiscardAll() {
    for (Basket& b : baskets_)
        if (b.frame != 0) discard_basket(b);
}

// lastFrame_ stays, so late packets of frames already delivered are still stale after a flush.
void Reassembler::Flush() {
    DiscardAll();
    ackFrame_ = 0;
    sink_.SendAck(ackFrame_);
}

void Reassembler::Restart(uint32_t frame) {
    VLOG_DEBUG("%s: restart, fno = %u, last = %u", "loopsock", frame, lastFrame_);
    DiscardAll();
    // With 0 here, every non-zero frame number counts as new again.
    lastFrame_ = 0;
    ackFrame_ = 0;
    checksBehind_ = 0;
    ++restarts_;
}

Reassembler::Basket* Reassembler::BasketOf(uint32_t frame) {
    for (Basket& b : baskets_)
        if (b.frame == frame) return &b;
    return nullptr;
}

Reassembler::Basket* Reassembler::EmptyBasket() {
    return BasketOf(0);
}

}  // namespace vandrel

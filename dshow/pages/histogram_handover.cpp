/*
 * Passes histograms between two threads through a locked map with one slot per open page. Open
 * creates the slot, Deliver fills it and notifies, Take empties it and Close removes it. A filled
 * slot means that a notice is already on its way, so the page must answer it with Take, or later
 * histograms replace the block without another notice. The notify function runs under the lock and
 * must not call back into this class.
 */
#include "dshow/pages/histogram_handover.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>

namespace vandrel::pages {
namespace {

struct Slot {
    HistogramHandOver::Notify notify;
    std::unique_ptr<HistogramBlock> block;
};

// The slots of the open pages, one lock for all: deliveries are rare (one
// per request) and short.
struct Slots {
    std::mutex lock;
    std::map<const void*, Slot> byPage;
};

Slots& AllSlots() {
    static Slots slots;
    return slots;
}

void CopyChannel(HistogramChannel& to, const float* from) {
    if (from)
        std::copy(from, from + 256, to.begin());
    else
        to.fill(0.0f);
}

}  // namespace

void HistogramHandOver::Open(const void* key, Notify notify) {
    Slots& slots = AllSlots();
    std::lock_guard<std::mutex> guard(slots.lock);
    // Opening a key that is already open replaces its notify function and drops a waiting block.
    slots.byPage[key] = Slot{std::move(notify), nullptr};
}

void HistogramHandOver::Close(const void* key) {
    // Declared ahead of the guard because locals are destroyed in reverse order: the lock is
    // released first, then the block is freed.
    std::unique_ptr<HistogramBlock> waiting;  // freed outside the lock
    Slots& slots = AllSlots();
    std::lock_guard<std::mutex> guard(slots.lock);
    const auto found = slots.byPage.find(key);
    if (found == slots.byPage.end()) return;
    waiting = std::move(found->second.block);
    slots.byPage.erase(found);
}

void HistogramHandOver::Deliver(const void* key, const float gray[256], const float red[256],
                                const float green[256], const float blue[256]) {
    Slots& slots = AllSlots();
    std::unique_lock<std::mutex> guard(slots.lock);
    const auto found = slots.byPage.find(key);
    if (found == slots.byPage.end()) return;
    // When memory runs out, no exception reaches the camera's thread, and a block already waiting
    // stays in the slot.
    std::unique_ptr<HistogramBlock> block(new (std::nothrow) HistogramBlock);
    if (!block) return;  // that histogram is dropped
    // CountsOf relies on this order: it reads page channel 0, blue, from index 3 - 0 = 3.
    CopyChannel(block->channels[0], gray);
    CopyChannel(block->channels[1], red);
    CopyChannel(block->channels[2], green);
    CopyChannel(block->channels[3], blue);
    Slot& slot = found->second;
    const bool wasEmpty = !slot.block;
    // Declared after the guard, so it would be freed while the lock is still held; the explicit
    // unlock at the end prevents that.
    std::unique_ptr<HistogramBlock> replaced = std::move(slot.block);
    slot.block = std::move(block);
    // A waiting block already has its message on the way.
    if (wasEmpty && !slot.notify()) slot.block.reset();
    guard.unlock();
}

std::unique_ptr<HistogramBlock> HistogramHandOver::Take(const void* key) {
    Slots& slots = AllSlots();
    std::lock_guard<std::mutex> guard(slots.lock);
    const auto found = slots.byPage.find(key);
    if (found == slots.byPage.end()) return nullptr;
    // The move leaves the slot empty but open, so the next delivery notifies again.
    return std::move(found->second.block);
}

}  // namespace vandrel::pages

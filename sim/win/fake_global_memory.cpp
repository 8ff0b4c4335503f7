/*
 * Keeps each block in a map from handle to storage, size, kind and lock count. Alloc chooses the
 * handle: the storage address for a fixed block, a counter value for a movable one; the other
 * calls start from that handle, except Handle, which searches by address. The map owns the
 * storage, so erasing an entry frees its bytes. Find does not lock, so its callers hold the mutex
 * for as long as they use the pointer it returns.
 */
#include "sim/win/fake_global_memory.h"

#include <algorithm>
#include <cstring>

namespace vandrel::winsim {

void FakeGlobalMemory::FailAllocations(bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    failAllocations_ = fail;
}

size_t FakeGlobalMemory::LiveBlocks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return blocks_.size();
}

int FakeGlobalMemory::LockCount(win::HGlobal block) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Block* b = Find(block);
    return b ? b->locks : -1;
}

bool FakeGlobalMemory::IsMoveable(win::HGlobal block) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Block* b = Find(block);
    return b && b->moveable;
}

std::unique_ptr<uint8_t[]> FakeGlobalMemory::Storage(size_t bytes, bool zero) {
    // One byte at least, so that even an empty block has an address of its own.
    auto storage = std::make_unique<uint8_t[]>(std::max<size_t>(bytes, 1));
    // make_unique has already zeroed the bytes. Without the zero flag they are overwritten with a
    // pattern, so code that counts on zeroed memory shows itself.
    if (!zero) std::memset(storage.get(), 0xCD, std::max<size_t>(bytes, 1));
    return storage;
}

FakeGlobalMemory::Block* FakeGlobalMemory::Find(win::HGlobal handle) {
    const auto it = blocks_.find(handle);
    return it == blocks_.end() ? nullptr : &it->second;
}

const FakeGlobalMemory::Block* FakeGlobalMemory::Find(win::HGlobal handle) const {
    const auto it = blocks_.find(handle);
    return it == blocks_.end() ? nullptr : &it->second;
}

win::HGlobal FakeGlobalMemory::Alloc(win::UINT flags, size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failAllocations_) return nullptr;
    Block block;
    block.bytes = Storage(bytes, flags & win::kGmemZeroInit);
    block.size = bytes;
    block.moveable = flags & win::kGmemMoveable;
    // The counter is raised before use: from 0x10 the first movable handle is 0x20, the next 0x30.
    // Handles are not reused after Free.
    win::HGlobal handle = block.moveable ? reinterpret_cast<win::HGlobal>(nextToken_ += 0x10)
                                         : static_cast<win::HGlobal>(block.bytes.get());
    blocks_.emplace(handle, std::move(block));
    return handle;
}

win::HGlobal FakeGlobalMemory::ReAlloc(win::HGlobal handle, size_t bytes, win::UINT flags) {
    std::lock_guard<std::mutex> lock(mutex_);
    Block* block = Find(handle);
    if (!block || failAllocations_) return nullptr;
    const bool moves = block->moveable || (flags & win::kGmemMoveable);
    if (!moves) {
        // A fixed block stays where it is: it can only shrink.
        if (bytes > block->size) return nullptr;
        // Only the recorded size drops; the storage and its address stay, so pointers into the
        // block remain good.
        block->size = bytes;
        return handle;
    }
    auto storage = Storage(bytes, flags & win::kGmemZeroInit);
    // Copies what both sizes share. Growing from 4 to 10 bytes keeps the first 4, and bytes 4 to 9
    // hold zero or the fill pattern, depending on the flags.
    std::memcpy(storage.get(), block->bytes.get(), std::min(bytes, block->size));
    // A movable block keeps its handle and lock count, but its address changes: a pointer from an
    // earlier Lock ends with the old storage.
    if (block->moveable) {
        block->bytes = std::move(storage);
        block->size = bytes;
        return handle;
    }
    // A fixed block's handle is its address, so the new storage needs a new map key. The block
    // stays fixed; the flag only allowed this one move.
    Block moved;
    moved.bytes = std::move(storage);
    moved.size = bytes;
    win::HGlobal newHandle = static_cast<win::HGlobal>(moved.bytes.get());
    blocks_.erase(handle);
    blocks_.emplace(newHandle, std::move(moved));
    return newHandle;
}

win::HGlobal FakeGlobalMemory::Free(win::HGlobal handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Null means success; a handle that names no block comes back unchanged.
    return blocks_.erase(handle) ? nullptr : handle;
}

void* FakeGlobalMemory::Lock(win::HGlobal handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    Block* block = Find(handle);
    if (!block) return nullptr;
    if (block->moveable) ++block->locks;
    return block->bytes.get();
}

bool FakeGlobalMemory::Unlock(win::HGlobal handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    Block* block = Find(handle);
    if (!block) return false;
    // As the system answers for a fixed block, which has no lock count.
    if (!block->moveable) return true;
    if (block->locks == 0) return false;
    // True while locks remain: with a count of 2, the first call answers true and the second
    // false.
    return --block->locks > 0;
}

size_t FakeGlobalMemory::Size(win::HGlobal handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Block* block = Find(handle);
    return block ? block->size : 0;
}

win::HGlobal FakeGlobalMemory::Handle(const void* pointer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Matches the start address of a block only; a pointer into its middle finds nothing.
    for (const auto& [handle, block] : blocks_)
        if (block.bytes.get() == pointer) return handle;
    return nullptr;
}

}  // namespace vandrel::winsim

#pragma once
// Global memory as a handle table: fixed blocks whose handle is their
// address, movable blocks behind handles that are no address, each with its
// lock count, the reallocation rules of GlobalReAlloc and GlobalHandle's
// lookup; allocations can be made to fail.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "win/global_memory.h"

namespace vandrel::winsim {

class FakeGlobalMemory final : public win::GlobalMemory {
  public:
    // Every Alloc and ReAlloc from now on fails (or works again).
    void FailAllocations(bool fail);
    // Blocks not yet freed.
    size_t LiveBlocks() const;
    // The block's lock count; -1 for a handle that names no block.
    int LockCount(win::HGlobal block) const;
    bool IsMoveable(win::HGlobal block) const;

    win::HGlobal Alloc(win::UINT flags, size_t bytes) override;
    win::HGlobal ReAlloc(win::HGlobal block, size_t bytes, win::UINT flags) override;
    win::HGlobal Free(win::HGlobal block) override;
    void* Lock(win::HGlobal block) override;
    bool Unlock(win::HGlobal block) override;
    size_t Size(win::HGlobal block) override;
    win::HGlobal Handle(const void* pointer) override;

  private:
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
        bool moveable = false;
        int locks = 0;
    };
    static std::unique_ptr<uint8_t[]> Storage(size_t bytes, bool zero);
    Block* Find(win::HGlobal handle);
    const Block* Find(win::HGlobal handle) const;

    mutable std::mutex mutex_;
    std::map<win::HGlobal, Block> blocks_;
    uintptr_t nextToken_ = 0x10;  // movable handles: small odd-looking values, never addresses
    bool failAllocations_ = false;
};

}  // namespace vandrel::winsim

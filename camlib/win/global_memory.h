#pragma once
// The global-memory seam: movable and fixed blocks as GlobalAlloc makes them,
// the currency in which TWAIN hands images and containers between a data
// source and its application.
#include <cstddef>

#include "win/win_types.h"

namespace vandrel::win {

// A global memory block's handle (HGLOBAL). A fixed block's handle is its
// address; a movable block's is not, and only Lock gives its address.
using HGlobal = void*;

constexpr UINT kGmemFixed = 0x0000;
constexpr UINT kGmemMoveable = 0x0002;
constexpr UINT kGmemZeroInit = 0x0040;

class GlobalMemory {
  public:
    virtual ~GlobalMemory() = default;
    // A new block of `bytes` (kGmemMoveable for a movable one, kGmemZeroInit
    // for zeros); null when it cannot be had.
    virtual HGlobal Alloc(UINT flags, size_t bytes) = 0;
    // The block resized, its bytes kept (added bytes zero with kGmemZeroInit):
    // a movable block keeps its handle and may move even while locked; a fixed
    // one moves (a new handle) only with kGmemMoveable in `flags`. Null, the
    // block unchanged, when it cannot be done.
    virtual HGlobal ReAlloc(HGlobal block, size_t bytes, UINT flags) = 0;
    // Null when freed; the handle back when it names no block.
    virtual HGlobal Free(HGlobal block) = 0;
    // The block's address, its lock count raised (movable blocks); null for a
    // handle that names no block.
    virtual void* Lock(HGlobal block) = 0;
    // Lowers the lock count: true while the block stays locked (always for a
    // fixed block, which has no lock count).
    virtual bool Unlock(HGlobal block) = 0;
    // The block's size in bytes; 0 for a handle that names no block.
    virtual size_t Size(HGlobal block) = 0;
    // The handle of the block whose address `pointer` is; null when none.
    virtual HGlobal Handle(const void* pointer) = 0;
};

// One lock of a block, given back when it goes.
class GlobalLockHolder {
  public:
    GlobalLockHolder(GlobalMemory& memory, HGlobal block)
        : memory_(memory), block_(block), address_(block ? memory.Lock(block) : nullptr) {}
    ~GlobalLockHolder() {
        if (address_) memory_.Unlock(block_);
    }
    GlobalLockHolder(const GlobalLockHolder&) = delete;
    GlobalLockHolder& operator=(const GlobalLockHolder&) = delete;

    void* get() const { return address_; }
    explicit operator bool() const { return address_ != nullptr; }

  private:
    GlobalMemory& memory_;
    HGlobal block_;
    void* address_;
};

// The one owner of a block until it is handed on (Release) to whoever frees it.
class GlobalBlockOwner {
  public:
    GlobalBlockOwner(GlobalMemory& memory, HGlobal block) : memory_(memory), block_(block) {}
    ~GlobalBlockOwner() {
        if (block_) memory_.Free(block_);
    }
    GlobalBlockOwner(const GlobalBlockOwner&) = delete;
    GlobalBlockOwner& operator=(const GlobalBlockOwner&) = delete;

    HGlobal get() const { return block_; }
    HGlobal Release() {
        HGlobal block = block_;
        block_ = nullptr;
        return block;
    }

  private:
    GlobalMemory& memory_;
    HGlobal block_;
};

}  // namespace vandrel::win

#pragma once
// Owned, 1024-byte aligned byte buffers for frames and tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vandrel {

constexpr size_t kFrameAlignment = 1024;

struct AlignedFree {
    void operator()(void* p) const { std::free(p); }
};

using AlignedBuffer = std::unique_ptr<uint8_t[], AlignedFree>;

// Null when the allocation fails; the size is rounded up to the alignment.
inline AlignedBuffer AllocateAligned(size_t bytes) {
    const size_t rounded = (bytes + kFrameAlignment - 1) / kFrameAlignment * kFrameAlignment;
    return AlignedBuffer(static_cast<uint8_t*>(std::aligned_alloc(kFrameAlignment, rounded ? rounded : kFrameAlignment)));
}

}  // namespace vandrel

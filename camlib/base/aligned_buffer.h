#pragma once
// Owned, 1024-byte aligned byte buffers for frames and tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#if defined(_WIN32)
#include <malloc.h>
#endif

namespace vandrel {

constexpr size_t kFrameAlignment = 1024;

#if defined(_WIN32)
// The Windows C runtime has no aligned_alloc; its aligned blocks go back
// through their own release.
inline void* AllocateAlignedBlock(size_t bytes) {
    return _aligned_malloc(bytes, kFrameAlignment);
}
inline void ReleaseAlignedBlock(void* p) {
    _aligned_free(p);
}
#else
inline void* AllocateAlignedBlock(size_t bytes) {
    return std::aligned_alloc(kFrameAlignment, bytes);
}
inline void ReleaseAlignedBlock(void* p) {
    std::free(p);
}
#endif

struct AlignedFree {
    void operator()(void* p) const { ReleaseAlignedBlock(p); }
};

using AlignedBuffer = std::unique_ptr<uint8_t[], AlignedFree>;

// Null when the allocation fails; the size is rounded up to the alignment.
inline AlignedBuffer AllocateAligned(size_t bytes) {
    const size_t rounded = (bytes + kFrameAlignment - 1) / kFrameAlignment * kFrameAlignment;
    return AlignedBuffer(
        static_cast<uint8_t*>(AllocateAlignedBlock(rounded ? rounded : kFrameAlignment)));
}

}  // namespace vandrel

/*
 * Forwards each call to the Win32 global heap, adding no state or checks, so the results keep the
 * system's own meaning.
 */
#if defined(_WIN32)
#include <windows.h>

#include "win/win32/win32_plugin_seams.h"

namespace vandrel::win {
namespace {

class Win32GlobalMemoryBody final : public GlobalMemory {
  public:
    HGlobal Alloc(UINT flags, size_t bytes) override { return ::GlobalAlloc(flags, bytes); }
    HGlobal ReAlloc(HGlobal block, size_t bytes, UINT flags) override {
        return ::GlobalReAlloc(block, bytes, flags);
    }
    // Null means success; on failure the block itself comes back.
    HGlobal Free(HGlobal block) override { return ::GlobalFree(block); }
    void* Lock(HGlobal block) override { return ::GlobalLock(block); }
    // False can also mean that the last lock was just released, not only an error.
    bool Unlock(HGlobal block) override { return ::GlobalUnlock(block) != FALSE; }
    size_t Size(HGlobal block) override { return ::GlobalSize(block); }
    HGlobal Handle(const void* pointer) override { return ::GlobalHandle(pointer); }
};

// Flags are passed on unconverted, so these values must equal the system's.
static_assert(kGmemMoveable == GMEM_MOVEABLE && kGmemZeroInit == GMEM_ZEROINIT &&
              kGmemFixed == GMEM_FIXED);

}  // namespace

GlobalMemory& Win32GlobalMemory() {
    static auto* body = new Win32GlobalMemoryBody;
    return *body;
}

}  // namespace vandrel::win
#endif

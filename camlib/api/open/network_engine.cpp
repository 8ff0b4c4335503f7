/*
 * Keeps the one process-wide pointer to the running network engine and works out how large a raw
 * frame buffer a network camera needs. The pointer is not owned here: whoever registers an engine
 * must keep it alive until null is stored. The model overload starts from the size given by the
 * width and height overload and raises it until the largest frame fits; both answer 0 when the
 * size does not fit 32 bits.
 */
#include "api/open/network_engine.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "net/frame_bytes.h"
#include "pipeline/pl_base.h"

namespace vandrel {
namespace {

std::atomic<NetworkEngine*> g_engine{nullptr};

constexpr uint64_t Bit(unsigned n) {
    return uint64_t{1} << n;
}
constexpr uint64_t kTripleByteFlags = Bit(29) | Bit(30);
constexpr uint64_t kDoubleByteFlags =
    Bit(12) | Bit(13) | Bit(14) | Bit(15) | Bit(35) | Bit(36) | Bit(41) | Bit(42) | Bit(53);

}  // namespace

NetworkEngine* RunningNetworkEngine() {
    return g_engine.load(std::memory_order_acquire);
}

void SetRunningNetworkEngine(NetworkEngine* engine) {
    g_engine.store(engine, std::memory_order_release);
}

uint32_t NetworkFrameBufferSize(uint64_t flags, uint32_t width, uint32_t height) {
    constexpr uint64_t kLargest = std::numeric_limits<uint32_t>::max();
    uint64_t size = uint64_t{width} * (uint64_t{height} + 1) + 512;
    // Checked before the multiplication as well, so tripling cannot overflow 64 bits. For 1920 x
    // 1080 the size is 1920 * 1081 + 512 = 2076032, and a two-byte flag doubles it to 4152064.
    if (size > kLargest) return 0;
    if (flags & kTripleByteFlags)
        size *= 3;
    else if (flags & kDoubleByteFlags)
        size *= 2;
    // A description too large for one buffer is refused by the caller.
    return size <= kLargest ? static_cast<uint32_t>(size) : 0;
}

uint32_t NetworkFrameBufferSize(const OrvixcamModelInfo& model, uint32_t trailerBytes) {
    constexpr uint64_t kLargest = std::numeric_limits<uint32_t>::max();
    const uint32_t count = std::min<uint32_t>(model.preview, 16);
    if (count == 0) return 0;
    const uint32_t legacy =
        NetworkFrameBufferSize(model.flag, model.res[0].width, model.res[0].height);
    if (legacy == 0) return 0;
    // Every frame the camera may send in any of its formats, trailer
    // included, fits; the legacy size keeps its spare row and room.
    uint64_t size = legacy;
    for (uint32_t r = 0; r < count; ++r) {
        const uint64_t pixels = uint64_t{model.res[r].width} * model.res[r].height;
        for (uint8_t f = 0; f < kPixelFormatCount; ++f) {
            const uint64_t flag = PixelFormatFlag(f);
            // Format 0 counts even without a flag; the others need a nonzero flag that the model
            // carries.
            if (f == 0 || (flag && (model.flag & flag)))
                size = std::max(size, FrameBytesOnWire(f, pixels, trailerBytes));
        }
    }
    return size <= kLargest ? static_cast<uint32_t>(size) : 0;
}

}  // namespace vandrel

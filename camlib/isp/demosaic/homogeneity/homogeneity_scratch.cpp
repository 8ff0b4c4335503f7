/*
 * Owns the memory the demosaic works in, in two independent sets: six whole-frame buffers from
 * Reserve, and one block per slot from ReserveWindows, which window() cuts into parts. Both sets
 * only grow while allocations succeed, so a smaller frame reuses what is there. Sizes are recorded
 * only after every allocation of a set has succeeded, so a failed call leaves that set empty and
 * the next call starts afresh. Release drops the frame buffers and leaves the windows alone.
 */
#include "isp/demosaic/homogeneity/homogeneity_scratch.h"

#include <algorithm>
#include <cstring>

#include "isp/frame_pitch.h"

namespace vandrel {

HomogeneityScratch::HomogeneityScratch(int maxWidth, int maxHeight, Allocator allocate)
    : maxWidth_(std::max(maxWidth, 0)),
      maxHeight_(std::max(maxHeight, 0)),
      allocate_(allocate ? allocate : &AllocateAligned) {}

void HomogeneityScratch::Release() {
    for (AlignedBuffer* b : {&candidateH_, &candidateV_, &yccH_, &yccV_, &countsH_, &countsV_}) {
        b->reset();
    }
    pixels_ = 0;
    sampleBytes_ = 0;
}

bool HomogeneityScratch::Reserve(int width, int height, int sampleBytes) {
    if (width <= 0 || height <= 0 || (sampleBytes != 1 && sampleBytes != 2)) return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Testing one buffer is enough, as the six are allocated and released together. Only the pixel
    // count matters, not the shape: room for 400 x 300 also serves 300 x 400.
    if (candidateH_ && pixels <= pixels_ && sampleBytes <= sampleBytes_) return true;
    // The first allocation covers the model's largest frame too.
    const size_t largest = static_cast<size_t>(maxWidth_) * static_cast<size_t>(maxHeight_);
    const size_t want = std::max({pixels, largest, pixels_});
    const int bytes = std::max(sampleBytes, sampleBytes_);
    // Far beyond any frame: refuse rather than let the sizes overflow.
    if (want > (size_t{1} << 40) / 16) {
        Release();
        return false;
    }
    // Clears pixels_ and sampleBytes_ too, so `want` and `bytes` must be worked out before this.
    // Old and new buffers are never held at once.
    Release();
    const size_t image = want * 3 * bytes;
    struct Need {
        AlignedBuffer* buffer;
        size_t bytes;
    };
    const Need needs[] = {{&candidateH_, image}, {&candidateV_, image}, {&yccH_, image},
                          {&yccV_, image},       {&countsH_, want},     {&countsV_, want}};
    for (const Need& n : needs) {
        *n.buffer = allocate_(n.bytes);
        if (!*n.buffer) {
            Release();
            return false;
        }
        std::memset(n.buffer->get(), 0, n.bytes);
    }
    pixels_ = want;
    sampleBytes_ = bytes;
    return true;
}

namespace {

size_t RoundUp(size_t bytes) {
    // Whole multiples of 64: 64 stays 64, 65 becomes 128. Each part of a window thus starts at a
    // multiple of 64 from the block's base.
    return (bytes + 63) / 64 * 64;
}

// Bytes of one window's parts: an image, a map (each with a spare row before
// and after, for vector loads at the edges) and the border row.
struct WindowSizes {
    size_t image, map, border;
    size_t Total() const { return 4 * image + 2 * map + border; }
};

WindowSizes SizesOf(int width, int sampleBytes) {
    const size_t rows = HomogeneityScratch::kWindowRows + 2;
    const auto w = static_cast<size_t>(width);
    return {RoundUp(rows * 3 * w * static_cast<size_t>(sampleBytes)), RoundUp(rows * w),
            RoundUp(UshortPitch(w, 4) * 2)};
}

}  // namespace

bool HomogeneityScratch::ReserveWindows(int slots, int width, int sampleBytes) {
    if (slots <= 0 || slots > kMaxSlots || width <= 0 || (sampleBytes != 1 && sampleBytes != 2))
        return false;
    if (slots <= windowSlots_ && width <= windowWidth_ && sampleBytes <= windowSampleBytes_)
        return true;
    const int w = std::max({width, maxWidth_, windowWidth_});
    const int bytes = std::max(sampleBytes, windowSampleBytes_);
    const int count = std::max(slots, windowSlots_);
    // Refused before anything is released, so the present windows stay usable, unlike the size
    // refusal in Reserve.
    if (w > (1 << 24)) return false;
    const size_t total = SizesOf(w, bytes).Total();
    for (AlignedBuffer& b : windows_) b.reset();
    windowSlots_ = windowWidth_ = windowSampleBytes_ = 0;
    for (int i = 0; i < count; ++i) {
        windows_[i] = allocate_(total);
        if (!windows_[i]) {
            for (AlignedBuffer& b : windows_) b.reset();
            return false;
        }
        std::memset(windows_[i].get(), 0, total);
    }
    windowSlots_ = count;
    windowWidth_ = w;
    windowSampleBytes_ = bytes;
    return true;
}

HomogeneityScratch::Window HomogeneityScratch::window(int slot) const {
    // The slot must lie within a successful ReserveWindows; nothing is checked here. Offsets
    // follow the reserved width, which may exceed the frame's. With width 100 and 2-byte samples,
    // imageRow is 600 and z.image is 14 x 600 = 8400 rounded up to 8448, so candidateV starts at
    // 9048.
    const WindowSizes z = SizesOf(windowWidth_, windowSampleBytes_);
    auto* base = static_cast<uint8_t*>(windows_[slot].get());
    // Past the spare row in front.
    const size_t imageRow = 3 * static_cast<size_t>(windowWidth_) * windowSampleBytes_;
    const size_t mapRow = static_cast<size_t>(windowWidth_);
    Window w;
    w.candidateH = base + imageRow;
    w.candidateV = base + z.image + imageRow;
    w.yccH = base + 2 * z.image + imageRow;
    w.yccV = base + 3 * z.image + imageRow;
    w.countsH = base + 4 * z.image + mapRow;
    w.countsV = base + 4 * z.image + z.map + mapRow;
    w.borderRow = base + 4 * z.image + 2 * z.map;
    return w;
}

}  // namespace vandrel

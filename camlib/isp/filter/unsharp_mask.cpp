/*
 * Sharpens a frame in place by pushing samples away from a blurred copy of themselves. The
 * whole-frame entries differ in sample type, ceiling and threshold mask and share one template: it
 * copies the frame into scratch memory, blurs that copy through an intermediate image, then writes
 * sharpened samples back from copy and blur. The copy must be taken before the frame is written,
 * since both the blur and the differences need the unsharpened values. The vector pass is tried
 * first when enabled, and its false return hands the work to the plain loop.
 */
#include "isp/filter/unsharp_mask.h"

#include <algorithm>
#include <cstring>

#include "isp/filter/usm_blur.h"

namespace vandrel {

namespace {

template <typename T>
size_t RowStride(int width, int c);
template <>
size_t RowStride<uint16_t>(int width, int c) {
    // Rounding up to an even sample count pads a row to 4 bytes: 5 pixels of 3 samples give 15,
    // stored as 16.
    return (static_cast<size_t>(c) * width + 1) & ~size_t{1};
}
template <>
size_t RowStride<uint8_t>(int width, int c) {
    return (static_cast<size_t>(c) * width + 3) & ~size_t{3};
}

// A sample moves by floor(d * k / 128), and only when its distance from the blur is strictly above
// the threshold. With k = 64 and threshold 0, d = 10 adds 5, while d = -1 takes away 1 because the
// shift rounds down. The product stays within int: 65535 times the largest factor, 654, is below
// 2^26.
template <typename T>
void SharpenPass(const T* source, const T* blurred, T* frame, int width, int height, int c,
                 int sharpenChannels, int maxValue, int k, int threshold) {
    const size_t stride = RowStride<T>(width, c);
    for (int y = 0; y < height; ++y) {
        const size_t row = y * stride;
        for (int x = 0; x < width; ++x) {
            for (int ch = 0; ch < sharpenChannels; ++ch) {
                const size_t i = row + static_cast<size_t>(x) * c + ch;
                const int s = source[i];
                const int d = s - blurred[i];
                int v = s;
                // >> on a negative int is an arithmetic (flooring) shift here.
                if (d > threshold || -d > threshold) v = s + ((d * k) >> 7);
                frame[i] = static_cast<T>(std::clamp(v, 0, maxValue));
            }
        }
    }
}

template <typename T>
void BlurFor(const BlurKernel& kernel, const T* src, T* tmp, T* dst, int width, int height, int c,
             size_t stride, bool avx2);
template <>
void BlurFor<uint16_t>(const BlurKernel& kernel, const uint16_t* src, uint16_t* tmp, uint16_t* dst,
                       int width, int height, int c, size_t stride, bool avx2) {
    BlurUshort(kernel, src, tmp, dst, width, height, c, stride, avx2);
}
template <>
void BlurFor<uint8_t>(const BlurKernel& kernel, const uint8_t* src, uint8_t* tmp, uint8_t* dst,
                      int width, int height, int c, size_t stride, bool avx2) {
    BlurByte(kernel, src, tmp, dst, width, height, c, stride, avx2);
}

// The overloads let the template pick the vector pass by sample type. False means the frame has
// not been touched, so the caller can still run the plain pass.
bool SharpenAvx2(const uint16_t* s, const uint16_t* b, uint16_t* f, int w, int h, int c, int sc,
                 int depth, int k, int t) {
    return ApplyUsmUshortAvx2(s, b, f, w, h, c, sc, depth, k, static_cast<uint32_t>(t));
}
bool SharpenAvx2(const uint8_t* s, const uint8_t* b, uint8_t* f, int w, int h, int c, int sc, int,
                 int k, int t) {
    return ApplyUsmByteAvx2(s, b, f, w, h, c, sc, k, static_cast<uint32_t>(t));
}

template <typename T>
void ApplyUsm(const UsmParams& p, UsmScratch& scratch, T* frame, int width, int height, int depth,
              int maxValue, int threshold) {
    const int k = UsmFactor(p.strength);
    // The factor is 0 only when the low nine bits of the strength are 0; the frame then stays as
    // it is.
    if (k == 0 || p.radius < 1 || width <= 0 || height <= 0) return;
    const int c = p.channels;
    if (c != 1 && c != 3 && c != 4) return;
    const size_t stride = RowStride<T>(width, c);
    const size_t bytes = stride * height * sizeof(T);
    // Without all three images there is no blur of this frame to sharpen against.
    if (!scratch.Reserve(bytes)) return;

    // The pointers are fetched after Reserve because growing replaces the buffers.
    T* source = reinterpret_cast<T*>(scratch.source());
    T* tmp = reinterpret_cast<T*>(scratch.intermediate());
    T* blurred = reinterpret_cast<T*>(scratch.blurred());
    std::memcpy(source, frame, bytes);

    const bool grey = p.outputFormat == 3 || p.outputFormat == 4;
    // One-sample pixels give 1 here in either case, and a fourth channel is blurred but not
    // sharpened.
    const int sharpenChannels = grey ? 1 : std::min(c, 3);
    const BlurKernel kernel = MakeBlurKernel(std::min<int>(p.radius, kBlurMaxRadius));
    BlurFor(kernel, source, tmp, blurred, width, height, c, stride, p.simdEnabled);

    if (p.simdEnabled &&
        SharpenAvx2(source, blurred, frame, width, height, c, sharpenChannels, depth, k, threshold))
        return;
    SharpenPass(source, blurred, frame, width, height, c, sharpenChannels, maxValue, k, threshold);
}

int MaxOfDepth16(int depth) {
    // The clamp keeps the shift within 0 to 15; a depth of 12 gives 4095.
    return 0xFFFF >> (16 - std::clamp(depth, 1, 16));
}

}  // namespace

bool UsmScratch::Reserve(size_t bytes) {
    // The pointer test makes a first request allocate even if it asks for 0 bytes. Buffers that
    // are large enough keep their old contents.
    if (bytes <= capacity_ && source_) return true;
    AlignedBuffer s = AllocateAligned(bytes);
    AlignedBuffer t = AllocateAligned(bytes);
    AlignedBuffer b = AllocateAligned(bytes);
    // Members change only once all three allocations have succeeded, so a failure leaves the
    // earlier images and capacity usable.
    if (!s || !t || !b) return false;
    // Zeroed once so that samples no pass writes (a fourth channel, row pads)
    // never hold indeterminate values.
    std::memset(s.get(), 0, bytes);
    std::memset(t.get(), 0, bytes);
    std::memset(b.get(), 0, bytes);
    source_ = std::move(s);
    intermediate_ = std::move(t);
    blurred_ = std::move(b);
    capacity_ = bytes;
    return true;
}

int UsmFactor(uint32_t strength) {
    // Strength 50 gives 64 and 100 gives 128, which the later shift by 7 turns into one half and
    // one.
    return static_cast<int>(128 * (strength & 0x1FF) / 100);
}

void ApplyUsmUshort(const UsmParams& params, UsmScratch& scratch, uint16_t* frame, int width,
                    int height) {
    ApplyUsm(params, scratch, frame, width, height, params.bitDepth, MaxOfDepth16(params.bitDepth),
             static_cast<int>(params.threshold & 0xFFFF));
}

void ApplyUsmByte(const UsmParams& params, UsmScratch& scratch, uint8_t* frame, int width,
                  int height) {
    ApplyUsm(params, scratch, frame, width, height, 8, 0xFF,
             static_cast<int>(params.threshold & 0xFF));
}

void SharpenPassUshort(const uint16_t* source, const uint16_t* blurred, uint16_t* frame, int width,
                       int height, int c, int sharpenChannels, int bitDepth, int k,
                       uint32_t threshold) {
    SharpenPass(source, blurred, frame, width, height, c, sharpenChannels, MaxOfDepth16(bitDepth),
                k, static_cast<int>(threshold & 0xFFFF));
}

void SharpenPassByte(const uint8_t* source, const uint8_t* blurred, uint8_t* frame, int width,
                     int height, int c, int sharpenChannels, int k, uint32_t threshold) {
    SharpenPass(source, blurred, frame, width, height, c, sharpenChannels, 0xFF, k,
                static_cast<int>(threshold & 0xFF));
}

}  // namespace vandrel

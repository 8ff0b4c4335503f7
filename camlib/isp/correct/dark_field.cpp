/*
 * Learns a dark frame by averaging captured frames and subtracts it from later frames, with
 * results held at 0. Raw capture steps collect sums in a DarkFieldCapture until the wanted number
 * of frames is in, then write the mean and hand it to the hot-pixel search. Three-channel frames
 * skip this capture state: their planes are built in one call from finished sums. Raw subtraction
 * tries the vector path first and falls back to the plain loop when the two buffers are not
 * equally aligned. The capture steps take no lock, so the caller holds the mutex.
 */
#include "isp/correct/dark_field.h"

#include <algorithm>
#include <cstddef>

#include "base/simd_switches.h"
#include "isp/correct/dark_field_blocks.h"

namespace vandrel {
namespace {

size_t Samples(uint32_t width, uint32_t height) {
    return static_cast<size_t>(width) * height;
}

// Sums, dark frame and hot pixels all belong to one frame size; another size
// starts them afresh.
void FitCaptureTo(DarkFieldCapture& capture, uint32_t width, uint32_t height) {
    // Cleared sums fail this size test too, so a capture started by clearing them gets its buffer
    // here. At an unchanged frame size the previous dark frame and hot pixels stay in place until
    // the new capture replaces them.
    const size_t n = Samples(width, height);
    if (capture.width == width && capture.height == height && capture.sums.size() == n) return;
    if (capture.width != width || capture.height != height) {
        capture.darkFrame.reset();
        capture.dataReady = false;
        capture.hotPixels = HotPixelList{};
    }
    capture.width = width;
    capture.height = height;
    capture.sums.assign(n, 0);
    capture.counter = 0;
}

// Shared capture step for both sample types; the search function is passed in so that it matches
// the type of the averaged frame.
template <typename Sample>
bool CalcDfcRaw(const HotPixelSearchParams& params, DarkFieldCapture& capture, const Sample* frame,
                uint32_t width, uint32_t height,
                void (*findHotPixels)(const HotPixelSearchParams&, const Sample*, uint32_t,
                                      uint32_t, HotPixelList&)) {
    if (!frame) return false;
    FitCaptureTo(capture, width, height);
    const size_t n = Samples(width, height);
    uint32_t* sums = capture.sums.data();
    // 32 bits are enough for the longest capture: 255 frames of 65535 add up to 16,711,425.
    for (size_t i = 0; i < n; ++i) sums[i] += frame[i];
    ++capture.counter;
    // A frame count of 0 acts as 1, which also keeps the division below defined.
    const uint32_t frames = capture.frameCount ? capture.frameCount : 1;
    // The counter already includes this frame: with N = 4, frames 1 to 3 return here and the
    // fourth goes on to build the mean.
    if (capture.counter < frames) return false;

    capture.captureRunning = false;
    // An existing buffer can be reused because FitCaptureTo drops it whenever the frame size
    // changes.
    if (!capture.darkFrame) capture.darkFrame = AllocateAligned(n * sizeof(Sample));
    if (!capture.darkFrame) return true;  // no memory: the capture ends without data
    Sample* dark = reinterpret_cast<Sample*>(capture.darkFrame.get());
    // Integer division drops the fraction: a sum of 10 over 4 frames gives 2.
    for (size_t i = 0; i < n; ++i) dark[i] = static_cast<Sample>(sums[i] / frames);
    capture.dataReady = true;
    findHotPixels(params, dark, width, height, capture.hotPixels);
    return true;
}

// kRed and kBlue are the positions of red and blue within a pixel; green is at position 1 in both
// orders. Null sums leave the planes as they were.
template <int kRed, int kBlue>
void CalcDfcPlanes(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t frameCount,
                   DarkFieldPlanes& planes) {
    if (!sums) return;
    const size_t n = Samples(width, height);
    const uint32_t frames = frameCount ? frameCount : 1;
    planes.width = width;
    planes.height = height;
    planes.red.resize(n);
    planes.green.resize(n);
    planes.blue.resize(n);
    // The cap matters when the sums hold more than frameCount frames: 1000 / 3 = 333 becomes 255,
    // where the bare cast would wrap to 77.
    auto mean = [frames](uint32_t sum) {
        return static_cast<uint8_t>(std::min(sum / frames, 255u));
    };
    for (size_t i = 0; i < n; ++i) {
        const uint32_t* p = sums + 3 * i;
        planes.red[i] = mean(p[kRed]);
        planes.green[i] = mean(p[1]);
        planes.blue[i] = mean(p[kBlue]);
    }
}

template <int kRed, int kBlue>
void ApplyDfcPlanes(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                    const DarkFieldPlanes& planes) {
    // Planes of another size, including planes not yet built, leave the buffer unchanged, since
    // their indices would not match its pixels.
    if (!buffer || channels < 3 || planes.width != width || planes.height != height) return;
    // Row length rounded up to 4 bytes: 5 pixels of 3 channels take 15 bytes, so the pitch is 16.
    const size_t pitch = (static_cast<size_t>(width) * channels + 3) / 4 * 4;
    // Comparing first keeps the narrowing cast from wrapping: 3 - 5 would otherwise become 254.
    auto minus = [](uint8_t v, uint8_t d) { return static_cast<uint8_t>(v > d ? v - d : 0); };
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* p = buffer + y * pitch;
        // The planes have no row padding, so they are indexed by width and not by pitch.
        const size_t base = static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x, p += channels) {
            p[kRed] = minus(p[kRed], planes.red[base + x]);
            p[1] = minus(p[1], planes.green[base + x]);
            p[kBlue] = minus(p[kBlue], planes.blue[base + x]);
        }
    }
}

// The two overloads let ApplyAligned pick the plain loop by sample type.
void PlainRule(size_t count, uint16_t* frame, const uint16_t* dark) {
    ApplyDfcPlainUshort(count, frame, dark);
}
void PlainRule(size_t count, uint8_t* frame, const uint8_t* dark) {
    ApplyDfcPlainByte(count, frame, dark);
}

// Head by the plain rule up to the vector boundary, the middle in vectors, the
// tail by the plain rule; false when the two buffers can never both be aligned.
template <typename Sample, typename Body>
bool ApplyAligned(size_t count, Sample* frame, const Sample* dark, size_t vectorBytes,
                  Body alignedBody) {
    const uintptr_t f = reinterpret_cast<uintptr_t>(frame);
    const uintptr_t d = reinterpret_cast<uintptr_t>(dark);
    // Equal low address bits mean both buffers reach a vector boundary after the same number of
    // samples. The second test rejects a 16-bit frame at an odd address, which whole samples could
    // never bring to a boundary. Both tests run before any write, so the caller can still process
    // the whole frame another way.
    if ((f ^ d) % vectorBytes != 0 || f % sizeof(Sample) != 0) return false;
    // With 32-byte vectors, 16-bit samples and an address 8 bytes past a boundary, the head is 24
    // / 2 = 12 samples. The outer remainder turns a full vector into 0 when the address is already
    // aligned, and the minimum covers frames shorter than the head.
    const size_t head =
        std::min(count, (vectorBytes - f % vectorBytes) % vectorBytes / sizeof(Sample));
    const size_t perVector = vectorBytes / sizeof(Sample);
    // Whole vectors only: of 100 samples with a head of 12, 88 / 16 * 16 = 80 go to the vector
    // body and 8 are left for the tail.
    const size_t middle = (count - head) / perVector * perVector;
    PlainRule(head, frame, dark);
    alignedBody(middle, frame + head, dark + head);
    PlainRule(count - head - middle, frame + head + middle, dark + head + middle);
    return true;
}

}  // namespace

// The rule that the vector bodies must reproduce exactly, because one frame can pass through both:
// 100 - 30 gives 70, 20 - 30 gives 0.
void ApplyDfcPlainUshort(size_t count, uint16_t* frame, const uint16_t* dark) {
    for (size_t i = 0; i < count; ++i)
        frame[i] = static_cast<uint16_t>(frame[i] > dark[i] ? frame[i] - dark[i] : 0);
}

void ApplyDfcPlainByte(size_t count, uint8_t* frame, const uint8_t* dark) {
    for (size_t i = 0; i < count; ++i)
        frame[i] = static_cast<uint8_t>(frame[i] > dark[i] ? frame[i] - dark[i] : 0);
}

bool CalcDfcRawUshort(const HotPixelSearchParams& params, DarkFieldCapture& capture,
                      const uint16_t* frame, uint32_t width, uint32_t height) {
    return CalcDfcRaw<uint16_t>(params, capture, frame, width, height, FindHotPixelsUshort);
}

bool CalcDfcRawByte(const HotPixelSearchParams& params, DarkFieldCapture& capture,
                    const uint8_t* frame, uint32_t width, uint32_t height) {
    return CalcDfcRaw<uint8_t>(params, capture, frame, width, height, FindHotPixelsByte);
}

void CalcDfcRgb(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t frameCount,
                DarkFieldPlanes& planes) {
    CalcDfcPlanes<0, 2>(sums, width, height, frameCount, planes);
}

void CalcDfcRgbBgr(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t frameCount,
                   DarkFieldPlanes& planes) {
    CalcDfcPlanes<2, 0>(sums, width, height, frameCount, planes);
}

// Both pointers must be valid here; the null checks are in ApplyDfcUshort. The vector size also
// decides which buffers qualify: two addresses 16 bytes apart within a 32-byte block pass the
// 16-byte test but not the 32-byte one.
bool ApplyDfcUshortAvx2(uint32_t width, uint32_t height, uint16_t* frame, const uint16_t* dark) {
    const size_t count = Samples(width, height);
    if (g_simdAvx2) return ApplyAligned(count, frame, dark, 32, ApplyDfcAlignedUshortAvx2);
    return ApplyAligned(count, frame, dark, 16, ApplyDfcAlignedUshortSse2);
}

bool ApplyDfcByteAvx2(uint32_t width, uint32_t height, uint8_t* frame, const uint8_t* dark) {
    const size_t count = Samples(width, height);
    if (g_simdAvx2) return ApplyAligned(count, frame, dark, 32, ApplyDfcAlignedByteAvx2);
    return ApplyAligned(count, frame, dark, 16, ApplyDfcAlignedByteSse2);
}

// The dark frame must hold width x height samples; its size cannot be checked here, so the caller
// does that, for example with DarkFrameFits.
void ApplyDfcUshort(uint32_t width, uint32_t height, uint16_t* frame, const uint16_t* dark,
                    bool simdEnabled) {
    if (!frame || !dark) return;
    // The plain loop may run only after a false return, which guarantees an untouched frame;
    // otherwise the dark level would be subtracted twice.
    if (simdEnabled && ApplyDfcUshortAvx2(width, height, frame, dark)) return;
    ApplyDfcPlainUshort(Samples(width, height), frame, dark);
}

void ApplyDfcByte(uint32_t width, uint32_t height, uint8_t* frame, const uint8_t* dark,
                  bool simdEnabled) {
    if (!frame || !dark) return;
    if (simdEnabled && ApplyDfcByteAvx2(width, height, frame, dark)) return;
    ApplyDfcPlainByte(Samples(width, height), frame, dark);
}

void ApplyDfcRgbByte(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                     const DarkFieldPlanes& planes) {
    ApplyDfcPlanes<0, 2>(width, height, buffer, channels, planes);
}

void ApplyDfcRgbByteBgr(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                        const DarkFieldPlanes& planes) {
    ApplyDfcPlanes<2, 0>(width, height, buffer, channels, planes);
}

}  // namespace vandrel

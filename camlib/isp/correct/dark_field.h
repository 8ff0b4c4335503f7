#pragma once
// Dark-field correction: the averaged dark frame, learned from frames taken
// with the light blocked and subtracted from every frame. The same capture
// finds the hot pixels of the sensor.
#include <cstdint>
#include <vector>

#include "base/aligned_buffer.h"
#include "isp/correct/hot_pixels.h"

namespace vandrel {

// The dark-field capture of a raw pipeline, guarded by the pipeline's DFC
// mutex. A capture is started by clearing `counter` and `sums` and setting
// `captureRunning`, with frameCount (N) 1 to 255.
struct DarkFieldCapture {
    uint8_t frameCount = 0;  // N
    uint8_t counter = 0;     // frames summed so far
    bool captureRunning = false;
    bool dataReady = false;
    uint32_t width = 0;  // frame size of the sums and the dark frame
    uint32_t height = 0;
    std::vector<uint32_t> sums;  // one per sample
    AlignedBuffer darkFrame;     // width x height samples of the pipeline's type
    HotPixelList hotPixels;

    bool DarkFrameFits(uint32_t w, uint32_t h) const {
        return darkFrame && width == w && height == h;
    }
    const uint16_t* DarkUshort() const {
        return reinterpret_cast<const uint16_t*>(darkFrame.get());
    }
    const uint8_t* DarkByte() const { return darkFrame.get(); }
};

// One capture step, for every raw frame while the capture runs: adds the frame
// to the sums; at the N-th frame builds the dark frame (sum / N), sets
// dataReady, rebuilds the hot-pixel list from it and clears captureRunning.
// A frame of another size than the sums restarts the capture with that frame.
// True when this frame completed the capture (the caller then notifies, after
// releasing the mutex).
bool CalcDfcRawUshort(const HotPixelSearchParams& params, DarkFieldCapture& capture,
                      const uint16_t* frame, uint32_t width, uint32_t height);
bool CalcDfcRawByte(const HotPixelSearchParams& params, DarkFieldCapture& capture,
                    const uint8_t* frame, uint32_t width, uint32_t height);

// Dark planes of three-channel 8-bit frames.
struct DarkFieldPlanes {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> red, green, blue;
};

// From unpadded sums of three per pixel in the working buffer's channel order:
// plane sample = sum / N (integer division); red from position 0 and blue from
// position 2, the reverse in the Bgr twin. No hot-pixel search.
void CalcDfcRgb(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t frameCount,
                DarkFieldPlanes& planes);
void CalcDfcRgbBgr(const uint32_t* sums, uint32_t width, uint32_t height, uint8_t frameCount,
                   DarkFieldPlanes& planes);

// Each sample v becomes v - d when v > d, else 0 (d the dark sample at the same
// index). With simdEnabled the vector forms run when they can.
void ApplyDfcUshort(uint32_t width, uint32_t height, uint16_t* frame, const uint16_t* dark,
                    bool simdEnabled);
void ApplyDfcByte(uint32_t width, uint32_t height, uint8_t* frame, const uint8_t* dark,
                  bool simdEnabled);

// Vector forms: the unaligned head and tail by the plain rule, the aligned
// middle by saturating subtraction in 32-byte blocks (AVX2) or 16-byte blocks.
// False, with the frame untouched, when frame and dark frame are not equally
// aligned within a vector.
bool ApplyDfcUshortAvx2(uint32_t width, uint32_t height, uint16_t* frame, const uint16_t* dark);
bool ApplyDfcByteAvx2(uint32_t width, uint32_t height, uint8_t* frame, const uint8_t* dark);

// Three-channel working buffer (rows padded to 4 bytes, `channels` samples per
// pixel, a fourth untouched): each colour sample minus its plane's sample, at
// least 0. The Bgr twin takes the red plane for position 2.
void ApplyDfcRgbByte(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                     const DarkFieldPlanes& planes);
void ApplyDfcRgbByteBgr(uint32_t width, uint32_t height, uint8_t* buffer, uint32_t channels,
                        const DarkFieldPlanes& planes);

}  // namespace vandrel

#pragma once
// Dark-field correction of 24-bit live frames: frames taken with the lens
// covered are averaged into a dark frame whose hot pixels are listed; live
// frames then have the dark frame subtracted and the hot pixels repaired
// from their four neighbours. GUI thread only.
#include <cstdint>
#include <vector>

typedef unsigned char uchar;

class ZxDfc {
  public:
    // Progress: (context, frames so far, target, nullptr); completion:
    // (context, width, height, dark frame).
    using Callback = void (*)(void* context, int a, int b, void* data);

    // 16-bit channel sums hold this many frames of 255 without wrapping.
    static constexpr int kMaxFrames = 257;

    ZxDfc() = default;
    virtual ~ZxDfc() = default;
    ZxDfc(const ZxDfc&) = delete;
    ZxDfc& operator=(const ZxDfc&) = delete;

    // Finishes a running accumulation and returns true; else starts one of
    // `count` frames (at most kMaxFrames) and returns false, or returns true
    // when the size is not positive.
    bool initDfc(long width, long height, int count, Callback callback, void* context);
    // True when no accumulation runs (the frame may be corrected); else the
    // frame is added and false comes back.
    bool dfcRender(const uchar* frame);
    void finishDfcSum();
    // Corrects a frame of rows padded to 4 bytes in place, when a dark frame
    // exists and the correction is on.
    void dfc(uchar* frame) const;
    // A dark frame of width x height x 3 bytes, rows unpadded; takes it over
    // and lists its hot pixels.
    void setDfcData(const uchar* data);
    bool isDfcReady() const { return !m_dark.empty(); }
    void enableDfc(bool on) { m_enabled = on; }
    bool isDfcEnabled() const { return m_enabled; }
    bool isAccumulating() const { return !m_sums.empty(); }

    const std::vector<uchar>& darkFrame() const { return m_dark; }
    // (x, y) pairs, rows top to bottom.
    const std::vector<int64_t>& hotPixels() const { return m_hot; }

    // Bytes per row of a live frame of that width.
    static long frameStride(long width) { return (3 * width + 3) / 4 * 4; }

  private:
    void rebuildHotPixels();
    void repairHotPixels(uchar* frame, long stride) const;

    int m_target = 0;
    void* m_context = nullptr;
    Callback m_callback = nullptr;
    int64_t m_width = 0;
    int64_t m_height = 0;
    bool m_enabled = false;
    uint16_t m_count = 0;
    std::vector<uint16_t> m_sums;  // three channel sums a pixel, while accumulating
    std::vector<uchar> m_dark;
    std::vector<int64_t> m_hot;
};

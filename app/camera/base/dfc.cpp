/*
 * Sums frames channel by channel until the target count is reached, then divides the sums into a
 * dark frame and lists its bright pixels; dfc later applies both to live frames. initDfc sets the
 * frame size that the other steps rely on, so it comes first. A non-empty m_sums means an
 * accumulation runs, and a non-empty m_dark means there is something to subtract.
 */
#include "camera/base/dfc.h"

#include <algorithm>
#include <array>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Each product is truncated on its own, so white gives 76 + 149 + 29 = 254, not 255.
struct LumaTables {
    std::array<int, 256> red{}, green{}, blue{};
    LumaTables() {
        for (int v = 0; v < 256; ++v) {
            red[v] = static_cast<int>(0.299 * v);
            green[v] = static_cast<int>(0.587 * v);
            blue[v] = static_cast<int>(0.114 * v);
        }
    }
    // Bytes are blue, green, red.
    int operator()(const uchar* p) const { return red[p[2]] + green[p[1]] + blue[p[0]]; }
};

const LumaTables& luma() {
    static const LumaTables tables;
    return tables;
}

// row = max(row - dark, 0), byte by byte.
void subtractRow(uchar* row, const uchar* dark, long n) {
    long i = 0;
#if defined(__SSE2__)
    // Unaligned loads, because rows of 3 * width bytes start at any address; the loop below takes
    // the last 0 to 15 bytes.
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dark + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_subs_epu8(a, b));
    }
#endif
    for (; i < n; ++i) row[i] = row[i] > dark[i] ? static_cast<uchar>(row[i] - dark[i]) : 0;
}

}  // namespace

bool ZxDfc::initDfc(long width, long height, int count, Callback callback, void* context) {
    m_width = width;
    m_height = height;
    m_callback = callback;
    m_context = context;
    if (isAccumulating()) {
        finishDfcSum();
        return true;
    }
    if (width <= 0 || height <= 0) return true;
    try {
        m_sums.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    } catch (const std::bad_alloc&) {
        m_sums.clear();
        return true;
    }
    // A count of 0 or less becomes 1. At the upper limit a sum reaches 257 * 255 = 65535, the
    // largest 16-bit value.
    m_target = std::clamp(count, 1, kMaxFrames);
    m_count = 0;
    return false;
}

bool ZxDfc::dfcRender(const uchar* frame) {
    if (!isAccumulating()) return true;
    const long stride = frameStride(m_width);
    const long rowBytes = 3 * m_width;
    uint16_t* sum = m_sums.data();
    for (long y = 0; y < m_height; ++y) {
        // Frame rows are padded and sum rows are not: at width 5 the frame advances 16 bytes and
        // the sum 15.
        const uchar* row = frame + y * stride;
        for (long i = 0; i < rowBytes; ++i) sum[i] = static_cast<uint16_t>(sum[i] + row[i]);
        sum += rowBytes;
    }
    ++m_count;
    if (m_count < m_target) {
        if (m_callback) m_callback(m_context, m_count, m_target, nullptr);
    } else {
        finishDfcSum();
    }
    return false;
}

void ZxDfc::finishDfcSum() {
    // Stopped before its first frame, an accumulation leaves the earlier dark frame and hot list
    // as they were.
    if (m_count > 0 && isAccumulating()) {
        try {
            m_dark.resize(m_sums.size());
            for (size_t i = 0; i < m_sums.size(); ++i)
                m_dark[i] = static_cast<uchar>(m_sums[i] / m_count);
            rebuildHotPixels();
        } catch (const std::bad_alloc&) {
            m_dark.clear();
            m_hot.clear();
        }
    }
    // The swap releases the memory and ends the accumulating state before the callback runs.
    std::vector<uint16_t>().swap(m_sums);
    m_target = 0;
    m_count = 0;
    if (!m_dark.empty() && m_callback)
        m_callback(m_context, static_cast<int>(m_width), static_cast<int>(m_height), m_dark.data());
}

void ZxDfc::setDfcData(const uchar* data) {
    // Copies the data, whose size must match the width and height of the last initDfc.
    m_dark.assign(data, data + static_cast<size_t>(m_width * m_height * 3));
    rebuildHotPixels();
}

void ZxDfc::rebuildHotPixels() {
    m_hot.clear();
    if (m_width < 3 || m_height < 3 || m_dark.empty()) return;
    const LumaTables& l = luma();
    const long rowBytes = 3 * m_width;
    // 64-bit: a large sensor's sum passes 32 bits.
    int64_t sum = 0;
    for (long y = 1; y < m_height - 1; ++y) {
        const uchar* p = m_dark.data() + y * rowBytes + 3;
        for (long x = 1; x < m_width - 1; ++x, p += 3) sum += l(p);
    }
    const int64_t mean = sum / (m_width * m_height);
    // A dark frame this bright gets no hot-pixel list, though it is still subtracted.
    if (mean > 64) return;
    for (long y = 1; y < m_height - 1; ++y) {
        const uchar* p = m_dark.data() + y * rowBytes + 3;
        for (long x = 1; x < m_width - 1; ++x, p += 3) {
            // With a mean of 10, a pixel counts as hot from 27 up. Border pixels are left out
            // since they lack a neighbour.
            if (l(p) > mean + 16) {
                m_hot.push_back(x);
                m_hot.push_back(y);
            }
        }
    }
}

void ZxDfc::dfc(uchar* frame) const {
    if (m_dark.empty() || !m_enabled) return;
    const long stride = frameStride(m_width);
    const long rowBytes = 3 * m_width;
    for (long y = 0; y < m_height; ++y) {
        uchar* row = frame + y * stride;
        const uchar* dark = m_dark.data() + y * rowBytes;
        subtractRow(row, dark, rowBytes);
    }
    // Runs after the subtraction, so the neighbours averaged are already corrected.
    repairHotPixels(frame, stride);
}

void ZxDfc::repairHotPixels(uchar* frame, long stride) const {
    for (size_t i = 0; i + 1 < m_hot.size(); i += 2) {
        uchar* p = frame + m_hot[i + 1] * stride + m_hot[i] * 3;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uchar>((p[c - stride] + p[c + stride] + p[c - 3] + p[c + 3]) / 4);
    }
}

/*
 * Turns a tightly packed camera frame into an 8-bit image with padded rows. ConvertBitmapFrame
 * checks the arguments, describes the target in a PixelSink and picks one converter by format. The
 * converters walk the frame as one run of pixels and mostly hand each pixel's running index to the
 * sink, which works out the row and writes the requested sample count. Two cases bypass the sink's
 * Put: RGB888 and UYVY into three channels, which go row by row or as a block.
 */
#include "control/bitmap_convert.h"

#include <algorithm>
#include <cstring>

#include "isp/frame_pitch.h"
#include "isp/luma_weights.h"
#include "isp/output/yuv_tables.h"
#include "isp/output/yuy2_to_rgb.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

// Sums of table entries can leave the byte range for extreme luma and chroma, and a plain cast
// would wrap them round.
inline uint8_t ToByte(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Writes one converted pixel at the image's sample count.
struct PixelSink {
    uint8_t* out;
    size_t pitch;
    int width;
    uint8_t channels;

    // The index counts pixels without padding, so a group of pixels may straddle two rows. At
    // width 5, index 7 becomes row 1, column 2, and the padded pitch is applied to the row alone.
    void Put(size_t index, uint8_t s0, uint8_t s1, uint8_t s2) const {
        const size_t row = index / static_cast<size_t>(width);
        const size_t col = index % static_cast<size_t>(width);
        uint8_t* px = out + row * pitch + col * channels;
        if (channels == 1) {
            // The samples are passed last first, so a pixel put as B, G, R arrives as R, G, B.
            px[0] = static_cast<uint8_t>(LumaOfSamples(s2, s1, s0));
            return;
        }
        px[0] = s0;
        px[1] = s1;
        px[2] = s2;
        if (channels == 4) px[3] = 0;
    }
};

// The tables' rule with U and V: B, G, R bytes.
inline void PutYuv(const PixelSink& sink, size_t index, const YuvTables& t, uint8_t y, uint8_t u,
                   uint8_t v) {
    const int32_t l = t.luma[y];
    sink.Put(index, ToByte(l + t.blueFromU[u]), ToByte(l - t.greenFromV[v] - t.greenFromU[u]),
             ToByte(l + t.redFromV[v]));
}

void CopyRgb888(const uint8_t* frame, const PixelSink& sink, int w, int h) {
    const size_t row = static_cast<size_t>(w) * 3;
    if (sink.channels == 3) {
        // Without padding the whole image is one block. This holds when the width is a multiple of
        // 4; a width of 5 has 15-byte rows in a 16-byte pitch and must be copied row by row.
        if (row == sink.pitch) {
            std::memcpy(sink.out, frame, row * h);
            return;
        }
        for (int y = 0; y < h; ++y) std::memcpy(sink.out + y * sink.pitch, frame + y * row, row);
        return;
    }
    const size_t n = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < n; ++i, frame += 3) sink.Put(i, frame[0], frame[1], frame[2]);
}

// Groups (U, V, Y1, Y0): the first pixel from the last luma byte.
void ConvertVuyy(const uint8_t* frame, const PixelSink& sink, int w, int h) {
    const YuvTables& t = GetYuvTables();
    // Two pixels share a group, so with an odd pixel count the last pixel is not written.
    const size_t groups = static_cast<size_t>(w) * h / 2;
    for (size_t g = 0; g < groups; ++g, frame += 4) {
        const uint8_t b0 = frame[0], b1 = frame[1];
        const int32_t k1 = t.redFromV[b1], k2 = t.greenFromV[b0], k3 = t.greenFromU[b1];
        const int32_t k4 = t.blueFromU[b0];
        for (int k = 0; k < 2; ++k) {
            // Luma is read backwards: k = 0 takes byte 3 and k = 1 takes byte 2. The redFromV term
            // goes into the first sample and blueFromU into the third, the reverse of PutYuv.
            const int32_t y = t.luma[frame[3 - k]];
            sink.Put(2 * g + k, ToByte(y + k1), ToByte(y - k2 - k3), ToByte(y + k4));
        }
    }
}

void ConvertUyvy(const uint8_t* frame, const PixelSink& sink, int w, int h, bool simd) {
    if (sink.channels == 3) {
        const size_t in = static_cast<size_t>(w) * 2;
        // One call per row lets the output step by its padded pitch while the input steps by
        // exactly two bytes per pixel. The SIMD switch matters on this path alone.
        for (int y = 0; y < h; ++y)
            Yuy2ToRgb(frame + y * in, sink.out + y * sink.pitch, w, 1, simd);
        return;
    }
    const YuvTables& t = GetYuvTables();
    const size_t groups = static_cast<size_t>(w) * h / 2;
    for (size_t g = 0; g < groups; ++g, frame += 4)
        for (int k = 0; k < 2; ++k)
            PutYuv(sink, 2 * g + k, t, frame[1 + 2 * k], frame[0], frame[2]);
}

void ConvertYuv444(const uint8_t* frame, const PixelSink& sink, int w, int h) {
    const YuvTables& t = GetYuvTables();
    const size_t n = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < n; ++i, frame += 3) PutYuv(sink, i, t, frame[1], frame[0], frame[2]);
}

// Groups of six bytes for four pixels: U, Y0, Y1, V, Y2, Y3.
void ConvertYuv411(const uint8_t* frame, const PixelSink& sink, int w, int h) {
    // Byte offsets of the four luma samples; the gaps at 0 and 3 hold the shared U and V.
    static constexpr int kLuma[4] = {1, 2, 4, 5};
    const YuvTables& t = GetYuvTables();
    const size_t groups = static_cast<size_t>(w) * h / 4;
    for (size_t g = 0; g < groups; ++g, frame += 6)
        for (int k = 0; k < 4; ++k) PutYuv(sink, 4 * g + k, t, frame[kLuma[k]], frame[0], frame[3]);
}

}  // namespace

bool IsBitmapFormat(uint8_t f) {
    return f == kFormatRgb888 || f == kFormatYuv411 || f == kFormatVuyy || f == kFormatYuv444 ||
           f == kFormatUyvy;
}

uint64_t BitmapFrameBytes(uint8_t f, int width, int height) {
    // Negative sides count as zero, and the product is formed in 64 bits so that large sizes do
    // not overflow.
    const uint64_t n = static_cast<uint64_t>(std::max(width, 0)) * std::max(height, 0);
    switch (f) {
        case kFormatRgb888:
        case kFormatYuv444:
            return n * 3;
        case kFormatYuv411:
            // Dividing first counts whole groups, as ConvertYuv411 does: 10 pixels are two groups,
            // 12 bytes.
            return n / 4 * 6;
        default:
            return n * 2;
    }
}

void ConvertBitmapFrame(uint8_t pixelFormat, const uint8_t* frame, uint8_t* out, int width,
                        int height, uint8_t channels, bool simdEnabled) {
    // The caller must supply BitmapFrameBytes of input and height times the padded pitch of
    // output, as neither buffer's length is known here.
    if (!frame || !out || width <= 0 || height <= 0) return;
    if (channels != 1 && channels != 3 && channels != 4) return;
    const PixelSink sink{out, BytePitch(static_cast<size_t>(width), channels), width, channels};
    switch (pixelFormat) {
        case kFormatRgb888:
            CopyRgb888(frame, sink, width, height);
            return;
        case kFormatVuyy:
            ConvertVuyy(frame, sink, width, height);
            return;
        case kFormatUyvy:
            ConvertUyvy(frame, sink, width, height, simdEnabled);
            return;
        case kFormatYuv444:
            ConvertYuv444(frame, sink, width, height);
            return;
        case kFormatYuv411:
            ConvertYuv411(frame, sink, width, height);
            return;
        default:
            return;
    }
}

}  // namespace vandrel

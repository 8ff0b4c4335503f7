/*
 * Computes the variance of the luma over a window of an image. CalcClarityFactor turns the bits
 * per pixel into a sample type and count and hands over to the byte or the 16-bit form. These
 * check the window, then walk it row by row, adding each row's sum of lumas and of squared lumas
 * into one Moments. After the last row Variance turns the two totals into the result. No division
 * happens before that point, so the split into rows and chunks cannot change the value.
 */
#include "isp/measure/clarity_factor.h"

#include <cstddef>

#include "base/simd_switches.h"
#include "isp/luma_weights.h"
#include "isp/measure/clarity_moments.h"

namespace vandrel {
namespace {

// The result counts samples, not bytes, and the unnamed pointer only selects the overload. A row
// of 5 pixels of 3 samples has 15 words and is padded to 16.
size_t RowPitch(uint32_t width, uint32_t channels, const uint16_t*) {
    return (static_cast<size_t>(width) * channels + 1) / 2 * 2;
}
size_t RowPitch(uint32_t width, uint32_t channels, const uint8_t*) {
    return (static_cast<size_t>(width) * channels + 3) / 4 * 4;
}

bool WindowAccepted(const void* image, uint32_t samplesPerPixel, uint32_t width, uint32_t height,
                    uint32_t x, uint32_t y, uint32_t windowWidth, uint32_t windowHeight) {
    // At least 2 x 2 pixels also means that Variance never divides by zero.
    if (!image || windowWidth < 2 || windowHeight < 2) return false;
    if (samplesPerPixel != 1 && samplesPerPixel != 3 && samplesPerPixel != 4) return false;
    // The sums are formed in 64 bits because x + windowWidth could wrap in 32: x = 4294967295 with
    // a width of 2 would give 1 and pass.
    return uint64_t{x} + windowWidth <= width && uint64_t{y} + windowHeight <= height;
}

// Byte luma entries trunc(v * 0.299), trunc(v * 0.587), trunc(v * 0.114): for
// bytes the double products never fall on a whole number except at 0, so the
// integer quotients equal them (checked over every byte by the tests).
struct ByteLumaTable {
    uint8_t red[256], green[256], blue[256];
};

constexpr ByteLumaTable MakeByteLumaTable() {
    ByteLumaTable t{};
    for (uint32_t v = 0; v < 256; ++v) {
        // The products stay small (255 * 587 = 149685), so the 32-bit arithmetic is exact.
        t.red[v] = static_cast<uint8_t>(v * 299 / 1000);
        t.green[v] = static_cast<uint8_t>(v * 587 / 1000);
        t.blue[v] = static_cast<uint8_t>(v * 114 / 1000);
    }
    return t;
}

constexpr ByteLumaTable kByteLuma = MakeByteLumaTable();

// Each term is truncated before the addition, so white gives 76 + 149 + 29 = 254, not 255.
inline uint32_t ByteLuma(uint32_t blue, uint32_t green, uint32_t red) {
    return kByteLuma.red[red] + kByteLuma.green[green] + kByteLuma.blue[blue];
}

// Sums of the lumas and of their squares, exact in integers; the variance is
// then (n * squares - sum^2) / n^2 without the cancellation of a one-pass
// double sum and without a second pass.
struct Moments {
    // Variance multiplies these totals, which outgrows 64 bits for 16-bit data: 2^24 pixels near
    // 65535 sum to about 2^40, whose square is about 2^80.
    unsigned __int128 sum = 0;
    unsigned __int128 squares = 0;
};

}  // namespace

// The scalar form has external linkage because GreyByteMomentsAvx2 also calls it, for the bytes
// left after its last full block.
ByteMoments GreyByteMoments(const uint8_t* p, uint32_t count) {
    ByteMoments m;
    for (uint32_t i = 0; i < count; ++i) {
        m.sum += p[i];
        m.squares += uint32_t{p[i]} * p[i];
    }
    return m;
}

namespace {

// Rows of bytes: 32-bit lane sums stay exact for 65536 pixels.
constexpr uint32_t kByteChunk = 65536;

// luma receives a pointer to the first sample of a pixel, and step is the distance in samples to
// the next pixel.
template <typename Luma>
void AddRowBytes(const uint8_t* p, uint32_t count, uint32_t step, Luma luma, Moments& m) {
    while (count) {
        // A full chunk of the largest byte gives 65536 * 255^2 = 4261478400, just under 2^32 =
        // 4294967296. A longer chunk could wrap q, so the totals move to the wide Moments after
        // each one.
        const uint32_t n = count < kByteChunk ? count : kByteChunk;
        uint32_t s = 0, q = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t l = luma(p + static_cast<size_t>(i) * step);
            s += l;
            q += l * l;
        }
        m.sum += s;
        m.squares += q;
        p += static_cast<size_t>(n) * step;
        count -= n;
    }
}

// No chunks are needed here: a squared 16-bit luma is below 2^32 and so is count, which keeps the
// 64-bit sums of a whole row from wrapping. This relies on luma returning at most 65535.
template <typename Luma>
void AddRowWords(const uint16_t* p, uint32_t count, uint32_t step, Luma luma, Moments& m) {
    uint64_t s = 0, q = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t l = luma(p + static_cast<size_t>(i) * step);
        s += l;
        q += l * l;
    }
    m.sum += s;
    m.squares += q;
}

double Variance(const Moments& m, uint32_t windowWidth, uint32_t windowHeight) {
    const unsigned __int128 n = uint64_t{windowWidth} * windowHeight;
    // n * squares is never less than sum^2, so the unsigned subtraction cannot go below zero. For
    // lumas 10, 10, 20, 20: n = 4, sum = 60, squares = 1000, spread = 4000 - 3600 = 400, and 400 /
    // 4 / 4 = 25. A flat window gives exactly 0.
    const unsigned __int128 spread = n * m.squares - m.sum * m.sum;
    const long double nn = static_cast<long double>(n);
    return static_cast<double>(static_cast<long double>(spread) / nn / nn);
}

}  // namespace

double CalcClarityFactorByte(const uint8_t* image, uint32_t samplesPerPixel, uint32_t width,
                             uint32_t height, uint32_t x, uint32_t y, uint32_t windowWidth,
                             uint32_t windowHeight, bool simdEnabled) {
    if (!WindowAccepted(image, samplesPerPixel, width, height, x, y, windowWidth, windowHeight))
        return kClarityRejected;
    const size_t pitch = RowPitch(width, samplesPerPixel, image);
    // Both the caller's switch and the processor's support are required, since AVX2 instructions
    // fault on a processor without them.
    const bool avx2 = simdEnabled && g_simdAvx2;
    Moments m;
    for (uint32_t j = 0; j < windowHeight; ++j) {
        // y + j cannot wrap, because WindowAccepted has limited y + windowHeight to height.
        const uint8_t* row = image + (y + j) * pitch + static_cast<size_t>(x) * samplesPerPixel;
        // Only grey rows have a vector form. Colour rows go through the luma table, and a fourth
        // sample is stepped over without being read.
        if (samplesPerPixel == 1) {
            const ByteMoments r =
                avx2 ? GreyByteMomentsAvx2(row, windowWidth) : GreyByteMoments(row, windowWidth);
            m.sum += r.sum;
            m.squares += r.squares;
        } else
            AddRowBytes(
                row, windowWidth, samplesPerPixel,
                [](const uint8_t* p) { return ByteLuma(p[0], p[1], p[2]); }, m);
    }
    return Variance(m, windowWidth, windowHeight);
}

double CalcClarityFactorUshort(const uint16_t* image, uint32_t samplesPerPixel, uint32_t width,
                               uint32_t height, uint32_t x, uint32_t y, uint32_t windowWidth,
                               uint32_t windowHeight, [[maybe_unused]] bool simdEnabled) {
    if (!WindowAccepted(image, samplesPerPixel, width, height, x, y, windowWidth, windowHeight))
        return kClarityRejected;
    const size_t pitch = RowPitch(width, samplesPerPixel, image);
    Moments m;
    for (uint32_t j = 0; j < windowHeight; ++j) {
        const uint16_t* row = image + (y + j) * pitch + static_cast<size_t>(x) * samplesPerPixel;
        // LumaOfSamples takes red first while the pixel holds blue first, hence p[2], p[1], p[0].
        // The mask holds the luma to 16 bits, as the sums in AddRowWords need.
        if (samplesPerPixel == 1)
            AddRowWords(
                row, windowWidth, 1, [](const uint16_t* p) { return uint32_t{p[0]}; }, m);
        else
            AddRowWords(
                row, windowWidth, samplesPerPixel,
                [](const uint16_t* p) { return LumaOfSamples(p[2], p[1], p[0]) & 0xFFFF; }, m);
    }
    return Variance(m, windowWidth, windowHeight);
}

double CalcClarityFactor(const void* image, int32_t bitsPerPixel, uint32_t width, uint32_t height,
                         uint32_t x, uint32_t y, uint32_t windowWidth, uint32_t windowHeight,
                         bool simdEnabled) {
    const auto* bytes = static_cast<const uint8_t*>(image);
    const auto* words = static_cast<const uint16_t*>(image);
    switch (bitsPerPixel) {
        case 8:
            return CalcClarityFactorByte(bytes, 1, width, height, x, y, windowWidth, windowHeight,
                                         simdEnabled);
        case 16:
            return CalcClarityFactorUshort(words, 1, width, height, x, y, windowWidth, windowHeight,
                                           simdEnabled);
        case 24:
            return CalcClarityFactorByte(bytes, 3, width, height, x, y, windowWidth, windowHeight,
                                         simdEnabled);
        case 32:
            return CalcClarityFactorByte(bytes, 4, width, height, x, y, windowWidth, windowHeight,
                                         simdEnabled);
        // These depths share one layout of three words per pixel, and the samples are used
        // unscaled. Doubling every luma multiplies the variance by four, so factors from different
        // depths are not directly comparable.
        case 30:
        case 33:
        case 36:
        case 42:
        case 48:
            return CalcClarityFactorUshort(words, 3, width, height, x, y, windowWidth, windowHeight,
                                           simdEnabled);
        case 64:
            return CalcClarityFactorUshort(words, 4, width, height, x, y, windowWidth, windowHeight,
                                           simdEnabled);
        // The rejection value is negative, which no variance can be, so callers can tell it from a
        // flat window's 0.
        default:
            return kClarityRejected;
    }
}

}  // namespace vandrel

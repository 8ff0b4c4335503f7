/*
 * Changes brightness with distance from the image centre, using one table with the whole-number
 * distance of each pixel and one with a factor for each distance. VignetTables::Build fills both
 * for a frame size, VignetStrip selects the part for a band of rows, and ApplyVignet works on that
 * band in place. Build must have succeeded for the same frame size first; otherwise the strip is
 * empty and applying it changes nothing.
 */
#include "isp/vignetting.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/simd_switches.h"
#include "isp/vignetting_avx2.h"

namespace vandrel {

namespace {

template <typename T>
size_t RowStride(int width, int c) {
    // Counts samples, with rows padded to 4 bytes: 16-bit rows round up to an even count, byte
    // rows to a multiple of four. Fifteen samples become 16 in both cases.
    const size_t samples = static_cast<size_t>(c) * width;
    return sizeof(T) == 2 ? (samples + 1) & ~size_t{1} : (samples + 3) & ~size_t{3};
}

template <typename T>
T Store(double v, int maxValue) {
    // Limits come before the conversion, so an oversized result saturates instead of wrapping. The
    // fraction is cut off, not rounded.
    if (v > maxValue) return static_cast<T>(maxValue);
    if (v < 0) return 0;
    return static_cast<T>(static_cast<int>(v));
}

template <typename T, bool kBgr>
void ApplyVignet(int c, T* frame, int width, int rows, const VignetStripTables& tables,
                 int maxValue, bool simdEnabled) {
    if (!tables.distance || !tables.factor || tables.factorCount < 1) return;
    if (c != 1 && c != 3 && c != 4) return;
    const size_t stride = RowStride<T>(width, c);
    const int last = tables.factorCount - 1;
    const int ri = kBgr ? 2 : 0;
    const int bi = kBgr ? 0 : 2;
    const bool avx2 = simdEnabled && g_simdAvx2;
    for (int y = 0; y < rows; ++y) {
        T* row = frame + y * stride;
        // The distance table has exactly width entries per row, without the padding of the frame,
        // so the two need separate steps.
        const int32_t* dist = tables.distance + static_cast<size_t>(y) * width;
        // The vector routine returns how many pixels it has finished, and the scalar loop
        // continues from there. With 0 the scalar loop does the whole row.
        const int done =
            avx2 ? VignetRowAvx2(row, c, kBgr, dist, width, tables.factor, last, maxValue) : 0;
        T* px = row + static_cast<size_t>(done) * c;
        for (int x = done; x < width; ++x, px += c) {
            // A distance can reach past the last factor: in a 2x2 frame there is one factor, but
            // the pixel at 0,0 has distance 1.
            const double f = tables.factor[std::clamp(dist[x], 0, last)];
            const double u = 0.29901792 * f;
            const double v = 0.58697404 * f;
            const double t = 0.11399476 * f;
            const double k = 18.6304 * f;
            const double r = c == 1 ? px[0] : px[ri];
            const double g = c == 1 ? px[0] : px[1];
            const double b = c == 1 ? px[0] : px[bi];
            // In effect each channel gains about (f - 1) * (luma + 18.63), so brightness changes
            // while the differences between channels stay nearly the same. At f = 1 the pixel is
            // almost unchanged; grey 100 at f = 1.5 gives red 159.
            const double r2 =
                (u + 0.70096) * r + (v - 0.58701) * g + (t - 0.11395) * b + k - 18.634;
            const double g2 = (u - 0.299) * r + (v + 0.41304) * g + (t - 0.11403) * b + k - 18.639;
            const double b2 =
                (u - 0.29895) * r + (v - 0.58701) * g + (t + 0.88595) * b + k - 18.635;
            if (c == 1) {
                // With one channel r, g and b are the same sample, and the formula of the channel
                // stored first in the chosen order supplies the result.
                px[0] = Store<T>(kBgr ? b2 : r2, maxValue);
                continue;
            }
            px[ri] = Store<T>(r2, maxValue);
            px[1] = Store<T>(g2, maxValue);
            px[bi] = Store<T>(b2, maxValue);
        }
    }
}

// The depth is limited first, so the shift count stays within 0..15; depth 12 gives 4095.
int Max16(int depth) {
    return 0xFFFF >> (16 - std::clamp(depth, 1, 16));
}
int Max8(int depth) {
    return 0xFF >> (8 - std::clamp(depth, 1, 8));
}

}  // namespace

// Half the diagonal, rounded to nearest: 1920x1080 gives 1101. Any frame of at least 1x1 gets at
// least one factor.
int VignetFactorCount(int width, int height) {
    const double r = std::sqrt((width * 0.5) * (width * 0.5) + (height * 0.5) * (height * 0.5));
    return static_cast<int>(std::floor(r + 0.5));
}

// The caller provides width * height distances and VignetFactorCount entries for the factors.
// Distances are truncated to whole pixels so that they can serve directly as indexes.
void CalcVignetTable(const VignetParams& params, int width, int height, int32_t* distance,
                     double* factor) {
    const int n = VignetFactorCount(width, height);
    const int cx = width / 2;
    const int cy = height / 2;
    for (int y = 0; y < height; ++y) {
        const int dy = cy - y;
        int32_t* row = distance + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int dx = cx - x;
            row[x] =
                static_cast<int32_t>(std::sqrt(static_cast<double>(dx) * dx + double(dy) * dy));
        }
    }
    const double a = params.amount;
    for (int j = 0; j < n; ++j) {
        // The angle stays 0 up to midPoint * n and then grows linearly. With amount 1, midPoint
        // 0.5 and n 1000, j = 750 gives 0.25 radians and a factor of about 1.135. A negative
        // amount uses the cosine power itself and darkens instead.
        const double theta = a * std::max(0.0, j - params.midPoint * n) / n;
        const double c = std::cos(theta);
        const double c4 = c * c * c * c;
        factor[j] = a >= 0 ? 1.0 / c4 : c4;
    }
}

bool VignetTables::Build(const VignetParams& params, int width, int height) {
    if (width < 1 || height < 1) {
        Reset();
        return false;
    }
    // Arrays that already fit are kept and only refilled, so changing the parameters alone
    // allocates nothing.
    if (!Fits(width, height)) {
        Reset();
        const size_t pixels = static_cast<size_t>(width) * height;
        const int n = VignetFactorCount(width, height);
        // The nothrow form yields a null pointer on failure. The sizes are recorded only after the
        // Ready check, and a partial allocation is dropped by Reset.
        distance_.reset(new (std::nothrow) int32_t[pixels]);
        factor_.reset(new (std::nothrow) double[n]);
        if (!Ready()) {
            Reset();
            return false;
        }
        width_ = width;
        height_ = height;
        factorCount_ = n;
    }
    CalcVignetTable(params, width, height, distance_.get(), factor_.get());
    return true;
}

void VignetTables::Reset() {
    distance_.reset();
    factor_.reset();
    width_ = height_ = factorCount_ = 0;
}

// The strip borrows the arrays of the tables, so it must not outlive them, a Reset or a Build for
// another size. Only the distance pointer moves: row 100 of a 640-wide frame starts at entry
// 64000. The factors are shared by all strips.
VignetStripTables VignetStrip(const VignetTables& tables, int frameWidth, int frameHeight,
                              int firstRow, int rows) {
    if (!tables.Fits(frameWidth, frameHeight) || firstRow < 0 || rows < 0 ||
        firstRow + rows > frameHeight)
        return {nullptr, nullptr, 0};
    return {tables.distance() + static_cast<size_t>(firstRow) * frameWidth, tables.factor(),
            tables.factorCount()};
}

// Here rows is the height of the strip, and frame must point to the strip's first row, since both
// are walked from row 0.
void ApplyVignetUshortRgb(int c, uint16_t* frame, int width, int rows,
                          const VignetStripTables& tables, int bitDepth, bool simdEnabled) {
    ApplyVignet<uint16_t, false>(c, frame, width, rows, tables, Max16(bitDepth), simdEnabled);
}

void ApplyVignetUshortBgr(int c, uint16_t* frame, int width, int rows,
                          const VignetStripTables& tables, int bitDepth, bool simdEnabled) {
    ApplyVignet<uint16_t, true>(c, frame, width, rows, tables, Max16(bitDepth), simdEnabled);
}

// The byte forms limit the depth to 1..8, so a larger value still saturates at 255.
void ApplyVignetByteRgb(int c, uint8_t* frame, int width, int rows, const VignetStripTables& tables,
                        int bitDepth, bool simdEnabled) {
    ApplyVignet<uint8_t, false>(c, frame, width, rows, tables, Max8(bitDepth), simdEnabled);
}

void ApplyVignetByteBgr(int c, uint8_t* frame, int width, int rows, const VignetStripTables& tables,
                        int bitDepth, bool simdEnabled) {
    ApplyVignet<uint8_t, true>(c, frame, width, rows, tables, Max8(bitDepth), simdEnabled);
}

}  // namespace vandrel

// The homogeneity method's passes before the refinement over a band of rows,
// row by row down the band in a window of a few working rows: each working
// row is read back by the next passes while it is still in the core's cache,
// instead of going through whole-frame images pass after pass. The band
// computes the few working rows above and below it that it reads itself, so
// bands share nothing but the mosaic and write only their own output rows.
#include <cstring>

#include "isp/demosaic/bayer_border_fill.h"
#include "isp/demosaic/border_rows.h"
#include "isp/demosaic/homogeneity/demosaic_homogeneity.h"
#include "isp/demosaic/homogeneity/homogeneity_passes.h"

namespace vandrel {

namespace {

void BorderRow(const BayerView<uint16_t>& v, uint8_t code, const uint8_t* channelMap, int y,
               uint16_t* row) {
    InterpolateBayerRowsUshort(code, channelMap, v.raw, row, 0, v.width, v.height, v.depth,
                               v.channels, y, y + 1);
}
void BorderRow(const BayerView<uint8_t>& v, uint8_t code, const uint8_t* channelMap, int y,
               uint8_t* row) {
    InterpolateBayerRowsByte(code, channelMap, v.raw, row, 0, v.width, v.height, v.depth,
                             v.channels, y, y + 1);
}

template <typename T>
class BandWindow {
  public:
    BandWindow(const HomogeneityScratch::Window& w, int firstRow)
        : im_{static_cast<T*>(w.candidateH),
              static_cast<T*>(w.candidateV),
              static_cast<T*>(w.yccH),
              static_cast<T*>(w.yccV),
              w.countsH,
              w.countsV,
              firstRow},
          border_(static_cast<T*>(w.borderRow)) {}

    const homogeneity::Images<T>& images() const { return im_; }
    T* border() const { return border_; }

    // Makes room for row `last` keeping the rows from `keep` on (at most a few).
    void Reach(int keep, int last, int width) {
        if (last < im_.firstRow + HomogeneityScratch::kWindowRows) return;
        const int rows = im_.firstRow + HomogeneityScratch::kWindowRows - keep;
        const size_t from = static_cast<size_t>(keep - im_.firstRow);
        const size_t image = 3 * static_cast<size_t>(width);
        const auto w = static_cast<size_t>(width);
        for (T* p : {im_.candidateH, im_.candidateV, im_.yccH, im_.yccV})
            std::memmove(p, p + from * image, rows * image * sizeof(T));
        for (uint8_t* p : {im_.countsH, im_.countsV}) std::memmove(p, p + from * w, rows * w);
        im_.firstRow = keep;
    }

  private:
    homogeneity::Images<T> im_;
    T* border_;
};

// The cells one pixel outside the interior in row y (those later passes read),
// every channel of both candidates from the border fill's value.
template <typename T>
void RingRow(const BayerView<T>& v, uint8_t code, const uint8_t* channelMap,
             const BandWindow<T>& window, int y) {
    T* border = window.border();
    BorderRow(v, code, channelMap, y, border);
    const homogeneity::Images<T>& im = window.images();
    auto fill = [&](int x) {
        const T* from = border + static_cast<size_t>(x) * v.channels;
        T* h = im.At(im.candidateH, v.width, x, y);
        T* u = im.At(im.candidateV, v.width, x, y);
        for (int ch = 0; ch < 3; ++ch) h[ch] = u[ch] = from[ch];
    };
    if (y == 1 || y == v.height - 2) {
        for (int x = 1; x <= v.width - 2; ++x) fill(x);
    } else {
        fill(1);
        fill(v.width - 2);
    }
}

// Rows lo .. hi - 1 of a pass, cut to the rows it has.
bool Has(int y, int lo, int hi) {
    return y >= lo && y < hi;
}

}  // namespace

namespace homogeneity {

template <typename T>
void BandPasses(HomogeneityScratch& scratch, int slot, bool colorBgr, uint8_t code,
                const uint8_t* channelMap, const BayerView<T>& v, SimdTier tier, RowRange band) {
    const RowRange rows = band.Within(v.height);
    if (rows.Empty()) return;
    FillBorderRows(v, code, channelMap, rows);
    const int a = rows.begin, b = rows.end, h = v.height;
    // The output rows need counts of rows a - 1 .. b, luma and chroma and both
    // candidates of rows a - 2 .. b + 1, greens of rows a - 3 .. b + 2.
    BandWindow<T> window(scratch.window(slot), a - 3);
    const Images<T>& im = window.images();
    for (int y = a - 6; y < b; ++y) {
        // Step y works on rows y - 1 .. y + 3.
        window.Reach(y - 1, y + 3, v.width);
        const int green = y + 3, colour = y + 2, counted = y + 1;
        if (Has(green, a - 3, b + 3)) {
            if (Has(green, 1, h - 1)) RingRow(v, code, channelMap, window, green);
            if (Has(green, 2, h - 2)) GreenPass(v, im, tier, {green, green + 1});
        }
        if (Has(colour, a - 2, b + 2)) {
            ColourPass(v, im, tier, {colour, colour + 1});
            YccPass(v, im, colorBgr, tier, {colour, colour + 1});
        }
        if (Has(counted, a - 1, b + 1)) HomogeneityPass(v, im, tier, {counted, counted + 1});
        if (Has(y, a, b)) ChoosePass(v, im, tier, {y, y + 1});
    }
}

template void BandPasses<uint8_t>(HomogeneityScratch&, int, bool, uint8_t, const uint8_t*,
                                  const BayerView<uint8_t>&, SimdTier, RowRange);
template void BandPasses<uint16_t>(HomogeneityScratch&, int, bool, uint8_t, const uint8_t*,
                                   const BayerView<uint16_t>&, SimdTier, RowRange);

}  // namespace homogeneity

}  // namespace vandrel

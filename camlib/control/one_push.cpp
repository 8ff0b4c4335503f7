/*
 * Measures black and white balance over a rectangle of one frame and turns the sums into offsets
 * or gains held in the pipeline. A measurement clears its request flag, checks the rectangle,
 * takes the camera's own sums when the hardware branch applies or else adds up samples in memory,
 * passes them to a Take function and ends in a Notify function. Colour frames share this flow
 * through two templates that receive the software summing as a callable. Rectangles stay in
 * unbinned, top-down coordinates until the window is built, and results are red first.
 */
#include "control/one_push.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/log.h"
#include "control/frame_geometry.h"
#include "control/stats_trailer.h"
#include "isp/balance/balance_result.h"
#include "isp/checked_truncate.h"
#include "isp/frame_pitch.h"
#include "settings/implcfg.h"

namespace vandrel {
namespace {

// The visited window after binning, with the frame's row count for frames
// stored bottom row first.
struct SumWindow {
    int left = 0, top = 0, right = 0, bottom = 0;
    int frameHeight = 0;
    bool Empty() const { return left >= right || top >= bottom; }
};

// How a frame's memory holds the picture's rows (rectangles are top-down).
// The demosaic turns a raw or grey camera frame into the bottom-up image, so
// the camera's first row is the picture's top unless the pipeline shows the
// picture upside down; the pipeline's RGB images are bottom-up.
enum class RowOrder : uint8_t { kTopFirst, kBottomFirst };

RowOrder CameraRows(const PlPipeline& p) {
    return p.upsideDown ? RowOrder::kBottomFirst : RowOrder::kTopFirst;
}

SumWindow WindowOf(const BalanceFrame& f, const BalanceArea& a) {
    SumWindow w;
    w.left = BinnedSide(a.left, f.binFactor);
    w.top = BinnedSide(a.top, f.binFactor);
    // Right and bottom are clamped to the stored frame but left and top are not, so a window
    // wholly beyond the frame comes out empty and callers test Empty() before reading.
    w.right = std::min(BinnedSide(a.right, f.binFactor), f.width);
    w.bottom = std::min(BinnedSide(a.bottom, f.binFactor), f.height);
    w.frameHeight = BinnedSide(a.frameHeight, f.binFactor);
    return w;
}

// Rows of the window that lie inside the frame's memory.
template <typename Row>
void ForEachRow(const SumWindow& w, int frameRows, RowOrder order, Row&& row) {
    for (int y = w.top; y < w.bottom; ++y) {
        // The window counts rows from the picture's top, while the callback gets the row's index
        // in memory. The mapping uses the binned full height, which can differ from the stored row
        // count, so an index outside the buffer is skipped.
        const int r = order == RowOrder::kTopFirst ? y : MemoryRow(y, w.frameHeight);
        if (r >= 0 && r < frameRows) row(r);
    }
}

// Positions 0..2 of an output pixel to red, green, blue.
void PositionsToRgb(bool bgr, const uint64_t sum[3], const uint64_t count[3], BalanceSums& s) {
    for (int pos = 0; pos < 3; ++pos) {
        // With BGR output, position 0 is blue and goes to index 2, position 2 goes to index 0, and
        // green stays at 1.
        const int colour = bgr ? 2 - pos : pos;
        s.sum[colour] = static_cast<double>(sum[pos]);
        s.count[colour] = static_cast<uint32_t>(count[pos]);
    }
}

// Lets the balance code store integers in an Implcfg through the writer interface. It keeps a
// reference, so the Implcfg must outlive it.
class CfgWriter : public BalanceSettingsWriter {
  public:
    explicit CfgWriter(Implcfg& cfg) : cfg_(cfg) {}
    void putInt(const char* key, int32_t value) override { cfg_.putInt<int32_t>(key, value); }

  private:
    Implcfg& cfg_;
};

void LogSums(const char* tag, const double s[3]) {
    VLOG_DEBUG("%s: %f, %f, %f", tag, s[0], s[1], s[2]);
}

// The camera's sums of a colour block with the area as every count.
BalanceSums TrailerBalance(const uint8_t* block, const BalanceArea& a) {
    BalanceSums s;
    TrailerSums(block, 0, s.sum);
    // A 200 by 150 area sets each count to 30000, the unbinned size, even when the frame in memory
    // is binned.
    for (uint32_t& c : s.count) c = a.Area();
    return s;
}

// Calls `sums` when the camera's sums are not used. If the rectangle fails the check, the stored
// offsets stay as they were and are reported again.
template <typename Sums>
void BlackBalanceOnce(PlPipeline& p, const BalanceFrame& f, const char* tag, Sums&& sums) {
    // Cleared before the measurement, so a request raised while it runs stays set for a later
    // frame.
    p.bbRequest.store(0);
    const BalanceArea a = CheckBalanceRect(p, p.abbRect, f.roi, tag);
    if (a.valid) {
        if (p.ispVal1 && f.trailerBb) {
            BalanceSums s = TrailerBalance(f.trailerBb + trailer::kBlackBalanceSums, a);
            LogSums(tag, s.sum);
            TakeBlackBalanceResult(p, s);
        } else {
            TakeBlackBalanceResult(p, sums(a));
        }
    }
    NotifyBlackBalance(p);
}

// Here HasHardwareIsp(), not ispVal1, selects the camera's sums, which are read from their own
// offset in the trailer.
template <typename Sums>
void WhiteBalanceOnce(PlPipeline& p, const BalanceFrame& f, const char* tag, Sums&& sums) {
    p.wbRequest.store(0);
    const BalanceArea a = CheckBalanceRect(p, p.awbRect, f.roi, tag);
    if (a.valid) {
        if (p.HasHardwareIsp() && f.trailerWb) {
            BalanceSums s = TrailerBalance(f.trailerWb + trailer::kWhiteBalanceSums, a);
            LogSums(tag, s.sum);
            TakeWhiteBalanceResult(p, s);
        } else {
            TakeWhiteBalanceResult(p, sums(a));
        }
    }
    NotifyWhiteBalance(p);
}

}  // namespace

// Without a configuration the form is temperature/tint. The request side applies the same rule to
// its owner; if the two differed, a request accepted in one form would be reported in the other.
bool TempTintMode(const PlPipeline& p) {
    return !p.cfg || p.cfg->temptint;
}

BalanceArea CheckBalanceRect(const PlPipeline& p, const int32_t rect[4], const int32_t* roi,
                             const char* tag) {
    BalanceArea a;
    int32_t l = rect[0], t = rect[1], r = rect[2], b = rect[3];
    a.frameWidth = p.width;
    a.frameHeight = p.height;
    if (roi) {
        // A rectangle that sticks out of the region is refused rather than cut, and `valid` is
        // still false on this return. Shared edges are accepted.
        if (!(l >= roi[0] && r <= roi[2] && t >= roi[1] && b <= roi[3])) {
            VLOG_ERROR("%s: bad rc, ae = [%d, %d, %d, %d], roi = [%d, %d, %d, %d]", tag, l, t, r, b,
                       roi[0], roi[1], roi[2], roi[3]);
            return a;
        }
        // Moves the rectangle to the region's own origin: [100, 50, 300, 200] in region [80, 40,
        // 400, 300] becomes [20, 10, 220, 160] in a 320 by 260 frame.
        l -= roi[0];
        r -= roi[0];
        t -= roi[1];
        b -= roi[1];
        a.frameWidth = roi[2] - roi[0];
        a.frameHeight = roi[3] - roi[1];
    }
    a.left = std::max(l, 0);
    a.top = std::max(t, 0);
    a.right = std::min(r, a.frameWidth);
    a.bottom = std::min(b, a.frameHeight);
    // An empty or reversed rectangle can pass the region test and is caught here, so Area() of a
    // valid result multiplies two positive sides.
    a.valid = a.left < a.right && a.top < a.bottom;
    return a;
}

template <typename T>
BalanceSums SumRawArea(const PlPipeline& p, const BalanceFrame& f, const BalanceArea& a) {
    BalanceSums s;
    const SumWindow w = WindowOf(f, a);
    if (w.Empty()) return s;
    // The totals need 64 bits: 65538 full-scale 16-bit samples already exceed 32.
    uint64_t sum[3] = {}, count[3] = {};
    const T* raw = static_cast<const T*>(f.samples);
    // Each Bayer code has four map entries, and the mask keeps the code in 0..3; code 2 starts at
    // entry 8.
    const uint8_t* map = p.BayerChannelMap + 4 * (f.orderCode & 3);
    ForEachRow(w, f.height, CameraRows(p), [&](int r) {
        const T* row = raw + static_cast<size_t>(r) * f.width;
        for (int x = w.left; x < w.right; ++x) {
            // Column parity picks a pair of entries and row parity the one within it: x = 3, r = 4
            // gives index 2. The memory row is used because the mosaic pattern follows the frame
            // as stored, not the picture's orientation.
            const uint8_t pos = map[(x & 1) * 2 + (r & 1)];
            sum[pos] += row[x];
            ++count[pos];
        }
    });
    // The map yields positions in an output pixel, so the BGR swap has to be undone before the
    // sums are used as red, green, blue.
    PositionsToRgb(p.ColorBGR != 0, sum, count, s);
    return s;
}

BalanceSums SumBitmapArea(const PlPipeline& p, const BalanceFrame& f, const BalanceArea& a) {
    BalanceSums s;
    const SumWindow w = WindowOf(f, a);
    // With fewer than three samples per pixel there are no colours to separate, and the sums and
    // counts stay zero.
    if (w.Empty() || f.channels < 3) return s;
    uint64_t sum[3] = {}, count[3] = {};
    const auto* image = static_cast<const uint8_t*>(f.samples);
    const size_t pitch = BytePitch(static_cast<size_t>(f.width), f.channels);
    // The image is bottom-up whatever the camera's orientation, so upsideDown is not consulted
    // here.
    ForEachRow(w, f.height, RowOrder::kBottomFirst, [&](int r) {
        const uint8_t* px = image + r * pitch + static_cast<size_t>(w.left) * f.channels;
        for (int x = w.left; x < w.right; ++x, px += f.channels)
            for (int c = 0; c < 3; ++c) sum[c] += px[c];
        for (uint64_t& c : count) c += static_cast<uint64_t>(w.right - w.left);
    });
    PositionsToRgb(p.ColorBGR != 0, sum, count, s);
    return s;
}

template <typename T>
BalanceSums SumMonoArea(const PlPipeline& p, const BalanceFrame& f, const BalanceArea& a) {
    BalanceSums s;
    const SumWindow w = WindowOf(f, a);
    if (w.Empty()) return s;
    uint64_t sum = 0;
    const T* grey = static_cast<const T*>(f.samples);
    ForEachRow(w, f.height, CameraRows(p), [&](int r) {
        const T* row = grey + static_cast<size_t>(r) * f.width;
        for (int x = w.left; x < w.right; ++x) sum += row[x];
        s.count[0] += static_cast<uint32_t>(w.right - w.left);
    });
    // Grey sums use index 0 alone, which is all that BlackBalanceOnceMono reads.
    s.sum[0] = static_cast<double>(sum);
    return s;
}

template <typename T>
void BlackBalanceOnceRaw(PlPipeline& p, const BalanceFrame& f) {
    BlackBalanceOnce(p, f, "BlackBalanceInitRaw",
                     [&](const BalanceArea& a) { return SumRawArea<T>(p, f, a); });
}

template <typename T>
void WhiteBalanceOnceRaw(PlPipeline& p, const BalanceFrame& f) {
    WhiteBalanceOnce(p, f, "WhiteBalanceInitRaw",
                     [&](const BalanceArea& a) { return SumRawArea<T>(p, f, a); });
}

// Without the camera's sums the rectangle is averaged as on raw frames.
void BlackBalanceOnceBmp(PlPipeline& p, const BalanceFrame& f) {
    BlackBalanceOnce(p, f, "BlackBalanceInitBmp",
                     [&](const BalanceArea& a) { return SumBitmapArea(p, f, a); });
}

void WhiteBalanceOnceBmp(PlPipeline& p, const BalanceFrame& f) {
    WhiteBalanceOnce(p, f, "WhiteBalanceInitBmp",
                     [&](const BalanceArea& a) { return SumBitmapArea(p, f, a); });
}

template <typename T>
void BlackBalanceOnceMono(PlPipeline& p, const BalanceFrame& f) {
    // Grey frames keep the clear, check, report order but not the shared template, because their
    // trailer holds a single 64-bit sum and their result is a single mean.
    p.bbRequest.store(0);
    const BalanceArea a = CheckBalanceRect(p, p.abbRect, f.roi, "BlackBalanceInitMono");
    if (a.valid) {
        if (p.ispVal1 && f.trailerBb) {
            TakeMonoBlackResult(
                p, static_cast<double>(TrailerI64(f.trailerBb, trailer::kMonoBlackSum)), a.Area());
        } else {
            // The divisor is the number of pixels visited, which binning can make smaller than
            // Area().
            const BalanceSums s = SumMonoArea<T>(p, f, a);
            TakeMonoBlackResult(p, s.sum[0], s.count[0]);
        }
    }
    NotifyBlackBalance(p);
}

void TakeBlackBalanceResult(PlPipeline& p, const BalanceSums& s) {
    const AbbResult r = p.sixteenBit ? SetAbbResultRaw(p.ispVal1 != 0, s.count, s.sum)
                                     : SetAbbResultBmp(p.ispVal1 != 0, s.count, s.sum);
    // Stored first, because the hardware hook is handed the pipeline's own copy.
    std::copy(r.blackOffset, r.blackOffset + 3, p.settings.blackOffset);
    if (r.sendHardware && p.callbacks.HwBbCallback)
        p.callbacks.HwBbCallback(p.settings.blackOffset, p.callbacks.cbContext);
}

void TakeMonoBlackResult(PlPipeline& p, double sum, double count) {
    // A mean outside the 32-bit range (or no count) has no offset.
    const int32_t mean = count > 0 ? TruncateOrMin(sum / count) : 0;
    // INT32_MIN marks a mean that does not fit and becomes 0; otherwise the low 16 bits are kept.
    // A sum of 6400 over 100 pixels gives offset 64 for all three colours.
    const auto offset = static_cast<uint16_t>(mean == INT32_MIN ? 0 : mean & 0xFFFF);
    std::fill(p.settings.blackOffset, p.settings.blackOffset + 3, offset);
    if (p.ispVal1 && p.callbacks.HwBbCallback)
        p.callbacks.HwBbCallback(p.settings.blackOffset, p.callbacks.cbContext);
}

void TakeWhiteBalanceResult(PlPipeline& p, const BalanceSums& s) {
    AwbResultParams params{};
    std::copy(p.initWbGain, p.initWbGain + 3, params.initWbGain);
    params.tempTintMode = TempTintMode(p);
    params.bitDepth = p.bitDepth;
    params.hardwareIsp = p.HasHardwareIsp();
    std::optional<CfgWriter> writer;
    // The writer is made only when there is a settings tree to write to; otherwise the calls below
    // get null. It is declared outside the branch so that it lives until they return.
    if (p.cfg && p.cfg->hasTree()) writer.emplace(*p.cfg);
    BalanceSettingsWriter* settings = writer ? &*writer : nullptr;
    AwbResult r;
    // The table set for the pipeline's sample depth must already exist, as its three tables are
    // passed on directly.
    if (p.sixteenBit) {
        auto& t = *p.tables16;
        r = SetAwbResultRaw(params, s.count, s.sum, t.wbLut[0].data(), t.wbLut[1].data(),
                            t.wbLut[2].data(), settings);
    } else {
        auto& t = *p.tables8;
        r = SetAwbResultBmp(params, s.count, s.sum, t.wbLut[0].data(), t.wbLut[1].data(),
                            t.wbLut[2].data(), settings);
    }
    std::copy(r.wbGain, r.wbGain + 3, p.wbGain);
    // Temperature and tint keep their earlier values unless this result carries new ones.
    if (r.tempTintSet) {
        p.settings.wbTemp = r.wbTemp;
        p.settings.wbTint = r.wbTint;
    }
    p.wbLutOn = r.lut.lutOn ? 1 : 0;
    if (r.lut.sendHardware && p.callbacks.HwWbCallback)
        p.callbacks.HwWbCallback(r.lut.hardwareGain, p.callbacks.cbContext);
}

void NotifyWhiteBalance(PlPipeline& p) {
    const PlCallbacks& c = p.callbacks;
    // In this mode the gain hook is not called, even when the temperature/tint hook is missing.
    if (TempTintMode(p)) {
        if (c.tempTintResultCallback)
            c.tempTintResultCallback(p.settings.wbTemp, p.settings.wbTint, c.cbContext);
        return;
    }
    // Gains are reported as their distance from 128, so a stored 128 reads as 0 and 160 as 32.
    const int32_t gains[3] = {p.wbGain[0] - 128, p.wbGain[1] - 128, p.wbGain[2] - 128};
    if (c.gainResultCallback) c.gainResultCallback(gains, c.cbContext);
}

void NotifyBlackBalance(PlPipeline& p) {
    if (p.callbacks.blackResultCallback)
        p.callbacks.blackResultCallback(p.settings.blackOffset, p.callbacks.cbContext);
}

// The template bodies live in this source file, so other files can link only to the sample types
// instantiated here; a new type needs its own lines.
template BalanceSums SumRawArea<uint8_t>(const PlPipeline&, const BalanceFrame&,
                                         const BalanceArea&);
template BalanceSums SumRawArea<uint16_t>(const PlPipeline&, const BalanceFrame&,
                                          const BalanceArea&);
template BalanceSums SumMonoArea<uint8_t>(const PlPipeline&, const BalanceFrame&,
                                          const BalanceArea&);
template BalanceSums SumMonoArea<uint16_t>(const PlPipeline&, const BalanceFrame&,
                                           const BalanceArea&);
template void BlackBalanceOnceRaw<uint8_t>(PlPipeline&, const BalanceFrame&);
template void BlackBalanceOnceRaw<uint16_t>(PlPipeline&, const BalanceFrame&);
template void WhiteBalanceOnceRaw<uint8_t>(PlPipeline&, const BalanceFrame&);
template void WhiteBalanceOnceRaw<uint16_t>(PlPipeline&, const BalanceFrame&);
template void BlackBalanceOnceMono<uint8_t>(PlPipeline&, const BalanceFrame&);
template void BlackBalanceOnceMono<uint16_t>(PlPipeline&, const BalanceFrame&);

}  // namespace vandrel

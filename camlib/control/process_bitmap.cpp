/*
 * Runs an already converted 8-bit image through the correction, measurement and display stages in
 * place, then hands it to the output step. A BitmapFrame carries the image, its geometry and its
 * row pitch through the local steps, while the shared whole-image stages get a PlWorkFrame over
 * the same memory. The stages depend on their order, since each one reads what the one before left
 * in the image. Balance requests are served on the way, from the same pixels.
 */
#include "control/process_bitmap.h"

#include <algorithm>

#include "control/field_stages.h"
#include "control/frame_geometry.h"
#include "control/frame_steps.h"
#include "control/one_push.h"
#include "isp/frame_pitch.h"
#include "isp/measure/histogram.h"
#include "pipeline/pl_stages.h"

namespace vandrel {
namespace {

struct BitmapFrame {
    PlPipeline& p;
    uint8_t* image;
    const int32_t* roi;
    uint32_t binFactor;
    FrameGeometry g;
    size_t pitch = 0;
    uint8_t colours = 0;  // per-channel samples of a pixel: 3, or 1 in a grey image
};

// Maps the colour samples of every pixel, sample k through table[k].
template <typename Map>
void ForEachColourSample(BitmapFrame& f, Map&& map) {
    // Steps by the full channel count but maps at most three samples, so a fourth sample in a
    // pixel keeps its value.
    const uint8_t c = f.p.channels;
    for (int y = 0; y < f.g.height; ++y) {
        uint8_t* px = f.image + y * f.pitch;
        for (int x = 0; x < f.g.width; ++x, px += c)
            for (uint8_t k = 0; k < f.colours; ++k) px[k] = map(k, px[k]);
    }
}

// Sample position k to its colour (offsets and tables are red first).
int ColourOf(const PlPipeline& p, int k) {
    return p.ColorBGR ? 2 - k : k;
}

BalanceFrame BalanceOf(const BitmapFrame& f, const uint8_t* trailer) {
    BalanceFrame b;
    b.samples = f.image;
    b.width = f.g.width;
    b.height = f.g.height;
    b.channels = f.p.channels;
    b.roi = f.roi;
    b.binFactor = f.binFactor;
    b.trailerWb = trailer;
    b.trailerBb = trailer;
    return b;
}

void BlackBalanceStep(BitmapFrame& f, const BalanceFrame& b) {
    PlPipeline& p = f.p;
    if (p.bbRequest.load()) BlackBalanceOnceBmp(p, b);
    // Read after the measurement, so new offsets already apply to the frame they were measured on.
    const uint16_t* o = p.settings.blackOffset;
    if (p.ispVal1 || !(o[0] || o[1] || o[2])) return;
    uint8_t low[3];
    for (int k = 0; k < 3; ++k) low[k] = static_cast<uint8_t>(o[ColourOf(p, k)]);
    // Subtraction stops at zero: with an offset of 10, 25 becomes 15 and 7 becomes 0.
    ForEachColourSample(
        f, [&](uint8_t k, uint8_t v) { return static_cast<uint8_t>(v > low[k] ? v - low[k] : 0); });
}

// On the frame that measures, the tables are not applied.
void WhiteBalanceStep(BitmapFrame& f, const BalanceFrame& b) {
    PlPipeline& p = f.p;
    if (p.IsMonoModel()) return;
    if (p.wbRequest.load()) {
        WhiteBalanceOnceBmp(p, b);
        return;
    }
    if (!p.SoftwareWbApplies()) return;
    const uint8_t* table[3];
    // The tables are stored red first, so for BGR pixels position 0 takes table 2.
    for (int k = 0; k < 3; ++k) table[k] = p.tables8->wbLut[ColourOf(p, k)].data();
    ForEachColourSample(f, [&](uint8_t k, uint8_t v) { return table[k][v]; });
}

void LinearStep(BitmapFrame& f) {
    if (!LinearTableOn<uint8_t>(f.p)) return;
    const uint8_t* table = f.p.linearLut8;
    const uint8_t c = f.p.channels;
    for (int y = 0; y < f.g.height; ++y) {
        uint8_t* row = f.image + y * f.pitch;
        // Unlike the balance steps, this maps every sample of the row, a fourth channel included,
        // but not the padding after it.
        for (size_t i = 0; i < static_cast<size_t>(f.g.width) * c; ++i) row[i] = table[row[i]];
    }
}

void HistogramStep(BitmapFrame& f, bool mono) {
    PlPipeline& p = f.p;
    if (!p.histoRequest) return;
    // Clears bit 0 alone: a request of 1 is used up, while 3 leaves 2 and still asks on the next
    // frame.
    p.histoRequest &= static_cast<uint8_t>(~1u);
    const HistogramParams params = HistogramParamsOf(p, p.channels);
    const auto w = static_cast<uint32_t>(f.g.width), h = static_cast<uint32_t>(f.g.height);
    const bool one = mono || p.channels < 3;
    if (p.ColorBGR)
        CalcHistogramByteBgr(params, one, f.image, w, h, true, p.stripCounts[0]);
    else
        CalcHistogramByte(params, one, f.image, w, h, true, p.stripCounts[0]);
    CallHistogramHook(p);
}

}  // namespace

void ProcessBitmapByte(PlPipeline* p, uint8_t* image, const int32_t* roi, uint32_t binFactor,
                       const uint8_t* frame) {
    if (!p || p->sixteenBit || !image) return;
    // The geometry is worked out before the pitch, which needs its width; `pitch` and `colours`
    // stay zero until set below.
    BitmapFrame f{*p, image, roi, binFactor, FrameGeometryOf(*p, roi, binFactor)};
    if (f.g.width <= 0 || f.g.height <= 0) return;
    f.pitch = BytePitch(static_cast<size_t>(f.g.width), p->channels);
    f.colours = static_cast<uint8_t>(std::min<int>(p->channels, 3));
    // Both trailer blocks start after two bytes per pixel.
    const uint8_t* trailer =
        frame ? frame + 2 * static_cast<size_t>(f.g.rawWidth) * f.g.rawHeight : nullptr;
    // For a 640 by 480 raw size the trailer starts at byte 614400. Both balances get the same
    // start, and a null `frame` leads them to software sums.
    const BalanceFrame balance = BalanceOf(f, trailer);
    const bool mono = p->settings.monochrome != 0;

    RunFieldStagesBitmap(*p, image, f.g.width, f.g.height, f.pitch);
    // Black comes before white, so that white balance is measured on samples whose black offset
    // has been removed.
    BlackBalanceStep(f, balance);
    WhiteBalanceStep(f, balance);
    LinearStep(f);
    PlWorkFrame whole = WholeFrame(*p, image, f.g, mono, roi == nullptr);
    if (VignettingApplies(*p, whole)) RunVignetting(*p, whole);
    if (p->channels >= 3) RunColourTransform(*p, whole);
    HistogramStep(f, mono);
    // The full histogram hook runs before the level range and curve, so it sees the values ahead
    // of those adjustments.
    CallFullHistogramHook<uint8_t>(*p, image, f.g, mono || p->channels < 3);
    if (LevelRangeApplies(*p, whole)) RunLevelRange(*p, whole);
    if (CurveApplies(*p, whole)) RunCurve(*p, whole);
    RunUnsharpMask(*p, whole);
    RunDynamicDefect(*p, whole);
    // The marker comes after sharpening and defect handling, so neither works on it.
    RunAeMarker<uint8_t>(*p, image, f.g, roi, binFactor);
    OutputByte(*p, f.g, image, mono);
}

}  // namespace vandrel

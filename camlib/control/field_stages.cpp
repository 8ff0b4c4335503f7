/*
 * Corrects a frame in place for flat field, dark field and fixed pattern, and gathers the frames
 * their tables are built from. Two entry points, one for single-plane samples and one for
 * interleaved images of three or more channels, wrap the frame in a view and run the stages in
 * that order. A stage gives RunStage a capture and an apply step; RunStage takes the kind's mutex
 * and tests the pipeline's switches. Captures add up samples until the frame count is reached,
 * then build the table and end themselves.
 */
#include "control/field_stages.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "control/defect_list_rgb.h"
#include "control/field_kinds.h"
#include "isp/correct/dark_field.h"
#include "isp/correct/fixed_pattern.h"
#include "isp/correct/flat_field.h"
#include "isp/correct/hot_pixels.h"
#include "pipeline/pl_state.h"

namespace vandrel {
namespace {

// One correction's two steps, each under the kind's mutex; the progress
// event of a captured frame in between, with the mutex released (the host
// may switch the correction from its event handler).
template <class Capture, class Apply>
void RunStage(PlPipeline& p, FieldKind kind, Capture&& capture, Apply&& apply) {
    const FieldKindRow& row = RowOf(kind);
    bool captured = false;
    {
        PlLock lock(p.*row.mutex);
        // Without the lock the frame passes this stage unchanged, neither captured nor corrected.
        if (!lock.locked()) return;
        if (p.*row.capture) {
            capture();
            captured = true;
        }
    }
    if (captured) {
        const PlCallbacks& c = p.callbacks;
        if (c.*row.notify) (c.*row.notify)(c.cbContext);
    }
    // The switches are read again because the handler may have changed them. A table completed
    // above is already applied to the frame that completed it when the correction is on.
    PlLock lock(p.*row.mutex);
    if (lock.locked() && p.*row.on && p.*row.ready) apply();
}

// The frame into the capture's sums (made anew when they do not cover it);
// true when this frame completes the capture.
template <typename T>
bool AddFrame(FieldCapture& c, const T* samples, size_t n) {
    if (c.sums.size() < n) c.sums.assign(n, 0);
    uint32_t* sums = c.sums.data();
    // 32 bits are enough: 255 frames of 65535 add up to 16,711,425.
    for (size_t i = 0; i < n; ++i) sums[i] += samples[i];
    // A frame count of 0 acts as 1. With 4 frames and a counter starting at 0, the first three
    // calls return false and the fourth true; >= also ends a capture whose count was lowered
    // meanwhile.
    return ++c.counter >= std::max<uint8_t>(c.frames, 1);
}

// Builds a table of width x height into `plane`: in place when it has that
// size (the builders write nothing when they fail), else into a new plane
// that replaces it on success.
template <typename T, class Build>
bool BuildInto(FieldPlane<T>& plane, uint32_t w, uint32_t h, Build&& build) {
    if (plane.Fits(w, h)) return build(plane.get());
    FieldPlane<T> fresh;
    if (!fresh.Allocate(w, h) || !build(fresh.get())) return false;
    plane = std::move(fresh);
    return true;
}

// A frame of n = w x h samples without gaps between rows; both pointers are borrowed.
template <typename T>
struct RawView {
    T* samples;
    uint32_t w;
    uint32_t h;
    size_t n;
    const uint8_t* channelMap;  // four entries: the frame's sites by colour
    bool mono;
};

template <typename T>
void FlatFieldRaw(PlPipeline& p, const RawView<T>& f) {
    FlatFieldTables& t = p.fields.flat;
    auto capture = [&] {
        if (!AddFrame(t.capture, f.samples, f.n)) return;
        const uint32_t* sums = t.capture.sums.data();
        const bool built = BuildInto(t.gains, f.w, f.h, [&](uint32_t* gains) {
            return f.mono ? BuildFfcMono(sums, f.w, f.h, p.bitDepth, gains)
                          : CalcFfcRaw(sums, f.w, f.h, f.channelMap, p.bitDepth, gains);
        });
        if (built) p.ffcReady = 1;
        // The capture ends even when the build fails; ffcReady and an earlier table then stay as
        // they were.
        p.ffcCapture = 0;
    };
    auto apply = [&] {
        // ffcReady is also set by the three-channel path and says nothing about size, so the table
        // itself is checked.
        if (!t.gains.Fits(f.w, f.h)) return;
        if constexpr (sizeof(T) == 2)
            ApplyFfcUshort(f.w, f.h, f.samples, p.bitDepth, t.gains.get(), p.simdEnabled != 0);
        else
            ApplyFfcByte(f.w, f.h, f.samples, p.bitDepth, t.gains.get(), p.simdEnabled != 0);
    };
    RunStage(p, FieldKind::kFlat, capture, apply);
}

// The dark frame's own capture routine sums, counts and completes; the
// pipeline's switches follow it.
template <typename T>
void DarkFieldRaw(PlPipeline& p, const RawView<T>& f) {
    DarkFieldTables& t = p.fields.dark;
    auto capture = [&] {
        HotPixelSearchParams params;
        params.bitDepth = p.bitDepth;
        params.monochrome = f.mono;
        std::memcpy(params.channelMap, f.channelMap, sizeof params.channelMap);
        // Set on each captured frame, so the dark frame's own flag follows dfcCapture, which is
        // what let this step run.
        t.raw.captureRunning = true;
        bool done;
        if constexpr (sizeof(T) == 2)
            done = CalcDfcRawUshort(params, t.raw, f.samples, f.w, f.h);
        else
            done = CalcDfcRawByte(params, t.raw, f.samples, f.w, f.h);
        if (done) p.dfcCapture = 0;
        // A table of either layout counts, the raw dark frame or the three planes. This is worked
        // out after each captured frame, not only the last.
        p.dfcReady = t.raw.dataReady || t.planes.width ? 1 : 0;
    };
    auto apply = [&] {
        // dfcReady may stand for the planes alone, so the raw dark frame is tested again, along
        // with its size.
        if (!t.raw.dataReady || !t.raw.DarkFrameFits(f.w, f.h)) return;
        DefectListParams list;
        list.correctionOn = p.StaticDefectOn();
        list.monochrome = f.mono;
        list.list = &t.raw.hotPixels;
        if constexpr (sizeof(T) == 2) {
            ApplyDfcUshort(f.w, f.h, f.samples, t.raw.DarkUshort(), p.simdEnabled != 0);
            // Comes second so that it works on dark-corrected samples. It is called even with the
            // switch off, since list.correctionOn carries that.
            ApplyDefectListUshort(f.w, f.h, f.samples, list);
        } else {
            ApplyDfcByte(f.w, f.h, f.samples, t.raw.DarkByte(), p.simdEnabled != 0);
            ApplyDefectListByte(f.w, f.h, f.samples, list);
        }
    };
    RunStage(p, FieldKind::kDark, capture, apply);
}

template <typename T>
void FixedPatternRaw(PlPipeline& p, const RawView<T>& f) {
    FixedPatternTables& t = p.fields.pattern;
    auto capture = [&] {
        if (!AddFrame(t.capture, f.samples, f.n)) return;
        const uint32_t* sums = t.capture.sums.data();
        // The same lower bound as in AddFrame, so a count of 0 reaches the builder as the one
        // frame that was summed.
        const uint8_t frames = std::max<uint8_t>(t.capture.frames, 1);
        const bool built = BuildInto(t.offsets, f.w, f.h, [&](int32_t* offsets) {
            return f.mono ? BuildFpncMono(sums, f.w, f.h, frames, offsets)
                          : CalcFpncRaw(sums, f.w, f.h, f.channelMap, frames, offsets);
        });
        if (built) p.fpncReady = 1;
        p.fpncCapture = 0;
    };
    auto apply = [&] {
        if (!t.offsets.Fits(f.w, f.h)) return;
        if constexpr (sizeof(T) == 2)
            ApplyFpncUshort(f.w, f.h, f.samples, t.offsets.get(), p.bitDepth);
        else
            ApplyFpncByte(f.w, f.h, f.samples, t.offsets.get());
    };
    RunStage(p, FieldKind::kPattern, capture, apply);
}

// ---- Three-channel images ----

struct BitmapView {
    // Rows start pitch bytes apart and pixels channels bytes apart; both may exceed what the three
    // colour samples need.
    uint8_t* image;
    uint32_t w;
    uint32_t h;
    size_t pitch;
    uint32_t channels;
    bool bgr;
};

// The first three samples of every pixel into sums of three per pixel;
// true when this frame completes the capture.
bool AddImage(std::vector<uint32_t>& sums, uint8_t& counter, uint8_t frames, const BitmapView& f) {
    // Widened before multiplying: 40000 x 40000 x 3 is 4,800,000,000, more than 32 bits hold.
    const size_t n = static_cast<size_t>(f.w) * f.h * 3;
    if (sums.size() < n) sums.assign(n, 0);
    uint32_t* s = sums.data();
    for (uint32_t y = 0; y < f.h; ++y) {
        // Rows are found by pitch so that padding is not summed: 5 pixels of 3 bytes with a pitch
        // of 16 leave one byte out.
        const uint8_t* px = f.image + y * f.pitch;
        // With four channels px moves by 4 and s by 3, so the fourth sample is skipped and the
        // sums stay dense.
        for (uint32_t x = 0; x < f.w; ++x, px += f.channels, s += 3) {
            // The sums keep the image's byte order, hence the separate BGR and RGB builders.
            s[0] += px[0];
            s[1] += px[1];
            s[2] += px[2];
        }
    }
    return ++counter >= std::max<uint8_t>(frames, 1);
}

void FlatFieldBitmap(PlPipeline& p, const BitmapView& f) {
    FlatFieldTables& t = p.fields.flat;
    auto capture = [&] {
        if (!AddImage(t.capture.sums, t.capture.counter, t.capture.frames, f)) return;
        const uint32_t* sums = t.capture.sums.data();
        const bool built = f.bgr ? CalcFfcRgbBgr(sums, f.w, f.h, p.bitDepth, t.planes)
                                 : CalcFfcRgb(sums, f.w, f.h, p.bitDepth, t.planes);
        if (built) p.ffcReady = 1;
        p.ffcCapture = 0;
    };
    auto apply = [&] {
        if (f.bgr)
            ApplyFfcRgbByteBgr(f.w, f.h, f.image, f.channels, t.planes);
        else
            ApplyFfcRgbByte(f.w, f.h, f.image, f.channels, t.planes);
    };
    RunStage(p, FieldKind::kFlat, capture, apply);
}

void DarkFieldBitmap(PlPipeline& p, const BitmapView& f) {
    DarkFieldTables& t = p.fields.dark;
    auto capture = [&] {
        // The raw capture's sums and counter serve here too, so a raw and a three-channel dark
        // capture cannot run side by side.
        if (!AddImage(t.raw.sums, t.raw.counter, t.raw.frameCount, f)) return;
        const uint8_t frames = std::max<uint8_t>(t.raw.frameCount, 1);
        if (f.bgr)
            CalcDfcRgbBgr(t.raw.sums.data(), f.w, f.h, frames, t.planes);
        else
            CalcDfcRgb(t.raw.sums.data(), f.w, f.h, frames, t.planes);
        p.dfcReady = 1;
        p.dfcCapture = 0;
        // No dark-frame routine runs on this path, so the flag is cleared here, together with
        // dfcCapture.
        t.raw.captureRunning = false;
    };
    auto apply = [&] {
        if (f.bgr)
            ApplyDfcRgbByteBgr(f.w, f.h, f.image, f.channels, t.planes);
        else
            ApplyDfcRgbByte(f.w, f.h, f.image, f.channels, t.planes);
        const HotPixelList& hot = t.raw.hotPixels;
        // Pixel positions hold only for the frame size they were listed for: a 1920 x 1080 list is
        // left out on a 960 x 540 image.
        const bool listFits = hot.width == f.w && hot.height == f.h;
        if (p.StaticDefectOn() && listFits)
            RepairDefectListRgb(f.image, static_cast<int>(f.w), static_cast<int>(f.h),
                                static_cast<uint8_t>(f.channels), hot.xy.data(), hot.xy.size());
    };
    RunStage(p, FieldKind::kDark, capture, apply);
}

void FixedPatternBitmap(PlPipeline& p, const BitmapView& f) {
    FixedPatternTables& t = p.fields.pattern;
    auto capture = [&] {
        if (!AddImage(t.capture.sums, t.capture.counter, t.capture.frames, f)) return;
        const uint32_t* sums = t.capture.sums.data();
        const uint8_t frames = std::max<uint8_t>(t.capture.frames, 1);
        const bool built = f.bgr ? CalcFpncRgbBgr(sums, f.w, f.h, frames, t.planes)
                                 : CalcFpncRgb(sums, f.w, f.h, frames, t.planes);
        if (built) p.fpncReady = 1;
        p.fpncCapture = 0;
    };
    auto apply = [&] {
        if (f.bgr)
            ApplyFpncRgbByteBgr(f.w, f.h, f.image, f.channels, t.planes);
        else
            ApplyFpncRgbByte(f.w, f.h, f.image, f.channels, t.planes);
    };
    RunStage(p, FieldKind::kPattern, capture, apply);
}

}  // namespace

template <typename T>
void RunFieldStagesRaw(PlPipeline& p, T* raw, int width, int height, uint8_t orderCode, bool mono) {
    if (!raw || width <= 0 || height <= 0) return;
    const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    // The mask keeps the offset within four maps of four entries: order codes 2 and 6 both start
    // at entry 8.
    const RawView<T> f{
        raw, w, h, static_cast<size_t>(w) * h, p.BayerChannelMap + 4 * (orderCode & 3), mono};
    // The order matters beyond this frame. A dark-field capture sums samples the flat field has
    // already corrected if that is on, so its table belongs to this sequence.
    FlatFieldRaw(p, f);
    DarkFieldRaw(p, f);
    FixedPatternRaw(p, f);
}

void RunFieldStagesBitmap(PlPipeline& p, uint8_t* image, int width, int height, size_t pitch) {
    // Images with fewer than three channels are left untouched, because the stages read and sum
    // three samples per pixel.
    if (!image || width <= 0 || height <= 0 || p.channels < 3) return;
    const BitmapView f{image,
                       static_cast<uint32_t>(width),
                       static_cast<uint32_t>(height),
                       pitch,
                       p.channels,
                       p.ColorBGR != 0};
    FlatFieldBitmap(p, f);
    DarkFieldBitmap(p, f);
    FixedPatternBitmap(p, f);
}

// The template's body is in this source file, so other units can link only against these two
// sample types. A further type needs its own line, and the sizeof(T) branches would treat it as
// bytes unless it is two bytes wide.
template void RunFieldStagesRaw<uint8_t>(PlPipeline&, uint8_t*, int, int, uint8_t, bool);
template void RunFieldStagesRaw<uint16_t>(PlPipeline&, uint16_t*, int, int, uint8_t, bool);

}  // namespace vandrel

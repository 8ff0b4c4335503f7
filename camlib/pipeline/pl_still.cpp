/*
 * Takes one still from the camera and develops it into the layout the caller's bit count asks for.
 * StillFrame checks the request, waits for a raw frame in a buffer the owner keeps, corrects
 * defects and hands out the raw copy; RunStages then walks a fixed table of stages. A StillWork
 * carries the pointers and the working frame from stage to stage: the first stages change the raw
 * samples in place, a demosaic fills the working frame, and the rest work on pixels. Everything
 * after the grab runs under the processing lock, because the still borrows the pipeline's scratch
 * buffers.
 */
#include "pipeline/pl_still.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "base/log.h"
#include "isp/balance/black_balance.h"
#include "isp/balance/wb_lut.h"
#include "isp/bayer_order.h"
#include "isp/demosaic/demosaic_mono.h"
#include "isp/frame_pitch.h"
#include "isp/luma_weights.h"
#include "isp/output/output_format.h"
#include "isp/output/output_frame.h"
#include "isp/output/shift_to_byte.h"
#include "pipeline/pl_guard.h"
#include "pipeline/pl_intake.h"
#include "pipeline/pl_stages.h"

namespace vandrel {
namespace {

constexpr uint32_t kStillInfoFlag = 0x8000;
// A monochrome camera has no colour pattern, so all four sites of a 2 x 2 cell name the same
// channel, 1.
constexpr uint8_t kGreySites[4] = {1, 1, 1, 1};

// How the still is laid out while the stages run and when it is delivered.
struct StillLayout {
    uint32_t format = 0;       // delivered output format
    uint8_t channels = 3;      // delivered samples per pixel
    bool sixteen = false;      // delivered samples are 16-bit
    uint8_t workChannels = 3;  // while the stages run
    bool workSixteen = false;
    bool inOutput = false;  // the stages run in the caller's buffer
};

// A bit count outside these six returns false and leaves format as it was.
bool FormatOfBits(uint8_t bits, uint32_t& format) {
    switch (bits) {
        case 8:
            format = kOutputGrey8;
            return true;
        case 16:
            format = kOutputGrey16;
            return true;
        case 24:
            format = kOutputRgb24;
            return true;
        case 32:
            format = kOutputRgb32;
            return true;
        case 48:
            format = kOutputRgb48;
            return true;
        case 64:
            format = kOutputRgb64;
            return true;
        default:
            return false;
    }
}

// A channel count other than 1 or 4 is taken as three samples.
uint32_t FormatOfLayout(uint8_t channels, bool sixteen) {
    if (channels == 1) return sixteen ? kOutputGrey16 : kOutputGrey8;
    if (channels == 4) return sixteen ? kOutputRgb64 : kOutputRgb32;
    return sixteen ? kOutputRgb48 : kOutputRgb24;
}

// The layout follows the requested bits, not the pipeline's output format,
// so that the caller's buffer is never written beyond what those bits need.
StillLayout LayoutFor(const PlPipeline& p, uint32_t format) {
    StillLayout l;
    l.format = format;
    l.channels = static_cast<uint8_t>(OutputFormatOf(format).samples);
    l.sixteen = IsSixteenBitOutput(format);
    l.workSixteen = p.sixteenBit;
    // A colour frame is demosaiced into three samples at least.
    l.workChannels = p.IsMonoModel() ? l.channels : std::max<uint8_t>(l.channels, 3);
    // 8-bit results are widened in place, so they too may start in the output.
    l.inOutput = l.workChannels == l.channels && (l.workSixteen == l.sixteen || !l.workSixteen);
    // A 16-bit pipeline asked for 24 bits needs a frame of its own, since its samples are twice as
    // large as the output's. An 8-bit colour pipeline asked for 48 bits works in the output and
    // widens there. Grey from a colour camera has three working samples against one delivered, so
    // it too needs a separate frame.
    return l;
}

// UshortPitch counts samples, hence the doubling to bytes; BytePitch is in bytes already.
size_t FrameBytes(int w, int h, uint8_t channels, bool sixteen) {
    return (sixteen ? UshortPitch(w, channels) * 2 : BytePitch(w, channels)) *
           static_cast<size_t>(h);
}

struct StillWork {
    PlPipeline& p;
    StillLayout layout;
    int w = 0, h = 0;
    void* raw = nullptr;
    void* output = nullptr;
    PlWorkFrame frame;  // the working frame
    // Owns the working frame when neither the caller's buffer nor the pipeline's workBuf16 serves;
    // otherwise it stays empty and resetting it does nothing.
    AlignedBuffer temp;
    VignetTables vignet;
    bool mono = false;

    StillWork(PlPipeline& pipeline, const StillLayout& l) : p(pipeline), layout(l) {}
};

// ---- Raw stages ----

const uint8_t* SiteColours(const PlPipeline& p) {
    // The map holds four sites per order code, so code 2 starts at entry 8.
    return p.IsMonoModel() ? kGreySites : BayerChannelMapFor(false) + 4 * p.OrderCode();
}

bool BlackBalanceApplies(const StillWork& s) {
    const uint16_t* o = s.p.settings.blackOffset;
    return (o[0] || o[1] || o[2]) && !s.p.ispVal1;
}

void BlackBalance(StillWork& s) {
    const uint16_t* o = s.p.settings.blackOffset;
    if (s.p.sixteenBit) {
        ApplyBlackBalanceUshort(SiteColours(s.p), o, s.w, s.h, static_cast<uint16_t*>(s.raw));
    } else {
        const uint8_t low[3] = {static_cast<uint8_t>(o[0]), static_cast<uint8_t>(o[1]),
                                static_cast<uint8_t>(o[2])};
        ApplyBlackBalanceByte(SiteColours(s.p), low, s.w, s.h, static_cast<uint8_t*>(s.raw));
    }
}

bool WhiteBalanceApplies(const StillWork& s) {
    return !s.p.IsMonoModel() && s.p.SoftwareWbApplies();
}

// Runs before the demosaic, while a sample still belongs to a single colour, so one look-up per
// sample in that colour's table is enough.
void WhiteBalance(StillWork& s) {
    const uint8_t* sites = SiteColours(s.p);
    if (s.p.sixteenBit) {
        auto& t = *s.p.tables16;
        ApplyWbLutUshort(sites, t.wbLut[0].data(), t.wbLut[1].data(), t.wbLut[2].data(), s.w, s.h,
                         static_cast<uint16_t*>(s.raw));
    } else {
        auto& t = *s.p.tables8;
        ApplyWbLutByte(sites, t.wbLut[0].data(), t.wbLut[1].data(), t.wbLut[2].data(), s.w, s.h,
                       static_cast<uint8_t*>(s.raw), s.p.simdEnabled != 0);
    }
}

// Both are needed: a table for the pipeline's depth and the caller's flag. Without the table test,
// the flag alone would lead Linear through a null pointer.
bool LinearApplies(const StillWork& s) {
    const bool table = s.p.sixteenBit ? s.p.linearLut16 != nullptr : s.p.linearLut8 != nullptr;
    return table && (s.p.settings.processFlags & kPlProcessLinear);
}

// The caller's table covers the pipeline's depth; a sample beyond it (a
// 16-bit container can hold one) reads the last entry, never past the table.
template <typename T>
void ApplyLinear(const T* table, T* raw, size_t count, uint32_t last) {
    for (size_t i = 0; i < count; ++i) raw[i] = table[std::min<uint32_t>(raw[i], last)];
}

void Linear(StillWork& s) {
    const size_t n = static_cast<size_t>(s.w) * s.h;
    // At 12 bits this is 4095, so a stray sample of 5000 reads entry 4095.
    const uint32_t last = (1u << s.p.bitDepth) - 1;
    if (s.p.sixteenBit)
        ApplyLinear(s.p.linearLut16, static_cast<uint16_t*>(s.raw), n, last);
    else
        ApplyLinear(s.p.linearLut8, static_cast<uint8_t*>(s.raw), n, last);
}

bool MonoModel(const StillWork& s) {
    return s.p.IsMonoModel();
}

void MonoDemosaic(StillWork& s) {
    DemosaicMonoParams params;
    params.callback = s.p.demosaicCallback;
    params.callbackContext = s.p.demosaicContext;
    params.channels = s.layout.workChannels;
    params.bitDepth = s.p.bitDepth;
    params.upsideDown = s.p.upsideDown != 0;
    if (s.p.sixteenBit)
        DemosaicMonoUshort(params, s.w, s.h, static_cast<const uint16_t*>(s.raw),
                           static_cast<uint16_t*>(s.frame.data));
    else
        DemosaicMonoByte(params, s.w, s.h, static_cast<const uint8_t*>(s.raw),
                         static_cast<uint8_t*>(s.frame.data));
}

// The exact opposite of MonoModel, so one demosaic, and not both, fills the working frame. Stages
// placed before that point must use s.raw, and those after it s.frame.
bool ColourModel(const StillWork& s) {
    return !s.p.IsMonoModel();
}

// The still is not cropped, so the pipeline's order code is passed on without a shift. The method
// is the still's own, apart from VideoDemosaic.
void Demosaic(StillWork& s) {
    RunDemosaic(s.p, s.frame, s.raw, s.p.OrderCode(), s.p.settings.StillDemosaic);
}

// ---- Frame stages ----

bool StillVignettingApplies(const StillWork& s) {
    // Asks the setting alone: the tables are built by the stage itself, so s.frame.vignet is still
    // null here.
    return s.p.settings.vignetEnable != 0;
}

// Tables for this frame's size, used once.
void StillVignetting(StillWork& s) {
    // When the tables cannot be built the frame goes on uncorrected and the still does not fail.
    if (!s.vignet.Build({s.p.settings.vignetAmount, s.p.settings.vignetMidPoint}, s.w, s.h)) return;
    s.frame.vignet = &s.vignet;
    RunVignetting(s.p, s.frame);
    s.vignet.Reset();
}

// For stages called whatever the settings are.
bool Always(const StillWork&) {
    return true;
}

// Tone for monochrome cameras; ColourTransform takes this place for colour ones.
bool MonoToneApplies(const StillWork& s) {
    return s.p.IsMonoModel() && ToneMonoApplies(s.p, s.frame);
}

void MonoTone(StillWork& s) {
    RunToneMono(s.p, s.frame);
}

void ColourTransform(StillWork& s) {
    RunColourTransform(s.p, s.frame);
}

bool StillLevelRangeApplies(const StillWork& s) {
    return LevelRangeApplies(s.p, s.frame);
}

void StillLevelRange(StillWork& s) {
    RunLevelRange(s.p, s.frame);
}

bool StillCurveApplies(const StillWork& s) {
    return CurveApplies(s.p, s.frame);
}

void StillCurve(StillWork& s) {
    RunCurve(s.p, s.frame);
}

// Like its neighbours, this adapts a shared stage routine to the signature that the stage table
// needs.
void UnsharpMask(StillWork& s) {
    RunUnsharpMask(s.p, s.frame);
}

void DynamicDefect(StillWork& s) {
    RunDynamicDefect(s.p, s.frame);
}

// ---- Delivery into the requested layout ----

bool GreyApplies(const StillWork& s) {
    // True when a colour camera is asked for grey: three working samples against one delivered.
    // Monochrome cameras work in the delivered count from the start.
    return s.layout.workChannels != s.layout.channels;
}

// Luma (the colour stage's grey rule) into one sample per pixel, in place:
// every pixel is written at or before where it was read.
template <typename T>
void ReduceToGrey(T* data, int w, int h, uint8_t from, bool bgr, uint32_t max) {
    const size_t inPitch = sizeof(T) == 2 ? UshortPitch(w, from) : BytePitch(w, from);
    // Rows shrink as well as pixels, so both pitches are needed. With three samples, pixel 1 of
    // the first row is read at 3..5 and written at 1, which is why rows and pixels must go
    // forwards.
    const size_t outPitch = sizeof(T) == 2 ? UshortPitch(w, 1) : BytePitch(w, 1);
    const int r = bgr ? 2 : 0, b = bgr ? 0 : 2;
    for (int y = 0; y < h; ++y) {
        const T* in = data + y * inPitch;
        T* out = data + y * outPitch;
        for (int x = 0; x < w; ++x, in += from)
            out[x] = static_cast<T>(std::min<uint32_t>(LumaOfSamples(in[r], in[1], in[b]), max));
    }
}

void Grey(StillWork& s) {
    const uint32_t max = (1u << s.p.bitDepth) - 1;
    if (s.p.sixteenBit)
        ReduceToGrey(static_cast<uint16_t*>(s.frame.data), s.w, s.h, s.layout.workChannels,
                     s.p.ColorBGR, max);
    else
        ReduceToGrey(static_cast<uint8_t*>(s.frame.data), s.w, s.h, s.layout.workChannels,
                     s.p.ColorBGR, max);
    // The data now has one sample per pixel and a shorter pitch, so both descriptions must change
    // with it.
    s.frame.channels = 1;
    s.layout.workChannels = 1;
}

bool ShiftApplies(const StillWork& s) {
    return s.layout.workSixteen && !s.layout.sixteen;
}

void Shift(StillWork& s) {
    // Source and destination differ here: LayoutFor does not let 16-bit work for 8-bit delivery
    // start in the output.
    ShiftToByte(static_cast<const uint16_t*>(s.frame.data), static_cast<uint8_t*>(s.output), s.w,
                s.h, s.layout.channels, s.p.bitDepth, s.p.simdEnabled != 0);
    s.temp.reset();
}

bool WidenApplies(const StillWork& s) {
    return !s.layout.workSixteen && s.layout.sixteen;
}

// Bytes to 16-bit samples holding the same values (the 8-bit pipeline's depth
// is 8). From the last sample back, so it also works in place.
void Widen(StillWork& s) {
    const auto* in = static_cast<const uint8_t*>(s.frame.data);
    auto* out = static_cast<uint16_t*>(s.output);
    const size_t inPitch = BytePitch(s.w, s.layout.channels);
    const size_t outPitch = UshortPitch(s.w, s.layout.channels);
    const size_t samples = static_cast<size_t>(s.w) * s.layout.channels;
    // In a first row of 12 samples, byte 11 goes to bytes 22 and 23 while bytes 0..10 are still
    // unread. Going forwards, sample 0 would overwrite byte 1 before it was read.
    for (int y = s.h - 1; y >= 0; --y)
        for (size_t i = samples; i-- > 0;) out[y * outPitch + i] = in[y * inPitch + i];
    s.temp.reset();
}

void Output(StillWork& s) {
    OutputStageParams params;
    params.outputFormat = s.layout.format;
    params.channels = s.layout.channels;
    params.bitDepth = s.p.bitDepth;
    params.mirrorDirection = s.p.settings.mirrorDirection;
    params.pipeFlags = s.p.settings.pipeFlags;
    params.pseudoActive = s.p.PseudoActive != 0;
    params.simdEnabled = s.p.simdEnabled != 0;
    if (s.p.model) {
        params.modelMaxWidth = s.p.model->maxWidth;
        params.modelMaxHeight = s.p.model->maxHeight;
    }
    params.pseudoColour = PseudoStep(s.p);
    // One of the two pointers is set, by the delivered depth, while the routine below is chosen by
    // the pipeline's depth. A 16-bit pipeline delivering 24 bits thus calls the Ushort routine
    // with out8.
    uint8_t* out8 = s.layout.sixteen ? nullptr : static_cast<uint8_t*>(s.output);
    uint16_t* out16 = s.layout.sixteen ? static_cast<uint16_t*>(s.output) : nullptr;
    if (s.p.sixteenBit)
        OutputFrameUshort(params, s.p.rotateBuffer, out8, out16, s.w, s.h, s.mono);
    else
        OutputFrameByte(params, s.p.rotateBuffer, out8, out16, s.w, s.h, s.mono);
}

// RunStages asks applies just before run, so a condition sees what earlier stages did to the
// StillWork.
struct StillStage {
    const char* name;
    bool (*applies)(const StillWork&);
    void (*run)(StillWork&);
};

// The order of every still.
constexpr StillStage kStages[] = {
    {"black balance", BlackBalanceApplies, BlackBalance},
    {"white balance", WhiteBalanceApplies, WhiteBalance},
    {"linear table", LinearApplies, Linear},
    {"monochrome demosaic", MonoModel, MonoDemosaic},
    {"demosaic", ColourModel, Demosaic},
    {"vignetting", StillVignettingApplies, StillVignetting},
    {"tone", MonoToneApplies, MonoTone},
    {"colour transform", ColourModel, ColourTransform},
    {"level range", StillLevelRangeApplies, StillLevelRange},
    {"curve", StillCurveApplies, StillCurve},
    {"unsharp mask", Always, UnsharpMask},
    {"dynamic defect", Always, DynamicDefect},
    {"grey", GreyApplies, Grey},
    {"reduction to 8 bits", ShiftApplies, Shift},
    {"widening to 16 bits", WidenApplies, Widen},
    {"output", Always, Output},
};
// Taken from the table, so the published names follow when a stage is added or removed.
constexpr size_t kStageCount = sizeof(kStages) / sizeof(kStages[0]);

// May return null; the caller must check.
PlPipeline* PipelineFor(PlOwner& owner, uint8_t bits) {
    if (bits <= 8) return owner.pipeline8.get();
    return owner.pipeline16.get();
}

// Step 4: static defects, with the pipeline of the frame's depth.
void CorrectDefects(PlOwner& owner, uint32_t resolution, bool rawCopy, int w, int h, void* raw) {
    const uint8_t bits = PixelFormatBits(owner.pixelFormat);
    // Unlike PipelineFor, a deep frame falls back to the 8-bit pipeline when there is no 16-bit
    // one. With neither, the raw frame stays uncorrected.
    PlPipeline* p = owner.pipeline16 && bits > 8 ? owner.pipeline16.get() : owner.pipeline8.get();
    if (!p) return;
    PlStillDefects request;
    // The model is not null here, as StillFrame refuses a request without one. With lists per
    // resolution, resolution 0 uses list 0 and others are looked up; otherwise the resolution
    // number is the index.
    const bool perResolution = owner.model->Has(plflag::kDefectListPerResolution);
    request.listIndex =
        perResolution ? (resolution == 0 ? 0 : owner.DefectListIndex(resolution)) : resolution;
    request.resolution = resolution;
    request.rawCopyRequested = rawCopy;
    request.width = w;
    request.height = h;
    request.raw = raw;
    owner.CorrectStillDefects(*p, request);
}

// Writes result on failure alone, so the caller must set the success value beforehand.
void RunStages(PlPipeline& p, const StillLayout& layout, int w, int h, void* raw, void* output,
               int32_t& result) {
    StillWork s(p, layout);
    s.w = w;
    s.h = h;
    s.raw = raw;
    s.output = output;
    s.mono = p.settings.monochrome != 0;
    void* work = output;
    if (!layout.inOutput) {
        // The pipeline's own 16-bit working frame when it is large enough: no
        // live frame runs while the still holds the processing lock.
        const size_t bytes = FrameBytes(w, h, layout.workChannels, layout.workSixteen);
        if (p.workBuf16 && p.workBuf16Bytes >= bytes) {
            work = p.workBuf16.get();
        } else {
            s.temp = AllocateAligned(bytes);
            // No stage has run yet, so the output is untouched, though a requested raw copy has
            // already been delivered.
            if (!s.temp) {
                result = -1;
                return;
            }
            work = s.temp.get();
        }
    }
    s.frame.data = work;
    s.frame.width = w;
    s.frame.rows = h;
    s.frame.frameHeight = h;
    s.frame.channels = layout.workChannels;
    // Describes the working layout, not the delivered one: a 16-bit colour pipeline asked for
    // 8-bit grey runs its stages as kOutputRgb48. counts keeps its null default, as a still has no
    // histogram stage.
    s.frame.outputFormat = FormatOfLayout(layout.workChannels, layout.workSixteen);
    s.frame.mono = s.mono;
    for (const StillStage& stage : kStages)
        if (stage.applies(s)) stage.run(s);
}

}  // namespace

size_t StillStageNames(const char* const** names) {
    // Built once, on the first call, and kept for the life of the program, so the returned pointer
    // stays valid.
    static const auto kNames = [] {
        std::array<const char*, kStageCount> a{};
        for (size_t i = 0; i < kStageCount; ++i) a[i] = kStages[i].name;
        return a;
    }();
    *names = kNames.data();
    return kStageCount;
}

namespace {

PlbStillResult StillFrame(PlOwner& owner, void* output, void* rawCopy, uint8_t outputBits,
                          const std::atomic<uint8_t>* stillRunning, uint32_t resolution) {
    PlbStillResult r;
    r.result = -1;
    uint32_t format = 0;
    // Without a model the size is 0 x 0, which the check below refuses with E_INVALIDARG.
    const PlResolution size = owner.model ? owner.model->FrameOf(resolution) : PlResolution{0, 0};
    const uint8_t rawBytes = PixelFormatOf(owner.pixelFormat).rawBytes;
    const size_t rawSize = static_cast<size_t>(size.width) * size.height * rawBytes;
    if ((outputBits != 0 && !FormatOfBits(outputBits, format)) || size.width < 1 ||
        size.height < 1 || rawSize > owner.maxFrameBytes) {
        r.result = E_INVALIDARG;
        return r;
    }
    // Sized for the largest frame and kept by the owner, so later stills of other resolutions
    // reuse it. The rawSize check above keeps a frame within it.
    if (!owner.stillRaw) owner.stillRaw = AllocateAligned(owner.maxFrameBytes);
    if (!owner.stillRaw) return r;

    FrontBuffer frame;
    frame.data = frame.data2 = owner.stillRaw.get();
    frame.binFactor = 1;
    frame.info.flag = kStillInfoFlag;
    frame.pixelFormat = owner.pixelFormat;
    r.pixelFormat = owner.pixelFormat;
    const auto w = static_cast<uint32_t>(size.width), h = static_cast<uint32_t>(size.height);
    // Negative is an error, positive a frame, and zero means none yet: try again while
    // stillRunning is set, or return 0. Without that flag there is a single try. The processing
    // lock is not held yet, so live frames can run during the wait.
    for (;;) {
        r.result = PlbGrabFrame(owner, frame, w, h, nullptr, stillRunning);
        if (r.result < 0) return r;
        if (r.result > 0) break;
        if (!stillRunning || !stillRunning->load()) return r;
    }

    // From here the still uses the pipeline's scratch areas: no live frame
    // may run meanwhile.
    PlLock frames(owner.processing);
    if (!frames.locked()) {
        r.result = E_FAIL;
        return r;
    }
    void* raw = owner.stillRaw.get();
    CorrectDefects(owner, resolution, rawCopy != nullptr, size.width, size.height, raw);
    // Must come before the stages, since black balance, white balance and the linear table change
    // this buffer in place.
    if (rawCopy) std::memcpy(rawCopy, raw, rawSize);
    // Set before the output is dealt with, so a call that wants just the raw copy, or neither
    // buffer, also succeeds.
    r.result = 1;
    r.info = frame.info;
    if (!output) return r;
    // Zero bits asks for the raw samples themselves: rawSize bytes, rows unpadded, no stages run.
    if (outputBits == 0) {
        std::memcpy(output, raw, rawSize);
        return r;
    }
    PlPipeline* p = PipelineFor(owner, PixelFormatBits(owner.pixelFormat));
    if (!p) return r;
    RunStages(*p, LayoutFor(*p, format), size.width, size.height, raw, output, r.result);
    return r;
}

}  // namespace

PlbStillResult PlbStillFrame(PlOwner& owner, void* output, void* rawCopy, uint8_t outputBits,
                             const std::atomic<uint8_t>* stillRunning, uint32_t resolution) {
    PlbStillResult r;
    const HRESULT hr = PlGuarded([&]() -> HRESULT {
        r = StillFrame(owner, output, rawCopy, outputBits, stillRunning, resolution);
        return S_OK;
    });
    // r is assigned when StillFrame returns, so after a guard failure its other fields hold their
    // defaults and result carries the guard's code.
    if (hr != S_OK) r.result = hr;
    return r;
}

}  // namespace vandrel

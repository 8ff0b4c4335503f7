/*
 * Builds a pipeline from its owner's settings and the camera model, and puts it in the owner's
 * 8-bit or 16-bit slot. Sample width is decided first, since tables, histogram size and working
 * buffer depend on it. Creation fills the plain fields, then the tables and buffers, and last
 * applies a given state or the stored settings. The owner's exposure range, callbacks and user
 * curves follow once the pipeline is in its slot, all under the processing lock.
 */
#include "pipeline/pl_new.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "base/log.h"
#include "base/private_flags.h"
#include "isp/bayer_order.h"
#include "isp/colour/color_matrix.h"
#include "pipeline/pl_setters.h"
#include "pipeline/pl_settings_io.h"
#include "pipeline/pl_tables.h"

namespace vandrel {
namespace {

// Samples per pixel: formats 3 and 4 have one, 2 and 5 have four, and every other value counts as
// three.
uint8_t ChannelsOf(uint32_t outputFormat) {
    return outputFormat == 3 || outputFormat == 4   ? 1
           : outputFormat == 2 || outputFormat == 5 ? 4
                                                    : 3;
}

// The owner's matrix with its rows normalised when the switch is on and the
// matrix usable, else the identity.
ColorMatrixChoice InitialMatrix(const PlOwner& owner) {
    ColorMatrixChoice choice;
    SetColorMatrix(owner.defaultColorMatrix, owner.colorMatrixOn != 0, choice);
    return choice;
}

// The middle fifth of the frame.
void MiddleFifth(int32_t w, int32_t h, int32_t rect[4]) {
    // Integer division throughout: a width of 1920 gives left 768 and right 768 + 384 = 1152.
    rect[0] = 2 * w / 5;
    rect[1] = 2 * h / 5;
    rect[2] = 2 * w / 5 + w / 5;
    rect[3] = 2 * h / 5 + h / 5;
}

// 16-bit working frame, unless the output itself is 16-bit wide.
void AllocWorkBuffer(PlPipeline& p) {
    if (!p.sixteenBit) return;
    if (p.outputFormat == 1 || p.outputFormat == 5) return;
    if (p.IsMonoModel() && p.outputFormat == 4) return;
    // Rounds the samples of a row up to an even count, so a row fills whole 4-byte units: 3
    // channels at width 641 make 1923, stored as 1924 samples or 3848 bytes.
    const size_t rowSamples = (static_cast<size_t>(p.channels) * p.width + 1) & ~size_t{1};
    p.workBuf16Bytes = rowSamples * 2 * static_cast<size_t>(p.height);
    p.workBuf16 = AllocateAligned(p.workBuf16Bytes);
    if (!p.workBuf16) {
        // Keeps the size in step with the null pointer; creation goes on without the buffer.
        p.workBuf16Bytes = 0;
        return;
    }
    // No stage writes the fourth sample of a 4-channel frame: it must not
    // carry old heap contents into the output.
    std::memset(p.workBuf16.get(), 0, p.workBuf16Bytes);
}

// The own demosaic methods stand in for the vendor library's; of them only
// the homogeneity-directed one keeps working images, allocated at its first
// frame for the model's largest.
void MakeDemosaicScratch(PlPipeline& p) {
    if (p.IsMonoModel() || !p.model) return;
    p.homogeneity = std::make_unique<HomogeneityScratch>(static_cast<int>(p.model->maxWidth),
                                                         static_cast<int>(p.model->maxHeight));
}

void InitialWbGain(const PlOwner& owner, int32_t gain[3]) {
    // Only the first gain is tested; when it is below 1 all three fall back to 256.
    const bool useDefault = owner.useModelWbGain && owner.defaultWbGain[0] >= 1;
    for (int i = 0; i < 3; ++i) gain[i] = useDefault ? owner.defaultWbGain[i] : 256;
}

std::unique_ptr<PlPipeline> Create(PlOwner& owner, bool sixteenBit, const PlState* state) {
    const PlModelInfo& m = *owner.model;
    PlDevice base;
    // Without a camera a plain PlDevice answers the queries below, so they need no null checks.
    PlDevice& cam = owner.cam ? *owner.cam : base;
    const bool isp = m.Has(plflag::kHardwareIsp);
    const uint8_t ispVal1 = isp ? cam.QueryIspBlackBalance() : 0;
    const uint8_t softwareTone = isp ? cam.QuerySoftwareTone() : 0;
    const PlResolution frame = owner.CurrentFrame();
    const PlExposureLimits limits = owner.ExposureLimits();

    auto p = std::make_unique<PlPipeline>(sixteenBit, &owner.processing);
    if (sixteenBit)
        p->tables16 = std::make_unique<PlSampleTables<uint16_t>>();
    else
        p->tables8 = std::make_unique<PlSampleTables<uint8_t>>();
    p->callbacks = owner.Callbacks();

    const uint32_t flags = PrivateFlags();
    p->ippEnabled = (flags & kFlagIppAllowed) ? 1 : 0;
    p->simdEnabled = (flags & kFlagSimdAllowed) ? 1 : 0;
    p->model = owner.model;
    p->cfg = owner.cfg;
    p->pixelFormat = owner.pixelFormat;
    std::copy_n(owner.formatSupported, kPixelFormatCount, p->formatSupported);
    p->bitDepth = PipelineDepthOf(m, owner.pixelFormat);
    p->BayerOrder = owner.bayerOrder;
    p->modelFlag40 = m.Has(plflag::kFlag40) ? 1 : 0;
    p->ispVal1 = ispVal1;
    p->SoftwareTone = softwareTone;
    p->outputFormat = owner.outputFormat;
    p->channels = ChannelsOf(owner.outputFormat);
    p->deviceAeFlag = cam.QueryDeviceAe();
    p->hasAntiShutter = cam.QueryAntiShutter();
    p->multiThread = owner.multiThread;
    PL_SetByteOrder(p.get(), owner.colorBgr != 0);
    p->upsideDown = owner.upsideDown;
    p->width = frame.width;
    p->height = frame.height;
    p->resIndex = owner.resIndex;
    p->perResExposure = owner.perResExposure;
    p->aeMinGain = m.gainMin;
    p->aeMaxGain = m.gainMax;
    p->expoMin = limits.min;
    p->expoMax = limits.max;
    p->expoDefault = limits.defaultTime;
    p->aeMinTime = limits.min;
    p->aeMaxTime = limits.max;
    p->curExpoTime = limits.defaultTime;
    const ColorMatrixChoice matrix = InitialMatrix(owner);
    std::copy_n(matrix.matrix, 9, p->ColorMatrix);
    p->MatrixActive = matrix.active ? 1 : 0;
    MiddleFifth(frame.width, frame.height, p->aeRect);
    MiddleFifth(frame.width, frame.height, p->awbRect);
    MiddleFifth(frame.width, frame.height, p->abbRect);
    InitialWbGain(owner, p->initWbGain);
    p->curGain = m.gainDefault;
    p->linearLut8 = sixteenBit ? nullptr : owner.linearLut8;
    p->linearLut16 = sixteenBit ? owner.linearLut16 : nullptr;

    // Takes the pipeline itself as input, so it runs after the fields above are set.
    DefaultPipelineState(*p, &p->settings);
    p->settings.processFlags = 0xff;
    FillCreationTables(*p);
    // One bin per sample value: 256 for an 8-bit pipeline, 4096 at a depth of 12, and never more
    // than 65536.
    p->aeHistogram.assign(size_t{1} << (sixteenBit ? std::min<uint8_t>(p->bitDepth, 16) : 8), 0);
    AllocWorkBuffer(*p);
    MakeDemosaicScratch(*p);
    UpdateCurveTable(*p);
    // Comes last so that it overrides the defaults; stored settings are loaded only when the
    // caller passes no state.
    if (state)
        SetPipelineState(p.get(), state);
    else
        PlLoadSettings(*p);
    return p;
}

}  // namespace

bool UsesUshortPipeline(const PlModelInfo& model, uint8_t pixelFormat) {
    // Both must exceed 8 bits: a deep sensor delivering an 8-bit format still gets the 8-bit
    // pipeline.
    return model.sensorBits > 8 && PixelFormatBits(pixelFormat) > 8;
}

uint8_t PipelineDepthOf(const PlModelInfo& model, uint8_t pixelFormat) {
    // On the 16-bit pipeline the depth comes from the pixel format, not from the sensor.
    return UsesUshortPipeline(model, pixelFormat) ? PixelFormatOf(pixelFormat).depth : 8;
}

void PlbNew(PlOwner& owner, const PlState* state) {
    VLOG_DEBUG("%s: pixelformat = %hhu, rgb = %u, bgr = %c, upsizedown = %c", "PlbNew",
               owner.pixelFormat, owner.outputFormat, owner.colorBgr ? 'y' : 'n',
               owner.upsideDown ? 'y' : 'n');
    if (!owner.model) return;
    PlLock frames(owner.processing);
    // Without the lock nothing is touched, and the slots keep what they held.
    if (!frames.locked()) return;
    const bool sixteenBit = UsesUshortPipeline(*owner.model, owner.pixelFormat);
    VLOG_DEBUG("%s: ColorBGR = %s", "PL_New", owner.colorBgr ? "true" : "false");
    std::unique_ptr<PlPipeline>& slot = sixteenBit ? owner.pipeline16 : owner.pipeline8;
    const PlResolution frame = owner.CurrentFrame();
    if (frame.width < 1 || frame.height < 1) {
        // A frame without area cannot have a pipeline, so the slot is emptied.
        ReplaceSlot(owner, slot, nullptr).reset();
        return;
    }
    try {
        // Create finishes before ReplaceSlot is entered, so the slot is not changed while the new
        // pipeline is being built, and both exist in memory for a moment.
        ReplaceSlot(owner, slot, Create(owner, sixteenBit, state)).reset();
    } catch (const std::exception& e) {
        VLOG_ERROR("ex = %s", e.what());
        // A failed creation leaves the slot empty rather than holding a pipeline built for earlier
        // settings.
        ReplaceSlot(owner, slot, nullptr).reset();
        return;
    }
    PlPipeline* p = slot.get();
    // Creation started the automatic exposure from the full limits of model and mode; this applies
    // the owner's own range. Maximum comes before minimum in both pairs.
    PL_SetAutoExpoRange(p, owner.aeMaxTime, owner.aeMinTime, owner.aeMaxGain, owner.aeMinGain);
    p->fullHistoCallback = owner.fullHistoCallback;
    p->fullHistoContext = owner.fullHistoContext;
    if (owner.demosaicCallback) {
        p->demosaicCallback = owner.demosaicCallback;
        p->demosaicContext = owner.demosaicContext;
    }
    // One curve is enough to make the call; the other may be null.
    if (owner.userCurve8 || owner.userCurve16)
        PL_SetCurveTable(p, owner.userCurve8, owner.userCurve16);
    PlbSetHistogramCallback(owner);
}

void PlbSetHistogramCallback(PlOwner& owner) {
    // Works on the owner's live pipeline, and does nothing when there is none. It takes no lock
    // itself; PlbNew calls it with the processing lock held.
    PlPipeline* p = owner.Live();
    if (!p) return;
    p->histoCallback = owner.histoCallback;
    p->histoContext = owner.histoContext;
    p->histoQuery = owner.histoQuery;
}

}  // namespace vandrel

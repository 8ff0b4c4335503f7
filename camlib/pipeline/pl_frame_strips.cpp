#include "pipeline/pl_frame_strips.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "isp/demosaic/basic/demosaic_basic.h"
#include "isp/demosaic/clamp_to_depth.h"
#include "isp/demosaic/demosaic_dispatch.h"
#include "isp/demosaic/demosaic_strips.h"
#include "isp/demosaic/edge/demosaic_edge.h"
#include "isp/frame_pitch.h"
#include "isp/output/shift_to_byte.h"
#include "pipeline/pl_stages.h"

namespace vandrel {
namespace {

// A band of working rows fits the core's own cache with the raw rows it reads.
constexpr size_t kBandBytes = 192 * 1024;

struct ColourStrips {
    const PlStripJob* job = nullptr;
    DemosaicParams params;
    DemosaicStripPlan plan;
    int width = 0;
    int height = 0;
    size_t pitchSamples = 0;  // of the working frame
    size_t sampleBytes = 1;
    int phase = 0;                 // of the demosaic phase task
    bool demosaicInBands = false;  // the plan's last phase runs band by band
    bool ownBands = false;         // bands in the strip's band buffer, not the working frame
    uint32_t bandRows = 0;
    // The next working row of the demosaic phase task: its threads claim
    // rows a chunk at a time, so a thread that loses its processor leaves
    // its share to the others instead of holding up the phase's end.
    mutable std::atomic<uint32_t> nextPhaseRow{0};
    // The homogeneity method's bands and refinement side by side: the first
    // row of the chunk each thread holds (or kNoRows), the next band to refine.
    mutable std::atomic<uint32_t> bandRowsAt[kPlMaxWorkers + 1];
    mutable std::atomic<int> nextRefineBand{0};
};

// Rows of a phase chunk: small beside a strip, large beside the claim.
constexpr uint32_t kPhaseRows = 16;
// The homogeneity method's bands work out a few rows above and below them
// again: its chunks start large (a share of the rows left) and shrink to
// this as the frame runs out, so the threads still end together.
constexpr uint32_t kBandRowsLeast = 24;

// The next chunk of the phase task's rows: false when none is left.
bool ClaimPhaseRows(const ColourStrips& c, uint32_t* first, uint32_t* rows) {
    const auto height = static_cast<uint32_t>(c.height);
    if (c.plan.method != kDemosaicHomogeneity) {
        *first = c.nextPhaseRow.fetch_add(kPhaseRows);
        if (*first >= height) return false;
        *rows = std::min(kPhaseRows, height - *first);
        return true;
    }
    const auto threads = static_cast<uint32_t>(c.plan.threads);
    uint32_t at = c.nextPhaseRow.load();
    for (;;) {
        if (at >= height) return false;
        const uint32_t left = height - at;
        const uint32_t n = std::min(left, std::max(kBandRowsLeast, left / (2 * threads)));
        if (c.nextPhaseRow.compare_exchange_weak(at, at + n)) {
            *first = at;
            *rows = n;
            return true;
        }
    }
}

// Image rows of working rows first .. first + rows - 1.
void ImageRows(const ColourStrips& c, uint32_t first, uint32_t rows, int* yBegin, int* yEnd) {
    const int a = static_cast<int>(first), b = static_cast<int>(first + rows);
    if (c.params.upsideDown) {
        *yBegin = a;
        *yEnd = b;
    } else {
        *yBegin = c.height - b;
        *yEnd = c.height - a;
    }
}

uint8_t* WorkRow(const ColourStrips& c, uint32_t row) {
    return static_cast<uint8_t*>(c.job->data) + row * c.pitchSamples * c.sampleBytes;
}

void DemosaicRows(const ColourStrips& c, PlPipeline& p, int phase, int yBegin, int yEnd,
                  uint32_t strip) {
    const auto thread = static_cast<int>(strip);
    if (p.sixteenBit)
        DemosaicStripUshort(c.params, c.plan, c.job->orderCode, p.BayerChannelMap, c.width,
                            c.height, static_cast<const uint16_t*>(c.job->raw),
                            static_cast<uint16_t*>(c.job->data), phase, yBegin, yEnd, thread);
    else
        DemosaicStripByte(c.params, c.plan, c.job->orderCode, p.BayerChannelMap, c.width, c.height,
                          static_cast<const uint8_t*>(c.job->raw),
                          static_cast<uint8_t*>(c.job->data), phase, yBegin, yEnd, thread);
}

// A phase's rows are independent of each other (each reads only the mosaic
// and earlier phases), so any split gives the same result.
void PhaseTask(PlPipeline& p, const void* context, uint32_t, uint32_t, uint32_t strip) {
    const auto& c = *static_cast<const ColourStrips*>(context);
    uint32_t first = 0, rows = 0;
    while (ClaimPhaseRows(c, &first, &rows)) {
        int yBegin, yEnd;
        ImageRows(c, first, rows, &yBegin, &yEnd);
        DemosaicRows(c, p, c.phase, yBegin, yEnd, strip);
    }
}

// The homogeneity refinement reads the refined rows above and the refined
// pixel to the left. Threads claim bands of kRefineRows interior rows in
// order; a band goes through the frame in tiles of kRefineColumns columns
// slanted two columns to the left per row, so that a row's part of a tile
// finds the row above refined far enough in the same tile. A band's tile t
// waits only for the band above to finish tile t + lag: one wait per tile
// rather than per row, so a thread that loses its processor holds up the
// others far less often.
constexpr int kRefineRows = 32;
constexpr int kRefineColumns = 256;

struct RefineBands {
    int bands = 0;
    int tiles = 0;
    int lag = 0;  // tiles the band above must be ahead
};

RefineBands RefineBandsOf(int width, int height) {
    RefineBands b;
    const int rows = height - 4;  // interior rows 2 .. height - 3
    const int columns = width - 4;
    if (rows <= 0 || columns <= 0) return b;
    b.bands = (rows + kRefineRows - 1) / kRefineRows;
    b.tiles = (columns + 2 * (kRefineRows - 1) + kRefineColumns - 1) / kRefineColumns;
    b.lag = (2 * kRefineRows + kRefineColumns - 1) / kRefineColumns;
    return b;
}

// A short spin (the band above is usually just ahead), then sleep: a thread
// whose predecessor lost its processor should not take processor time from
// it. The thread of `strip` waits for `band` to have `tiles` tiles refined.
void WaitForTiles(PlPipeline& p, int band, int32_t tiles, uint32_t strip) {
    const std::atomic<int32_t>& done = p.refineProgress[band];
    for (int spins = 0; spins < 4096; ++spins) {
        if (done.load(std::memory_order_acquire) >= tiles) return;
        _mm_pause();
    }
    std::unique_lock<std::mutex> lock(p.refineMutex);
    p.refineWaitingOn[strip].store(band);
    p.refineSleepers.fetch_add(1);
    while (done.load() < tiles) p.refineWake[strip].wait_for(lock, std::chrono::milliseconds(1));
    p.refineSleepers.fetch_sub(1);
    p.refineWaitingOn[strip].store(-1);
}

// Wakes only a thread that sleeps on `band` (the one refining the band below).
void MarkTiles(PlPipeline& p, int band, int32_t tiles, uint32_t strips) {
    p.refineProgress[band].store(tiles);
    if (p.refineSleepers.load() == 0) return;
    std::lock_guard<std::mutex> lock(p.refineMutex);
    for (uint32_t s = 0; s < strips; ++s)
        if (p.refineWaitingOn[s].load() == band) p.refineWake[s].notify_one();
}

void RefineSegments(const ColourStrips& c, PlPipeline& p, const RefineSpans& spans) {
    const uint8_t code = c.job->orderCode;
    if (p.sixteenBit)
        DemosaicRefineUshort(c.params, code, p.BayerChannelMap, c.width, c.height,
                             static_cast<uint16_t*>(c.job->data), spans);
    else
        DemosaicRefineByte(c.params, code, p.BayerChannelMap, c.width, c.height,
                           static_cast<uint8_t*>(c.job->data), spans);
}

// `tracked`: other threads refine the bands around, through the tile counts
// (this one is the thread of `strip`).
void RefineBand(const ColourStrips& c, PlPipeline& p, const RefineBands& b, int band, bool tracked,
                uint32_t strip) {
    const int yFirst = 2 + band * kRefineRows;
    const int yEnd = std::min(yFirst + kRefineRows, c.height - 2);
    for (int t = 0; t < b.tiles; ++t) {
        if (tracked && band > 0) WaitForTiles(p, band - 1, std::min(t + b.lag + 1, b.tiles), strip);
        // A few rows of the tile at once: their pixels' chains overlap.
        for (int y = yFirst; y < yEnd; y += RefineSpans::kMaxRows) {
            RefineSpans spans;
            spans.y = y;
            spans.count = std::min(RefineSpans::kMaxRows, yEnd - y);
            for (int r = 0; r < spans.count; ++r) {
                const int xBegin = t * kRefineColumns - 2 * (y + r - yFirst) + 2;
                spans.begin[r] = std::max(xBegin, 2);
                spans.end[r] =
                    std::max(std::min(xBegin + kRefineColumns, c.width - 2), spans.begin[r]);
            }
            RefineSegments(c, p, spans);
        }
        if (tracked) MarkTiles(p, band, t + 1, p.workerCount + 1);
    }
}

// The homogeneity method's band passes (image rows from the top, in chunks
// claimed in order) and its refinement (bands of kRefineRows rows, claimed in
// order) side by side: a refinement band is claimed as soon as the output rows
// it reads are done, so the refinement's chain starts while the lower rows
// are still being worked out, and a thread with no band to refine yet works
// out more rows. A thread holding a chunk shows where it starts in
// `bandRowsAt`, so the rows above every chunk still held or unclaimed are
// done.
constexpr uint32_t kNoRows = UINT32_MAX;

uint32_t BandRowsDone(const ColourStrips& c) {
    uint32_t done = c.nextPhaseRow.load();
    for (const std::atomic<uint32_t>& at : c.bandRowsAt) done = std::min(done, at.load());
    return done;
}

// The next chunk of image rows for the band passes: false when none is left.
// The thread's mark is set before the claim (to a row at or above the chunk),
// so no reader takes the chunk's rows for done.
bool ClaimBandRows(const ColourStrips& c, uint32_t strip, uint32_t* first, uint32_t* rows) {
    const auto height = static_cast<uint32_t>(c.height);
    const auto threads = static_cast<uint32_t>(c.plan.threads);
    uint32_t at = c.nextPhaseRow.load();
    for (;;) {
        if (at >= height) {
            c.bandRowsAt[strip].store(kNoRows);
            return false;
        }
        c.bandRowsAt[strip].store(at);
        const uint32_t left = height - at;
        const uint32_t n = std::min(left, std::max(kBandRowsLeast, left / (2 * threads)));
        if (c.nextPhaseRow.compare_exchange_weak(at, at + n)) {
            *first = at;
            *rows = n;
            return true;
        }
    }
}

// Output rows a refinement band reads: its own and the one below.
uint32_t RowsForRefineBand(const ColourStrips& c, int band) {
    const int yEnd = std::min(2 + (band + 1) * kRefineRows, c.height - 2);
    return static_cast<uint32_t>(yEnd + 1);
}

void BandsAndRefineTask(PlPipeline& p, const void* context, uint32_t, uint32_t, uint32_t strip) {
    const auto& c = *static_cast<const ColourStrips*>(context);
    const RefineBands b = RefineBandsOf(c.width, c.height);
    for (int idle = 0;;) {
        int band = c.nextRefineBand.load();
        if (band < b.bands && BandRowsDone(c) >= RowsForRefineBand(c, band)) {
            if (c.nextRefineBand.compare_exchange_weak(band, band + 1))
                RefineBand(c, p, b, band, true, strip);
            continue;
        }
        uint32_t first = 0, rows = 0;
        if (ClaimBandRows(c, strip, &first, &rows)) {
            DemosaicRows(c, p, 0, static_cast<int>(first), static_cast<int>(first + rows), strip);
            c.bandRowsAt[strip].store(kNoRows);
            continue;
        }
        if (band >= b.bands) return;
        // The rows the next band reads are still being worked out.
        _mm_pause();
        if (++idle % 64 == 0) std::this_thread::yield();
    }
}

// One tile count per band (at most one per row); sized at the first frame.
bool ReserveRefineBands(PlPipeline& p, int height) {
    const auto rows = static_cast<uint32_t>(height);
    if (p.refineProgressRows < rows) {
        p.refineProgress.reset(new (std::nothrow) std::atomic<int32_t>[rows]);
        p.refineProgressRows = p.refineProgress ? rows : 0;
        if (!p.refineProgress) return false;
    }
    for (uint32_t y = 0; y < rows; ++y) p.refineProgress[y].store(0, std::memory_order_relaxed);
    for (std::atomic<int32_t>& band : p.refineWaitingOn) band.store(-1);
    p.refineNextRow.store(0);
    return true;
}

// The basic or the edge-directed demosaic of working rows first .. first +
// rows - 1 into `band` (the same rows at the working frame's pitch).
void DemosaicIntoBand(const ColourStrips& c, PlPipeline& p, uint32_t first, uint32_t rows,
                      uint8_t* band) {
    int yBegin, yEnd;
    ImageRows(c, first, rows, &yBegin, &yEnd);
    // Image row yBegin is the band's first row top-down, its last bottom-up.
    const auto pitch = static_cast<ptrdiff_t>(c.pitchSamples);
    const ptrdiff_t index = c.params.upsideDown ? 0 : static_cast<ptrdiff_t>(rows) - 1;
    const ptrdiff_t step = c.params.upsideDown ? pitch : -pitch;
    const SimdTier tier = PickSimdTier(c.params.simdEnabled, true);
    const uint8_t code = c.job->orderCode;
    if (c.plan.method == kDemosaicEdge) {
        if (p.sixteenBit)
            DemosaicEdgeUshortRows(code, p.BayerChannelMap, c.width, c.height,
                                   static_cast<const uint16_t*>(c.job->raw),
                                   reinterpret_cast<uint16_t*>(band) + index * pitch, step,
                                   c.params.bitDepth, c.params.channels, yBegin, yEnd);
        else
            DemosaicEdgeByteRows(code, p.BayerChannelMap, c.width, c.height,
                                 static_cast<const uint8_t*>(c.job->raw), band + index * pitch,
                                 step, c.params.bitDepth, c.params.channels, yBegin, yEnd);
        return;
    }
    if (p.sixteenBit)
        DemosaicBasicUshortRows(tier, code, p.BayerChannelMap, c.width, c.height,
                                static_cast<const uint16_t*>(c.job->raw),
                                reinterpret_cast<uint16_t*>(band) + index * pitch, step,
                                c.params.bitDepth, c.params.channels, yBegin, yEnd);
    else
        DemosaicBasicByteRows(tier, code, p.BayerChannelMap, c.width, c.height,
                              static_cast<const uint8_t*>(c.job->raw), band + index * pitch, step,
                              c.params.bitDepth, c.params.channels, yBegin, yEnd);
}

void AddCounts(HistogramCounts& to, const HistogramCounts& from) {
    for (int i = 0; i < kHistogramBins; ++i) {
        to.luma[i] += from.luma[i];
        to.red[i] += from.red[i];
        to.green[i] += from.green[i];
        to.blue[i] += from.blue[i];
    }
}

// One band: the demosaic's last phase, the limit, the strip stages (counts
// added to the strip's), the shift to bytes.
void FinishBand(const ColourStrips& c, PlPipeline& p, uint32_t first, uint32_t rows,
                uint32_t strip) {
    uint8_t* data = c.ownBands ? p.bandScratch[strip].get() : WorkRow(c, first);
    if (c.ownBands) {
        DemosaicIntoBand(c, p, first, rows, data);
    } else if (c.demosaicInBands) {
        int yBegin, yEnd;
        ImageRows(c, first, rows, &yBegin, &yEnd);
        DemosaicRows(c, p, c.plan.phases - 1, yBegin, yEnd, strip);
    }
    if (c.plan.limit)
        ClampToDepth(reinterpret_cast<uint16_t*>(data), p.bitDepth, c.width, static_cast<int>(rows),
                     p.channels);
    PlWorkFrame f;
    f.data = data;
    f.width = c.width;
    f.rows = static_cast<int>(rows);
    f.firstRow = static_cast<int>(first);
    f.frameHeight = c.height;
    f.channels = p.channels;
    f.outputFormat = p.outputFormat;
    f.mono = p.jobMono != 0;
    f.vignet = p.jobRoi ? nullptr : &p.vignet;
    HistogramCounts band{};
    f.counts = &band;
    RunStripStages(p, f);
    if (p.histoRequest) AddCounts(p.stripCounts[strip], band);
    if (c.job->output8)
        ShiftToByte(reinterpret_cast<const uint16_t*>(data),
                    c.job->output8 + first * BytePitch(static_cast<size_t>(c.width), p.channels),
                    c.width, static_cast<int>(rows), p.channels, p.bitDepth, p.simdEnabled != 0);
}

void FinishTask(PlPipeline& p, const void* context, uint32_t firstRow, uint32_t rows,
                uint32_t strip) {
    const auto& c = *static_cast<const ColourStrips*>(context);
    p.stripCounts[strip] = {};
    for (uint32_t done = 0; done < rows;) {
        const uint32_t n = rows - done < c.bandRows ? rows - done : c.bandRows;
        FinishBand(c, p, firstRow + done, n, strip);
        done += n;
    }
}

DemosaicParams ParamsOf(const PlPipeline& p) {
    DemosaicParams params;
    params.callback = p.demosaicCallback;
    params.callbackContext = p.demosaicContext;
    params.ippEnabled = p.ippEnabled != 0;
    params.colorBgr = p.ColorBGR != 0;
    params.upsideDown = p.upsideDown != 0;
    params.simdEnabled = p.simdEnabled != 0;
    params.bitDepth = p.bitDepth;
    params.channels = p.channels;
    params.homogeneityScratch = p.homogeneity.get();
    return params;
}

// Band buffers for every strip the hand-over makes; false when one cannot be had.
bool ReserveBands(PlPipeline& p, size_t bytes) {
    if (bytes == 0 || bytes > (size_t{1} << 32)) return false;
    const uint32_t strips = (p.workerFailed.load() ? 0 : p.workerCount) + 1;
    for (uint32_t s = 0; s < strips; ++s) {
        if (p.bandScratch[s] && p.bandScratchBytes[s] >= bytes) continue;
        p.bandScratch[s] = AllocateAligned(bytes);
        p.bandScratchBytes[s] = p.bandScratch[s] ? bytes : 0;
        if (!p.bandScratch[s]) return false;
        std::memset(p.bandScratch[s].get(), 0, bytes);
    }
    return true;
}

}  // namespace

bool PlRunColourStrips(PlPipeline& p, const PlStripJob& job) {
    ColourStrips c;
    c.job = &job;
    c.params = ParamsOf(p);
    c.width = PlStripWidth(p, job.roi, job.binFactor);
    c.height = static_cast<int>(job.height);
    c.sampleBytes = p.sixteenBit ? 2 : 1;
    PlWorkFrame shape;
    shape.width = c.width;
    shape.channels = p.channels;
    c.pitchSamples = shape.PitchSamples(p.sixteenBit);
    const size_t rowBytes = c.pitchSamples * c.sampleBytes;
    c.bandRows = static_cast<uint32_t>(rowBytes ? kBandBytes / rowBytes : 1);
    if (c.bandRows < 2) c.bandRows = 2;

    bool ok = true;
    if (job.raw) {
        const uint32_t threads = (p.workerFailed.load() ? 0 : p.workerCount) + 1;
        c.plan = PlanDemosaicStrips(c.params, job.orderCode, p.BayerChannelMap, job.method, c.width,
                                    c.height, job.raw, job.data, static_cast<int>(c.sampleBytes),
                                    static_cast<int>(threads));
        if (c.plan.phases == 0) {
            // Not split: the whole-frame stage on this thread.
            PlWorkFrame whole;
            whole.data = job.data;
            whole.width = c.width;
            whole.rows = c.height;
            whole.frameHeight = c.height;
            whole.channels = p.channels;
            RunDemosaic(p, whole, job.raw, job.orderCode, job.method);
        }
    }
    const int phases = c.plan.phases;
    c.demosaicInBands = phases > 0 && c.plan.lastPhaseLocal && !c.plan.refine;
    // Own bands only where the demosaic writes every sample the shift reads
    // (it leaves a fourth channel alone) and needs no other band's rows.
    const bool bandsOfTheirOwn = c.plan.method == kDemosaicBasic ||
                                 (c.plan.method == kDemosaicEdge && c.plan.lastPhaseLocal);
    c.ownBands = c.demosaicInBands && phases == 1 && bandsOfTheirOwn && job.workDiscarded &&
                 job.output8 && p.channels == 3 && ReserveBands(p, c.bandRows * rowBytes);
    if (c.plan.refine && phases == 1 && ReserveRefineBands(p, c.height)) {
        // The band passes and the refinement in one hand-over.
        c.nextPhaseRow.store(0);
        for (std::atomic<uint32_t>& at : c.bandRowsAt) at.store(kNoRows);
        ok &= PlRunStripTask(p, job.height, PlStripTask{BandsAndRefineTask, &c});
    } else {
        const PlStripTask phaseTask{PhaseTask, &c};
        for (int k = 0; k < (c.demosaicInBands ? phases - 1 : phases); ++k) {
            c.phase = k;
            c.nextPhaseRow.store(0);
            ok &= PlRunStripTask(p, job.height, phaseTask);
        }
        if (c.plan.refine) {
            const RefineBands b = RefineBandsOf(c.width, c.height);
            for (int band = 0; band < b.bands; ++band) RefineBand(c, p, b, band, false, 0);
        }
    }
    ok &= PlRunStripTask(p, job.height, PlStripTask{FinishTask, &c});
    return ok;
}

}  // namespace vandrel

#pragma once
// Stands in for the per-frame colour driver of live frames: the basic
// demosaic into a working frame, the strip stages through the hand-over (on
// the workers when they run), the strip histograms published. Enough to drive
// the pipeline's threads the way the real drivers will.
#include <cstdint>
#include <vector>

#include "isp/demosaic_basic.h"
#include "isp/histogram.h"
#include "pipeline/pl_owner.h"
#include "pipeline/pl_workers.h"

namespace vandrel::test {

struct ReferenceFrame {
    std::vector<uint16_t> raw16;  // width x height samples
    std::vector<uint8_t> raw8;
    std::vector<uint16_t> work16;  // working frames, sized for the largest frame
    std::vector<uint8_t> work8;

    ReferenceFrame(size_t pixels, size_t workSamples)
        : raw16(pixels), raw8(pixels), work16(workSamples), work8(workSamples) {}
};

// Runs one frame on the live pipeline; false without a pipeline or when the
// hand-over lost a worker.
inline bool RunReferenceFrame(PlOwner& owner, ReferenceFrame& f) {
    PlFrameScope scope(owner);
    PlPipeline* p = scope.pipeline();
    if (!p) return false;
    void* work;
    if (p->sixteenBit) {
        DemosaicBasicUshort(p->OrderCode(), p->BayerChannelMap, p->width, p->height, f.raw16.data(),
                            f.work16.data(), p->bitDepth, p->channels, p->upsideDown,
                            p->simdEnabled);
        work = f.work16.data();
    } else {
        DemosaicBasicByte(p->OrderCode(), p->BayerChannelMap, p->width, p->height, f.raw8.data(),
                          f.work8.data(), 8, p->channels, p->upsideDown, p->simdEnabled);
        work = f.work8.data();
    }
    PlStripJob job;
    job.data = work;
    job.height = static_cast<uint32_t>(p->height);
    job.mono = p->settings.monochrome != 0;
    const bool ok = PlRunStrips(*p, job);
    if (p->histoRequest)
        PublishHistogram(p->stripCounts, p->stripCountsUsed, job.mono, p->histoMutex, p->histogram);
    return ok;
}

}  // namespace vandrel::test

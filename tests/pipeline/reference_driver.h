#pragma once
// Stands in for the per-frame colour driver of live frames: the demosaic
// stage (the video method) into a working frame, the strip stages through the
// hand-over (on the workers when they run), the strip histograms published.
// Enough to drive the pipeline's threads the way the real drivers will.
#include <cstdint>
#include <vector>

#include "isp/measure/histogram.h"
#include "pipeline/pl_owner.h"
#include "pipeline/pl_stages.h"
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
    PlWorkFrame frame;
    frame.data = p->sixteenBit ? static_cast<void*>(f.work16.data()) : f.work8.data();
    frame.width = p->width;
    frame.rows = p->height;
    frame.frameHeight = p->height;
    frame.channels = p->channels;
    const void* raw = p->sixteenBit ? static_cast<const void*>(f.raw16.data()) : f.raw8.data();
    RunDemosaic(*p, frame, raw, p->OrderCode(), p->settings.VideoDemosaic);
    PlStripJob job;
    job.data = frame.data;
    job.height = static_cast<uint32_t>(p->height);
    job.mono = p->settings.monochrome != 0;
    const bool ok = PlRunStrips(*p, job);
    if (p->histoRequest)
        PublishHistogram(p->stripCounts, p->stripCountsUsed, job.mono, p->histoMutex, p->histogram);
    return ok;
}

}  // namespace vandrel::test

#pragma once
// A colour frame's strips when the demosaic (and, on 16-bit pipelines, the
// shift to bytes) joins them: the demosaic's phases over the strips, the
// homogeneity refinement row by row on every thread, then each strip's
// stages band by band while its rows are still in cache.
#include "pipeline/pl_pipeline.h"
#include "pipeline/pl_workers.h"

namespace vandrel {

// PlRunStrips for a job with `raw` or `output8`; the same result as the
// demosaic, the strip stages and the shift run one after the other over the
// whole frame. Call with the processing lock held.
bool PlRunColourStrips(PlPipeline& p, const PlStripJob& job);

}  // namespace vandrel

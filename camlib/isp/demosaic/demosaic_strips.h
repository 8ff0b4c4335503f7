#pragma once
// The demosaic stage split into bands of image rows that threads do side by
// side, with the whole-frame stage's result: which method runs, in how many
// phases (phase k of every band before phase k + 1 of any band), and the steps
// of one band.
#include <cstdint>

#include "isp/demosaic/demosaic_params.h"
#include "isp/demosaic/homogeneity/homogeneity_rows.h"

namespace vandrel {

struct DemosaicStripPlan {
    uint8_t method = 0;   // the method that runs (DemosaicMethod; 0 for the basic one)
    int phases = 0;       // 0: the frame is not split, the whole-frame call does it
    bool refine = false;  // the raster refinement (DemosaicRefine*) follows the phases
    bool limit = false;   // 16-bit results are limited to the depth afterwards
    // The last phase reads raw samples only, so a band may go on to later
    // stages while other bands are still being demosaiced.
    bool lastPhaseLocal = false;
    int threads = 1;  // threads the bands may be shared among
};

// The plan the whole-frame call (DemosaicUshort / DemosaicByte) would follow
// with these arguments. Reserves the homogeneity method's working images, so
// call it on one thread, before the bands. A caller's hook, arguments on which
// the whole-frame call writes nothing, and a homogeneity frame without its
// working images are not split.
// `threads`: how many threads share the bands (each with its own working
// rows where the method needs them).
DemosaicStripPlan PlanDemosaicStrips(const DemosaicParams& params, uint8_t code,
                                     const uint8_t* channelMap, uint8_t method, int width,
                                     int height, const void* raw, const void* out, int sampleBytes,
                                     int threads = 1);

// Phase `phase` of the plan on image rows yBegin .. yEnd - 1 of the whole
// frame's output `out`, on thread `thread` (0 .. threads - 1 of the plan).
void DemosaicStripUshort(const DemosaicParams& params, const DemosaicStripPlan& plan, uint8_t code,
                         const uint8_t* channelMap, int width, int height, const uint16_t* raw,
                         uint16_t* out, int phase, int yBegin, int yEnd, int thread = 0);
void DemosaicStripByte(const DemosaicParams& params, const DemosaicStripPlan& plan, uint8_t code,
                       const uint8_t* channelMap, int width, int height, const uint8_t* raw,
                       uint8_t* out, int phase, int yBegin, int yEnd, int thread = 0);

// The refinement of the spans of a few rows (see demosaic_homogeneity.h for
// the order blocks need).
void DemosaicRefineUshort(const DemosaicParams& params, uint8_t code, const uint8_t* channelMap,
                          int width, int height, uint16_t* out, const RefineSpans& spans);
void DemosaicRefineByte(const DemosaicParams& params, uint8_t code, const uint8_t* channelMap,
                        int width, int height, uint8_t* out, const RefineSpans& spans);

}  // namespace vandrel

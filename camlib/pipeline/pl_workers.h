#pragma once
// The worker threads of a pipeline and the hand-over of a colour frame's
// strip stages to them; stop and destruction.
#include <cstdint>
#include <memory>

#include "pipeline/pl_owner.h"

namespace vandrel {

// Starts the workers when the model is a colour model without its own image
// processor, worker threads are allowed and the processor count is above 3:
// as many as the owner's WorkerThreads (one worker below 8 processors, else
// three). Either all of them start or none runs (the frame is then done on the
// frame thread alone).
void PL_Start(PlOwner& owner, PlPipeline* p);
// Stops and joins the workers; nothing without a pipeline or workers.
void PL_Stop(PlPipeline* p);
// Stops the workers and destroys the pipeline with everything it owns.
void PL_Delete(std::unique_ptr<PlPipeline> p);
// A worker thread's body.
void threadBottom(PlWorkerArg* arg);

// One colour frame's working data after the demosaic, for its strip stages.
struct PlStripJob {
    void* data = nullptr;          // first row of the working frame
    uint32_t height = 0;           // rows
    const int32_t* roi = nullptr;  // region (left, top, right, bottom), or null
    uint32_t binFactor = 0;        // 0 or 1: none
    bool mono = false;             // grey output for this frame

    // With `raw` the demosaic joins the strips (each strip reads its border
    // rows from the mosaic) and `data` is filled by them.
    const void* raw = nullptr;  // the frame's mosaic: width x height unpadded samples
    uint8_t orderCode = 0;      // of the frame, shifted for its region
    uint8_t method = 0;         // demosaic method
    // With `output8` (16-bit pipelines) each strip also shifts its rows to
    // bytes into the output frame, while they are still in cache.
    uint8_t* output8 = nullptr;
    // Nothing reads the working frame after the strips but the shifted
    // output: strips may then keep their rows in a band buffer of their own.
    bool workDiscarded = false;
};

// Width of a strip: the region's width or the pipeline's, reduced by the
// binning factor and then made even.
int PlStripWidth(const PlPipeline& p, const int32_t* roi, uint32_t binFactor);

// The frame thread's hand-over: the workers take a strip each (rows split
// evenly), the calling thread the last strip, then it waits for them. Without
// workers the calling thread runs the whole frame. The histogram counts of
// each strip are left in p.stripCounts[0 .. p.stripCountsUsed - 1]. False when
// a worker was lost during the frame: the frame was finished on the calling
// thread, and later frames run there alone. Call with the processing lock held
// (PlFrameScope).
bool PlRunStrips(PlPipeline& p, const PlStripJob& job);

// The hand-over of any strip task: the rows 0 .. height - 1 split as above,
// task.run on each strip, the calling thread's strip last, then the wait.
// False, as above, when a worker was lost (the strips none took then ran on
// the calling thread). Call with the processing lock held.
bool PlRunStripTask(PlPipeline& p, uint32_t height, const PlStripTask& task);

}  // namespace vandrel

#pragma once
// The automatic exposure, once per raw frame on the thread that read it: the
// static defects repaired first, then the brightness of the exposure
// rectangle measured and one search step run; a new time and gain go to the
// pipeline's exposure procedure, and the step's outcome becomes an event (13
// within the threshold, 14 a one-shot run gave up).
#include <cstdint>

#include "control/ae_measure.h"
#include "pipeline/front_buffer.h"
#include "pipeline/pl_pipeline.h"

namespace vandrel {

class PlBase;
class PlOwner;

// One step on `p` (the measure, then the search under the pipeline's state
// lock): 0, VANDRELCAM_EVENT_AUTOEXPO_CONV or VANDRELCAM_EVENT_AUTOEXPO_CONVFAIL.
uint32_t AutoExposure(PlPipeline& p, const AeFrameView& frame);

// The per-frame entry: a frame just read into `frame`. Nothing is reported
// back; the setting reaches the device through the exposure procedure.
void PL_AutoExposure(PlBase& owner, FrontBuffer& frame);

// The search's `stable` word (-1 before the first step, 1 after a step in
// band, else 0); 0 without a pipeline.
int32_t PL_GetAeStable(PlOwner& owner);

}  // namespace vandrel

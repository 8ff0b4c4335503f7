#pragma once
// The tables a pipeline derives from its settings, rebuilt whenever the
// settings change as a whole (a state applied, the settings loaded).
#include "pipeline/pl_pipeline.h"

namespace vandrel {

// Maps the three fraction rectangles to pixels, derives the white-balance gains
// and rebuilds every table in order: white balance, vignetting. `fromState`:
// in RGB-gain mode the gains come packed in wbTemp/wbTint. The caller holds the
// processing lock.
void RebuildTables(PlPipeline& p, bool fromState);

// White-balance tables from wbGain and initWbGain; the hardware gets the gains
// when the camera balances itself.
void UpdateWbLut(PlPipeline& p);

// Vignetting tables for the pipeline's frame when vignetting is on.
void UpdateVignetTables(PlPipeline& p);

// Creation-time contents: identity white balance, luma weights, yScale.
void FillCreationTables(PlPipeline& p);

}  // namespace vandrel

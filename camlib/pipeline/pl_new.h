#pragma once
// Creation of the owner's pipeline for its current pixel format.
#include "pipeline/pl_owner.h"
#include "pipeline/pl_state.h"

namespace vandrel {

// The 16-bit pipeline is used when the sensor and the pixel format both have
// more than 8 bits.
bool UsesUshortPipeline(const PlModelInfo& model, uint8_t pixelFormat);
// Working depth of a pipeline for that format: 8, or the format's depth.
uint8_t PipelineDepthOf(const PlModelInfo& model, uint8_t pixelFormat);

// Creates the pipeline for the owner's pixel format, output format and
// switches, from `state` or (null) from the settings tree, into the slot of its
// variant. A frame of zero size gives no pipeline (the slot is cleared).
void PlbNew(PlOwner& owner, const PlState* state);

// Copies the owner's histogram-query callback, context and request word into
// the live pipeline.
void PlbSetHistogramCallback(PlOwner& owner);

}  // namespace vandrel

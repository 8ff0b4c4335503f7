#pragma once
// The field corrections of the frame paths, the first stages of every frame:
// flat field, dark field, fixed pattern, each its capture step (while a
// one-shot capture runs: the frame into the sums, the table built at the
// frame count, a progress event after every frame) and then its correction
// (while it is on and has a table of the frame's size).
#include <cstddef>
#include <cstdint>

#include "pipeline/pl_pipeline.h"

namespace vandrel {

// A raw frame of width x height samples (rows of `width`): Bayer data of
// order `orderCode` on colour sensors, grey data on monochrome ones.
template <typename T>
void RunFieldStagesRaw(PlPipeline& p, T* raw, int width, int height, uint8_t orderCode, bool mono);

// An RGB image of the bitmap path (the pipeline's channels per pixel, rows
// of `pitch` bytes), per colour channel. Nothing for images of fewer than
// three channels.
void RunFieldStagesBitmap(PlPipeline& p, uint8_t* image, int width, int height, size_t pitch);

}  // namespace vandrel

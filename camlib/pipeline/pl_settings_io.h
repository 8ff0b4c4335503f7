#pragma once
// The pipeline's settings block in the settings tree: read into a new
// pipeline (then its tables are rebuilt), written before a pipeline is
// re-created. The keys and their rules belong to the settings room.
#include "pipeline/pl_pipeline.h"

namespace vandrel {

// Reads the keys into p's settings block and rebuilds its tables. The caller
// holds the processing lock.
void PlLoadSettings(PlPipeline& p);
// Writes p's settings under the keys; nothing without a settings tree.
void PlSaveSettings(const PlPipeline& p);

}  // namespace vandrel

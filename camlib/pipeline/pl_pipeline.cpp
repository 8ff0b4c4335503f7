#include "pipeline/pl_pipeline.h"

#include "pipeline/pl_workers.h"

namespace vandrel {

PlPipeline::PlPipeline(bool sixteen, PlMutex* processingLock)
    : sixteenBit(sixteen), processing(processingLock) {}

// No thread may outlive the pipeline it works on.
PlPipeline::~PlPipeline() {
    PL_Stop(this);
}

}  // namespace vandrel

#pragma once
// What the demosaic stage reads of its pipeline, filled by the pipeline for
// each frame.
#include <cstdint>

#include "isp/demosaic/demosaic_callback.h"
#include "isp/demosaic/homogeneity/homogeneity_scratch.h"

namespace vandrel {

struct DemosaicParams {
    DemosaicCallback callback = nullptr;  // caller's hook, null for none
    void* callbackContext = nullptr;
    bool ippEnabled = false;  // the pipeline's vendor-library flag: own methods stand in
    bool colorBgr = false;    // B, G, R output, else R, G, B
    bool upsideDown = false;  // input row y to output row y, else height - 1 - y
    bool simdEnabled = false;
    uint8_t bitDepth = 8;  // significant bits of the raw samples
    uint8_t channels = 3;  // 3 or 4
    // The pipeline's working images of method 3; null makes method 3 the basic
    // method.
    HomogeneityScratch* homogeneityScratch = nullptr;
};

}  // namespace vandrel

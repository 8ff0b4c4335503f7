#pragma once
// The demosaic stage of the monochrome pipeline: each raw sample spread over the
// output's channels, or the frame handed to the caller's demosaic hook.
#include <cstdint>

#include "isp/demosaic/demosaic_callback.h"

namespace vandrel {

// The pipeline fields the stage reads.
struct DemosaicMonoParams {
    DemosaicCallback callback = nullptr;  // caller's hook, null for none
    void* callbackContext = nullptr;
    uint8_t channels = 1;     // 1, 3 or 4
    uint8_t bitDepth = 8;     // passed to the hook
    bool upsideDown = false;  // input row y to output row y, else height - 1 - y
};

// With a hook: calls it with "YYYY" and writes nothing. Otherwise copies each
// sample unchanged: c = 1 the sample, c = 4 (v, v, v, 0), any other c (v, v, v)
// at a step of c samples; rows padded to 4 bytes.
void DemosaicMonoUshort(const DemosaicMonoParams& params, int width, int height,
                        const uint16_t* raw, uint16_t* out);
void DemosaicMonoByte(const DemosaicMonoParams& params, int width, int height, const uint8_t* raw,
                      uint8_t* out);

}  // namespace vandrel

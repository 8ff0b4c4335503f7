#pragma once
// The demosaic stage of the colour pipeline: the caller's hook when one is
// installed, else the method the video or still setting names.
#include <cstdint>

#include "isp/demosaic/demosaic_params.h"

namespace vandrel {

// Demosaic methods, the values of the video and still settings.
enum DemosaicMethod : uint8_t {
    kDemosaicBasic = 0,
    kDemosaicGradients = 1,    // variable number of gradients
    kDemosaicEdge = 2,         // edge-directed
    kDemosaicHomogeneity = 3,  // homogeneity-directed
    kDemosaicBilinear = 4,     // the vendor library's bilinear conversion; the basic method here
};

// With a hook installed: calls it with (four-character code of `code`, width,
// height, raw, out, bit depth, context) and writes nothing itself. Otherwise
// methods 1, 2 and 3 run their own routines in the channel order `colorBgr`
// names; 0, 4 and every other value the basic method. With the vendor-library
// flag set, the 16-bit results of methods 1 and 3 are limited to the bit depth
// afterwards, as the library's results are. `channelMap` is the pipeline's
// 16-entry map; `code` the frame's order code (0..3). Raw input: width x height
// unpadded samples; output: `channels` (3 or 4; any other count writes nothing)
// samples per pixel in padded rows.
void DemosaicUshort(const DemosaicParams& params, uint8_t code, const uint8_t* channelMap,
                    uint8_t method, int width, int height, const uint16_t* raw, uint16_t* out);
void DemosaicByte(const DemosaicParams& params, uint8_t code, const uint8_t* channelMap,
                  uint8_t method, int width, int height, const uint8_t* raw, uint8_t* out);

}  // namespace vandrel

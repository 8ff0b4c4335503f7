#pragma once
// The complementary-colour mosaic of GMCY sensors turned into an RGGB Bayer
// mosaic, so the rest of the pipeline sees an ordinary Bayer frame.
#include <cstdint>

namespace vandrel {

// `frame`: width x height samples (8-bit, or 12-bit values in 16-bit samples
// when `wide`), rows unpadded; `scratch` holds the same number of bytes. The
// result replaces the frame. Frames below 4 x 4 are left as they are.
void ConvertGmcyToBayer(uint8_t* frame, uint8_t* scratch, uint32_t width, uint32_t height,
                        bool wide);

}  // namespace vandrel

#pragma once
// The caller's demosaic hook: when installed it takes the place of the demosaic
// stage. Its result is not used.
#include <cstdint>

namespace vandrel {

// (four-character code of the data, width, height, raw input, output, bit depth,
// the caller's context).
using DemosaicCallback = int (*)(uint32_t fourCc, int32_t width, int32_t height, const void* raw,
                                 void* out, uint8_t bitDepth, void* context);

}  // namespace vandrel

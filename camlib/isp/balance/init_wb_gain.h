#pragma once
// The initial white-balance gains a pipeline starts from (the camera's own
// gains, or unity), chosen by the owner's useModelWbGain switch.
#include <cstdint>

namespace vandrel {

// Returns false, leaving initWbGain alone, when the red default gain is at or
// below zero. Otherwise writes initWbGain (the default gains when
// useModelWbGain, else 256, 256, 256) and returns true: the caller then
// rebuilds the pipeline's white-balance tables (UpdateWbLut*).
bool SetInitWbGain(const int32_t defaultWbGain[3], bool useModelWbGain, int32_t initWbGain[3]);

}  // namespace vandrel

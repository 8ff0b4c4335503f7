#pragma once
// Re-creation of the pipeline when the pixel format or the creation values
// change; the settings travel in a PlState. Black-balance offsets per format.
#include <cstdint>

#include "pipeline/pl_owner.h"

namespace vandrel {

// Re-creates the live pipeline when it no longer matches the owner's values or
// `newFormat`. True when it did. With `presetLoad` the new format's stored
// black balance is used; without, the old one is saved and carried over,
// shifted to the new depth.
bool PlbInit(PlOwner& owner, uint8_t newFormat, bool presetLoad);
// Stores the new format; while streaming re-creates the pipeline and runs the
// owner's second start-up step.
void PlbSwitchPipeline(PlOwner& owner, uint8_t newFormat, bool presetLoad, bool started);
// Stores the live pipeline's black-balance offsets under that format's keys.
void SaveBlackBalance(PlOwner& owner, uint8_t pixelFormat);
// 0; E_POINTER for a null array; E_UNEXPECTED without a pipeline.
HRESULT PL_SetBlackBalance(PlOwner& owner, const uint16_t offsets[3]);

}  // namespace vandrel

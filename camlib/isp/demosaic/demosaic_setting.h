#pragma once
// The query of a pipeline's two demosaic settings.
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel {

// A pipeline's method settings: live frames and still frames (0..4).
struct DemosaicMethods {
    uint8_t video = 0;
    uint8_t still = 0;
};

// `live`: the settings of the owner's live pipeline (its 8-bit one if it has
// both), null when it has none. which 1 stores the video setting, 2 the still
// setting, 0 their common value; the value fills all 32 bits of `out`.
// E_UNEXPECTED (0x8000FFFF) without a pipeline or `out`; E_INVALIDARG for any
// other `which` and for 0 when the two differ, `out` left unchanged.
HRESULT GetDemosaic(const DemosaicMethods* live, int which, int32_t* out);

}  // namespace vandrel

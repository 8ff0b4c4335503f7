/*
 * Answers which demosaic method a pipeline uses for video, for stills or for both.
 */
#include "isp/demosaic/demosaic_setting.h"

namespace vandrel {

HRESULT GetDemosaic(const DemosaicMethods* live, int which, int32_t* out) {
    if (!live || !out) return E_UNEXPECTED;
    switch (which) {
        case 1:
            *out = live->video;
            return S_OK;
        case 2:
            *out = live->still;
            return S_OK;
        case 0:
            // Video 2 and still 3 share no value, so the query fails.
            if (live->video != live->still) return E_INVALIDARG;
            *out = live->video;
            return S_OK;
        default:
            return E_INVALIDARG;
    }
}

}  // namespace vandrel

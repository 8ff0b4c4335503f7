// Exports of streaming: close and the frame statistics.
#include "api/camera_interfaces.h"
#include "api/export_traces.h"
#include "vandrelcam.h"

using namespace vandrel;

extern "C" {

VANDRELCAM_API void Vandrelcam_Close(HVandrelcam h) {
    VTRACE_EXPORT(kTrace_Close, static_cast<void*>(h));
    // A null handle returns quietly, since this function has no result that could report it.
    if (!h) return;
    CameraOf(h)->Close();
}

VANDRELCAM_API HRESULT Vandrelcam_get_FrameRate(HVandrelcam h, unsigned* nFrame, unsigned* nTime,
                                                unsigned* nTotalFrame) {
    // Only the handle is checked here; the three pointers go on as they came, null included.
    if (!h) return E_INVALIDARG;
    return CameraOf(h)->get_FrameRate(nFrame, nTime, nTotalFrame);
}

}  // extern "C"

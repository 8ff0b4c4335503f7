// Exports of the focus motor, the lens and the auto focus.
#include "api/exports/export_table.h"

using namespace vandrel;

extern "C" {

// The export tests just the handle. What a null pFocusMotor leads to is decided by the camera's
// own method, and the same holds for the two getters below.
VANDRELCAM_API HRESULT Vandrelcam_get_FocusMotor(HVandrelcam h, OrvixcamFocusMotor* pFocusMotor) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_FocusMotor, HRESULT, h, camera.get_FocusMotor(pFocusMotor));
}

VANDRELCAM_API HRESULT Vandrelcam_get_LensInfo(HVandrelcam h, OrvixcamLensInfo* pInfo) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_LensInfo, HRESULT, h, camera.get_LensInfo(pInfo));
}

VANDRELCAM_API HRESULT Vandrelcam_get_AFState(HVandrelcam h, OrvixcamAFState* pState) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_AFState, HRESULT, h, camera.get_AFState(pState));
}

// The mode is passed on as it came; rejecting an unknown one is up to the camera.
VANDRELCAM_API HRESULT Vandrelcam_put_AFMode(HVandrelcam h, unsigned mode) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_AFMode, HRESULT, h, camera.put_AFMode(mode));
}

// The four values keep their order and are neither clipped nor aligned here.
VANDRELCAM_API HRESULT Vandrelcam_put_AFRoi(HVandrelcam h, unsigned xOffset, unsigned yOffset,
                                            unsigned xWidth, unsigned yHeight) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_AFRoi, HRESULT, h,
                         camera.put_AFRoi(xOffset, yOffset, xWidth, yHeight));
}

// The parameter is one byte wide, so a larger argument is cut at the call: 256 arrives as 0.
VANDRELCAM_API HRESULT Vandrelcam_put_AFAperture(HVandrelcam h, unsigned char iAperture) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_AFAperture, HRESULT, h, camera.put_AFAperture(iAperture));
}

// The position is signed and unchecked, so a negative one reaches the camera.
VANDRELCAM_API HRESULT Vandrelcam_put_AFFMPos(HVandrelcam h, int iFMPos) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_AFFMPos, HRESULT, h, camera.put_AFFMPos(iFMPos));
}

// Only the odd actions (the commands that change something) are traced.
VANDRELCAM_API HRESULT Vandrelcam_AAF(HVandrelcam h, int action, int outVal, void* inVal) {
    // Action 3 is traced and action 4 is not. inVal is left out of the trace, and an odd action on
    // a null handle is still traced.
    if (action & 1) VANDREL_TRACE(Vandrelcam_AAF, static_cast<void*>(h), action, outVal);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_AAF, HRESULT, h, camera.AAF(action, outVal, inVal));
}

}  // extern "C"

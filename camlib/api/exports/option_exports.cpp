// Exports of the cooler target, the sensor temperature and the options by
// number.
#include "api/exports/export_table.h"

using namespace vandrel;

namespace {

// Gives the traces a plain pointer to print; the camera calls use h itself.
void* Handle(HVandrelcam h) {
    return static_cast<void*>(h);
}

}  // namespace

extern "C" {

// The low 16 bits as a signed target; the trace shows them unsigned.
VANDRELCAM_API HRESULT Vandrelcam_put_Temperature(HVandrelcam h, int nTemperature) {
    // For example, 70000 becomes 4464. A target of -50 stays -50 for the camera but appears in the
    // trace as 65486.
    const auto target = static_cast<int16_t>(nTemperature);
    VANDREL_TRACE(Vandrelcam_put_Temperature, Handle(h), static_cast<unsigned short>(target));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_Temperature, HRESULT, h, camera.put_Temperature(target));
}

VANDRELCAM_API HRESULT Vandrelcam_get_Temperature(HVandrelcam h, short* pTemperature) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_Temperature, HRESULT, h,
                         camera.get_Temperature(pTemperature));
}

// There is no output parameter, so the answer comes back in the return value, where a negative
// number is a failure.
VANDRELCAM_API HRESULT Vandrelcam_get_FanMaxSpeed(HVandrelcam h) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_FanMaxSpeed, HRESULT, h, camera.get_FanMaxSpeed());
}

// Neither the option number nor the value is checked here; both go to the camera as given, and its
// result is returned.
VANDRELCAM_API HRESULT Vandrelcam_put_Option(HVandrelcam h, unsigned iOption, int iValue) {
    VANDREL_TRACE(Vandrelcam_put_Option, Handle(h), iOption, iValue);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_Option, HRESULT, h, camera.put_Option(iOption, iValue));
}

VANDRELCAM_API HRESULT Vandrelcam_get_Option(HVandrelcam h, unsigned iOption, int* piValue) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_Option, HRESULT, h, camera.get_Option(iOption, piValue));
}

// Makes the same camera call as Vandrelcam_put_Option with VANDRELCAM_OPTION_ISP, but without that
// export's trace. The value is not reduced to 0 or 1.
VANDRELCAM_API HRESULT DllIspEnable(HVandrelcam h, int value) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(DllIspEnable, HRESULT, h, camera.put_Option(VANDRELCAM_OPTION_ISP, value));
}

}  // extern "C"

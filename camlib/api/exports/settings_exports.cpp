// Exports of the settings store.
#include "api/camera/camera_interfaces.h"
#include "vandrelcam.h"

using namespace vandrel;

extern "C" {

VANDRELCAM_API HRESULT Vandrelcam_export_Cfg(HVandrelcam h, const char* cfgFile) {
    if (!h) return E_INVALIDARG;
    return CameraOf(h)->export_Cfg(cfgFile);
}

}  // extern "C"

// Exports of the settings store.
#include "api/exports/export_table.h"

using namespace vandrel;

extern "C" {

VANDRELCAM_API HRESULT Vandrelcam_export_Cfg(HVandrelcam h, const char* cfgFile) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_export_Cfg, HRESULT, h, camera.export_Cfg(cfgFile));
}

}  // extern "C"

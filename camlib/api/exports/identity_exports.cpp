// Exports of the camera's identity: serial number, versions, model, name.
#include "api/exports/export_table.h"

using namespace vandrel;

extern "C" {

// The array parameter is really a pointer, so the 32 is not enforced; the caller must provide that
// much room.
VANDRELCAM_API HRESULT Vandrelcam_get_SerialNumber(HVandrelcam h, char sn[32]) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_SerialNumber, HRESULT, h,
                         OnInterface<ISerialNumber>(camera, kIidISerialNumber, [&](auto& serial) {
                             // The lambda holds sn by reference, so it has to run before this
                             // export returns.
                             return serial.get_SerialNumber(sn);
                         }));
}

// The version texts and the revision, through the camera's IVersion.
#define VANDREL_VERSION_EXPORT(Name, Param)                                                   \
    VANDRELCAM_API HRESULT Vandrelcam_get_##Name(HVandrelcam h, Param) {                      \
        if (!h) return kNullHandle;                                                           \
        return VANDREL_REACH(Vandrelcam_get_##Name, HRESULT, h,                               \
                             OnInterface<IVersion>(camera, kIidIVersion, [&](auto& version) { \
                                 return version.get_##Name(out);                              \
                             }));                                                             \
    }
// Each parameter must be named out, because the macro body passes on that name. The first line
// becomes Vandrelcam_get_FwVersion, which returns version.get_FwVersion(out).
VANDREL_VERSION_EXPORT(FwVersion, char out[16])
VANDREL_VERSION_EXPORT(HwVersion, char out[16])
VANDREL_VERSION_EXPORT(ProductionDate, char out[10])
VANDREL_VERSION_EXPORT(FpgaVersion, char out[16])
VANDREL_VERSION_EXPORT(Revision, unsigned short* out)
#undef VANDREL_VERSION_EXPORT

VANDRELCAM_API const OrvixcamModelInfo* Vandrelcam_query_Model(HVandrelcam h) {
    // The return type here is a pointer, so kNullHandle has to convert to a pointer as well as to
    // HRESULT.
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_query_Model, const OrvixcamModelInfo*, h, camera.query_Model());
}

VANDRELCAM_API HRESULT Vandrelcam_set_Name(HVandrelcam h, const char* name) {
    // The trace comes before the handle test, so a call with a null handle reaches it too.
    VANDREL_TRACE(Vandrelcam_set_Name, static_cast<void*>(h), name);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_set_Name, HRESULT, h, camera.set_Name(name));
}

// Here name is an output buffer, and the caller must own VANDRELCAM_NAME_LEN characters of it.
VANDRELCAM_API HRESULT Vandrelcam_query_Name(HVandrelcam h, char name[VANDRELCAM_NAME_LEN]) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_query_Name, HRESULT, h, camera.query_Name(name));
}

}  // extern "C"

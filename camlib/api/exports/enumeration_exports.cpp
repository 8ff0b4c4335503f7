// Exports of enumeration, open and the cameras known by identifier.
#include "api/exports/export_table.h"
#include "api/exports/id_argument.h"
#include "api/open/camera_by_id.h"
#include "api/open/enumeration.h"
#include "api/open/open_road.h"
#include "usb/usb_names.h"
#include "vandrelcam.h"

using namespace vandrel;

extern "C" {

VANDRELCAM_API unsigned Vandrelcam_EnumV2(OrvixcamDeviceV2 arr[VANDRELCAM_MAX]) {
    return EnumCameras(arr, false, false);
}

VANDRELCAM_API unsigned DllEnumV2(OrvixcamDeviceV2 arr[VANDRELCAM_MAX]) {
    // Passes the same flags as Vandrelcam_EnumV2, so both names give the same enumeration.
    return EnumCameras(arr, false, false);
}

VANDRELCAM_API unsigned DllEnumCamera(OrvixcamDeviceV2 arr[VANDRELCAM_MAX]) {
    // Differs from DllEnumV2 in the last flag alone; Vandrelcam_EnumWithName sets both.
    return EnumCameras(arr, false, true);
}

VANDRELCAM_API unsigned Vandrelcam_EnumWithName(OrvixcamDeviceV2 arr[VANDRELCAM_MAX]) {
    return EnumCameras(arr, true, true);
}

VANDRELCAM_API unsigned Vandrelcam_Enum(OrvixcamDeviceLegacy arr[VANDRELCAM_MAX]) {
    return EnumLegacy(arr);
}

VANDRELCAM_API HVandrelcam Vandrelcam_Open(const VANDRELCAM_IDCHAR* idText) {
    const IdArgument id(idText);
    VANDREL_TRACE(Vandrelcam_Open, id.text());
    // A missing identifier is not refused here: get() may be null and goes to OpenCamera as it is.
    return HandleOfCamera(OpenCamera(id.get()));
}

VANDRELCAM_API HVandrelcam DllOpen(const VANDRELCAM_IDCHAR* idText) {
    const IdArgument id(idText);
    VANDREL_TRACE(DllOpen, id.text());
    return HandleOfCamera(OpenCamera(id.get()));
}

VANDRELCAM_API HVandrelcam Vandrelcam_OpenByIndex(unsigned index) {
    VANDREL_TRACE(Vandrelcam_OpenByIndex, index);
    return HandleOfCamera(OpenByIndex(index));
}

VANDRELCAM_API HRESULT Vandrelcam_get_Name(const VANDRELCAM_IDCHAR* id,
                                           char name[VANDRELCAM_NAME_LEN]) {
    // The temporary IdArgument lives until the end of this full expression, which covers the call.
    // Keeping the pointer from get() in a variable would need a named IdArgument beside it.
    return GetNameOfCamera(IdArgument(id).get(), name);
}

VANDRELCAM_API HRESULT DllgetName(const VANDRELCAM_IDCHAR* id, char name[VANDRELCAM_NAME_LEN]) {
    // This export tests the name buffer itself and then takes GetNameById, where
    // Vandrelcam_get_Name leaves both arguments to GetNameOfCamera.
    if (!name) return E_POINTER;
    return GetNameById(IdArgument(id).get(), name);
}

namespace {

HRESULT PutName(const IdArgument& id, const char* name) {
    // The null test must precede the read of the first character. An empty name is let through;
    // only a null one is refused.
    if (!id.get() || !*id.get() || !name) return E_INVALIDARG;
    // Both put-name exports trace through this one row. Since the checks come first, get() is
    // known to be non-null here, and a refused call leaves no trace line.
    VANDREL_TRACE(Vandrelcam_put_Name, id.get(), name);
    return PutNameOfCamera(id.get(), name);
}

HRESULT Replug(const IdArgument& id) {
    // Unlike PutName, this traces before checking, so refused calls are logged too; that is why it
    // uses text(), as get() may still be null.
    VANDREL_TRACE(Vandrelcam_Replug, id.text());
    if (!id.get() || !*id.get()) return E_INVALIDARG;
    return ReplugCamera(id.get());
}

}  // namespace

VANDRELCAM_API HRESULT Vandrelcam_put_Name(const VANDRELCAM_IDCHAR* id, const char* name) {
    return PutName(IdArgument(id), name);
}

VANDRELCAM_API HRESULT DllputName(const VANDRELCAM_IDCHAR* id, const char* name) {
    return PutName(IdArgument(id), name);
}

VANDRELCAM_API HRESULT Vandrelcam_Replug(const VANDRELCAM_IDCHAR* id) {
    return Replug(IdArgument(id));
}

VANDRELCAM_API HRESULT DllReplug(const VANDRELCAM_IDCHAR* id) {
    return Replug(IdArgument(id));
}

VANDRELCAM_API HRESULT DllGigeReadId(const VANDRELCAM_IDCHAR* idText, char kind, unsigned length,
                                     void* buffer) {
    const IdArgument id(idText);
    // Only the identifier is checked here; kind, length and buffer go on to ReadNetworkId as
    // given.
    if (!id.get() || !*id.get()) return E_INVALIDARG;
    return ReadNetworkId(id.get(), kind, length, buffer);
}

VANDRELCAM_API HRESULT DllGigeWriteId(const VANDRELCAM_IDCHAR* idText, char kind, unsigned length,
                                      const void* data) {
    const IdArgument id(idText);
    if (!id.get() || !*id.get()) return E_INVALIDARG;
    // Traced after the check, so get() can be used directly; data is logged as a pointer.
    VANDREL_TRACE(DllGigeWriteId, id.get(), kind, length, data);
    return WriteNetworkId(id.get(), kind, length, data);
}

}  // extern "C"

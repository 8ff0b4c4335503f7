// Exports of enumeration, open and the cameras known by identifier.
#include "api/exports/export_table.h"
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
    return EnumCameras(arr, false, false);
}

VANDRELCAM_API unsigned DllEnumCamera(OrvixcamDeviceV2 arr[VANDRELCAM_MAX]) {
    return EnumCameras(arr, false, true);
}

VANDRELCAM_API unsigned Vandrelcam_EnumWithName(OrvixcamDeviceV2 arr[VANDRELCAM_MAX]) {
    return EnumCameras(arr, true, true);
}

VANDRELCAM_API unsigned Vandrelcam_Enum(OrvixcamDeviceLegacy arr[VANDRELCAM_MAX]) {
    return EnumLegacy(arr);
}

VANDRELCAM_API HVandrelcam Vandrelcam_Open(const char* id) {
    VANDREL_TRACE(Vandrelcam_Open, id ? id : "");
    return HandleOfCamera(OpenCamera(id));
}

VANDRELCAM_API HVandrelcam DllOpen(const char* id) {
    VANDREL_TRACE(DllOpen, id ? id : "");
    return HandleOfCamera(OpenCamera(id));
}

VANDRELCAM_API HVandrelcam Vandrelcam_OpenByIndex(unsigned index) {
    VANDREL_TRACE(Vandrelcam_OpenByIndex, index);
    return HandleOfCamera(OpenByIndex(index));
}

VANDRELCAM_API HRESULT Vandrelcam_get_Name(const char* id, char name[VANDRELCAM_NAME_LEN]) {
    return GetNameOfCamera(id, name);
}

VANDRELCAM_API HRESULT DllgetName(const char* id, char name[VANDRELCAM_NAME_LEN]) {
    if (!name) return E_POINTER;
    return GetNameById(id, name);
}

namespace {

HRESULT PutName(const char* id, const char* name) {
    if (!id || !*id || !name) return E_INVALIDARG;
    VANDREL_TRACE(Vandrelcam_put_Name, id, name);
    return PutNameOfCamera(id, name);
}

HRESULT Replug(const char* id) {
    VANDREL_TRACE(Vandrelcam_Replug, id ? id : "");
    if (!id || !*id) return E_INVALIDARG;
    return ReplugCamera(id);
}

}  // namespace

VANDRELCAM_API HRESULT Vandrelcam_put_Name(const char* id, const char* name) {
    return PutName(id, name);
}

VANDRELCAM_API HRESULT DllputName(const char* id, const char* name) {
    return PutName(id, name);
}

VANDRELCAM_API HRESULT Vandrelcam_Replug(const char* id) {
    return Replug(id);
}

VANDRELCAM_API HRESULT DllReplug(const char* id) {
    return Replug(id);
}

VANDRELCAM_API HRESULT DllGigeReadId(const char* id, char kind, unsigned length, void* buffer) {
    if (!id || !*id) return E_INVALIDARG;
    return ReadNetworkId(id, kind, length, buffer);
}

VANDRELCAM_API HRESULT DllGigeWriteId(const char* id, char kind, unsigned length,
                                      const void* data) {
    if (!id || !*id) return E_INVALIDARG;
    VANDREL_TRACE(DllGigeWriteId, id, kind, length, data);
    return WriteNetworkId(id, kind, length, data);
}

}  // extern "C"

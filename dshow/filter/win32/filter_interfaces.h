#pragma once
// The interfaces the capture filter defines itself, and the identifiers of
// the camera library's interfaces as COM identifiers.
#if defined(_WIN32)
#include <unknwn.h>
#include <windows.h>

#include "api/camera/interface_ids.h"
#include "win/win_types.h"

namespace vandrel::dshow {

// Which time the preview samples carry: 1 the camera's frame time, 0 the
// tick count.
struct IAdvanced : public ::IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_CameraTimestamp(int* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CameraTimestamp(int value) = 0;
};

constexpr GUID kIidIAdvanced{
    0x88822AD8, 0x3FF5, 0x4252, {0xB6, 0x15, 0x52, 0x09, 0x25, 0xE4, 0xFF, 0x3B}};

// The library's identifiers have the layout of a GUID.
inline const GUID& AsGuid(const Iid& iid) {
    static_assert(sizeof(Iid) == sizeof(GUID), "one layout");
    return reinterpret_cast<const GUID&>(iid);
}
inline const GUID& AsGuid(const win::Guid& guid) {
    static_assert(sizeof(win::Guid) == sizeof(GUID), "one layout");
    return reinterpret_cast<const GUID&>(guid);
}
inline const Iid& AsIid(const GUID& guid) {
    return reinterpret_cast<const Iid&>(guid);
}

}  // namespace vandrel::dshow
#endif

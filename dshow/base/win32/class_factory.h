#pragma once
// The server's class factory over its table of class templates: each
// template names a class and makes its object (a CUnknown, aggregated or
// not); DllGetClassObject answers a factory for the template of a CLSID, in
// table order.
#if defined(_WIN32)
#include <unknwn.h>
#include <windows.h>

#include "dshow/base/win32/com_unknown.h"

namespace vandrel::dshow {

struct CFactoryTemplate {
    const wchar_t* name;
    const CLSID* clsid;
    // Makes the object; sets `*hr` to a failure that the factory reports
    // after destroying the object. Null: out of memory.
    CUnknown* (*create)(::IUnknown* outer, HRESULT* hr);
    // Called at load and unload of the module; may be null.
    void (*init)(BOOL loading, const CLSID* clsid);
};

// DllGetClassObject over `templates`: IClassFactory or IUnknown of a factory
// for the first template of `clsid`; CLASS_E_CLASSNOTAVAILABLE when none.
HRESULT ServeClassObject(const CFactoryTemplate* templates, int count, REFCLSID clsid, REFIID riid,
                         void** out);

// The factory's CreateInstance for one template: an outer object only with
// IID_IUnknown (else E_NOINTERFACE), the object made, a failed construction
// destroyed and its code returned, else the interface asked for.
HRESULT CreateFromTemplate(const CFactoryTemplate& entry, ::IUnknown* outer, REFIID riid,
                           void** out);

}  // namespace vandrel::dshow
#endif

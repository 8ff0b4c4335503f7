#pragma once
// The creation function of each of the filter's page classes, for the
// server's class factory.
#include <windows.h>

#include "dshow/base/win32/com_unknown.h"

namespace vandrel::pages {

using PageCreator = dshow::CUnknown* (*)(::IUnknown* outer, HRESULT* hr);

// The creation function of `pageClass`. A class this module does not make
// gets one that answers CLASS_E_CLASSNOTAVAILABLE.
PageCreator PageCreatorOf(const char* pageClass);

}  // namespace vandrel::pages

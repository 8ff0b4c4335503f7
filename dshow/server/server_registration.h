#pragma once
// What DllRegisterServer and DllUnregisterServer do: the 44 classes of the
// template table as the layer registers classes, then the generic filter in
// the video-input-device category (or out of it again), the legacy class's
// and every per-camera filter's instances removed.
#include "dshow/base/filter_mapper.h"
#include "win/registry.h"

namespace vandrel::dshow {

// The class keys and setup records (a failure is returned at once), then the
// mapper: a mapper that cannot be made, or a failed registration of the
// generic filter, is returned; the legacy instances go (mirror included).
HRESULT RegisterFilterServer(win::Registry& registry, FilterMapperFactory& mappers,
                             win::WideView modulePath);

// The classes out (a failure is returned at once); then, with a mapper, the
// generic filter's named instance and every filter of this server out of
// the category. S_OK also without a mapper.
HRESULT UnregisterFilterServer(win::Registry& registry, FilterMapperFactory& mappers);

}  // namespace vandrel::dshow

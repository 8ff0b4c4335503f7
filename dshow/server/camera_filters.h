#pragma once
// The filters of this server in the video-input-device category: a filter
// registered through the mapper (the generic one, or one per camera with the
// camera's id as "Id" in its instance key), optionally mirrored for 32-bit
// hosts under WOW6432Node, and their removal, every instance key that names
// the class going, the legacy class's included.
#include "dshow/base/filter_mapper.h"
#include "win/registry.h"

namespace vandrel::dshow {

// The instance keys of the category: under HKEY_CLASSES_ROOT, and the
// 32-bit hosts' mirror under HKEY_LOCAL_MACHINE.
extern const win::WCHAR* const kInstanceKey;
extern const win::WCHAR* const kMirrorInstanceKey;

// Registers `clsid` named `name` into the category (no instance name: the
// mapper names the key after the CLSID), then adds "Id" (when `id` is
// given) and, with `mirror32`, copies the key for 32-bit hosts. The
// mapper's result; what follows it is done as far as it goes.
HRESULT RegisterCameraFilter(FilterMapper& mapper, win::Registry& registry, const win::Guid& clsid,
                             bool mirror32, const win::WCHAR* name, const win::WCHAR* id);

// Every instance key of the category whose "CLSID" names `clsid` (without
// regard to case) is unregistered through the mapper; with `mirror32` the
// matching mirror keys are deleted too.
void RemoveFilterInstances(FilterMapper& mapper, win::Registry& registry, const win::Guid& clsid,
                           bool mirror32);

// RemoveFilterInstances for the generic and the 16 per-camera classes, in
// table order, then the legacy class.
void UnregisterCameraFilters(FilterMapper& mapper, win::Registry& registry, bool mirror32);

// The "Id" of the first instance key that names `clsid`; empty when none
// does, or it has none.
win::WideString ReadRegisteredId(win::Registry& registry, const win::Guid& clsid);

}  // namespace vandrel::dshow

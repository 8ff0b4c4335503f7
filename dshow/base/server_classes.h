#pragma once
// The in-process server's registration helpers: each class's key
// HKEY_CLASSES_ROOT\CLSID\{...} with the class name, its "InprocServer32"
// naming the module with threading model "Both", and for a filter class with
// a setup record its registration into the general filter category through
// the filter mapper. Unregistration takes both away again.
#include <vector>

#include "dshow/base/filter_mapper.h"
#include "win/registry.h"

namespace vandrel::dshow {

struct ServerClass {
    win::Guid clsid;
    const win::WCHAR* name;
    // The filter this class registers into the general filter category
    // (its setup record), or null for a class that is no filter.
    const FilterRecord* setup = nullptr;
    win::Guid setupClsid{};
    const win::WCHAR* setupName = nullptr;
};

// Every class key first (a registry failure is returned at once, as an
// HRESULT), then the setup records through one mapper (its creation's or a
// registration's failure is returned).
HRESULT RegisterServerClasses(win::Registry& registry, FilterMapperFactory& mappers,
                              const std::vector<ServerClass>& classes, win::WideView modulePath);

// The setup records leave the general category (an instance already gone
// counts as removed), then every class key goes.
HRESULT UnregisterServerClasses(win::Registry& registry, FilterMapperFactory& mappers,
                                const std::vector<ServerClass>& classes);

}  // namespace vandrel::dshow

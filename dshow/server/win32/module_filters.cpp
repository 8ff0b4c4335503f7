/*
 * Connects the template table to the code that creates the objects. ModuleTemplates pairs each
 * entry with a creator function, a filter's from CreateFilter or a page's from the page table,
 * while OpenCameraFilter makes a filter directly, without the class factory. Both ways build a
 * CCamera over the services from ModuleServices.
 */
#if defined(_WIN32)
#include "dshow/server/win32/module_filters.h"

#include <array>
#include <new>
#include <utility>

#include "dshow/filter/win32/capture_filter.h"
#include "dshow/pages/win32/page_creators.h"
#include "dshow/server/camera_filters.h"
#include "dshow/server/camera_source.h"
#include "dshow/server/filter_templates.h"
#include "dshow/server/win32/module_values.h"
#include "win/win32/win32_services.h"

namespace vandrel::dshow {
namespace {

win::WideString RegisteredIdOf(const GUID& clsid) {
    return ReadRegisteredId(win::Win32Registry(), reinterpret_cast<const win::Guid&>(clsid));
}

// Passes the host rule on before the services are returned, so it is set before the filter that
// receives them is constructed.
FilterServices ModuleServices() {
    SetLenientHost(LenientHost());
    return {ServerCameraSource(), ModuleCameraHolders(), &RegisteredIdOf};
}

// Entry `entry` of the table: the generic filter (0) or a camera's (1 to 16).
template <int entry>
CUnknown* CreateFilter(::IUnknown* outer, ::HRESULT* hr) {
    // Entry 0 becomes slot -1, the generic filter; entry 1 becomes slot 0 and entry 16 slot 15.
    return new (std::nothrow) CCamera(ModuleServices(), entry - 1, -1, outer, hr);
}

template <size_t... entries>
std::array<CFactoryTemplate, kTemplateCount> MakeTemplates(std::index_sequence<entries...>) {
    // Holds a creator for every entry, pages included, only so that its index matches the table's;
    // those at page entries are not used.
    constexpr CUnknown* (*kFilters[])(::IUnknown*, ::HRESULT*) = {&CreateFilter<entries>...};
    std::array<CFactoryTemplate, kTemplateCount> table{};
    for (size_t i = 0; i < kTemplateCount; ++i) {
        const FilterTemplate& t = FilterTemplates()[i];
        table[i] = {
            t.name, &reinterpret_cast<const CLSID&>(t.clsid),
            t.kind == TemplateKind::kPropertyPage ? pages::PageCreatorOf(t.pageClass) : kFilters[i],
            nullptr};
    }
    return table;
}

}  // namespace

const CFactoryTemplate* ModuleTemplates() {
    static const auto table = MakeTemplates(std::make_index_sequence<kTemplateCount>());
    return table.data();
}

int ModuleTemplateCount() {
    return static_cast<int>(kTemplateCount);
}

::IUnknown* OpenCameraFilter(unsigned index) {
    // No enumeration holds more than 128 cameras.
    if (index >= kMaxEnumeratedCameras) return nullptr;
    ::HRESULT hr = S_OK;
    auto* filter =
        new (std::nothrow) CCamera(ModuleServices(), -1, static_cast<int>(index), nullptr, &hr);
    if (!filter) return nullptr;
    if (FAILED(hr)) {
        delete filter;
        return nullptr;
    }
    // A new object starts with no references. This one keeps it alive during the query, and its
    // release leaves the caller's reference alone, or destroys the filter if the query failed.
    filter->NonDelegatingAddRef();
    ::IUnknown* unknown = nullptr;
    filter->NonDelegatingQueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    filter->NonDelegatingRelease();
    return unknown;
}

}  // namespace vandrel::dshow
#endif

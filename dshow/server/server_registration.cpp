/*
 * Registers and unregisters the server in two stages, first its classes and then its entries in
 * the video input category. Both directions build the same class list from the template table, so
 * what is registered is also what is taken out. A failure in the class stage ends the call before
 * the category is touched.
 */
#include "dshow/server/server_registration.h"

#include <vector>

#include "dshow/base/server_classes.h"
#include "dshow/server/camera_filters.h"
#include "dshow/server/filter_guids.h"
#include "dshow/server/filter_records.h"
#include "dshow/server/filter_templates.h"

namespace vandrel::dshow {
namespace {

constexpr const win::WCHAR* kGenericName = VWTEXT("VandrelCam");

// Entries 0 to 16 carry the setup record, which names the generic filter.
std::vector<ServerClass> TemplateClasses() {
    std::vector<ServerClass> classes;
    for (const FilterTemplate& entry : FilterTemplates()) {
        ServerClass c{entry.clsid, entry.name};
        if (entry.HasSetupRecord()) {
            // The record is a static object, so the pointer stays good after this list is gone.
            c.setup = &FilterSetupRecord();
            c.setupClsid = kGenericFilterClsid;
            c.setupName = kGenericName;
        }
        classes.push_back(c);
    }
    return classes;
}

}  // namespace

HRESULT RegisterFilterServer(win::Registry& registry, FilterMapperFactory& mappers,
                             win::WideView modulePath) {
    const HRESULT classes = RegisterServerClasses(registry, mappers, TemplateClasses(), modulePath);
    if (classes < 0) return classes;
    std::unique_ptr<FilterMapper> mapper;
    // A factory that reports success but hands over no mapper is turned into E_FAIL, so the caller
    // does not see success.
    if (const HRESULT hr = mappers.Create(&mapper); hr < 0 || !mapper)
        return hr < 0 ? hr : static_cast<HRESULT>(0x80004005u);
    const HRESULT generic =
        RegisterCameraFilter(*mapper, registry, kGenericFilterClsid, false, kGenericName, nullptr);
    if (generic < 0) return generic;
    RemoveFilterInstances(*mapper, registry, kLegacyFilterClsid, true);
    return 0;
}

HRESULT UnregisterFilterServer(win::Registry& registry, FilterMapperFactory& mappers) {
    const HRESULT classes = UnregisterServerClasses(registry, mappers, TemplateClasses());
    if (classes < 0) return classes;
    std::unique_ptr<FilterMapper> mapper;
    if (mappers.Create(&mapper) < 0 || !mapper) return 0;
    // Takes out the instance called by the generic name; the call after it searches by "CLSID"
    // value and so finds instances under other names.
    mapper->UnregisterFilter(kVideoInputDeviceCategory, kGenericName, kGenericFilterClsid);
    UnregisterCameraFilters(*mapper, registry, false);
    return 0;
}

}  // namespace vandrel::dshow

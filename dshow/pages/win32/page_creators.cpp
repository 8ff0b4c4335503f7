#include "dshow/pages/win32/page_creators.h"

#include <cstring>

#include "dshow/pages/win32/advanced_page.h"
#include "dshow/pages/win32/cooling_page.h"
#include "dshow/pages/win32/preset_page.h"

namespace vandrel::pages {
namespace {

dshow::CUnknown* NotAvailable(::IUnknown*, HRESULT* hr) {
    if (hr) *hr = CLASS_E_CLASSNOTAVAILABLE;
    return nullptr;
}

struct CreatorRow {
    const char* pageClass;
    PageCreator create;
};

// One line per page class; each family declares its creation functions in
// its own header, included above (one line per family).
// clang-format off
constexpr CreatorRow kCreators[] = {
    {"CSize10PropertyPage", &NotAvailable},
    {"CSize20PropertyPage", &NotAvailable},
    {"CSize30PropertyPage", &NotAvailable},
    {"CSize40PropertyPage", &NotAvailable},
    {"CSize22PropertyPage", &NotAvailable},
    {"CSize33PropertyPage", &NotAvailable},
    {"CSize88PropertyPage", &NotAvailable},
    {"CExposurePropertyPage", &NotAvailable},
    {"CHistogramPropertyPage", &NotAvailable},
    {"CColorTemptintPropertyPage", &NotAvailable},
    {"CColorRgbPropertyPage", &NotAvailable},
    {"CGlobalPropertyPage", &NotAvailable},
    {"CMisc2PropertyPage", &NotAvailable},
    {"CMisc2BitDepthPropertyPage", &NotAvailable},
    {"CMisc2FormatPropertyPage", &NotAvailable},
    {"CMisc4PropertyPage", &NotAvailable},
    {"CMisc4BitDepthPropertyPage", &NotAvailable},
    {"CMisc4FormatPropertyPage", &NotAvailable},
    {"CMisc5PropertyPage", &NotAvailable},
    {"CMisc5BitDepthPropertyPage", &NotAvailable},
    {"CMisc5FormatPropertyPage", &NotAvailable},
    {"CSpeedPropertyPage", &NotAvailable},
    {"CPrecisePropertyPage", &NotAvailable},
    {"CRoiPropertyPage", &NotAvailable},
    {"CPresetPropertyPage", &CreatePresetPage},
    {"CCoolingPropertyPage", &CreateCoolingPage},
    {"CAdvancedPropertyPage", &CreateAdvancedPage},
};
// clang-format on

}  // namespace

PageCreator PageCreatorOf(const char* pageClass) {
    if (!pageClass) return &NotAvailable;
    for (const CreatorRow& row : kCreators)
        if (std::strcmp(row.pageClass, pageClass) == 0) return row.create;
    return &NotAvailable;
}

}  // namespace vandrel::pages

#include "dshow/pages/win32/page_creators.h"

#include <cstring>

#include "dshow/pages/win32/size_pages.h"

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
    {"CSize10PropertyPage", &CreateSize10Page},
    {"CSize20PropertyPage", &CreateSize20Page},
    {"CSize30PropertyPage", &CreateSize30Page},
    {"CSize40PropertyPage", &CreateSize40Page},
    {"CSize22PropertyPage", &CreateSize22Page},
    {"CSize33PropertyPage", &CreateSize33Page},
    {"CSize88PropertyPage", &CreateSize88Page},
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
    {"CPresetPropertyPage", &NotAvailable},
    {"CCoolingPropertyPage", &NotAvailable},
    {"CAdvancedPropertyPage", &NotAvailable},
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

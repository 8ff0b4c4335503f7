/*
 * Turns a page class name into the function that builds the page, by searching a constant table of
 * names. A row points either at an instantiation of CreatePageObject or at a function its page
 * family defines itself. The class factory gets a function it can call for whatever name it
 * passes, and learns that a class is unknown from the HRESULT of that call.
 */
#include "dshow/pages/win32/page_creators.h"

#include <cstring>

#include "dshow/pages/win32/colour_pages.h"
#include "dshow/pages/win32/global_page.h"
#include "dshow/pages/win32/misc_pages.h"
#include "dshow/pages/win32/precise_page.h"
#include "dshow/pages/win32/roi_page.h"
#include "dshow/pages/win32/speed_page.h"
#include "dshow/pages/win32/exposure_page.h"
#include "dshow/pages/win32/histogram_page.h"
#include "dshow/pages/win32/advanced_page.h"
#include "dshow/pages/win32/cooling_page.h"
#include "dshow/pages/win32/preset_page.h"
#include "dshow/pages/win32/size_pages.h"

namespace vandrel::pages {
namespace {

// Has the signature of a real creation function, so an unknown class fails when the page is
// created and not at the lookup. With a null hr the null return is the only sign of failure.
dshow::CUnknown* NotAvailable(::IUnknown*, HRESULT* hr) {
    if (hr) *hr = CLASS_E_CLASSNOTAVAILABLE;
    return nullptr;
}

// CreatePageObject writes the HRESULT only when allocation fails, so whoever reads it after
// calling create must have initialised it.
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
    {"CExposurePropertyPage", &CreatePageObject<CExposurePropertyPage>},
    {"CHistogramPropertyPage", &CreatePageObject<CHistogramPropertyPage>},
    {"CColorTemptintPropertyPage", &CreatePageObject<CColorTemptintPropertyPage>},
    {"CColorRgbPropertyPage", &CreatePageObject<CColorRgbPropertyPage>},
    {"CGlobalPropertyPage", &CreatePageObject<CGlobalPropertyPage>},
    {"CMisc2PropertyPage", &CreatePageObject<CMisc2PropertyPage>},
    {"CMisc2BitDepthPropertyPage", &CreatePageObject<CMisc2BitDepthPropertyPage>},
    {"CMisc2FormatPropertyPage", &CreatePageObject<CMisc2FormatPropertyPage>},
    {"CMisc4PropertyPage", &CreatePageObject<CMisc4PropertyPage>},
    {"CMisc4BitDepthPropertyPage", &CreatePageObject<CMisc4BitDepthPropertyPage>},
    {"CMisc4FormatPropertyPage", &CreatePageObject<CMisc4FormatPropertyPage>},
    {"CMisc5PropertyPage", &CreatePageObject<CMisc5PropertyPage>},
    {"CMisc5BitDepthPropertyPage", &CreatePageObject<CMisc5BitDepthPropertyPage>},
    {"CMisc5FormatPropertyPage", &CreatePageObject<CMisc5FormatPropertyPage>},
    {"CSpeedPropertyPage", &CreatePageObject<CSpeedPropertyPage>},
    {"CPrecisePropertyPage", &CreatePageObject<CPrecisePropertyPage>},
    {"CRoiPropertyPage", &CreatePageObject<CRoiPropertyPage>},
    {"CPresetPropertyPage", &CreatePresetPage},
    {"CCoolingPropertyPage", &CreateCoolingPage},
    {"CAdvancedPropertyPage", &CreateAdvancedPage},
};
// clang-format on

}  // namespace

PageCreator PageCreatorOf(const char* pageClass) {
    if (!pageClass) return &NotAvailable;
    // The comparison is exact and case-sensitive: "CRoiPropertyPage" finds its row,
    // "croipropertypage" runs through to NotAvailable. No name occurs twice, so the order of the
    // rows has no effect.
    for (const CreatorRow& row : kCreators)
        if (std::strcmp(row.pageClass, pageClass) == 0) return row.create;
    return &NotAvailable;
}

}  // namespace vandrel::pages

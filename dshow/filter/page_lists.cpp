/*
 * Chooses property pages by asking the camera what it supports and returns them as class names in
 * display order. FilterPageClasses builds the filter's list, ResolutionPageClass picks a pin's
 * page, and PageClsid looks up a chosen name in the template table.
 */
#include "dshow/filter/page_lists.h"

#include <cstring>

#include "dshow/server/filter_templates.h"
#include "dshow/shared/pixel_formats.h"

namespace vandrel::dshow {
namespace {

constexpr uint32_t kOptionBandwidth = 0x2E;

// Rows: monochrome, colour with a readout mode, colour without; columns:
// page kind 0, 1, 2 or more.
constexpr const char* kMiscPages[3][3] = {
    {"CMisc2PropertyPage", "CMisc2BitDepthPropertyPage", "CMisc2FormatPropertyPage"},
    {"CMisc5PropertyPage", "CMisc5BitDepthPropertyPage", "CMisc5FormatPropertyPage"},
    {"CMisc4PropertyPage", "CMisc4BitDepthPropertyPage", "CMisc4FormatPropertyPage"},
};

const char* MiscPageClass(ICam& camera, bool colour) {
    int32_t mode = 0;
    // The mode value itself is unused; only whether get_Mode answers S_OK separates row 1 from row
    // 2.
    const int row = !colour ? 0 : camera.get_Mode(&mode) == S_OK ? 1 : 2;
    const int kind = MiscPageKind(camera);
    return kMiscPages[row][kind >= 2 ? 2 : kind];
}

}  // namespace

std::vector<const char*> FilterPageClasses(ICam& camera, bool tempTintMode) {
    const bool colour = camera.get_MonoMode() != 0;
    const char* misc = MiscPageClass(camera, colour);
    // Only E_NOTIMPL counts as absent. Any other answer to these probes, even an error over the
    // null pointer, shows the page.
    const bool cooling =
        camera.get_Fan(nullptr) != E_NOTIMPL || camera.get_TEC(nullptr) != E_NOTIMPL;
    const bool bandwidth = camera.get_Option(kOptionBandwidth, nullptr) != E_NOTIMPL;

    std::vector<const char*> pages{"CExposurePropertyPage", "CRoiPropertyPage"};
    if (colour)
        pages.push_back(tempTintMode ? "CColorTemptintPropertyPage" : "CColorRgbPropertyPage");
    pages.push_back("CHistogramPropertyPage");
    pages.push_back(bandwidth ? "CPrecisePropertyPage" : "CSpeedPropertyPage");
    if (cooling) pages.push_back("CCoolingPropertyPage");
    pages.insert(pages.end(),
                 {"CAdvancedPropertyPage", misc, "CPresetPropertyPage", "CGlobalPropertyPage"});
    return pages;
}

// Only counts 2 and 3 depend on stills: with three resolutions a preview pin gets
// CSize33PropertyPage if the camera has stills, else CSize30PropertyPage.
const char* ResolutionPageClass(PinKind pin, int resolutions, bool hasStills) {
    const bool still = pin == PinKind::kStill;
    switch (resolutions) {
        case 1:
            return still ? nullptr : "CSize10PropertyPage";
        case 2:
            return still || hasStills ? "CSize22PropertyPage" : "CSize20PropertyPage";
        case 3:
            return still || hasStills ? "CSize33PropertyPage" : "CSize30PropertyPage";
        case 4:
            return "CSize40PropertyPage";
        case 8:
            return "CSize88PropertyPage";
        default:
            return nullptr;
    }
}

const win::Guid* PageClsid(const char* pageClass) {
    if (!pageClass) return nullptr;
    // Entries without a page class are skipped first, because strcmp must not be given a null
    // pointer.
    for (const FilterTemplate& entry : FilterTemplates())
        if (entry.pageClass && std::strcmp(entry.pageClass, pageClass) == 0) return &entry.clsid;
    return nullptr;
}

}  // namespace vandrel::dshow

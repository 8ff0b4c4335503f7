/*
 * Maps a property-page class name to its object name, dialog template and caption id. One constant
 * array serves all lookups: PageRows gives the whole of it, FindPageRow searches it by name, and
 * PageRowOf wraps that search for names that must be listed. The pointers and references handed
 * out lead into this array and stay valid while the program runs.
 */
#include "dshow/pages/page_table.h"

#include <cstdlib>
#include <cstring>

namespace vandrel::pages {
namespace {

// Caption string ids of the server's string table.
constexpr int kSize = 112, kColor = 113, kMisc = 114, kExposure = 115, kHistogram = 116, kRoi = 117,
              kPreset = 118, kCooling = 119, kGlobal = 121, kAdvanced = 132, kFrameRate = 146;

// Class names and dialog ids are unique, but object names and captions repeat: the nine CMisc
// classes share "VandrelCamMisc". The row count has to match kPageClassCount, since too few rows
// would still compile and leave null class names for strcmp to read.
constexpr std::array<PageRow, kPageClassCount> kRows{{
    {"CExposurePropertyPage", "VandrelCamExposure", 125, kExposure},
    {"CHistogramPropertyPage", "VandrelCamHistogram", 127, kHistogram},
    {"CColorTemptintPropertyPage", "VandrelCamColorTemptint", 124, kColor},
    {"CColorRgbPropertyPage", "VandrelCamColorRgb", 1096, kColor},
    {"CGlobalPropertyPage", "VandrelCamGlobalPage", 1106, kGlobal},
    {"CMisc2PropertyPage", "VandrelCamMisc", 1086, kMisc},
    {"CMisc2BitDepthPropertyPage", "VandrelCamMisc", 1097, kMisc},
    {"CMisc2FormatPropertyPage", "VandrelCamMisc", 1093, kMisc},
    {"CMisc4PropertyPage", "VandrelCamMisc", 1090, kMisc},
    {"CMisc4BitDepthPropertyPage", "VandrelCamMisc", 1099, kMisc},
    {"CMisc4FormatPropertyPage", "VandrelCamMisc", 1098, kMisc},
    {"CMisc5PropertyPage", "VandrelCamMisc", 126, kMisc},
    {"CMisc5BitDepthPropertyPage", "VandrelCamMisc", 1101, kMisc},
    {"CMisc5FormatPropertyPage", "VandrelCamMisc", 1084, kMisc},
    {"CSpeedPropertyPage", "VandrelCamSpeed", 145, kFrameRate},
    {"CPrecisePropertyPage", "VandrelCamPrecise", 147, kFrameRate},
    {"CRoiPropertyPage", "VandrelCamROI", 130, kRoi},
    {"CPresetPropertyPage", "VandrelCamPreset", 1085, kPreset},
    {"CCoolingPropertyPage", "VandrelCamCooling", 128, kCooling},
    {"CAdvancedPropertyPage", "VandrelCamAdvanced", 1104, kAdvanced},
    {"CSize10PropertyPage", "VandrelCamSize", 1088, kSize},
    {"CSize20PropertyPage", "VandrelCamSize", 1089, kSize},
    {"CSize30PropertyPage", "VandrelCamSize", 1103, kSize},
    {"CSize40PropertyPage", "VandrelCamSize", 1105, kSize},
    {"CSize22PropertyPage", "VandrelCamSize", 1087, kSize},
    {"CSize33PropertyPage", "VandrelCamSize", 123, kSize},
    {"CSize88PropertyPage", "VandrelCamSize", 1092, kSize},
}};

}  // namespace

const std::array<PageRow, kPageClassCount>& PageRows() {
    return kRows;
}

const PageRow* FindPageRow(const char* pageClass) {
    // strcmp must not be given a null pointer, so a null name counts as not found.
    if (!pageClass) return nullptr;
    for (const PageRow& row : kRows)
        if (std::strcmp(row.pageClass, pageClass) == 0) return &row;
    return nullptr;
}

const PageRow& PageRowOf(const char* pageClass) {
    const PageRow* row = FindPageRow(pageClass);
    // A reference cannot express "not found", so an unlisted name ends the program; FindPageRow
    // suits names that may be absent.
    if (!row) std::abort();  // every page class is in the table
    return *row;
}

}  // namespace vandrel::pages

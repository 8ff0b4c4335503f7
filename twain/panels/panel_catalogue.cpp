/*
 * Holds the fixed table of settings panels, one row per panel, and the search that turns a panel's
 * key into its row. A row ties the key to a window class name, a dialog resource, a title and one
 * of the control id lists defined ahead of the table. Lists and table are constant with static
 * storage, so the pointers in the rows and those FindPanel returns stay valid for the whole run.
 * Moving a row moves its panel in the display.
 */
#include "twain/panels/panel_catalogue.h"

namespace vandrel::twain {
namespace {

// A row stores only a bare pointer to its list, with no length, so the closing 0 is what stops a
// reader; without it the walk would run past the array. This list yields four ids and then ends.
// New ids go before the 0.
constexpr uint32_t kCameraControls[] = {1092, 1143, 1147, 1152, 0};
constexpr uint32_t kExposureControls[] = {1006, 1046, 1054, 1048, 1051, 1053, 1092, 0};
// Differs from the list above only in lacking 1053.
constexpr uint32_t kExposureGhControls[] = {1006, 1046, 1054, 1048, 1051, 1092, 0};
constexpr uint32_t kTempTintControls[] = {1055, 1060, 1062, 1066, 0};
constexpr uint32_t kWbRgbControls[] = {1055, 1004, 1079, 1077, 1081, 0};
constexpr uint32_t kBitDepthControls[] = {1003, 1002, 0};
constexpr uint32_t kFormatControls[] = {1452, 0};
constexpr uint32_t kFormat3Controls[] = {1003, 1002, 1009, 0};
constexpr uint32_t kColorControls[] = {1023, 1074, 1075, 1156, 1076, 1157, 0};
constexpr uint32_t kSpeedControls[] = {1445, 0};
// Ids such as 1445 recur in the lists of several panels, so an id picks out a control only
// together with its own dialog.
constexpr uint32_t kPreciseControls[] = {1445, 1444, 0};
constexpr uint32_t kModeControls[] = {1008, 1007, 0};
constexpr uint32_t kFlipControls[] = {1223, 1222, 0};
constexpr uint32_t kSampleControls[] = {1320, 1321, 0};
constexpr uint32_t kHzControls[] = {1044, 1042, 1043, 0};
constexpr uint32_t kCoolControls[] = {1036, 1038, 1445, 1041, 0};
constexpr uint32_t kHeatControls[] = {1444, 0};
constexpr uint32_t kCgControls[] = {1034, 1035, 0};
constexpr uint32_t kCgHdrControls[] = {1034, 1035, 1036, 0};
// Holds the same ids as the list above but stays a separate array, so one panel's controls can
// change without touching the other's.
constexpr uint32_t kCgHmlControls[] = {1034, 1035, 1036, 0};
constexpr uint32_t kHistogramControls[] = {1041, 1449, 1452, 1024, 0};
constexpr uint32_t kNrControls[] = {1445, 0};
constexpr uint32_t kDynamicDefectControls[] = {1445, 1444, 1092, 1101, 0};
constexpr uint32_t kHdrControls[] = {1445, 1444, 1091, 1092, 0};
constexpr uint32_t kUsmControls[] = {1445, 0};
constexpr uint32_t kFfcControls[] = {1092, 1101, 1131, 1102, 1041, 1447, 0};
constexpr uint32_t kDfcControls[] = {1092, 1101, 1131, 1102, 1041, 1447, 0};
constexpr uint32_t kFpncControls[] = {1092, 1101, 1131, 1102, 1041, 1447, 0};
constexpr uint32_t kMiscControls[] = {1102, 1467, 1468, 1452, 1086, 1024, 1469, 0};
constexpr uint32_t kPresetControls[] = {1112, 1114, 1117, 1122, 1452, 0};

}  // namespace

// The array type takes its size from kPanelCount, so a new panel needs the count raised too: too
// many rows do not compile, while too few leave rows with a null key at the end. Titles are not
// unique (three rows read "Conversion Gain"), which is why lookups go by key. The last two rows
// carry a null control list, so test the pointer before walking it.
const std::array<PanelDescription, kPanelCount> kPanelCatalogue{{
    {kKeyCamera, "CCameraPage", 145, VWTEXT("Camera"), kCameraControls, true},
    {kKeyExposure, "CExposurePage", 125, VWTEXT("Exposure"), kExposureControls, true},
    {kKeyExposureGh, "CExposureGHPage", 1583, VWTEXT("Exposure"), kExposureGhControls, true},
    {kKeyTempTint, "CTemptintPage", 124, VWTEXT("White Balance"), kTempTintControls, true},
    {kKeyWbRgb, "CWbRgbPage", 1113, VWTEXT("White Balance"), kWbRgbControls, true},
    {kKeyBitDepth, "CBitdepthPage", 1107, VWTEXT("Bit Depth"), kBitDepthControls, true},
    {kKeyFormat, "CFormatPage", 1551, VWTEXT("Pixel Format"), kFormatControls, true},
    {kKeyFormat3, "CFormat3Page", 1549, VWTEXT("Pixel Format"), kFormat3Controls, true},
    {kKeyColor, "CColorPage", 129, VWTEXT("Color"), kColorControls, true},
    {kKeySpeed, "CSpeedPage", 126, VWTEXT("Frame Rate"), kSpeedControls, true},
    {kKeyPrecise, "CPrecisePage", 1545, VWTEXT("Frame Rate"), kPreciseControls, true},
    {kKeyMode, "CModePage", 1111, VWTEXT("Mode"), kModeControls, true},
    {kKeyFlip, "CFlipPage", 1109, VWTEXT("Flip"), kFlipControls, true},
    {kKeySample, "CSamplePage", 1110, VWTEXT("Sampling"), kSampleControls, true},
    {kKeyHz, "CHzPage", 1108, VWTEXT("Anti-flicker (Power Frequency)"), kHzControls, true},
    {kKeyCool, "CCoolPage", 128, VWTEXT("Cooling"), kCoolControls, true},
    {kKeyHeat, "CHeatPage", 1547, VWTEXT("Heating"), kHeatControls, true},
    {kKeyCg, "CCgPage", 1104, VWTEXT("Conversion Gain"), kCgControls, true},
    {kKeyCgHdr, "CCghdrPage", 1550, VWTEXT("Conversion Gain"), kCgHdrControls, true},
    {kKeyCgHml, "CCghmlPage", 1582, VWTEXT("Conversion Gain"), kCgHmlControls, true},
    {kKeyHistogram, "CHistogramPage", 127, VWTEXT("Histogram"), kHistogramControls, true},
    {kKeyNr, "CNrPage", 1546, VWTEXT("Denoise"), kNrControls, true},
    {kKeyDynamicDefect, "CDynamicDefectPage", 135, VWTEXT("Dynamic Defect Pixel Correction"),
     kDynamicDefectControls, true},
    {kKeyHdr, "CHdrPage", 136, VWTEXT("High Dynamic Range (HDR)"), kHdrControls, true},
    {kKeyUsm, "CUsmPage", 1579, VWTEXT("Sharpness"), kUsmControls, true},
    {kKeyFfc, "CFfcPage", 1565, VWTEXT("Flat Field Correction"), kFfcControls, true},
    {kKeyDfc, "CDfcPage", 1348, VWTEXT("Dark Field Correction"), kDfcControls, true},
    {kKeyFpnc, "CFpncPage", 146, VWTEXT("Fixed Pattern Noise Correction"), kFpncControls, true},
    {kKeyMisc, "CMiscPage", 1090, VWTEXT("Misc"), kMiscControls, true},
    {kKeyPreset, "CPresetPage", 1085, VWTEXT("Preset"), kPresetControls, true},
    {kKeyStatus, "CStatusPage", 1553, VWTEXT("Status"), nullptr, true},
    {kKeyGlobal, "CGlobalPage", 1580, VWTEXT("Global"), nullptr, false},
}};

// The comparison is of pointers, not text: a copy of "IDD_MISC" in another buffer finds nothing,
// so callers must pass the kKey constants themselves. Those are inline variables, which have one
// address in all source files of the program.
const PanelDescription* FindPanel(const win::WCHAR* key) {
    for (const PanelDescription& panel : kPanelCatalogue)
        if (panel.key == key) return &panel;
    return nullptr;
}

}  // namespace vandrel::twain

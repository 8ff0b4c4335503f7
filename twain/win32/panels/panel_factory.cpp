/*
 * Turns a panel description into a live page: it picks the page class by dialog number, constructs
 * the object and then creates its window with the given host. The camera and Global panels are
 * tried first because their constructors take other arguments than the usual controls and device.
 * Other numbers are looked up in a table of maker functions. The caller owns the result through
 * the base class Panel.
 */
#if defined(_WIN32)
#include "twain/camera_panel/camera_panel_device.h"
#include "twain/win32/panels/camera_page.h"
#include "twain/win32/panels/capture_mode_pages.h"
#include "twain/win32/panels/global_page.h"
#include "twain/win32/panels/misc_page.h"
#include "twain/win32/panels/precise_page.h"
#include "twain/win32/panels/settings_page.h"
#include "twain/win32/panels/speed_page.h"
#include "twain/win32/panels/correction_pages.h"
#include "twain/win32/panels/preset_page.h"
#include "twain/win32/panels/sensor_pages.h"
#include "twain/win32/panels/tuning_pages.h"
// The image panels.
#include "twain/win32/panels/bitdepth_page.h"
#include "twain/win32/panels/colour_page.h"
#include "twain/win32/panels/exposure_page.h"
#include "twain/win32/panels/format3_page.h"
#include "twain/win32/panels/format_page.h"
#include "twain/win32/panels/histogram_page.h"
#include "twain/win32/panels/temptint_page.h"
#include "twain/win32/panels/wb_rgb_page.h"

namespace vandrel::twain {
namespace {

using Maker = std::unique_ptr<Panel> (*)(const uint32_t* controls, PanelDevice* device, HWND host);

// Each instantiation has the signature of Maker, so pages of unrelated classes fit into one table
// as plain function pointers.
template <class Page>
std::unique_ptr<Panel> MakePage(const uint32_t* controls, PanelDevice* device, HWND host) {
    auto page = std::make_unique<Page>(controls, device);
    // The object has to exist before its window, whose messages are handled by the page's member
    // functions.
    page->Create(host);
    return page;
}

// For panels served by CSettingsPage, where the dialog number itself is the template argument, as
// in Make<145>.
template <int Dialog>
std::unique_ptr<Panel> Make(const uint32_t* controls, PanelDevice* device, HWND host) {
    return MakePage<CSettingsPage<Dialog>>(controls, device, host);
}

struct DialogMaker {
    // Compared with PanelDescription::dialog. For CMiscPage and CPrecisePage it repeats the
    // class's IDD, 1090 and 1545, so both places have to change together.
    int dialog;
    Maker make;
};

// One line a panel, so each panel's own class replaces only its line.
// clang-format off
constexpr DialogMaker kMakers[] = {
    {145, &Make<145>},
    {125, &MakePage<CExposurePage>},
    {1583, &MakePage<CExposureGHPage>},
    {124, &MakePage<CTemptintPage>},
    {1113, &MakePage<CWbRgbPage>},
    {1107, &MakePage<CBitdepthPage>},
    {1551, &MakePage<CFormatPage>},
    {1549, &MakePage<CFormat3Page>},
    {129, &MakePage<CColorPage>},
    {126, &MakePage<CSpeedPage>},
    {1545, &MakePage<CPrecisePage>},
    {1111, &MakePage<CModePage>},
    {1109, &MakePage<CFlipPage>},
    {1110, &MakePage<CSamplePage>},
    {1108, &MakePage<CHzPage>},
    {128, &MakePage<CCoolPage>},
    {1547, &MakePage<CHeatPage>},
    {1104, &MakePage<CCgPage>},
    {1550, &MakePage<CCghdrPage>},
    {1582, &MakePage<CCghmlPage>},
    {127, &MakePage<CHistogramPage>},
    {1546, &MakePage<CNrPage>},
    {135, &MakePage<CDynamicDefectPage>},
    {136, &MakePage<CHdrPage>},
    {1579, &MakePage<CUsmPage>},
    {1565, &MakePage<CFfcPage>},
    {1348, &MakePage<CDfcPage>},
    {146, &MakePage<CFpncPage>},
    {1090, &MakePage<CMiscPage>},
    {1085, &MakePage<CPresetPage>},
    {1553, &MakePage<CStatusPage>},
};
// clang-format on

}  // namespace

// Gives null when neither the two special cases nor the table know the dialog number, so the
// caller has to test the result.
std::unique_ptr<Panel> CreatePanel(const PanelDescription& description, PanelDevice* device,
                                   HWND host) {
    // The camera panel needs the device's camera side; without one it is a
    // plain panel.
    CameraPanelDevice* cameraDevice = device ? device->AsCameraPanelDevice() : nullptr;
    if (description.dialog == CCameraPage::IDD && cameraDevice) {
        auto page = std::make_unique<CCameraPage>(description.controls, *cameraDevice);
        page->Create(host);
        return page;
    }
    // The Global panel works on the data source's own settings, which it
    // reaches through the device even though it takes no camera.
    if (description.dialog == CGlobalPage::IDD) {
        // Without a device the page is still made, but with a null settings pointer.
        auto page = std::make_unique<CGlobalPage>(device ? device->Switches() : nullptr);
        page->Create(host);
        return page;
    }
    // The first match wins, so a number may stand in one row only: 1545 ends at CPrecisePage. A
    // description that takes no device hands the page null even when the caller has a device.
    for (const DialogMaker& maker : kMakers)
        if (maker.dialog == description.dialog)
            return maker.make(description.controls, description.takesDevice ? device : nullptr,
                              host);
    return nullptr;
}

}  // namespace vandrel::twain
#endif

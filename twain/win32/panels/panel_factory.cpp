#if defined(_WIN32)
#include "twain/camera_panel/camera_panel_device.h"
#include "twain/win32/panels/camera_page.h"
#include "twain/win32/panels/correction_pages.h"
#include "twain/win32/panels/preset_page.h"
#include "twain/win32/panels/sensor_pages.h"
#include "twain/win32/panels/settings_page.h"
#include "twain/win32/panels/tuning_pages.h"

namespace vandrel::twain {
namespace {

using Maker = std::unique_ptr<Panel> (*)(const uint32_t* controls, PanelDevice* device, HWND host);

template <int Dialog>
std::unique_ptr<Panel> Make(const uint32_t* controls, PanelDevice* device, HWND host) {
    auto page = std::make_unique<CSettingsPage<Dialog>>(controls, device);
    page->Create(host);
    return page;
}

template <class Page>
std::unique_ptr<Panel> MakePage(const uint32_t* controls, PanelDevice* device, HWND host) {
    auto page = std::make_unique<Page>(controls, device);
    page->Create(host);
    return page;
}

struct DialogMaker {
    int dialog;
    Maker make;
};

// One line a panel, so each panel's own class replaces only its line.
// clang-format off
constexpr DialogMaker kMakers[] = {
    {145, &Make<145>},
    {125, &Make<125>},
    {1583, &Make<1583>},
    {124, &Make<124>},
    {1113, &Make<1113>},
    {1107, &Make<1107>},
    {1551, &Make<1551>},
    {1549, &Make<1549>},
    {129, &Make<129>},
    {126, &Make<126>},
    {1545, &Make<1545>},
    {1111, &Make<1111>},
    {1109, &Make<1109>},
    {1110, &Make<1110>},
    {1108, &Make<1108>},
    {128, &MakePage<CCoolPage>},
    {1547, &MakePage<CHeatPage>},
    {1104, &MakePage<CCgPage>},
    {1550, &MakePage<CCghdrPage>},
    {1582, &MakePage<CCghmlPage>},
    {127, &Make<127>},
    {1546, &MakePage<CNrPage>},
    {135, &MakePage<CDynamicDefectPage>},
    {136, &MakePage<CHdrPage>},
    {1579, &MakePage<CUsmPage>},
    {1565, &MakePage<CFfcPage>},
    {1348, &MakePage<CDfcPage>},
    {146, &MakePage<CFpncPage>},
    {1090, &Make<1090>},
    {1085, &MakePage<CPresetPage>},
    {1553, &MakePage<CStatusPage>},
    {1580, &Make<1580>},
};
// clang-format on

}  // namespace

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
    for (const DialogMaker& maker : kMakers)
        if (maker.dialog == description.dialog)
            return maker.make(description.controls, description.takesDevice ? device : nullptr,
                              host);
    return nullptr;
}

}  // namespace vandrel::twain
#endif

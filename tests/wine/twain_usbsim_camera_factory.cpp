// The camera device of the data source's simulated-USB variant: the product's
// device over the library's real camera, whose device I/O and inventory are
// bound at link time to the simulated cameras VANDREL_USBSIM_CAMERAS lists.
// The variant remembers its one device, so that the hooks it exports reach
// the open camera's object and the panels.
#include <windows.h>

#include <memory>

#include "tests/wine/twain_usbsim_hooks.h"
#include "twain/panels/panel_catalogue.h"
#include "twain/panels/panel_layout.h"
#include "twain/win32/camera_device_factory.h"
#include "twain/win32/device/win32_camera_device.h"
#include "win/win32/win32_services.h"

namespace vandrel::twain {
namespace {

// The product's device, remembered while it exists.
class RememberedCameraDevice final : public CTWAIN {
  public:
    template <class... Args>
    explicit RememberedCameraDevice(Args&&... args) : device_(std::forward<Args>(args)...) {
        current_ = this;
    }
    ~RememberedCameraDevice() override {
        if (current_ == this) current_ = nullptr;
    }

    ImageSize GetImageSize() override { return device_.GetImageSize(); }
    void EndUserInterface(bool closeCamera) override { device_.EndUserInterface(closeCamera); }
    void CloseCamera() override { device_.CloseCamera(); }
    bool CopyImage(const ImageRequest& request) override { return device_.CopyImage(request); }
    intptr_t OnDialogMessage(const WindowMessage& message) override {
        return device_.OnDialogMessage(message);
    }
    bool ExitFullScreen() override { return device_.ExitFullScreen(); }

    Win32CameraDevice& device() { return device_; }
    static RememberedCameraDevice* current() { return current_; }

  private:
    Win32CameraDevice device_;
    static inline RememberedCameraDevice* current_ = nullptr;
};

PanelEntry* EntryOf(int dialog) {
    RememberedCameraDevice* device = RememberedCameraDevice::current();
    if (!device || !device->device().host().HasDialog()) return nullptr;
    for (PanelEntry& entry : device->device().host().PanelEntries()) {
        const PanelDescription* description = FindPanel(entry.key);
        if (description && description->dialog == dialog) return &entry;
    }
    return nullptr;
}

}  // namespace

DeviceFactory CameraDeviceFactory(CDataSource* const& source) {
    auto switches = std::make_shared<DataSourceSwitches>(source, win::Win32Registry());
    return [&source, switches]() -> std::unique_ptr<CTWAIN> {
        CDataSource* const self = source;
        return std::make_unique<RememberedCameraDevice>(
            win::Win32Registry(), self ? self->display() : DisplayMetrics{},
            [&source] { return source ? CopyTouchesOf(*source) : CopyTouches{}; }, switches.get());
    };
}

}  // namespace vandrel::twain

using namespace vandrel::twain;

extern "C" {

vandrel::ICam* TwainUsbSim_Camera() {
    RememberedCameraDevice* device = RememberedCameraDevice::current();
    return device ? device->device().device().Camera() : nullptr;
}

HWND TwainUsbSim_Panel(int dialog) {
    const PanelEntry* entry = EntryOf(dialog);
    return entry && entry->panel ? reinterpret_cast<HWND>(entry->panel->Window()) : nullptr;
}

BOOL TwainUsbSim_Expanded(int dialog) {
    const PanelEntry* entry = EntryOf(dialog);
    return entry && entry->expanded;
}

// The header is found as the host finds it, by scanning its client area's
// rows with the host's own hit rule.
BOOL TwainUsbSim_ClickHeader(int dialog) {
    RememberedCameraDevice* device = RememberedCameraDevice::current();
    const PanelEntry* entry = EntryOf(dialog);
    if (!entry) return FALSE;
    CTskctrl& host = device->device().host().PanelHost();
    std::vector<PanelEntry>& entries = host.Entries();
    const auto wanted = static_cast<size_t>(entry - entries.data());
    RECT client{};
    ::GetClientRect(host.m_hWnd, &client);
    // Scrolled as a person would, a page at a time from the top, until the
    // header is on view.
    ::SendMessageW(host.m_hWnd, WM_VSCROLL, SB_TOP, 0);
    for (int scroll = -1; scroll != ::GetScrollPos(host.m_hWnd, SB_VERT);) {
        scroll = ::GetScrollPos(host.m_hWnd, SB_VERT);
        for (int y = 0; y < client.bottom; ++y) {
            const auto hit = HitHeader(entries, host.Metrics().headerHeight, scroll, 1, y,
                                       client.right - client.left);
            if (!hit || *hit != wanted) continue;
            ::SendMessageW(host.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(1, y));
            return TRUE;
        }
        ::SendMessageW(host.m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
    }
    return FALSE;
}

}  // extern "C"

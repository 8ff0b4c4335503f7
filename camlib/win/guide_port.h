#pragma once
// The process's camera-less guide port: connected once, then pulsed. It is
// served by the first camera with the ST4 flag whose device opens (used only
// as a USB device, through vendor requests) or, without one, by the guide
// adapter, a HID device driven with reports 3 (pulse) and 5 (state).
#include <functional>
#include <memory>
#include <vector>

#include "win/device_inventory.h"
#include "win/module_binding.h"
#include "win/usb_device_link.h"

namespace vandrel::win {

constexpr uint16_t kGuideAdapterVendorId = 0x10C4;
constexpr uint16_t kGuideAdapterProductId = 0x82CD;
constexpr uint32_t kGuideStop = 4;  // direction codes 0 to 3 guide, 4 stops a pulse

// The bytes a pulse puts on either port.
struct GuidePulseWire {
    uint8_t request;           // direction code - 126, mod 256
    uint16_t cameraValue;      // duration / 30, clamped to 16 bits
    uint16_t cameraIndex;      // duration mod 30
    uint16_t adapterDuration;  // milliseconds, clamped to 16 bits
};
GuidePulseWire GuidePulseBytes(uint32_t direction, uint32_t durationMs);

struct GuidePortServices {
    UsbLinkServices usb;
    DeviceInventory& inventory;
    // The identifiers of the listed cameras whose model has the ST4 flag, in
    // the list's order.
    std::function<std::vector<WideString>()> st4Cameras;
};

class GuidePort {
  public:
    explicit GuidePort(const GuidePortServices& services);
    ~GuidePort();
    GuidePort(const GuidePort&) = delete;
    GuidePort& operator=(const GuidePort&) = delete;

    // 1 when a port is held afterwards (a held one is kept), 0 when none was found.
    int Connect();
    // Always 1.
    int Release();
    // Camera port: the pulse request's HRESULT, E_INVALIDARG for a direction
    // above 4. Adapter port: 1 when the report was sent, 0 when not or for a
    // direction above 4. No port: E_UNEXPECTED.
    HRESULT Pulse(uint32_t direction, uint32_t durationMs);
    // 1 while a pulse runs, else 0 (also with no port or a failed query).
    int State();

    bool HoldsCamera() const { return camera_ != nullptr; }
    bool HoldsAdapter() const { return adapter_ != InvalidHandle(); }

  private:
    using SetOutputReport = uint8_t(VANDREL_WINAPI*)(Handle device, void* report, ULONG length);
    using GetInputReport = uint8_t(VANDREL_WINAPI*)(Handle device, void* report, ULONG length);

    bool ConnectCamera();
    bool ConnectAdapter();

    GuidePortServices services_;
    std::unique_ptr<UsbDeviceLink> camera_;
    Handle adapter_;
    SetOutputReport setOutput_ = nullptr;
    GetInputReport getInput_ = nullptr;
};

}  // namespace vandrel::win

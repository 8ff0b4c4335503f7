/*
 * Finds one guide port and sends timed pulses through it. Connect tries the ST4 cameras first and
 * the HID adapter after them, and keeps what it finds in camera_ or adapter_, never both. Pulse
 * and State branch on which of the two is held, so Connect must succeed before either can do more
 * than return its no-port result. Both wire formats come from the same GuidePulseBytes call.
 */
#include "win/guide_port.h"

#include <algorithm>

#include "base/log.h"
#include "win/camera_id_forms.h"

namespace vandrel::win {
namespace {

constexpr uint8_t kWireOffset = 126;
constexpr uint32_t kCameraUnitMs = 30;
constexpr uint32_t kMost16 = 0xFFFF;
constexpr uint8_t kPulseReport = 3;
constexpr uint8_t kStateReport = 5;
constexpr uint8_t kStateRequest = 0x81;
constexpr HRESULT kEUnexpectedState = static_cast<HRESULT>(0x8000FFFF);

}  // namespace

// Codes 0 to 4 become request bytes 0x82 to 0x86. A pulse of 1000 ms gives cameraValue 33 and
// cameraIndex 10, since 33 * 30 + 10 = 1000. One of 70000 ms gives 2333 and 10 for a camera, but
// 65535 for the adapter.
GuidePulseWire GuidePulseBytes(uint32_t direction, uint32_t durationMs) {
    // Longer pulses are clamped rather than wrapped into short ones.
    const uint32_t cameraMs = std::min(durationMs, kMost16 * kCameraUnitMs + kCameraUnitMs - 1);
    return {static_cast<uint8_t>(direction - kWireOffset),
            static_cast<uint16_t>(cameraMs / kCameraUnitMs),
            static_cast<uint16_t>(cameraMs % kCameraUnitMs),
            static_cast<uint16_t>(std::min(durationMs, kMost16))};
}

GuidePort::GuidePort(const GuidePortServices& services)
    : services_(services), adapter_(InvalidHandle()) {}

GuidePort::~GuidePort() {
    Release();
}

int GuidePort::Connect() {
    if (HoldsCamera() || HoldsAdapter()) return 1;
    if (ConnectCamera()) return 1;
    return ConnectAdapter() ? 1 : 0;
}

bool GuidePort::ConnectCamera() {
    for (const WideString& id : services_.st4Cameras()) {
        auto camera = std::make_unique<UsbDeviceLink>(services_.usb, id, true, 0);
        // A link that fails to open is destroyed at the end of this pass; camera_ takes over only
        // an open one.
        if (camera->NewHandle() < 0) continue;  // busy or gone: the next one
        camera_ = std::move(camera);
        return true;
    }
    return false;
}

bool GuidePort::ConnectAdapter() {
    for (const WideString& path : services_.inventory.InterfacePaths(kCameraInterfaceClass.id)) {
        const auto ids = ScanWinUsbPath(path);
        if (!ids || ids->vendorId != kGuideAdapterVendorId ||
            ids->productId != kGuideAdapterProductId)
            continue;
        // Only the first adapter listed is tried.
        DWORD error = 0;
        const Handle device = services_.usb.io.OpenForReports(path.c_str(), &error);
        if (device == InvalidHandle()) return false;
        ModuleLoader& modules = services_.usb.modules;
        const ModuleHandle hid = modules.Load(VWTEXT("hid.dll"));
        const auto set =
            hid ? reinterpret_cast<SetOutputReport>(modules.Find(hid, "HidD_SetOutputReport"))
                : nullptr;
        const auto get =
            hid ? reinterpret_cast<GetInputReport>(modules.Find(hid, "HidD_GetInputReport"))
                : nullptr;
        // The device is already open here, so it has to be closed before giving up. The members
        // are set only once both entries are found, so a held adapter implies callable setOutput_
        // and getInput_.
        if (!set || !get) {
            services_.usb.io.Close(device);
            return false;
        }
        adapter_ = device;
        setOutput_ = set;
        getInput_ = get;
        return true;
    }
    return false;
}

// Does nothing when no port is held, so the destructor may follow an explicit call.
int GuidePort::Release() {
    if (camera_) {
        camera_->DelHandle();
        camera_.reset();
    } else if (HoldsAdapter()) {
        services_.usb.io.Close(adapter_);
        adapter_ = InvalidHandle();
    }
    return 1;
}

HRESULT GuidePort::Pulse(uint32_t direction, uint32_t durationMs) {
    const GuidePulseWire wire = GuidePulseBytes(direction, durationMs);
    if (camera_) {
        // Other request codes would reach the camera's open, close or flash commands.
        if (direction > kGuideStop) return kEInvalidArg;
        return camera_
            ->VendorRequest(false, wire.request, wire.cameraValue, wire.cameraIndex, nullptr, 0)
            .hr;
    }
    if (HoldsAdapter()) {
        if (direction > kGuideStop) return 0;
        // The duration goes low byte first: 1000 ms is 0x03E8, sent as E8 03.
        uint8_t report[4] = {kPulseReport, wire.request,
                             static_cast<uint8_t>(wire.adapterDuration & 0xFF),
                             static_cast<uint8_t>(wire.adapterDuration >> 8)};
        return setOutput_(adapter_, report, sizeof report) ? 1 : 0;
    }
    return kEUnexpectedState;
}

int GuidePort::State() {
    if (camera_) {
        // Starts at zero so that a query that delivers no byte reads as idle.
        uint8_t busy = 0;
        camera_->VendorRequest(true, kStateRequest, 0, 0, &busy, 1);
        return busy != 0 ? 1 : 0;
    }
    if (HoldsAdapter()) {
        uint8_t report[2] = {kStateReport, 0};
        return getInput_(adapter_, report, sizeof report) && report[1] != 0 ? 1 : 0;
    }
    return 0;
}

}  // namespace vandrel::win

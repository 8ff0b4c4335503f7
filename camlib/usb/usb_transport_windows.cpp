// The Windows tree's USB transport until the Windows USB transport comes: an
// open finds no device (an identifier of no Windows form is refused) and no
// hot-plug watcher runs. Every operation of an open device
// answers as CUsb does when its device is not open. (The device list and
// replug of the Windows tree go through the Windows layer's device
// inventory and configuration manager: api/open/*_windows.cpp.)
#include "base/log.h"
#include "usb/cusb.h"
#include "usb/frame_read.h"
#include "usb/hot_plug_watcher.h"
#include "win/camera_id_forms.h"
#include "win/utf16.h"

namespace vandrel {
namespace {

// What an open of `identifier` meets on an empty bus: no such device for an
// identifier of a Windows form, a refusal for any other.
HRESULT OpenOnEmptyBus(const char* identifier) {
    const win::WideString id = win::WidenUtf8(identifier ? identifier : "");
    return win::ParseWinUsbId(id) || win::ParseDriverId(id) ? E_FAIL : E_INVALIDARG;
}

}  // namespace

std::unique_ptr<HotPlugWatcher> HotPlugWatcher::Start(Relevant, Notify) {
    return nullptr;
}

HRESULT CUsb::NewHandle() {
    const HRESULT hr = OpenOnEmptyBus(identifier_.c_str());
    VLOG_DEBUG("%s: hr = 0x%08x", "usb_open", static_cast<unsigned>(hr));
    return hr;
}

void CUsb::DelHandle() {}

uint16_t CUsb::GetRevision() const {
    return 0;
}

HRESULT CUsb::AllocateTransfers() {
    return E_UNEXPECTED;
}

void CUsb::ReleaseTransfers() {}

void CUsb::SendHostOsVersion() {}

int CUsb::ControlTransfer(const VendorRequest&, void*, uint16_t) {
    return E_UNEXPECTED;
}

int32_t CUsb::ReadFrame(uint8_t*, const RunFlag*, uint32_t, uint32_t, uint32_t) {
    return kFrameBadCall;
}

HRESULT CUsb::ReadPipe(uint8_t, void*, uint32_t, const RunFlag*) {
    return E_UNEXPECTED;
}

HRESULT CUsb::WritePipe(uint8_t, const void*, uint32_t) {
    return E_UNEXPECTED;
}

}  // namespace vandrel

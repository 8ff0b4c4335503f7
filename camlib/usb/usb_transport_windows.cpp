// The Windows tree's USB transport until the Windows USB transport comes: a
// bus with no camera on it. Enumeration lists none, an open finds no device
// (an identifier that does not parse is refused as on Linux), a replug has
// nothing to reset and no hot-plug watcher runs. Every operation of an open
// device answers as CUsb does when its device is not open.
#include "base/log.h"
#include "usb/cusb.h"
#include "usb/frame_read.h"
#include "usb/hot_plug_watcher.h"
#include "usb/usb_enum.h"
#include "usb/usb_identifier.h"
#include "usb/usb_replug.h"

namespace vandrel {
namespace {

// What an open of `identifier` meets on an empty bus.
HRESULT OpenOnEmptyBus(const char* identifier) {
    UsbIdentifier id;
    return ParseUsbIdentifier(identifier, id) ? E_FAIL : E_INVALIDARG;
}

}  // namespace

void EnumUsb(std::vector<OrvixcamDeviceV2>&, const UsbModelLookup&) {}

HRESULT ReplugById(const char* identifier) {
    const HRESULT opened = OpenOnEmptyBus(identifier);
    VLOG_ERROR("%s: open failed, hr = 0x%08x", "replug", static_cast<unsigned>(opened));
    return opened;
}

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

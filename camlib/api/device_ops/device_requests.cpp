// Requests the camera object passes through to its device: the raw vendor
// request, network-camera access, hardware events, the stage position, the
// device's yes/no questions, the device parameter, the trigger-wait limits
// and the lens registers. The device's answer is returned.
#include <cstdint>
#include <vector>

#include "api/camera/base_impl.h"
#include "usb/cusb.h"

namespace vandrel {
namespace {

// bmRequestType bit 7: device to host.
constexpr uint8_t kRequestTypeIn = 0x80;
// The count of the device's status record is 15 bits wide.
constexpr size_t kStatusCountMask = 0x7FFF;

}  // namespace

HRESULT BaseImpl::VenReq(uint8_t masked, uint8_t request, uint8_t requestType, uint16_t index,
                         uint16_t value, void* data, uint32_t length, uint32_t* transferred) {
    if (!usb_) return E_NOTIMPL;
    if (length > UINT16_MAX || (length && !data)) return E_INVALIDARG;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    if (masked) {
        const uint16_t mask = usb_->MaskWord();
        index ^= mask;
        value ^= mask;
    }
    const uint8_t direction = (requestType & kRequestTypeIn) ? kDirIn : kDirOut;
    return usb_->VenReq({direction, request, value, index}, data, static_cast<uint16_t>(length),
                        transferred);
}

HRESULT BaseImpl::GigeWrite(int8_t kind, uint32_t length, const void* data) {
    if (!device_) return E_UNEXPECTED;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->GigeWrite(kind, length, data);
}

HRESULT BaseImpl::GigeRead(int8_t kind, uint32_t length, void* data) {
    if (!device_) return E_UNEXPECTED;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->GigeRead(kind, length, data);
}

HRESULT BaseImpl::GigeVendor(const OrvixcamVendorCommand& command, int32_t value) {
    if (!device_) return E_UNEXPECTED;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->GigeVendor(command, value);
}

// The devices of this library take the event and its switch; the data and
// the two values are the host's own.
HRESULT BaseImpl::SetHwEvent(uint16_t code, int32_t on, void* data, uint32_t value1,
                             uint32_t value2) {
    (void)data, (void)value1, (void)value2;
    if (!device_) return E_UNEXPECTED;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->SetHwEvent(code, on ? 1 : 0);
}

HRESULT BaseImpl::put_XY(int32_t x, int32_t y) {
    if (!device_) return E_UNEXPECTED;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->SetXY(x, y);
}

HRESULT BaseImpl::query_DeviceA() {
    return device_ ? static_cast<HRESULT>(device_->QueryDeviceA()) : 0;
}

HRESULT BaseImpl::query_DeviceB() {
    return device_ && device_->HasDenoise() ? 1 : 0;
}

HRESULT BaseImpl::query_DeviceState() {
    return device_ && device_->HasHwSharpening() ? 0 : 1;
}

HRESULT BaseImpl::query_DeviceFlag() {
    const uint8_t answer = device_ ? static_cast<uint8_t>(device_->QueryDeviceFlag()) : 0;
    return answer ? 0 : 1;
}

HRESULT BaseImpl::query_DeviceInfo() {
    std::vector<uint32_t> words;
    if (device_) device_->GetExtraInfo(words);
    return (words.size() & kStatusCountMask) != 0 ? 1 : 0;
}

// The value goes to the camera as a two-byte offset block first; no device
// class of this library has the parameter operation that follows.
HRESULT BaseImpl::put_DeviceParam(uint16_t value) {
    const HRESULT written = WrAdOffset(&value, sizeof value);
    if (written < 0) return written;
    return E_NOTIMPL;
}

HRESULT BaseImpl::get_PipelineParam(uint32_t* first, uint32_t* second, uint32_t* third) {
    if (pipeline_) pipeline_->GetTriggerLimits(first, second, third);
    return S_OK;
}

HRESULT BaseImpl::AfWrite(uint16_t reg, uint16_t value) {
    return device_ ? device_->PutCtrlReg(reg, value) : E_UNEXPECTED;
}

HRESULT BaseImpl::AfRead(uint16_t reg, uint16_t* value) {
    return device_ ? device_->GetCtrlReg(reg, value) : E_UNEXPECTED;
}

}  // namespace vandrel

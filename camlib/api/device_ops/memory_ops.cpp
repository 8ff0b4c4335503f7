// The raw EEPROM window and the flash of the camera. The host's window of
// read_EEPROM and write_EEPROM sits in base_impl.cpp beside the settings
// store that shares it.
#include "api/camera/base_impl.h"
#include "base/log.h"

namespace vandrel {
namespace {

// Bytes 0 to 71 of a USB camera's EEPROM are the camera's own (its name
// block first); the raw window is the 120 bytes after them.
constexpr uint32_t kRawWindowStart = 72;
constexpr uint32_t kRawWindowLength = 120;
// The device addresses its EEPROM with 16 bits.
constexpr uint64_t kDeviceAddressSpace = 0x10000;

constexpr uint32_t kFlashActionMask = 0xFFFFFF;
constexpr uint32_t kFlashLastAction = 6;
constexpr uint32_t kFlashReadAction = 4;
constexpr uint32_t kFlashWriteAction = 5;
constexpr uint32_t kFlashCheckAction = 6;

// The device address of a raw-window request; 0x80070057 when it leaves the
// window (USB) or the device's address space (network).
HRESULT RawWindowAddress(bool usb, uint32_t address, uint32_t length, uint16_t& device) {
    if (length == 0) return E_INVALIDARG;
    const uint64_t end = uint64_t{address} + length;
    if (usb) {
        if (end > kRawWindowLength) return E_INVALIDARG;
        device = static_cast<uint16_t>(address + kRawWindowStart);
        return S_OK;
    }
    if (end > kDeviceAddressSpace) return E_INVALIDARG;
    device = static_cast<uint16_t>(address);
    return S_OK;
}

// The checks of a raw-window request, the device open, then `transfer` at
// the device address.
template <class Transfer>
HRESULT ThroughRawWindow(BaseImpl& camera, const void* buffer, uint32_t address, uint32_t length,
                         Transfer&& transfer) {
    if (!buffer) return E_POINTER;
    uint16_t deviceAddress = 0;
    const HRESULT checked =
        RawWindowAddress(camera.UsbDevice() != nullptr, address, length, deviceAddress);
    if (checked < 0) return checked;
    const HRESULT open = camera.EnsureOpen();
    if (open < 0) return open;
    return transfer(*camera.Device(), deviceAddress);
}

}  // namespace

HRESULT BaseImpl::RdEEPROM(uint32_t address, uint8_t* buffer, uint32_t length) {
    return ThroughRawWindow(*this, buffer, address, length, [&](Cam& device, uint16_t at) {
        return device.ReadEEPROM(at, buffer, length);
    });
}

HRESULT BaseImpl::WrEEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) {
    return ThroughRawWindow(*this, buffer, address, length, [&](Cam& device, uint16_t at) {
        return device.WriteEEPROM(at, buffer, length);
    });
}

// Actions 0 to 3 carry nothing; 4 (read) and 5 (write) a buffer and its
// length; 6 (check) a length. The whole action word, user mark included,
// goes to the device.
HRESULT BaseImpl::rwc_Flash(uint32_t action, uint32_t address, uint32_t length, void* data) {
    const uint32_t operation = action & kFlashActionMask;
    if (operation > kFlashLastAction) return E_INVALIDARG;
    if (operation == kFlashReadAction || operation == kFlashWriteAction) {
        if (!data) return E_POINTER;
        if (length == 0) return E_INVALIDARG;
    }
    if (operation == kFlashCheckAction && length == 0) return E_INVALIDARG;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    const HRESULT hr = device_->FlashOp(action, address, data, length);
    VLOG_DEBUG("%s: 0x%08x, 0x%08x, %u, hr = 0x%08x", "rwc_Flash", action, address, length,
               static_cast<unsigned>(hr));
    return hr;
}

}  // namespace vandrel
